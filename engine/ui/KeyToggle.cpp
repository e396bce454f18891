/*
 * Polls the key each frame and, on a fresh press, inverts the target's own active flag, not its
 * state in the hierarchy.
 */
#include "engine/ui/KeyToggle.h"

namespace sw {

void KeyToggle::describe(TypeBuilder<KeyToggle>& t) {
    t.field("key", &KeyToggle::key).field("target", &KeyToggle::target);
}
SW_REGISTER_COMPONENT(KeyToggle)

void KeyToggle::onFrame() {
    if (!Input::getKeyDown(key)) return;
    if (SceneObject* o = target.get()) o->setActive(!o->activeSelf());
}

} // namespace sw
