/*
 * Handles a UI event by putting the time scale back to 1, then asking the current SceneManager for
 * the named scene.
 */
#include "engine/ui/SceneLink.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace sw {

void SceneLink::describe(TypeBuilder<SceneLink>& t) {
    t.handler("load", &SceneLink::load);
}

SW_REGISTER_COMPONENT(SceneLink)

void SceneLink::load(const std::string& scene) {
    Time::setScale(1);
    SceneManager::current().loadScene(scene);
}

} // namespace sw
