#pragma once
#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <span>

namespace sw {

class GlContext;
class Scene;

/// Sky and fog around every scene the renderer draws.
struct RenderEnvironment {
    /// Light that reaches every surface from all around, linear RGB.
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    /// true: distant surfaces fade toward fogColor between fogStart and fogEnd.
    bool fog = true;
    /// What distant surfaces fade to, linear RGB.
    Color fogColor{0.62f, 0.70f, 0.78f, 1};
    /// Distance from the camera where the fade begins, metres.
    float fogStart = 60;
    /// Distance where only fog remains, metres; never past the camera's far clip.
    float fogEnd = 400;
};

/// Draws a scene with OpenGL 3.3 core into its own framebuffer object, from the enabled
/// camera with the highest depth; a window blits that framebuffer, headless code reads it
/// back. Main thread only; the context must outlive the renderer and be current on every
/// call. After the first frame at a size, frames allocate nothing on the heap.
class SceneRenderer {
  public:
    /// Makes `context` current and creates the GL objects; check ok() afterwards.
    explicit SceneRenderer(GlContext& context);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// true when the shaders compiled and the framebuffer is complete.
    bool ok() const;
    /// What went wrong when ok() is false ("" otherwise).
    const char* error() const;

    /// Sets the framebuffer size in pixels (each clamped to [1, 8192]).
    void resize(int width, int height);
    /// Framebuffer width in pixels.
    int width() const;
    /// Framebuffer height in pixels.
    int height() const;

    /// Sky and fog used by every following frame.
    void setEnvironment(const RenderEnvironment& env);
    /// The sky and fog in use.
    const RenderEnvironment& environment() const;

    /// Draws one frame of `scene` into the framebuffer. `interpolationAlpha` in [0, 1] places
    /// rigid bodies between their last two physics steps (1: the latest). With no camera
    /// rendering, the framebuffer is cleared to black. Quality settings (shadow map size,
    /// multisampling, draw distance) are re-applied when they change.
    void render(const Scene& scene, float interpolationAlpha = 1);

    /// Copies the last frame into `rgba` (width × height × 4 bytes, top row first); false when
    /// `rgba` is too small.
    bool readPixels(std::span<std::uint8_t> rgba) const;
    /// GL name of the framebuffer holding the finished frame (single-sampled, colour
    /// attachment 0), for blitting to a window; it changes with the size or multisampling,
    /// so ask again each frame.
    unsigned framebuffer() const;

    /// Blocks until every frame submitted so far is fully drawn (timing, handing the
    /// framebuffer to another context).
    void finish() const;

    /// Draw calls issued by the last render() (shadow pass included).
    int drawCalls() const;
    /// Objects drawn by the last render() (mesh instances plus lines).
    int objectsDrawn() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sw
