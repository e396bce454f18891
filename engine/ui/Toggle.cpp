/*
 * Holds a bool and tells listeners when it flips; click and setToggle both go through setIsOn,
 * whose comparison stops repeats and listeners that echo the state back.
 */
#include "engine/ui/Toggle.h"

namespace sw {

void Toggle::describe(TypeBuilder<Toggle>& t) {
    describeLayout(t);
    t.field("isOn", &Toggle::isOn_)
        .field("onValueChanged", &Toggle::onValueChanged)
        .handler("setIsOn", &Toggle::setIsOn);
}
SW_REGISTER_COMPONENT(Toggle)

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    invokeEvents(onValueChanged, Value(on));
}

bool Toggle::click() {
    setIsOn(!isOn_);
    return true;
}

bool Toggle::setToggle(bool on) {
    setIsOn(on);
    return true;
}

} // namespace sw
