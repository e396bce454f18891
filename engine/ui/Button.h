#pragma once
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

namespace sw {

/// A push button: `onClick` fires when a press is released over it (or on a click).
/// A press that leaves the button, or a button disabled mid-press, clicks nothing.
///
/// Every button shares one press/hold rule: a press while held is ignored, a hold ends once
/// (release over the button, leaving it, disabling or hiding it), and only a release over the
/// button clicks. Derived buttons say what a hold starts and ends (holdStarted, holdEnded).
class Button : public PointerWidget {
    SW_COMPONENT(Button)
  public:
    Button() : PointerWidget(WidgetKind::Button) {}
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
    /// Starts a hold; a press while held is ignored.
    void press();
    /// Ends a hold if there is one: holdEnded, then `onClick` when `clicked`. False when
    /// nothing was held.
    bool release(bool clicked);
    /// What a hold starts; runs after `pressed()` turns true, so a handler that hides the
    /// button releases it at once, in order.
    virtual void holdStarted() {}
    /// What a hold ends; runs after `pressed()` turns false, also when the button is being
    /// destroyed.
    virtual void holdEnded() {}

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

    bool click() override;

  protected:
    void holdStarted() override;
    void holdEnded() override;
};

} // namespace sw
