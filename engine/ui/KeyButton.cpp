#include "engine/ui/KeyButton.h"

namespace sw {

void KeyButton::describe(TypeBuilder<KeyButton>& t) {
    describeLayout(t);
    t.field("key", &KeyButton::key)
        .field("modifier", &KeyButton::modifier)
        .field("onClick", &KeyButton::onClick)
        .state("pressed", &KeyButton::pressed_);
}
SW_REGISTER_COMPONENT(KeyButton)

bool KeyButton::pointerDown() {
    if (pressed_) return true;
    pressed_ = true;
    Input::setKey(modifier, true);
    Input::setKey(key, true);
    return true;
}

bool KeyButton::letGo() {
    if (!pressed_) return false;
    pressed_ = false;
    Input::setKey(key, false);
    Input::setKey(modifier, false);
    return true;
}

bool KeyButton::pointerUp() {
    if (letGo()) invokeEvents(onClick);
    return true;
}

bool KeyButton::pointerLeave() {
    letGo();
    return true;
}

bool KeyButton::click() {
    letGo();
    Input::tapKey(modifier);
    Input::tapKey(key);
    invokeEvents(onClick);
    return true;
}

void KeyButton::onDisable() {
    // Key state outlives the button, so a destroyed button lets go too.
    letGo();
}

} // namespace sw
