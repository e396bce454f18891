#include "engine/ui/PointerRouter.h"

#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widget.h"

namespace sw {

namespace {

PointerTarget* targetOf(Widget* w) {
    return w ? dynamic_cast<PointerTarget*>(w) : nullptr;
}

bool takesPointer(const Widget& w) {
    return !w.isBeingDestroyed() && w.isActiveAndEnabled() && dynamic_cast<const PointerTarget*>(&w);
}

// Depth-first in draw order, so the last hit is the topmost. Depth is bounded by the
// loader's cap on scene trees.
void visit(const SceneObject& o, float x, float y, const CanvasScaler& s, Widget*& best) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && takesPointer(*w) && w->canvasRect(s).contains(x, y))
            best = w;
    for (const auto& ch : o.children())
        visit(*ch, x, y, s, best);
}

// The widget is looked up again when the event runs: it may be gone or disabled by then.
template <class F> void queueOn(Engine& e, Widget* w, F f) {
    e.queueUiEvent([ref = Ref<Widget>(w), f]() {
        Widget* live = ref.get();
        if (!live || !takesPointer(*live)) return;
        f(*live, *targetOf(live));
    });
}

void slideTo(Engine& e, Widget* w, float x) {
    if (!dynamic_cast<Slider*>(w)) return;
    e.queueUiEvent([ref = Ref<Widget>(w), x]() {
        auto* s = dynamic_cast<Slider*>(ref.get());
        if (!s || !takesPointer(*s)) return;
        const UiRect r = s->canvasRect();
        const float f = r.w > 0 ? mathf::clamp((x - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
        s->setSlider(s->min() + f * (s->max() - s->min()));
    });
}

} // namespace

Widget* PointerRouter::hitTest(Scene& scene, float x, float y, const CanvasScaler& s) {
    Widget* best = nullptr;
    for (const auto& root : scene.roots())
        visit(*root, x, y, s, best);
    return best;
}

Widget* PointerRouter::pressed() const {
    return pressed_.get();
}

void PointerRouter::reset() {
    pressed_.reset();
    left_ = false;
}

void PointerRouter::update(Engine& engine, float px, float py, bool down) {
    const CanvasScaler& s = Canvas::scaler();
    if (!mathf::isFinite(px) || !mathf::isFinite(py)) {
        px = lastX_ * s.scale;
        py = (s.height - lastY_) * s.scale;
    }
    const float x = px / s.scale, y = s.height - py / s.scale;

    if (down && !wasDown_) {
        left_ = false;
        pressed_ = hitTest(engine.scene(), x, y, s);
        if (Widget* w = pressed_.get()) {
            queueOn(engine, w, [](Widget&, PointerTarget& t) { t.pointerDown(); });
            slideTo(engine, w, x);
        }
    } else if (down) {
        if (Widget* w = pressed_.get()) {
            const float dx = x - lastX_, dy = y - lastY_;
            if (dx != 0 || dy != 0) {
                queueOn(engine, w, [dx, dy](Widget&, PointerTarget& t) { t.drag(dx, dy); });
                slideTo(engine, w, x);
            }
            if (!left_ && !w->canvasRect(s).contains(x, y)) {
                left_ = true;
                queueOn(engine, w, [](Widget&, PointerTarget& t) { t.pointerLeave(); });
            }
        }
    } else if (wasDown_) {
        if (Widget* w = pressed_.get()) {
            const bool over = !left_ && w->canvasRect(s).contains(x, y);
            queueOn(engine, w, [over](Widget&, PointerTarget& t) {
                if (!t.pointerUp() && over) t.click();
            });
        }
        reset();
    }
    wasDown_ = down;
    lastX_ = x;
    lastY_ = y;
}

} // namespace sw
