#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace sw {

MaterialAsset* Renderer::sharedMaterial() const {
    // A direct write to the own fields already made the copy the renderer's own.
    return mirrorIntact() ? sharedMaterial_.get() : nullptr;
}

Material Renderer::material() const {
    if (MaterialAsset* m = sharedMaterial()) return m->material();
    return own();
}

void Renderer::setOwn(const Material& m) {
    color_ = m.color;
    emission_ = m.emission;
    emissionOn_ = m.emissionOn;
}

void Renderer::syncShared() {
    MaterialAsset* m = sharedMaterial_.get();
    if (!m) {
        mirrored_ = false;
        return;
    }
    if (!mirrorIntact()) {
        makeOwnCopy();
        return;
    }
    mirror_ = m->material();
    setOwn(mirror_);
    mirrored_ = true;
}

void Renderer::makeOwnCopy() {
    sharedMaterial_.reset();
    mirrored_ = false;
}

void Renderer::setSharedMaterial(MaterialAsset* m) {
    sharedMaterial_ = m;
    mirrored_ = false;
    syncShared();
}

void Renderer::setColor(const Color& c) {
    if (!isFinite(c)) {
        Log::error(std::string(typeInfo().name) + " " + object().path() + ": non-finite colour refused");
        return;
    }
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

} // namespace sw
