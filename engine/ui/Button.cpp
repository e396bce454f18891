#include "engine/ui/Button.h"

namespace sw {

void Button::describe(TypeBuilder<Button>& t) {
    describeLayout(t);
    t.field("onClick", &Button::onClick).state("pressed", &Button::pressed_);
}
SW_REGISTER_COMPONENT(Button)

bool Button::pointerDown() {
    pressed_ = true;
    return true;
}

bool Button::pointerUp() {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed) invokeEvents(onClick);
    return true;
}

bool Button::pointerLeave() {
    pressed_ = false;
    return true;
}

bool Button::click() {
    invokeEvents(onClick);
    return true;
}

void Button::onDisable() {
    pressed_ = false;
}

void HoldButton::describe(TypeBuilder<HoldButton>& t) {
    describeLayout(t);
    t.field("onPress", &HoldButton::onPress)
        .field("onRelease", &HoldButton::onRelease)
        .field("onClick", &HoldButton::onClick)
        .state("pressed", &HoldButton::pressed_);
}
SW_REGISTER_COMPONENT(HoldButton)

bool HoldButton::pointerDown() {
    if (pressed_) return true;
    // Set first: a press handler that hides the button releases it at once, in order.
    pressed_ = true;
    invokeEvents(onPress);
    return true;
}

void HoldButton::release(bool clicked) {
    if (!pressed_) return;
    pressed_ = false;
    invokeEvents(onRelease);
    if (clicked) invokeEvents(onClick);
}

bool HoldButton::pointerUp() {
    release(true);
    return true;
}

bool HoldButton::pointerLeave() {
    release(false);
    return true;
}

bool HoldButton::click() {
    pointerDown();
    // The press handler may have disabled the button, which already released it.
    release(true);
    return true;
}

void HoldButton::onDisable() {
    if (isBeingDestroyed()) {
        pressed_ = false;
        return;
    }
    release(false);
}

} // namespace sw
