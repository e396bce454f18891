/*
 * Advances the scaled and unscaled clocks once per frame and guards them against bad input.
 */
#include "engine/core/Time.h"

#include "engine/core/Log.h"

#include <cmath>
#include <string>

namespace sw {

void Time::setScale(float s) {
    if (!std::isfinite(s) || s < 0) {
        Log::error("Time scale " + std::to_string(s) + " rejected: it must be a finite number >= 0");
        return;
    }
    scale_ = s;
}

void Time::beginFrame(float unscaled) {
    // A bad delta becomes an empty frame: the frame count still rises but both clocks stand still.
    if (!std::isfinite(unscaled) || unscaled < 0) unscaled = 0;
    ++frame_;
    unscaledDelta_ = unscaled;
    delta_ = unscaled * scale_;
    time_ += delta_;
    unscaledTime_ += unscaled;
}

void Time::reset() {
    delta_ = unscaledDelta_ = 0;
    scale_ = 1;
    time_ = unscaledTime_ = 0;
    frame_ = 0;
    inPhysics_ = false;
}

} // namespace sw
