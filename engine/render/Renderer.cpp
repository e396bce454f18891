/*
 * Decides what a renderer draws with: a shared MaterialAsset, or its own colour, emission, texture
 * and tiling fields. While an asset is shared, the own fields mirror it, and comparing them with
 * mirror_ reveals a direct write to a field. The setters sync first, detach from the asset second
 * and write their one field last. From onEnable to onDisable or destruction, the renderer also
 * stands in the asset's followers_ list.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace sw {

// Before anything has been mirrored there is nothing to compare, so this counts as intact and a
// freshly assigned asset is used.
bool Renderer::mirrorIntact() const {
    return !mirrored_ ||
           (color_ == mirror_.color && emission_ == mirror_.emission && emissionOn_ == mirror_.emissionOn &&
            texture_ == mirror_.texture && tiling_ == mirror_.tiling);
}

MaterialAsset* Renderer::sharedMaterial() const {
    // A direct write to the own fields already made the copy the renderer's own.
    return mirrorIntact() ? sharedMaterial_.get() : nullptr;
}

Material Renderer::material() const {
    if (MaterialAsset* m = sharedMaterial()) return m->material();
    return {color_, emission_, emissionOn_, texture_, tiling_};
}

const Color& Renderer::color() const {
    const MaterialAsset* m = sharedMaterial();
    return m ? m->color() : color_;
}

bool Renderer::emissionOn() const {
    const MaterialAsset* m = sharedMaterial();
    return m ? m->emissionOn() : emissionOn_;
}

Color Renderer::emitted() const {
    const MaterialAsset* m = sharedMaterial();
    if (m) return m->emissionOn() ? m->emissionColor() : Color::black();
    return emissionOn_ ? emission_ : Color::black();
}

const std::string& Renderer::texture() const {
    const MaterialAsset* m = sharedMaterial();
    return m ? m->texture() : texture_;
}

float Renderer::tiling() const {
    const MaterialAsset* m = sharedMaterial();
    return m ? m->tiling() : tiling_;
}

// followed_ stays null on purpose: the asset lists the source, not this copy, which joins the list
// in its own onEnable.
Renderer::Renderer(const Renderer& o)
    : Component(o), color_(o.color_), emission_(o.emission_), emissionOn_(o.emissionOn_),
      sharedMaterial_(o.sharedMaterial_), texture_(o.texture_), tiling_(o.tiling_), mirror_(o.mirror_),
      mirrored_(o.mirrored_) {}

Renderer::~Renderer() {
    unfollow();
}

void Renderer::onEnable() {
    syncShared();
    follow();
}

void Renderer::onDisable() {
    unfollow();
}

void Renderer::follow() {
    MaterialAsset* m = sharedMaterial_.get();
    if (m == followed_) return;
    unfollow();
    if (m) {
        m->followers_.push_back(this);
        followed_ = m;
    }
}

// The asset keeps a plain pointer to this renderer, so it must be removed before the renderer goes
// away.
void Renderer::unfollow() {
    if (!followed_) return;
    std::erase(followed_->followers_, this);
    followed_ = nullptr;
}

void Renderer::syncShared() {
    MaterialAsset* m = sharedMaterial_.get();
    if (!m) {
        mirrored_ = false;
        return;
    }
    // A field written since the last sync wins over the asset, so the asset's values must not be
    // copied over it.
    if (!mirrorIntact()) {
        makeOwnCopy();
        return;
    }
    mirror_.color = color_ = m->color();
    mirror_.emission = emission_ = m->emissionColor();
    mirror_.emissionOn = emissionOn_ = m->emissionOn();
    mirror_.texture = m->texture();
    texture_ = m->texture();
    mirror_.tiling = tiling_ = m->tiling();
    mirrored_ = true;
}

void Renderer::makeOwnCopy() {
    sharedMaterial_.reset();
    mirrored_ = false;
    unfollow();
}

// Clearing mirrored_ first keeps syncShared from taking old field values for a direct write and
// dropping the new asset at once.
void Renderer::setSharedMaterial(MaterialAsset* m) {
    sharedMaterial_ = m;
    mirrored_ = false;
    syncShared();
    if (isActiveAndEnabled()) follow();
}

void Renderer::setColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error(std::string(typeInfo().name) + " " + object().path() + ": non-finite colour refused");
        return;
    }
    // Syncing first brings in the asset's latest values, so after detaching only the colour
    // differs from it.
    syncShared();
    makeOwnCopy();
    color_ = c;
}

void Renderer::setEmissionColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error(std::string(typeInfo().name) + " " + object().path() + ": non-finite emission colour refused");
        return;
    }
    syncShared();
    makeOwnCopy();
    emission_ = c;
}

void Renderer::setEmissionOn(bool on) {
    syncShared();
    makeOwnCopy();
    emissionOn_ = on;
}

void Renderer::setTexture(std::string_view name) {
    syncShared();
    makeOwnCopy();
    texture_.assign(name.data(), name.size());
}

void Renderer::setTiling(float repeats) {
    if (!std::isfinite(repeats)) {
        Log::error(std::string(typeInfo().name) + " " + object().path() + ": non-finite tiling refused");
        return;
    }
    syncShared();
    makeOwnCopy();
    tiling_ = repeats;
}

} // namespace sw
