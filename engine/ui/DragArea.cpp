#include "engine/ui/DragArea.h"

#include "engine/math/Mathf.h"

namespace sw {

void DragArea::describe(TypeBuilder<DragArea>& t) {
    describeLayout(t);
    t.field("onBeginDrag", &DragArea::onBeginDrag)
        .field("onDrag", &DragArea::onDrag)
        .field("onEndDrag", &DragArea::onEndDrag)
        .state("dragging", &DragArea::dragging_)
        .state("lastDelta", &DragArea::lastDelta_);
}
SW_REGISTER_COMPONENT(DragArea)

// A press alone starts nothing: the gesture begins with the first movement.
bool DragArea::pointerDown() {
    return true;
}

bool DragArea::drag(float dx, float dy) {
    if (!mathf::isFinite(dx) || !mathf::isFinite(dy)) return true;
    lastDelta_ = Vector3{dx, dy, 0};
    const Value delta(lastDelta_);
    if (!dragging_) {
        dragging_ = true;
        invokeEvents(onBeginDrag, delta);
        // A begin handler that hid the area has ended the gesture already.
        if (!dragging_) return true;
    }
    invokeEvents(onDrag, delta);
    return true;
}

void DragArea::end(bool notify) {
    const bool was = dragging_;
    dragging_ = false;
    if (was && notify) invokeEvents(onEndDrag);
}

bool DragArea::pointerUp() {
    end(true);
    return true;
}

void DragArea::onDisable() {
    end(!isBeingDestroyed());
}

} // namespace sw
