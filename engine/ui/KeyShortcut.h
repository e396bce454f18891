#pragma once
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

namespace sw {

/// A keyboard shortcut for an on-screen button: each press of `key` makes the calls listed
/// in `onPress`, in order, as a click of the button would. Holding the key fires once;
/// Key::None never fires. Runs in the frame update, so the calls see this frame's keys.
class KeyShortcut : public Component {
    SW_COMPONENT(KeyShortcut)
  public:
    /// The key whose press fires the calls.
    Key key = Key::None;
    /// Called, with no value, once per press.
    EventList onPress;

    /// Fires onPress when `key` went down this frame.
    void onFrame() override;
};

} // namespace sw
