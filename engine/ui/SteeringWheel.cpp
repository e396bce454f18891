/*
 * Turns pointer drags or an input axis into a steering value. The pointer methods set held_, and
 * while it is set onFrame leaves the value to drag; otherwise onFrame follows the axis or springs
 * back to centre.
 */
#include "engine/ui/SteeringWheel.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"

namespace sw {

void SteeringWheel::describe(TypeBuilder<SteeringWheel>& t) {
    describeLayout(t);
    t.field("dragRange", &SteeringWheel::dragRange_)
        .check(ui_rules::atLeast(0, true))
        .field("returnSpeed", &SteeringWheel::returnSpeed_)
        .check(ui_rules::atLeast(0))
        .field("maxAngle", &SteeringWheel::maxAngle_)
        .field("followAxis", &SteeringWheel::followAxis_)
        .check([](const Value& v) {
            return v.kind() == Value::Kind::String && v.asString().empty() ? "" : ui_rules::axisName(v);
        })
        .state("value", &SteeringWheel::value_)
        .state("held", &SteeringWheel::held_);
}
SW_REGISTER_COMPONENT(SteeringWheel)

bool SteeringWheel::pointerDown() {
    held_ = true;
    return true;
}

bool SteeringWheel::pointerUp() {
    held_ = false;
    return true;
}

bool SteeringWheel::drag(float dx, float) {
    if (!mathf::isFinite(dx)) return true;
    held_ = true;
    const float range = dragRange_ > 0 && mathf::isFinite(dragRange_) ? dragRange_ : 1.0f;
    // With a range of 150, a drag of 75 units adds 0.5; starting from 0.8 the sum of 1.3 stops at
    // 1.
    value_ = mathf::clamp(value_ + dx / range, -1.0f, 1.0f);
    return true;
}

void SteeringWheel::onFrame() {
    if (held_) return;
    if (!followAxis_.empty()) {
        const float a = Input::getAxis(followAxis_);
        // An axis at rest falls through to the spring below instead of snapping the wheel to 0.
        if (a != 0 && mathf::isFinite(a)) {
            value_ = mathf::clamp(a, -1.0f, 1.0f);
            return;
        }
    }
    if (value_ == 0) return;
    const float speed = returnSpeed_ > 0 && mathf::isFinite(returnSpeed_) ? returnSpeed_ : 0.0f;
    // moveTowards stops at 0 without overshooting: at speed 2 a frame of 0.1 s takes off 0.2, so
    // full lock centres in half a second.
    value_ = mathf::moveTowards(value_, 0, speed * Time::unscaledDelta());
}

void SteeringWheel::onDisable() {
    held_ = false;
    value_ = 0;
}

} // namespace sw
