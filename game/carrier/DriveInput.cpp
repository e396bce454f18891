/*
 * Builds one step of driver input from the named axes and a handbrake key, and limits input from a
 * driver to its ranges.
 */
#include "game/carrier/DriveInput.h"

#include "engine/math/Mathf.h"

namespace sw {

DriveInput DriveInput::fromAxes(Key handbrakeKey) {
    DriveInput in;
    in.throttle = Input::getAxis("Vertical");
    in.steer = Input::getAxis("Horizontal");
    in.handbrake = Input::getKey(handbrakeKey);
    in.handbrakeReleased = Input::getKeyUp(handbrakeKey);
    return in;
}

DriveInput DriveInput::clamped() const {
    // Infinity also reads 0, not the nearer limit: a throttle of 1.7 becomes 1, an infinite one 0.
    auto within = [](float v, float lo, float hi) { return mathf::isFinite(v) ? mathf::clamp(v, lo, hi) : 0.0f; };
    DriveInput in = *this;
    in.throttle = within(throttle, -1, 1);
    in.steer = within(steer, -1, 1);
    in.brake = within(brake, 0, 1);
    return in;
}

} // namespace sw
