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
        .field("texture", &MaterialAsset::texture_)
        .field("tiling", &MaterialAsset::tiling_)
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

void MaterialAsset::setTiling(float repeats) {
    if (!std::isfinite(repeats)) {
        Log::error("MaterialAsset " + object().path() + ": non-finite tiling refused");
        return;
    }
    tiling_ = repeats;
}

} // namespace sw
