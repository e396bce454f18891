/*
 * Lets several renderers share one set of surface values and tells them when it changes. Setters
 * and fieldsWritten only mark the asset as touched; onLateFrame then compares the fields with
 * told_ and calls syncShared on the followers if they differ. Several writes in one frame
 * therefore cost a single round of updates.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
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

MaterialAsset::MaterialAsset(const MaterialAsset& o)
    : Component(o), color_(o.color_), emission_(o.emission_), emissionOn_(o.emissionOn_), texture_(o.texture_),
      tiling_(o.tiling_), told_(o.material()) {}

// Followers hold a plain pointer back to the asset, so it is cleared here before it can dangle.
MaterialAsset::~MaterialAsset() {
    for (Renderer* r : followers_)
        r->followed_ = nullptr;
}

void MaterialAsset::onLateFrame() {
    if (!touched_) return;
    touched_ = false;
    // A value changed and put back before the late frame, such as a glow switched on and off,
    // compares equal and tells nobody.
    if (told_.color == color_ && told_.emission == emission_ && told_.emissionOn == emissionOn_ &&
        told_.texture == texture_ && told_.tiling == tiling_)
        return;
    // told_ is brought up to date before the followers are called. Walking down by index then
    // copes with a follower leaving the list: with three, losing the one at 2 leaves 1 and 0 in
    // place. The inner bounds test covers a list that shrank further.
    told_.color = color_;
    told_.emission = emission_;
    told_.emissionOn = emissionOn_;
    told_.texture = texture_;
    told_.tiling = tiling_;
    // Back to front: a renderer whose own fields were written lets go of the asset here.
    for (std::size_t i = followers_.size(); i-- > 0;)
        if (i < followers_.size()) followers_[i]->syncShared();
}

void MaterialAsset::setColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error("MaterialAsset " + object().path() + ": non-finite colour refused");
        return;
    }
    color_ = c;
    touched_ = true;
}

void MaterialAsset::setEmissionColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error("MaterialAsset " + object().path() + ": non-finite emission colour refused");
        return;
    }
    emission_ = c;
    touched_ = true;
}

void MaterialAsset::setTiling(float repeats) {
    if (!std::isfinite(repeats)) {
        Log::error("MaterialAsset " + object().path() + ": non-finite tiling refused");
        return;
    }
    tiling_ = repeats;
    touched_ = true;
}

} // namespace sw
