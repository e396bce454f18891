/*
 * Compares this frame's pointer with the last one and queues the difference as widget calls.
 * update() converts the position to canvas units, offers it to the advert handler when no widget
 * is held, then handles press, movement or release. hitTest picks the widget at the press, and
 * pressed_ keeps it until the release. Queued calls come back through runPointerCall, which checks
 * the widget again before acting.
 */
#include "engine/ui/PointerRouter.h"

#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widget.h"

namespace sw {

namespace {

bool takesPointer(const Widget& w) {
    return w.takesPointer() && w.shown();
}

enum PointerAction : int { kDown, kDrag, kLeave, kUp, kSlideTo };

// Runs when the UI phase comes: the widget may be gone or disabled by then.
UiCallResult runPointerCall(Component& c, const UiCall& call) {
    if (!c.isKind(Widget::listKind())) return UiCallResult::Ignored;
    auto* w = static_cast<Widget*>(&c);
    // Must come before the dereference below, as it confirms that the widget takes the pointer.
    if (!takesPointer(*w)) return UiCallResult::Ignored;
    PointerTarget& t = *w->pointerTarget();
    switch (call.action) {
    case kDown:
        t.pointerDown();
        break;
    case kDrag:
        t.drag(call.a, call.b);
        break;
    case kLeave:
        t.pointerLeave();
        break;
    case kUp:
        // a != 0: released over the widget, so a control whose release does nothing clicks.
        if (!t.pointerUp() && call.a != 0) t.click();
        break;
    case kSlideTo:
        if (w->widgetKind() == WidgetKind::Slider) {
            auto* s = static_cast<Slider*>(w);
            const UiRect r = s->canvasRect();
            // The share of the width left of the pointer: a slider at x 100, 200 wide, pressed at
            // 150 gives 0.25, so a range of 0 to 10 takes 2.5. A slider with no width takes its
            // minimum.
            const float f = r.w > 0 ? mathf::clamp((call.a - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
            s->setSlider(s->min() + f * (s->max() - s->min()));
        }
        break;
    default:
        return UiCallResult::Refused;
    }
    return UiCallResult::Done;
}

void queueOn(Engine& e, Widget* w, PointerAction action, float a = 0, float b = 0) {
    UiCall call;
    call.target = w;
    call.run = runPointerCall;
    call.action = action;
    call.a = a;
    call.b = b;
    e.queueUiCall(call);
}

// A slider pressed or dragged takes the value under the pointer, canvas x.
void slideTo(Engine& e, Widget* w, float x) {
    if (w->widgetKind() == WidgetKind::Slider) queueOn(e, w, kSlideTo, x);
}

} // namespace

Widget* PointerRouter::hitTest(Scene& scene, float x, float y, const CanvasScaler& s) {
    // In draw order, so the last hit is the topmost.
    Widget* best = nullptr;
    for (Component* c : scene.listed(Widget::listKind()))
        if (auto* w = static_cast<Widget*>(c); takesPointer(*w) && w->canvasRect(s).contains(x, y)) best = w;
    return best;
}

Widget* PointerRouter::pressed() const {
    return pressed_.get();
}

void PointerRouter::reset() {
    // wasDown_ stays as it was, so a button still down after a reset does not count as a new
    // press; the next widget needs a release first.
    pressed_.reset();
    left_ = false;
}

void PointerRouter::update(Engine& engine, float px, float py, bool down) {
    const CanvasScaler& s = Canvas::scaler();
    if (!mathf::isFinite(px) || !mathf::isFinite(py)) {
        // Converts the last good canvas point back to window pixels, so a bad position reads as no
        // movement while the button state is still handled.
        px = lastX_ * s.scale;
        py = (s.height - lastY_) * s.scale;
    }
    // Flips y, since the window counts down and the canvas up: at scale 1.5 and height 720, pixel
    // (960, 270) becomes (640, 540).
    const float x = px / s.scale, y = s.height - py / s.scale;

    // A showing interstitial covers the UI: it takes new presses, not one already held.
    if (!pressed_.get() && ads_.update(engine, x, y, down, wasDown_)) {
        // Remembered here too, so a button held while the advert closes is not taken as a fresh
        // press on the UI.
        wasDown_ = down;
        lastX_ = x;
        lastY_ = y;
        return;
    }

    if (down && !wasDown_) {
        left_ = false;
        pressed_ = hitTest(engine.scene(), x, y, s);
        if (Widget* w = pressed_.get()) {
            queueOn(engine, w, kDown);
            slideTo(engine, w, x);
        }
    } else if (down) {
        if (Widget* w = pressed_.get()) {
            const float dx = x - lastX_, dy = y - lastY_;
            if (dx != 0 || dy != 0) {
                queueOn(engine, w, kDrag, dx, dy);
                slideTo(engine, w, x);
            }
            // Tested even without movement, since the widget itself may move away; left_ limits
            // the leave to one per press.
            if (!left_ && !w->canvasRect(s).contains(x, y)) {
                left_ = true;
                queueOn(engine, w, kLeave);
            }
        }
    } else if (wasDown_) {
        if (Widget* w = pressed_.get()) {
            // Once the pointer has left, coming back before the release does not count as over.
            const bool over = !left_ && w->canvasRect(s).contains(x, y);
            queueOn(engine, w, kUp, over ? 1.0f : 0.0f);
        }
        reset();
    }
    wasDown_ = down;
    lastX_ = x;
    lastY_ = y;
}

} // namespace sw
