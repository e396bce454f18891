#pragma once
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

namespace sw {

/// An on/off switch. `onValueChanged` passes the new state and fires only when the state
/// really changes: through the pointer (click flips it), the `setIsOn` handler or code
/// calling setIsOn, at once and whether or not the toggle is active. Writing the `isOn`
/// field directly (level data, a script's `set`) fires nothing.
class Toggle : public PointerWidget {
    SW_COMPONENT(Toggle)
  public:
    Toggle() : PointerWidget(WidgetKind::Toggle) {}
    /// Called with the new state (a bool) on each change.
    EventList onValueChanged;

    /// The current state.
    bool isOn() const { return isOn_; }
    /// Sets the state; fires onValueChanged(on) when it differs from the current one.
    void setIsOn(bool on);
    /// Sets the state without firing anything (restoring a saved setting quietly).
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }

    bool click() override;
    bool setToggle(bool on) override;

  private:
    bool isOn_ = false;
};

} // namespace sw
