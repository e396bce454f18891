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

    /// Taps the key (down for one frame; a held key is let go instead, as Input::tapKey does).
    bool click() override;

  protected:
    /// Holds the key (and modifier) down.
    void holdStarted() override;
    /// Lets the key go; key state outlives the button, so a destroyed button lets go too.
    void holdEnded() override;
};

} // namespace sw
