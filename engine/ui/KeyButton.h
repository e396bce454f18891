#pragma once
#include "engine/input/Input.h"
#include "engine/scene/Pointer.h"
#include "engine/ui/Button.h"

namespace sw {

/// An on-screen stand-in for a keyboard key, for controls the game reads only from keys:
/// while the pointer holds it, `key` reads as held (down the frame after the press, up the
/// frame after the release, as a real key would); a click taps the key (down for one frame).
/// Leaving the button, disabling it, hiding it or destroying it while held lets the key go,
/// so it never sticks down. `onClick` fires like a Button's. Key::None presses nothing.
/// With a `modifier` the button presses a chord: both keys go down and up together (two
/// buttons sharing a modifier let go of it together too, so hold one chord at a time).
class KeyButton : public Button {
    SW_COMPONENT(KeyButton)
  public:
    /// The key the button presses.
    Key key = Key::None;
    /// A key held together with `key` (Key::None: none), for chords such as Shift+E.
    Key modifier = Key::None;

    /// Holds the key down (a second press while held is ignored).
    bool pointerDown() override;
    /// Lets the key go and fires onClick when it was held.
    bool pointerUp() override;
    /// Lets the key go without a click.
    bool pointerLeave() override;
    /// Taps the key (down for one frame; a held key is let go instead, as Input::tapKey does).
    bool click() override;
    /// Lets the key go.
    void onDisable() override;

  private:
    /// Lets the key go when held; true when it was.
    bool letGo();
};

} // namespace sw
