/*
 * Rates a load from a table with one row per boom length and one column per radius, interpolating
 * between entries. The table is accepted or refused as a whole: scan holds the rules, problems
 * collects its texts for the warnings and the first-frame log, and sound takes only the verdict.
 * capacityAt asks soundNow first, which repeats the scan only when a list differs from its saved
 * copy, and answers 0 while a rule is broken.
 */
#include "game/crane/LoadChart.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sw {

namespace {

// The loader's rule for an axis list: finite, positive, strictly rising.
std::string risingAxis(const Value& v) {
    // A value of another kind, or an element that is not a number, ends the check without a text.
    if (v.kind() != Value::Kind::List) return {};
    double last = 0;
    bool first = true;
    for (const Value& e : v.asList()) {
        if (!e.isNumber()) return {};
        const double x = e.asNumber();
        if (!std::isfinite(x) || x < 0) return "must hold finite numbers of at least 0";
        if (!first && !(x > last)) return "must rise strictly";
        last = x;
        first = false;
    }
    return {};
}

// Where x falls between a[i] and a[i + 1]: i and the fraction (clamped to the ends).
void bracket(const std::vector<float>& a, float x, std::size_t& i, float& t) {
    if (a.size() < 2 || x <= a.front()) {
        i = 0;
        t = 0;
        return;
    }
    // Choosing the last interval with fraction 1 keeps i + 1 a valid index at the end of the axis
    // and past it.
    if (x >= a.back()) {
        i = a.size() - 2;
        t = 1;
        return;
    }
    // upper_bound finds the first entry above x, and the entry before it starts the interval: for
    // {3, 5, 8} and x = 6 it finds 8, so i = 1 and t = 1/3. Strictly rising values keep the
    // divisor above zero.
    i = static_cast<std::size_t>(std::upper_bound(a.begin(), a.end(), x) - a.begin()) - 1;
    t = (x - a[i]) / (a[i + 1] - a[i]);
}

} // namespace

void LoadChart::describe(TypeBuilder<LoadChart>& t) {
    t.field("radii", &LoadChart::radii)
        .check(risingAxis)
        .field("boomLengths", &LoadChart::boomLengths)
        .check(risingAxis)
        .field("capacity", &LoadChart::capacity)
        .warnings([](const LoadChart& c, std::vector<std::string>& out) { c.problems(out); });
}
SW_REGISTER_COMPONENT(LoadChart)

void LoadChart::problems(std::vector<std::string>& out) const {
    scan(&out);
}

bool LoadChart::sound() const {
    return scan(nullptr);
}

// Only the texts allocate: without `out` the check runs every frame for free.
bool LoadChart::scan(std::vector<std::string>* out) const {
    const std::size_t nr = radii.size(), nl = boomLengths.size();
    bool ok = true;
    auto fail = [&](auto&& text) {
        ok = false;
        if (out) out->push_back(std::string("load chart: ") + text());
    };
    if (nr == 0 || nl == 0) {
        fail([] { return "radii and boomLengths each need at least one value"; });
        return false;
    }
    // Returns early because the loops below index capacity up to nr * nl - 1.
    if (capacity.size() != nr * nl) {
        fail([&] {
            return "capacity holds " + std::to_string(capacity.size()) + " values, " + std::to_string(nl) +
                   " boom lengths × " + std::to_string(nr) + " radii need " + std::to_string(nr * nl);
        });
        return false;
    }
    auto rising = [](const std::vector<float>& a) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!std::isfinite(a[i]) || (i > 0 && !(a[i] > a[i - 1]))) return false;
        return true;
    };
    if (!rising(radii) || !rising(boomLengths)) fail([] { return "radii and boomLengths must rise strictly"; });
    for (std::size_t l = 0; l < nl; ++l)
        for (std::size_t r = 0; r < nr; ++r) {
            // Rows follow one another by boom length: with three radii, l = 1 and r = 2 give index
            // 5.
            const float c = capacity[l * nr + r];
            auto at = [&] {
                return " at boom length " + std::to_string(boomLengths[l]) + " m, radius " + std::to_string(radii[r]) +
                       " m";
            };
            if (!std::isfinite(c) || c < 0) {
                fail([&] { return "capacity" + at() + " must be a finite number of at least 0"; });
                return false;
            }
            if (r > 0 && c > capacity[l * nr + r - 1]) fail([&] { return "capacity rises with radius" + at(); });
            // 0 is a radius the shorter boom cannot reach: the longer one may rate it.
            const float shorter = l > 0 ? capacity[(l - 1) * nr + r] : 0;
            // If the shorter boom is rated 4 at this radius, the longer one may hold 4 but not
            // 4.5.
            if (shorter > 0 && c > shorter) fail([&] { return "capacity rises with boom length" + at(); });
        }
    return ok;
}

void LoadChart::onFirstFrame() {
    std::vector<std::string> found;
    problems(found);
    for (const std::string& p : found)
        Log::error("LoadChart " + object().path() + ": " + p + " (the chart rates nothing)");
}

bool LoadChart::soundNow() const {
    // A false checked_ forces a scan even when the lists already equal the saved copies.
    if (!checked_ || radii != checkedRadii_ || boomLengths != checkedLengths_ || capacity != checkedCapacity_) {
        checkedRadii_ = radii;
        checkedLengths_ = boomLengths;
        checkedCapacity_ = capacity;
        checkedSound_ = sound();
        checked_ = true;
    }
    return checkedSound_;
}

float LoadChart::capacityAt(float radius, float boomLength) const {
    if (!std::isfinite(radius) || !std::isfinite(boomLength) || !soundNow()) return 0;
    // Past the last radius the rating is 0, whereas a radius below the first uses the first column
    // and a boom length outside the axis uses the nearest end row.
    if (radius > radii.back()) return 0;
    const std::size_t nr = radii.size();
    std::size_t r = 0, l = 0;
    float tr = 0, tl = 0;
    bracket(radii, radius, r, tr);
    bracket(boomLengths, boomLength, l, tl);
    auto at = [&](std::size_t li, std::size_t ri) { return capacity[li * nr + ri]; };
    // An axis with a single value has no second entry, so the same index serves twice and the
    // interpolation returns that entry.
    const std::size_t r1 = nr > 1 ? r + 1 : r, l1 = boomLengths.size() > 1 ? l + 1 : l;
    // Interpolates along the radius in both rows, then between the rows: radii {3, 5}, lengths
    // {10, 20} and capacity {20, 12, 16, 8} at radius 4 and length 15 give low 16, high 12 and a
    // result of 14.
    const float low = at(l, r) + (at(l, r1) - at(l, r)) * tr;
    const float high = at(l1, r) + (at(l1, r1) - at(l1, r)) * tr;
    return low + (high - low) * tl;
}

} // namespace sw
