/*
 * Polls Input each frame and fires the onPress list when the key has just gone down.
 */
#include "engine/ui/KeyShortcut.h"

namespace sw {

void KeyShortcut::describe(TypeBuilder<KeyShortcut>& t) {
    t.field("key", &KeyShortcut::key).field("onPress", &KeyShortcut::onPress);
}
SW_REGISTER_COMPONENT(KeyShortcut)

void KeyShortcut::onFrame() {
    if (Input::getKeyDown(key)) invokeEvents(onPress);
}

} // namespace sw
