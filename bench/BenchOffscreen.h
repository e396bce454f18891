#pragma once
// Shared by the benchmarks that draw: the headless renderer the tests use (EGL surfaceless,
// llvmpipe here) at a chosen quality level, and the thread's CPU clock.
#include "engine/render/GlContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/services/AppConfig.h"
#include "engine/services/Quality.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace sw::bench {

/// CPU seconds the calling thread has used (the renderer's own work, without waiting for
/// the rasteriser's threads).
inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// An offscreen context with a scene renderer sized in pixels.
struct Offscreen {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<SceneRenderer> renderer;
};

/// Installs `quality`'s levels (its default level current), then opens the context and the
/// renderer at width × height pixels; nullptr after printing why, prefixed by `program`.
inline std::unique_ptr<Offscreen> openOffscreen(const char* program, const AppConfig& quality, int width, int height) {
    auto out = std::make_unique<Offscreen>();
    std::string why;
    out->context = createSurfacelessContext(&why);
    if (!out->context) {
        std::fprintf(stderr, "%s: no offscreen GL context: %s\n", program, why.c_str());
        return nullptr;
    }
    Quality::configure(quality);
    out->renderer = std::make_unique<SceneRenderer>(*out->context);
    if (!out->renderer->ok()) {
        std::fprintf(stderr, "%s: %s\n", program, out->renderer->error());
        return nullptr;
    }
    out->renderer->resize(width, height);
    return out;
}

} // namespace sw::bench
