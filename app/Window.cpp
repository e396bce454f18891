#include "app/Window.h"

#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GlfwWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace sw {

WindowRunResult runWindow(const WindowRunOptions& o) {
    std::string why;
    WindowSettings ws;
    ws.width = o.width;
    ws.height = o.height;
    ws.fullscreen = o.fullscreen;
    ws.vsync = o.vsync;
    std::unique_ptr<GlfwWindow> window = GlfwWindow::open(ws, &why);
    if (!window) {
        std::cerr << "siteworks: no window: " << why << std::endl;
        return WindowRunResult::NoWindow;
    }
    SceneRenderer renderer(*window);
    if (!renderer.ok()) {
        std::cerr << "siteworks: the renderer did not start: " << renderer.error() << std::endl;
        return WindowRunResult::Failed;
    }
    UiDraw ui(*window);
    if (!ui.ok()) {
        std::cerr << "siteworks: the UI drawing did not start" << std::endl;
        return WindowRunResult::Failed;
    }

    Engine engine;
    SceneManager& scenes = engine.service<SceneManager>();
    // Sound for real: the default device, or the silent loopback device where there is none.
    engine.service<OpenAlBackend>();
    scenes.setBuildListPath(o.buildList);
    bool loaded = false;
    if (o.scene.ends_with(".json") || o.scene.find('/') != std::string::npos) {
        SceneBuild built = scenes.buildFile(o.scene);
        for (const std::string& d : built.details)
            std::cerr << d << std::endl;
        if (built.ok()) {
            scenes.activate(std::move(built.scene));
            loaded = true;
        } else {
            std::cerr << "siteworks: " << built.error << std::endl;
        }
    } else {
        loaded = o.scene.empty() ? scenes.loadScene(0) : scenes.loadScene(o.scene);
    }
    if (!loaded) {
        std::cerr << "siteworks: the first scene did not load (see the log above)" << std::endl;
        return WindowRunResult::Failed;
    }

    PointerRouter router;
    bool overlay = false;
    float fps = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    long long frame = 0;
    while (!window->closeRequested() && !engine.quitRequested() && (o.frames <= 0 || frame < o.frames)) {
        window->poll();
        float px = 0, py = 0;
        bool down = false;
        window->pointer(px, py, down);
        router.update(engine, px, py, down);

        const Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall (debugger, window drag) must not turn into one huge step.
        if (!(dt > 0)) dt = 1e-4f;
        if (dt > 0.1f) dt = 0.1f;
        engine.frame(dt);
        if (Input::getKeyDown(Key::F3)) overlay = !overlay;
        // Smoothed over about half a second so the number is readable.
        fps += (1.0f / dt - fps) * std::min(1.0f, dt * 2);

        int fw = 0, fh = 0;
        window->defaultFramebufferSize(fw, fh);
        // A minimised window has no area: keep the last frame, draw nothing.
        if (fw > 0 && fh > 0) {
            renderer.resize(fw, fh);
            renderer.render(engine.scene());
            if (overlay) {
                OverlayStats st;
                st.fps = fps;
                st.timings = engine.timings();
                st.drawCalls = renderer.drawCalls();
                st.objectsDrawn = renderer.objectsDrawn();
                ui.drawWithOverlay(engine.scene(), renderer.framebuffer(), renderer.width(), renderer.height(), dt, st);
            } else {
                ui.draw(engine.scene(), renderer.framebuffer(), renderer.width(), renderer.height(), dt);
            }
            window->blit(renderer.framebuffer(), renderer.width(), renderer.height());
            window->present();
        }
        ++frame;
    }

    if (!o.screenshotOnExit.empty()) {
        const Status s = saveScreenshot(renderer, o.screenshotOnExit);
        if (!s.ok()) {
            std::cerr << "siteworks: screenshot: " << s.error() << std::endl;
            return WindowRunResult::Failed;
        }
    }
    return WindowRunResult::Done;
}

} // namespace sw
