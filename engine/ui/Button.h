#pragma once
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

namespace sw {

/// A push button: `onClick` fires when a press is released over it (or on a click).
/// A press that leaves the button, or a button disabled mid-press, clicks nothing.
class Button : public Widget, public PointerTarget {
    SW_COMPONENT(Button)
  public:
    /// Called, with no value, on each click.
    EventList onClick;

    /// Held down by the pointer now.
    bool pressed() const { return pressed_; }

    bool pointerDown() override;
    bool pointerUp() override;
    bool pointerLeave() override;
    bool click() override;
    void onDisable() override;

  protected:
    bool pressed_ = false;
};

/// A button held down to act: `onPress` fires on pointer down, `onRelease` when the pointer
/// goes up or leaves it, and also when the button is disabled or its object deactivated
/// while held, so a hold flag set by `onPress` is always cleared. A destroyed button fires
/// nothing (its receivers usually go with the scene). A second press while held is ignored.
/// A click is a press and a release at once; `onClick` fires on a release over the button.
class HoldButton : public Button {
    SW_COMPONENT(HoldButton)
  public:
    /// Called, with no value, when a hold starts and when it ends.
    EventList onPress, onRelease;

    bool pointerDown() override;
    bool pointerUp() override;
    bool pointerLeave() override;
    bool click() override;
    void onDisable() override;

  private:
    /// Ends a hold: `onRelease`, then `onClick` when `clicked`.
    void release(bool clicked);
};

} // namespace sw
