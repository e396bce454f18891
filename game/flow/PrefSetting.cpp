/*
 * Keeps a whole-number preference within its range and shows it in a label. The value is not
 * cached: value() reads the store each time and constrains the result. step and setValue compute a
 * new number and pass it through constrain to store, which writes it and redraws the label.
 */
#include "game/flow/PrefSetting.h"

#include "engine/math/Mathf.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace sw {

void PrefSetting::describe(TypeBuilder<PrefSetting>& t) {
    using C = PrefSetting;
    t.field("key", &C::key)
        .field("min", &C::min)
        .field("max", &C::max)
        .field("def", &C::def)
        .field("stepSize", &C::stepSize)
        .field("suffix", &C::suffix)
        .field("choices", &C::choices)
        .field("label", &C::label)
        .handler("step", &C::step)
        .handler("setValue", &C::setValue);
}
SW_REGISTER_COMPONENT(PrefSetting)

int PrefSetting::constrain(long long v) const {
    // std::clamp needs its low bound first, so the ends are sorted in case `min` and `max` are
    // given the wrong way round.
    const long long lo = std::min(min, max), hi = std::max(min, max);
    return static_cast<int>(std::clamp(v, lo, hi));
}

int PrefSetting::value() const {
    if (key.empty()) return constrain(def);
    const int v = Prefs::getInt(key, def);
    // A stored number that names no choice is no choice at all, as the window reads it.
    if (!choices.empty() && v != constrain(v)) return constrain(def);
    return constrain(v);
}

void PrefSetting::step(int steps) {
    const int lo = std::min(min, max), hi = std::max(min, max);
    const long long now = value();
    long long next;
    if (!choices.empty()) {
        // Round the choices: with two, either arrow flips between them.
        const long long n = std::min<long long>(hi - lo + 1, static_cast<long long>(choices.size()));
        // In C++ the remainder of a negative number is negative, hence the added n and second %.
        // With lo 0 and three choices, one step back from 0 gives -1, then 2, the last choice.
        next = lo + (((now - lo + steps) % n) + n) % n;
    } else {
        // A `stepSize` below 1 counts as 1, so an arrow keeps its direction. From 50, two steps
        // down at size 5 give 40; the 64-bit product cannot wrap before constrain cuts it to the
        // range.
        next = now + static_cast<long long>(steps) * std::max(1, stepSize);
    }
    store(constrain(next));
}

void PrefSetting::setValue(float v) {
    if (!mathf::isFinite(v)) return;
    // The first clamp keeps the float well inside what llround can return. Halves round away from
    // zero, so 2.5 becomes 3.
    store(constrain(std::llround(std::clamp(v, -1e9f, 1e9f))));
}

void PrefSetting::store(int v) {
    // Written before show, because show reads the value back from the store.
    if (!key.empty()) Prefs::setInt(key, v);
    show();
}

void PrefSetting::onEnable() {
    show();
}

void PrefSetting::show() {
    Text* t = label.get();
    if (!t) return;
    const int v = value();
    const std::size_t i = static_cast<std::size_t>(v - std::min(min, max));
    if (!choices.empty()) {
        // There may be fewer names than values; a value past the last name shows an empty label.
        t->setText(i < choices.size() ? choices[i] : std::string());
        return;
    }
    t->setInt(v);
    if (!suffix.empty()) t->setText(t->text() + suffix);
}

} // namespace sw
