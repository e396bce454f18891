/*
 * Runs a component's on/off state and its coroutines for the scene. The enabled flag alone starts
 * nothing: setEnabled runs hooks only once the scene has started and the object is active, and on_
 * records that an onEnable is still owed its onDisable. Each routine is owned by its slot in
 * routines_. Stopping one only marks the slot, and destroyStoppedRoutines frees marked slots, at
 * once or, during resumeRoutines, after its loop.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace sw {

Component::~Component() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

// Must follow a change of on_, firstFrameDone_ or destroyed_, because live_ and the scene's kind
// lists are derived from them.
void Component::updateLive() {
    live_ = on_ && firstFrameDone_ && !destroyed_;
    if (on_ && !firstFrameDone_ && !destroyed_ && owner_ && owner_->scene_) owner_->scene_->firstFramesPending_ = true;
    if (kinds_ && owner_ && owner_->scene_) owner_->scene_->relist(*this, on_ && !destroyed_);
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!owner_ || destroyed_) return;
    Scene* s = owner_->scene();
    if (!s || !s->started() || !owner_->activeInHierarchy()) return;
    if (on && !on_) {
        // onCreate may itself disable the component or deactivate the object, so both are tested
        // again before onEnable.
        if (!created_) {
            created_ = true;
            onCreate();
            if (!enabled_ || !owner_->activeInHierarchy()) return;
        }
        // Set before the hook, so an onEnable that calls setEnabled(false) finds on_ true and gets
        // its onDisable.
        on_ = true;
        updateLive();
        onEnable();
    } else if (!on && on_) {
        on_ = false;
        updateLive();
        onDisable();
    }
}

void Component::startRoutine(std::string_view name, Routine routine) {
    if (routine.done()) return;
    Routine::Handle h = routine.release();
    if (destroyed_ || !owner_ || !owner_->activeInHierarchy()) {
        // Like a routine started on an inactive object: it never runs.
        h.destroy();
        return;
    }
    if (routines_.capacity() == 0) routines_.reserve(4);
    routines_.push_back({name, h, false});
    if (!inRoutineOwners_ && owner_->scene_) owner_->scene_->routineOwnersDirty_ = true;
}

void Component::stopRoutine(std::string_view name) {
    for (auto& r : routines_)
        if (r.name == name) r.stopped = true;
    if (!resuming_) destroyStoppedRoutines();
}

void Component::stopAllRoutines() {
    for (auto& r : routines_)
        r.stopped = true;
    if (!resuming_) destroyStoppedRoutines();
}

int Component::routineCount(std::string_view name) const {
    int n = 0;
    for (const auto& r : routines_)
        if (r.name == name && !r.stopped) ++n;
    return n;
}

void Component::resumeRoutines() {
    resuming_ = true;
    // Index loop: a routine may start others, which appends to the vector.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (routines_[i].stopped) continue;
        // Copied out of the slot: a routine that starts another can make routines_ reallocate
        // while it runs.
        Routine::Handle h = routines_[i].handle;
        if (!routineReady(h.promise())) continue;
        h.resume();
        if (h.done() || h.promise().stopRequested) routines_[i].stopped = true;
    }
    resuming_ = false;
    destroyStoppedRoutines();
}

// Closes the gaps in order: with slots A, B, C and B stopped, C moves to index 1 and the size
// becomes 2.
void Component::destroyStoppedRoutines() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].stopped) {
            routines_[i].handle.destroy();
        } else {
            routines_[out++] = routines_[i];
        }
    }
    routines_.resize(out);
}

} // namespace sw
