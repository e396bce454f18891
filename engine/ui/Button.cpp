/*
 * Pointer events become a hold tracked by one flag: press() sets it, while pointer up, pointer
 * leave and disabling all end in release(). Each transition calls a hook, holdStarted or
 * holdEnded, which derived buttons override; HoldButton uses them to fire its own event lists.
 */
#include "engine/ui/Button.h"

namespace sw {

void Button::describe(TypeBuilder<Button>& t) {
    describeLayout(t);
    t.field("onClick", &Button::onClick).state("pressed", &Button::pressed_);
}
SW_REGISTER_COMPONENT(Button)

void Button::press() {
    if (pressed_) return;
    pressed_ = true;
    holdStarted();
}

bool Button::release(bool clicked) {
    if (!pressed_) return false;
    // Cleared before the hooks run, so a handler that disables the button re-enters here, stops at
    // the guard above and cannot end the hold twice.
    pressed_ = false;
    holdEnded();
    if (clicked) invokeEvents(onClick);
    return true;
}

bool Button::pointerDown() {
    press();
    return true;
}

bool Button::pointerUp() {
    release(true);
    return true;
}

bool Button::pointerLeave() {
    release(false);
    return true;
}

bool Button::click() {
    // Leaves the hold state and its hooks alone.
    invokeEvents(onClick);
    return true;
}

void Button::onDisable() {
    release(false);
}

void HoldButton::describe(TypeBuilder<HoldButton>& t) {
    describeLayout(t);
    t.field("onPress", &HoldButton::onPress)
        .field("onRelease", &HoldButton::onRelease)
        .field("onClick", &HoldButton::onClick)
        .state("pressed", &HoldButton::pressed_);
}
SW_REGISTER_COMPONENT(HoldButton)

void HoldButton::holdStarted() {
    invokeEvents(onPress);
}

void HoldButton::holdEnded() {
    // A destroyed button fires nothing: its receivers usually go with the scene.
    if (!isBeingDestroyed()) invokeEvents(onRelease);
}

bool HoldButton::click() {
    press();
    // The press handler may have disabled the button, which already released it.
    release(true);
    return true;
}

} // namespace sw
