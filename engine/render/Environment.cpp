/*
 * Describes a level's ambient light and fog fields and turns them into the settings the renderer
 * takes. Fog distances are tested by the field check and again in settings(), since code can write
 * the public members directly.
 */
#include "engine/render/Environment.h"

#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <string>

namespace sw {

namespace {
// The negated comparison also catches NaN, for which >= is false.
std::string notNegative(const Value& v) {
    return v.isNumber() && !(v.asNumber() >= 0) ? "must be a distance of at least 0" : "";
}
} // namespace

void Environment::describe(TypeBuilder<Environment>& t) {
    t.field("ambient", &Environment::ambient)
        .field("fog", &Environment::fog)
        .field("fogColor", &Environment::fogColor)
        .field("fogStart", &Environment::fogStart)
        .check(notNegative)
        .field("fogEnd", &Environment::fogEnd)
        .check(notNegative);
}

RenderEnvironment Environment::settings() const {
    RenderEnvironment e;
    e.ambient = ambient;
    e.fog = fog;
    e.fogColor = fogColor;
    // Scripts can write anything: a broken distance keeps the default rather than hiding the world.
    if (std::isfinite(fogStart) && fogStart >= 0) e.fogStart = fogStart;
    if (std::isfinite(fogEnd) && fogEnd >= 0) e.fogEnd = fogEnd;
    // Keeps the fade from running backwards: start 500 with end 400 gives 500 for both.
    if (e.fogEnd < e.fogStart) e.fogEnd = e.fogStart;
    return e;
}

SW_REGISTER_COMPONENT(Environment)

int Environment::listKind() {
    // The kind is requested once, on the first call, and shared by every Environment after that.
    static const int kind = Scene::newListKind();
    return kind;
}

} // namespace sw
