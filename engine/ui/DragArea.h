#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

namespace sw {

/// An area that reports pointer drags. A drag gesture begins with the first movement after
/// the pointer went down (a movement with no press before it also begins one) and lasts
/// until the pointer goes up, wherever it is by then. `onBeginDrag` and `onDrag` pass the
/// movement as a Vector3 (dx, dy, 0) in canvas units (x right, y up): the first movement
/// fires both, later ones `onDrag` only. `onEndDrag` fires on release, and when the area is
/// disabled or its object deactivated mid-drag.
class DragArea : public PointerWidget {
    SW_COMPONENT(DragArea)
  public:
    /// Begin and drag pass the movement (Vector3, canvas units); end passes no value.
    EventList onBeginDrag, onDrag, onEndDrag;

    /// A gesture is in progress.
    bool dragging() const { return dragging_; }
    /// The last movement, canvas units (z is 0).
    const Vector3& lastDelta() const { return lastDelta_; }

    bool pointerDown() override;
    bool pointerUp() override;
    bool drag(float dx, float dy) override;
    void onDisable() override;

  private:
    void end(bool notify);

    bool dragging_ = false;
    Vector3 lastDelta_{};
};

} // namespace sw
