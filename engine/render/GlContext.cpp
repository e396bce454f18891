/*
 * Creates an OpenGL 3.3 core context through EGL with no window and no drawing surface. The
 * factory runs start(), which goes through display, initialisation, config, API and context in
 * that order and stops at the first failure with a reason. Whatever was reached by then is
 * released by the destructor. On success the context is already current on the calling thread.
 */
#include "engine/render/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace sw {

namespace {

class SurfacelessContext final : public GlContext {
  public:
    // Also runs after a failed start(), so each handle may still be at its empty value.
    ~SurfacelessContext() override {
        if (display_ == EGL_NO_DISPLAY) return;
        // Unbound first, because EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        // No eglTerminate: the display is shared by every context of the process (EGL hands
        // out one per platform), and terminating it leaks inside Mesa's loader.
    }

    bool start(std::string& error) {
        // Asked without a display, EGL lists its client extensions; null means it does not support
        // that query.
        const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!ext) {
            error = "EGL: no client extensions (is Mesa's libEGL installed?)";
            return false;
        }
        // Checked before the display is requested, since the platform constant used there means
        // nothing to an EGL without this extension.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            error = "EGL: the surfaceless platform is missing";
            return false;
        }
        display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) {
            error = "EGL: no surfaceless display";
            return false;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display_, &major, &minor)) {
            // Forgetting the display makes the destructor return early instead of making calls on
            // a display that was never initialised.
            display_ = EGL_NO_DISPLAY;
            error = "EGL: initialisation failed";
            return false;
        }
        // The default window bit matches nothing on this platform: ask for pbuffer configs.
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as
        // well.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count < 1) {
            error = "EGL: no pbuffer-capable OpenGL config";
            return false;
        }
        // Must come before the context is created: the bound API starts as OpenGL ES, and
        // eglCreateContext follows it.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL: desktop OpenGL unavailable";
            return false;
        }
        const EGLint contextAttribs[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            error = "EGL: could not create an OpenGL 3.3 core context";
            return false;
        }
        if (!makeCurrent()) {
            error = "EGL: could not make the context current";
            return false;
        }
        return true;
    }

    // Binding a context without surfaces leaves no default framebuffer, so drawing needs a
    // framebuffer object.
    bool makeCurrent() override {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    void defaultFramebufferSize(int& width, int& height) const override { width = height = 0; }

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

} // namespace

std::unique_ptr<GlContext> createSurfacelessContext(std::string* error) {
    auto ctx = std::make_unique<SurfacelessContext>();
    std::string why;
    if (!ctx->start(why)) {
        // Returning null destroys the half-started context, which releases what it had acquired.
        if (error) *error = why;
        return nullptr;
    }
    return ctx;
}

} // namespace sw
