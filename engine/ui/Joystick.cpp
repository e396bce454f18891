/*
 * Accumulates pointer movement into a knob offset and publishes it as two virtual axes. Drags do
 * the work, and both pointer up and disabling go through release(), which undoes it. axesSet_
 * records that this stick has written the axes since its last release.
 */
#include "engine/ui/Joystick.h"

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace sw {

void Joystick::describe(TypeBuilder<Joystick>& t) {
    describeLayout(t);
    t.field("radius", &Joystick::radius_)
        .check(ui_rules::atLeast(0, true))
        .field("horizontalAxis", &Joystick::horizontalAxis_)
        .check(ui_rules::axisName)
        .field("verticalAxis", &Joystick::verticalAxis_)
        .check(ui_rules::axisName)
        .state("held", &Joystick::held_)
        .state("knob", &Joystick::knob_)
        .state("horizontal", &Joystick::horizontal_)
        .state("vertical", &Joystick::vertical_);
}
SW_REGISTER_COMPONENT(Joystick)

bool Joystick::pointerDown() {
    held_ = true;
    return true;
}

bool Joystick::drag(float dx, float dy) {
    if (!mathf::isFinite(dx) || !mathf::isFinite(dy)) return true;
    held_ = true;
    // Code may have set a radius the loader would refuse.
    const float r = radius_ > 0 && mathf::isFinite(radius_) ? radius_ : 1.0f;
    // Adds to the already limited knob, so movement past the rim is not stored: at radius 60, 100
    // right then 10 back leaves x at 50.
    float x = knob_.x + dx, y = knob_.y + dy;
    const float len = std::sqrt(x * x + y * y);
    if (len > r) {
        // One factor for both parts keeps the direction: (90, 120) has length 150, so radius 60
        // gives (36, 48) and axes 0.6 and 0.8.
        x *= r / len;
        y *= r / len;
    }
    knob_ = Vector3{x, y, 0};
    // The clamp absorbs rounding that could leave the ratio just past 1.
    horizontal_ = mathf::clamp(x / r, -1.0f, 1.0f);
    vertical_ = mathf::clamp(y / r, -1.0f, 1.0f);
    Input::setVirtualAxis(horizontalAxis_, horizontal_);
    Input::setVirtualAxis(verticalAxis_, vertical_);
    axesSet_ = true;
    return true;
}

void Joystick::release() {
    // Only axes this stick wrote are cleared: a press without a drag leaves others' values alone.
    const bool wrote = axesSet_;
    held_ = axesSet_ = false;
    knob_ = Vector3{};
    horizontal_ = vertical_ = 0;
    if (wrote) {
        Input::clearVirtualAxis(horizontalAxis_);
        Input::clearVirtualAxis(verticalAxis_);
    }
}

bool Joystick::pointerUp() {
    release();
    return true;
}

void Joystick::onDisable() {
    release();
}

} // namespace sw
