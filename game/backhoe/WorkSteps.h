#pragma once
// What the backhoe loader's work components share beyond the machines' part steps: the one
// working sound whose pitch rises while a key chord moves a part, and the linked arm step that
// turns a loader arm, its tool plate and a linked part together.
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "game/carrier/KeyController.h"

namespace sw::backhoe {

/// Pitch of the working sound while a chord moves a part.
inline constexpr float kWorkPitch = 1.14f;
/// Pitch after a direction key is let go.
inline constexpr float kRestPitch = 1.0f;

/// Sets the pitch when there is a sound (the machine may have none).
inline void pitch(AudioSource* sound, float p) {
    if (sound) sound->setPitch(p);
}

/// One key-chord row of a working part: with `hold` and `direction` held, runs `step` and sets
/// the working pitch, returning true; otherwise, when `direction` went up this frame, sets the
/// rest pitch (letting go of only the hold key leaves the pitch alone).
template <class Step> bool chordRow(Key hold, Key direction, AudioSource* sound, Step&& step) {
    if (KeyController::chordHeld(hold, direction)) {
        step();
        pitch(sound, kWorkPitch);
        return true;
    }
    if (Input::getKeyUp(direction)) pitch(sound, kRestPitch);
    return false;
}

/// The linked arm step's rule: `guarded` + `delta` is accepted only if it lies within the closed
/// range [lo, hi]; then `guarded` takes it and true is returned, else nothing changes. A step is
/// never shortened to land on a limit.
inline bool linkedStep(float& guarded, float delta, float lo, float hi) {
    const float v = guarded + delta;
    if (!(v >= lo && v <= hi)) return false;
    guarded = v;
    return true;
}

/// An arm step of `delta`: accepted within the arm limits, it turns the plate (and `det` when
/// given) by −`delta`, with no check of their own limits.
inline bool armStep(float& arm, float& plate, float* det, float delta, float lo, float hi) {
    if (!linkedStep(arm, delta, lo, hi)) return false;
    plate -= delta;
    if (det) *det -= delta;
    return true;
}

/// A plate step of `delta`: accepted within the plate limits, it turns `det` (when given) by
/// `detDelta` with it.
inline bool plateStep(float& plate, float* det, float delta, float detDelta, float lo, float hi) {
    if (!linkedStep(plate, delta, lo, hi)) return false;
    if (det) *det += detDelta;
    return true;
}

/// Puts a pair of limits in order.
inline void order(float& min, float& max) {
    if (min > max) {
        const float t = min;
        min = max;
        max = t;
    }
}

/// A chord whose forward step wins: with `hold` and `forward` held, `forwardStep` runs; only
/// when it is not held or its step is rejected does the back chord run `backStep`.
template <class Fwd, class Back> void forwardWins(Key hold, Key forward, Key back, Fwd&& forwardStep, Back&& backStep) {
    if (KeyController::chordHeld(hold, forward) && forwardStep()) return;
    if (KeyController::chordHeld(hold, back)) backStep();
}

} // namespace sw::backhoe
