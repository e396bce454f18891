#pragma once
#include "engine/render/GlContext.h"

#include <functional>
#include <memory>
#include <string>

namespace sw {

/// What a window opens with.
struct WindowSettings {
    int width = 1280, height = 720; ///< client area, pixels (windowed mode)
    bool fullscreen = false;        ///< on the primary monitor at its current video mode
    bool vsync = true;
    std::string title = "Site Works";
    /// Told the framebuffer size in pixels when the window opens and whenever it changes (the
    /// app hands it to the canvas, which the renderer does not know).
    std::function<void(int width, int height)> onFramebufferSize;
};

/// A resizable desktop window with an OpenGL 3.3 core context, fed to the input layer: keys,
/// mouse buttons (Mouse0–2), pointer position and motion, scroll and the first gamepad. Its
/// size reaches WindowSettings::onFramebufferSize. F11 switches fullscreen. Main thread only.
class GlfwWindow : public GlContext {
  public:
    /// Opens the window; nullptr with `error` filled when there is no display or no GL 3.3.
    static std::unique_ptr<GlfwWindow> open(const WindowSettings& s, std::string* error = nullptr);
    ~GlfwWindow() override;
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    bool makeCurrent() override;
    void defaultFramebufferSize(int& width, int& height) const override;
    /// Swaps buffers.
    void present() override;

    /// Handles window events and feeds this frame's input (call before Engine::frame).
    void poll();
    /// The user closed the window (or close() was called).
    bool closeRequested() const;
    void close();
    void setFullscreen(bool on);
    bool fullscreen() const;
    /// Copies colour attachment 0 of framebuffer `fbo` (width × height) onto the whole window.
    void blit(unsigned fbo, int width, int height);
    /// Pointer in framebuffer pixels from the top-left as of the last poll(), and the primary button.
    void pointer(float& x, float& y, bool& down) const;

  private:
    GlfwWindow();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sw
