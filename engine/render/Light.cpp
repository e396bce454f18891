/*
 * Keeps a light's values usable on both ways in: the setters refuse or clamp what code passes, and
 * onCreate repairs what level data wrote straight into the fields. A refused value leaves the old
 * one in place. Each light joins one shared list kind in its constructor, and collectActive
 * gathers the active ones from a scene.
 */
#include "engine/render/Light.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/SceneQuery.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <string>

namespace sw {

// The names stand in enumerator order, so "point" is entry 1 here and Point is 1 in LightKind;
// reordering an enum means reordering its list.
void Light::describe(TypeBuilder<Light>& t) {
    t.enumField("kind", &Light::kind_, {"directional", "point", "spot"})
        .field("color", &Light::color_)
        .field("intensity", &Light::intensity_)
        .field("range", &Light::range_)
        .field("spotAngle", &Light::spotAngle_)
        .enumField("shadows", &Light::shadows_, {"none", "hard", "soft"});
}
SW_REGISTER_COMPONENT(Light)

void Light::setColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error("Light " + object().path() + ": non-finite colour refused");
        return;
    }
    color_ = c;
}

void Light::setIntensity(float intensity) {
    if (!std::isfinite(intensity) || intensity < 0) {
        Log::error("Light " + object().path() + ": intensity " + std::to_string(intensity) + " refused");
        return;
    }
    intensity_ = intensity;
}

void Light::setRange(float range) {
    if (!std::isfinite(range) || range <= 0) {
        Log::error("Light " + object().path() + ": range " + std::to_string(range) + " refused");
        return;
    }
    range_ = range;
}

void Light::setSpotAngle(float degrees) {
    if (!std::isfinite(degrees)) {
        Log::error("Light " + object().path() + ": spot angle " + std::to_string(degrees) + " refused");
        return;
    }
    // Finite angles are clamped rather than refused, so 200 is stored as 179 and 0 as 1, with no
    // log line.
    spotAngle_ = mathf::clamp(degrees, 1.0f, 179.0f);
}

void Light::onCreate() {
    // Level data writes the fields directly: bring them into range once, loudly.
    if (intensity_ < 0 || range_ <= 0 || spotAngle_ < 1 || spotAngle_ > 179) {
        Log::error("Light " + object().path() + ": intensity, range or spot angle out of range; clamped");
        if (intensity_ < 0) intensity_ = 0;
        // The range has no smallest valid value to clamp to, so a bad one falls back to 10, the
        // field's default.
        if (range_ <= 0) range_ = 10;
        spotAngle_ = mathf::clamp(spotAngle_, 1.0f, 179.0f);
    }
}

void Light::collectActive(const Scene& scene, std::vector<Light*>& out) {
    out.clear();
    forEachActive<Light>(scene, [&](Light& l) { out.push_back(&l); });
}

int Light::listKind() {
    static const int kind = Scene::newListKind();
    return kind;
}

} // namespace sw
