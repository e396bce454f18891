#pragma once
#include "engine/render/Textures.h"

#include <memory>
#include <string>

namespace sw {

/// Gives the renderer (and the UI drawing) an OpenGL 3.3 core context: a window, or an
/// offscreen context with no display. GL entry points are loaded through epoxy, so any
/// engine/render source may call GL once makeCurrent() has succeeded.
class GlContext {
  public:
    virtual ~GlContext() = default;
    /// Makes the context current on the calling thread; false when that failed.
    virtual bool makeCurrent() = 0;
    /// Size of the default framebuffer in pixels (0 × 0 for an offscreen context, which has
    /// none worth drawing to: the renderer draws into its own framebuffer object).
    virtual void defaultFramebufferSize(int& width, int& height) const = 0;
    /// Shows the default framebuffer (a window swaps buffers; offscreen: nothing).
    virtual void present() {}
    /// The textures loaded into this context, shared by the renderer and the UI drawing.
    TextureCache& textures() { return textures_; }

  private:
    TextureCache textures_;
};

/// An offscreen context through EGL on the surfaceless Mesa platform: needs no display or
/// GPU (llvmpipe). Returns nullptr and fills `error` when EGL cannot start here.
std::unique_ptr<GlContext> createSurfacelessContext(std::string* error = nullptr);

} // namespace sw
