#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/AdvertViews.h"
#include "engine/ui/Canvas.h"

namespace sw {

class Engine;
class Scene;
class Widget;

/// Turns one pointer (mouse or a single touch) into calls on the UI's PointerTarget widgets.
/// Fed once per frame with the pointer's window position and button; every call it makes is
/// queued through Engine::queueUiCall (no heap allocation), so it lands in the next frame's UI phase. A press goes
/// to the topmost active, enabled widget under the pointer (later in the scene tree draws on
/// top); that widget keeps the pointer until the release, receiving drags and, if the pointer
/// goes off it, one pointerLeave. A release over it is pointerUp, then click when pointerUp
/// takes no action (toggles); a release elsewhere is only pointerUp. A Slider pressed or
/// dragged takes the value under the pointer.
class PointerRouter {
  public:
    /// One frame of pointer state: (x, y) in window pixels from the top-left corner (as the
    /// window system reports it), `down` the primary button. Queues nothing when idle.
    void update(Engine& engine, float x, float y, bool down);
    /// Drops the held widget without telling it (a scene swap cleared it already).
    void reset();

    /// The widget holding the pointer now, or nullptr.
    Widget* pressed() const;
    /// The topmost active, enabled pointer-taking widget containing the canvas point (x, y),
    /// canvas units from the bottom-left; nullptr when none.
    static Widget* hitTest(Scene& scene, float x, float y, const CanvasScaler& s = Canvas::scaler());

  private:
    Ref<Widget> pressed_;
    bool wasDown_ = false;
    bool left_ = false;
    float lastX_ = 0, lastY_ = 0; // canvas units
    AdvertPointer ads_;
};

} // namespace sw
