#pragma once
#include "engine/scene/Engine.h"

#include <memory>

namespace sw {

class GlContext;
class Scene;

/// What the debug overlay shows besides the scene inspector; the window loop fills it.
struct OverlayStats {
    float fps = 0;        ///< frames per second, averaged by the caller
    FrameTimings timings; ///< the engine's split of the last frame, seconds
    int drawCalls = 0;    ///< the renderer's draw calls last frame
    int objectsDrawn = 0; ///< meshes and lines the renderer drew last frame
};

/// Draws the scene's UI widgets over a finished frame with Dear ImGui's draw lists: images
/// as their sprite (assets/ui, through the context's TextureCache) or a plain rectangle,
/// tinted by their colour and cut by fillAmount, text in DejaVu Sans at its font size, button
/// presses, toggle states, slider fills, joystick knobs and steering wheel turns, each at its
/// screen rect; then the current engine's adverts on top (banner strips, a showing
/// interstitial over everything, see AdvertViews.h). It only draws: the pointer reaches
/// widgets and the advert's close button through PointerRouter. Main thread only; the
/// context must be current on every call and outlive this object.
class UiDraw {
  public:
    /// Makes `context` current and sets up ImGui and its OpenGL 3 renderer; check ok().
    explicit UiDraw(GlContext& context);
    ~UiDraw();
    UiDraw(const UiDraw&) = delete;
    UiDraw& operator=(const UiDraw&) = delete;

    /// true when ImGui and its GL objects started.
    bool ok() const;

    /// Draws every active, enabled widget of `scene` into GL framebuffer `framebuffer` (0: the
    /// window) of width × height pixels, blending over what is there. `dt`: seconds since the
    /// last call. Widgets lay out with the current Canvas mapping.
    void draw(const Scene& scene, unsigned framebuffer, int width, int height, float dt);
    /// As draw, then the debug overlay on top: `stats`, the rigid body count, and every
    /// object of `scene` with its components' described fields (up to a screenful). The
    /// overlay builds strings each frame: it is a debugging aid, off in normal play. It sizes
    /// itself in its first frame and shows from the second.
    void drawWithOverlay(Scene& scene, unsigned framebuffer, int width, int height, float dt,
                         const OverlayStats& stats);

  private:
    void render(const Scene& scene, unsigned framebuffer, int width, int height, float dt, Scene* inspect,
                const OverlayStats* stats);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sw
