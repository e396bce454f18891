#pragma once
#include "engine/scene/Component.h"

namespace sw {

/// An axis-aligned rectangle: origin (x, y) at its bottom-left corner, y up.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    /// True when (px, py) lies inside, edges included.
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    bool operator==(const UiRect&) const = default;
};

/// How the canvas maps onto a window: canvas units × scale = pixels, both with the origin
/// at the bottom-left. The scale fits the 1280×720 reference into the window; the canvas then
/// extends along the window's longer side, so widgets anchored to an edge stay on that edge.
struct CanvasScaler {
    float scale = 1;    ///< pixels per canvas unit
    float width = 1280; ///< canvas units across the window
    float height = 720; ///< canvas units up the window
    /// For a window of w × h pixels; a window with no area (minimised) maps like the reference.
    static CanvasScaler forWindow(float w, float h);
    /// A canvas rectangle in window pixels.
    UiRect toPixels(const UiRect& r) const { return {r.x * scale, r.y * scale, r.w * scale, r.h * scale}; }
};

/// The root of a UI tree: widgets on its descendants lay out inside the whole canvas.
class Canvas : public Component {
    SW_COMPONENT(Canvas)
  public:
    Canvas() { joinKind(listKind()); }
    /// Layout finds the canvas above a widget by this tag, without a cast.
    using ListedType = Canvas;
    static int listKind();
    /// The reference canvas width, canvas units.
    static constexpr float kWidth = 1280;
    /// The reference canvas height, canvas units.
    static constexpr float kHeight = 720;

    /// The window (or offscreen target) size in pixels; the window sets it when it resizes.
    static void setWindowSize(float w, float h);
    /// The current mapping (1280×720 pixels until a window says otherwise).
    static const CanvasScaler& scaler();
};

} // namespace sw
