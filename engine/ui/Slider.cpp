/*
 * Keeps a number within its bounds and tells listeners when it moves. Pointer input, handlers and
 * changed settings meet in setValue, which passes the number through constrain and compares it
 * with the stored one before firing.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace sw {

void Slider::describe(TypeBuilder<Slider>& t) {
    describeLayout(t);
    t.field("min", &Slider::min_)
        .field("max", &Slider::max_)
        .field("wholeNumbers", &Slider::wholeNumbers_)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged)
        .handler("setValue", &Slider::setValue);
}
SW_REGISTER_COMPONENT(Slider)

float Slider::constrain(float v) const {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = mathf::clamp(v, lo, hi);
    if (!wholeNumbers_) return v;
    float r = mathf::roundHalfEven(v);
    // Rounding can leave the range: with bounds 0.5 and 2.6, 2.6 rounds to 3 and comes back to 2.
    // Bounds 0.2 and 0.8 hold no whole number, so the clamped value is returned unrounded.
    if (r > hi) r = std::floor(hi);
    if (r < lo) r = std::ceil(lo);
    return r >= lo && r <= hi ? r : v;
}

void Slider::setValue(float v) {
    if (!mathf::isFinite(v)) {
        Log::warning("Slider on '" + object().path() + "' ignored a value that is not a finite number");
        return;
    }
    const float next = constrain(v);
    if (next == value_) return;
    // Stored before the events run, so a listener that reads the slider sees the new value, and
    // one that sets the same value again stops at the check above.
    value_ = next;
    invokeEvents(onValueChanged, Value(value_));
}

void Slider::setValueWithoutNotify(float v) {
    if (mathf::isFinite(v)) value_ = constrain(v);
}

void Slider::setRange(float min, float max) {
    if (!mathf::isFinite(min) || !mathf::isFinite(max)) return;
    min_ = min;
    max_ = max;
    setValue(value_);
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    setValue(value_);
}

float Slider::normalizedValue() const {
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    return hi > lo ? (value_ - lo) / (hi - lo) : 0.0f;
}

bool Slider::setSlider(float v) {
    setValue(v);
    return true;
}

void Slider::onCreate() {
    setValueWithoutNotify(value_);
}

} // namespace sw
