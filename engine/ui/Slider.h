#pragma once
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

namespace sw {

/// A value between `min` and `max` (either order: the smaller bound is the low end), whole
/// numbers only when `wholeNumbers` is set. Setting it clamps (and rounds half to even) and
/// fires `onValueChanged` with the new value when the value really changes, at once.
/// With `wholeNumbers` and bounds that are not whole the value stays a whole number inside
/// them when there is one. A level value outside the range is clamped quietly on creation;
/// a script's `set` writes the field as given.
class Slider : public PointerWidget {
    SW_COMPONENT(Slider)
  public:
    Slider() : PointerWidget(WidgetKind::Slider) {}
    /// Called with the new value (a float) on each change.
    EventList onValueChanged;

    /// The current value, within the range unless a script's `set` wrote it.
    float value() const { return value_; }
    /// The bounds as written (either order).
    float min() const { return min_; }
    float max() const { return max_; }
    /// Values are rounded to whole numbers.
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Non-finite values are ignored with a log line.
    void setValue(float v);
    /// As setValue without firing anything.
    void setValueWithoutNotify(float v);
    /// New bounds (non-finite ones ignored); the value is re-clamped and fires on a change.
    void setRange(float min, float max);
    /// Switches rounding; the value is re-constrained and fires on a change.
    void setWholeNumbers(bool on);
    /// Where the value sits in the range, 0 (low end) to 1 (high end); 0 for an empty range.
    float normalizedValue() const;

    bool setSlider(float v) override;
    void onCreate() override;

  private:
    /// `v` clamped to the range and rounded as the settings ask.
    float constrain(float v) const;

    float min_ = 0, max_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
};

} // namespace sw
