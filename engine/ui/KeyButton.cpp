/*
 * Maps the inherited hold onto Input's key state: the hooks set and clear the keys, while click()
 * taps them.
 */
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

void KeyButton::holdStarted() {
    Input::setKey(modifier, true);
    Input::setKey(key, true);
}

void KeyButton::holdEnded() {
    // Reverse order of the press, so the modifier is still down when the key lifts.
    Input::setKey(key, false);
    Input::setKey(modifier, false);
}

bool KeyButton::click() {
    // Ends a running hold without firing onClick, which fires once below.
    release(false);
    Input::tapKey(modifier);
    Input::tapKey(key);
    invokeEvents(onClick);
    return true;
}

} // namespace sw
