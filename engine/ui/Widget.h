#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// What the UI draws a widget as (its drawn base type; subclasses draw as their base).
enum class WidgetKind : std::uint8_t { Other, Image, Text, Button, Toggle, Slider, Joystick, SteeringWheel };

/// A point in a rectangle's own fractions: (0, 0) bottom-left, (1, 1) top-right.
struct UiPoint {
    float x = 0, y = 0;
    bool operator==(const UiPoint&) const = default;
};

/// Base of every on-screen element. Layout, all in canvas units:
/// - `anchor`: the point of the parent area the widget hangs from (fractions of it);
/// - `rect` [x, y, w, h]: the pivot's offset from the anchor point, and the size;
/// - `pivot`: the point of the widget's own rectangle that sits at anchor + (x, y).
/// The parent area is the whole canvas below a Canvas object, else the rectangle of the
/// nearest ancestor widget. The object's local position (x, y) moves the widget on top of
/// its rect and its local scale (x, y) scales the size, so game code can slide a marker
/// through its transform. A widget without a rect uses the rect of the first widget on its
/// object that has one, or else covers its parent area.
class Widget : public Component {
  public:
    /// Drawn frames and the pointer walk the scene's list of widgets (Scene::listed).
    using ListedType = Widget;
    static int listKind();
    /// What it is drawn as, fixed by its type.
    WidgetKind widgetKind() const { return widgetKind_; }
    /// True for controls the pointer acts on (PointerWidget).
    bool takesPointer() const { return takesPointer_; }
    /// The control the pointer acts on; nullptr when it takes no pointer.
    virtual PointerTarget* pointerTarget() { return nullptr; }

    /// The layout rectangle as written ([0, 0, 0, 0] when unset).
    UiRect rect() const;
    bool hasRect() const { return rect_.size() == 4; }
    /// Width and height below 0 are taken as 0.
    void setRect(const UiRect& r);
    UiPoint anchor() const;
    void setAnchor(UiPoint a);
    UiPoint pivot() const;
    void setPivot(UiPoint p);

    /// Drawn (and reachable by the pointer) only while the first widget on this object is:
    /// a label that belongs to an icon game code switches. Unset: always.
    Ref<SceneObject> showWith;
    /// Enabled on an active object, not being destroyed, and its `showWith` widget showing.
    bool shown() const;

    /// Where the widget lies, canvas units (origin bottom-left), under the given mapping.
    UiRect canvasRect(const CanvasScaler& s = Canvas::scaler()) const;
    /// The same in window pixels.
    UiRect screenRect(const CanvasScaler& s = Canvas::scaler()) const { return s.toPixels(canvasRect(s)); }

  protected:
    explicit Widget(WidgetKind kind = WidgetKind::Other, bool takesPointer = false)
        : widgetKind_(kind), takesPointer_(takesPointer) {
        joinKind(listKind());
    }
    /// The layout fields every widget type describes first.
    template <class T> static void describeLayout(TypeBuilder<T>& t);

  private:
    WidgetKind widgetKind_;
    bool takesPointer_;
    std::vector<float> rect_;
    std::vector<float> anchor_{0, 0};
    std::vector<float> pivot_{0, 0};
};

/// A widget the pointer acts on: a button, toggle, slider, stick, wheel or drag area.
class PointerWidget : public Widget, public PointerTarget {
  public:
    PointerTarget* pointerTarget() final { return this; }

  protected:
    explicit PointerWidget(WidgetKind kind = WidgetKind::Other) : Widget(kind, true) {}
};

/// Value rules for described UI fields (see TypeBuilder::check). Values of the wrong kind
/// pass here and are refused by the field's own type check.
namespace ui_rules {
/// Empty, or [x, y, w, h] with w and h not negative.
std::string rect(const Value& v);
/// Exactly two numbers.
std::string pair(const Value& v);
/// A number of at least `lo` (above `lo` when `strict`).
std::function<std::string(const Value&)> atLeast(float lo, bool strict = false);
/// A number in [lo, hi].
std::function<std::string(const Value&)> between(float lo, float hi);
/// A name the input layer's virtual-axis table can hold.
std::string axisName(const Value& v);
} // namespace ui_rules

/// A call of `receiver`'s handler `handler`, for subscribing to a widget's event in code.
EventCall eventCall(Component& receiver, std::string_view handler);

template <class T> void Widget::describeLayout(TypeBuilder<T>& t) {
    t.field("rect", &Widget::rect_)
        .check(ui_rules::rect)
        .field("anchor", &Widget::anchor_)
        .check(ui_rules::pair)
        .field("pivot", &Widget::pivot_)
        .check(ui_rules::pair)
        .field("showWith", &Widget::showWith)
        .optional();
}

} // namespace sw
