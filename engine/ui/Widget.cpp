/*
 * Works out where each on-screen element lies in canvas units and whether it shows, and supplies
 * the value rules its described fields are checked with. A layout query climbs from the widget's
 * object to the nearest Canvas or the root, then applies each object's rect and transform on the
 * way back down. Nothing is cached, so a moved parent or a changed canvas mapping counts at the
 * next call. The setters refuse non-finite numbers. The rules return an empty string for an
 * accepted value and otherwise the text of the complaint.
 */
#include "engine/ui/Widget.h"

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace sw {

namespace {

UiRect wholeCanvas(const CanvasScaler& s) {
    return {0, 0, s.width, s.height};
}

// Finds the widget that stands for the whole object in layout: the first in component order that
// has a rect and is not being destroyed. Null means the object only passes its parent's area on.
const Widget* layoutWidget(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isKind(Widget::listKind()) && !c->isBeingDestroyed()) {
            const auto* w = static_cast<const Widget*>(c.get());
            if (w->hasRect()) return w;
        }
    return nullptr;
}

// The pivot point is found first and the rectangle hung around it, so scaling grows the widget
// about its pivot. With a parent of 1000 × 600 at the origin, anchor (1, 0), rect [-20, 30, 100,
// 50], pivot (1, 0) and a neutral transform, the pivot lands at (980, 30) and the result is [880,
// 30, 100, 50].
UiRect place(const Widget& w, const UiRect& parent, const Transform& t) {
    const UiRect r = w.rect();
    const UiPoint a = w.anchor(), p = w.pivot();
    const Vector3& lp = t.localPosition();
    const Vector3& ls = t.localScale();
    // The absolute value keeps the size from going negative when an object is mirrored by a
    // negative scale.
    const float width = r.w * std::fabs(ls.x), height = r.h * std::fabs(ls.y);
    const float px = parent.x + a.x * parent.w + r.x + lp.x;
    const float py = parent.y + a.y * parent.h + r.y + lp.y;
    return {px - p.x * width, py - p.y * height, width, height};
}

// An object without a laid-out widget moves its children but does not resize their area: its local
// scale is ignored here.
UiRect shifted(const UiRect& area, const Transform& t) {
    const Vector3& lp = t.localPosition();
    return {area.x + lp.x, area.y + lp.y, area.w, area.h};
}

/// The area an object gives its children. Depth is bounded by the scene tree, which the
/// loader caps.
UiRect areaOf(const SceneObject& o, const CanvasScaler& s) {
    // A Canvas ends the climb, so neither its own transform nor anything above it affects the
    // layout below.
    if (o.getComponent<Canvas>()) return wholeCanvas(s);
    const UiRect parent = o.parent() ? areaOf(*o.parent(), s) : wholeCanvas(s);
    if (const Widget* w = layoutWidget(o)) return place(*w, parent, o.transform());
    return shifted(parent, o.transform());
}

float at(const std::vector<float>& v, std::size_t i) {
    return i < v.size() ? v[i] : 0.0f;
}

// Checks only the list's length; other kinds of value, and the kinds of the elements, pass.
std::string numbersRule(const Value& v, std::size_t count, bool allowEmpty) {
    if (v.kind() != Value::Kind::List) return {};
    const auto& l = v.asList();
    if (allowEmpty && l.empty()) return {};
    if (l.size() != count) return "takes " + std::to_string(count) + " numbers, not " + std::to_string(l.size());
    return {};
}

} // namespace

int Widget::listKind() {
    // The number is drawn once, on the first call, and then stays the same, so constructors and
    // later isKind tests agree on it.
    static const int kind = Scene::newListKind();
    return kind;
}

UiRect Widget::rect() const {
    if (!hasRect()) return {};
    return {rect_[0], rect_[1], rect_[2], rect_[3]};
}
void Widget::setRect(const UiRect& r) {
    if (!mathf::isFinite(r.x) || !mathf::isFinite(r.y) || !mathf::isFinite(r.w) || !mathf::isFinite(r.h)) return;
    // Growing the list to four entries is what makes hasRect() true from here on.
    rect_.resize(4);
    rect_[0] = r.x;
    rect_[1] = r.y;
    rect_[2] = r.w > 0 ? r.w : 0;
    rect_[3] = r.h > 0 ? r.h : 0;
}
UiPoint Widget::anchor() const {
    return {at(anchor_, 0), at(anchor_, 1)};
}
void Widget::setAnchor(UiPoint a) {
    if (!mathf::isFinite(a.x) || !mathf::isFinite(a.y)) return;
    anchor_.resize(2);
    anchor_[0] = a.x;
    anchor_[1] = a.y;
}
UiPoint Widget::pivot() const {
    return {at(pivot_, 0), at(pivot_, 1)};
}
void Widget::setPivot(UiPoint p) {
    if (!mathf::isFinite(p.x) || !mathf::isFinite(p.y)) return;
    pivot_.resize(2);
    pivot_[0] = p.x;
    pivot_[1] = p.y;
}

// Looks only at the other widget's own enabled state, not at its showWith, so two objects that
// name each other cannot send this into a loop.
bool Widget::shown() const {
    if (isBeingDestroyed() || !isActiveAndEnabled()) return false;
    const SceneObject* with = showWith.get();
    if (!with) return true;
    const Widget* w = layoutWidget(*with);
    // With no rect on that object, its first widget of any sort decides instead.
    if (!w) {
        for (const auto& c : with->components())
            if (c->isKind(listKind())) {
                w = static_cast<const Widget*>(c.get());
                break;
            }
    }
    return w && w != this && !w->isBeingDestroyed() && w->isActiveAndEnabled();
}

UiRect Widget::canvasRect(const CanvasScaler& s) const {
    const SceneObject& o = object();
    if (o.getComponent<Canvas>()) return wholeCanvas(s);
    const UiRect parent = o.parent() ? areaOf(*o.parent(), s) : wholeCanvas(s);
    // The widget's own rect comes before the object's first one, so two widgets on one object can
    // lie in different places while children follow only the first.
    if (hasRect()) return place(*this, parent, o.transform());
    if (const Widget* w = layoutWidget(o)) return place(*w, parent, o.transform());
    return shifted(parent, o.transform());
}

namespace ui_rules {

std::string rect(const Value& v) {
    if (std::string e = numbersRule(v, 4, true); !e.empty()) return e + " ([x, y, w, h])";
    // Values that are not lists pass the count rule too, so this test must come before the
    // elements are indexed.
    if (v.kind() != Value::Kind::List || v.asList().empty()) return {};
    for (std::size_t i = 2; i < 4; ++i) {
        const Value& e = v.asList()[i];
        if (e.isNumber() && e.asNumber() < 0) return "width and height cannot be negative";
    }
    return {};
}

std::string pair(const Value& v) {
    return numbersRule(v, 2, false);
}

std::function<std::string(const Value&)> atLeast(float lo, bool strict) {
    return [lo, strict](const Value& v) -> std::string {
        if (!v.isNumber()) return {};
        const double d = v.asNumber();
        // With lo = 0, strict refuses 0 itself while the plain form accepts it. NaN fails either
        // comparison and is refused.
        if (strict ? d > lo : d >= lo) return {};
        return std::string(strict ? "must be above " : "must be at least ") + Value(lo).toString() + ", not " +
               v.toString();
    };
}

std::function<std::string(const Value&)> between(float lo, float hi) {
    return [lo, hi](const Value& v) -> std::string {
        if (!v.isNumber()) return {};
        const double d = v.asNumber();
        if (d >= lo && d <= hi) return {};
        return "must lie in [" + Value(lo).toString() + ", " + Value(hi).toString() + "], not " + v.toString();
    };
}

std::string axisName(const Value& v) {
    if (v.kind() != Value::Kind::String) return {};
    const std::size_t n = v.asString().size();
    if (n == 0 || n > Input::kMaxAxisNameLength)
        return "an axis name has 1 to " + std::to_string(Input::kMaxAxisNameLength) + " characters";
    return {};
}

} // namespace ui_rules

// The receiver is recorded as its object plus its type name, so two components of one type on the
// same object yield identical calls.
EventCall eventCall(Component& receiver, std::string_view handler) {
    EventCall c;
    c.target = &receiver.object();
    c.component = receiver.typeInfo().name;
    c.handler = handler;
    return c;
}

} // namespace sw
