#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace sw {

bool isFinite(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

void MaterialAsset::describe(TypeBuilder<MaterialAsset>& t) {
    t.field("color", &MaterialAsset::color_)
        .field("emission", &MaterialAsset::emission_)
        .field("emissionOn", &MaterialAsset::emissionOn_)
        .handler("setEmissionOn", &MaterialAsset::setEmissionOn);
}
SW_REGISTER_COMPONENT(MaterialAsset)

void MaterialAsset::setColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error("MaterialAsset " + object().path() + ": non-finite colour refused");
        return;
    }
    color_ = c;
}

void MaterialAsset::setEmissionColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error("MaterialAsset " + object().path() + ": non-finite emission colour refused");
        return;
    }
    emission_ = c;
}

} // namespace sw
