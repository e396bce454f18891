/*
 * Plays the game in a desktop window. runWindow opens the window, brings up the renderer, UI
 * drawing and engine, loads a first scene, then loops: it polls input, measures the time step and
 * hands both to windowFrame. windowFrame advances the engine and draws into the renderer's
 * framebuffer; the loop copies that to the window only when a picture was drawn. Mouse settings
 * are read from Prefs on each pass, so main opens that store before calling runWindow and closes
 * it afterwards.
 */
#include "app/Window.h"

#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/DebugLines.h"
#include "engine/render/GlfwWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Adverts.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiDraw.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace sw {

std::filesystem::path screenshotPath(const std::filesystem::path& folder, const std::tm& when) {
    // A normal stamp is 25 characters. Six fields at full int width, 11 characters each, would
    // make 77 plus the terminator, so the name is not cut short.
    char stamp[96];
    // std::tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 2 prints as
    // 202503.
    std::snprintf(stamp, sizeof stamp, "siteworks-%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    // The error_code overload does not throw, and symlink_status looks at a link itself, so even a
    // link that points nowhere counts as taken.
    std::error_code ec;
    for (int n = 1; n <= 9999; ++n) {
        const std::string name = std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        std::filesystem::path p = folder / name;
        // A name is taken by anything there, so an earlier picture is never replaced.
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
    return {};
}

namespace {

// F12: one picture of what the window shows, one log line either way.
void saveWindowScreenshot(const SceneRenderer& renderer) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::error_code ec;
    // An existing folder is left alone. A failure here does not throw and is not read from ec; the
    // Status of saveScreenshot decides which line is logged.
    std::filesystem::create_directories(kScreenshotFolder, ec);
    const std::filesystem::path path = screenshotPath(kScreenshotFolder, local);
    if (path.empty()) {
        Log::error(std::string("screenshot: too many pictures this second in ") + kScreenshotFolder);
        return;
    }
    const Status s = saveScreenshot(renderer, path.string());
    if (s.ok())
        Log::info("screenshot saved: " + path.string());
    else
        Log::error(s.error());
}

} // namespace

void applyMouseSettings() {
    // The preference is a percentage and the input layer takes a factor: 100 gives 1.0, 250 gives
    // 2.5.
    Input::setMouseSensitivity(static_cast<float>(Prefs::getInt(kMouseSensitivityPref, 100)) / 100.0f);
    // Just a stored 1 locks the cursor; a missing key or another number means holding the right
    // button.
    Input::setMouseLook(Prefs::getInt(kMouseLookPref, 0) == 1 ? MouseLook::LockedCursor : MouseLook::HoldRightButton);
}

// dt must be above zero because the fps smoothing divides by it. At dt = 1/60 the weight is 1/30,
// so state.fps starting at 0 moves to 2 on the first frame.
bool windowFrame(Engine& engine, PointerRouter& router, SceneRenderer& renderer, UiDraw& ui, WindowLoopState& state,
                 const WindowPointer& pointer, float dt, int width, int height) {
    router.update(engine, pointer.x, pointer.y, pointer.down);
    engine.frame(dt);
    if (Input::getKeyDown(Key::F3)) {
        state.overlay = !state.overlay;
        DebugLines::setVisible(state.overlay);
    }
    // Smoothed over about half a second so the number is readable.
    state.fps += (1.0f / dt - state.fps) * std::min(1.0f, dt * 2);

    // A minimised window has no area: keep the last frame, draw nothing.
    if (width <= 0 || height <= 0) return false;
    renderer.resize(width, height);
    renderer.render(engine.scene(), engine.interpolationAlpha());
    if (state.overlay) {
        // Read after the scene is rendered and before the UI is drawn, so the counts are those of
        // this frame's scene.
        OverlayStats st;
        st.fps = state.fps;
        st.timings = engine.timings();
        st.drawCalls = renderer.drawCalls();
        st.objectsDrawn = renderer.objectsDrawn();
        ui.drawWithOverlay(engine.scene(), renderer.framebuffer(), renderer.width(), renderer.height(), dt, st);
    } else {
        ui.draw(engine.scene(), renderer.framebuffer(), renderer.width(), renderer.height(), dt);
    }
    // Comes after the UI drawing so the picture includes it. Without a window area the early
    // return skips this line, and the key press has no effect.
    if (Input::getKeyDown(Key::F12)) saveWindowScreenshot(renderer);
    return true;
}

WindowRunResult runWindow(const WindowRunOptions& o) {
    std::string why;
    WindowSettings ws;
    ws.width = o.width;
    ws.height = o.height;
    ws.fullscreen = o.fullscreen;
    ws.vsync = o.vsync;
    ws.onFramebufferSize = [](int w, int h) { Canvas::setWindowSize(static_cast<float>(w), static_cast<float>(h)); };
    std::unique_ptr<GlfwWindow> window = GlfwWindow::open(ws, &why);
    // NoWindow is kept apart from Failed because main answers it with the headless demo, while
    // Failed ends the program with code 1.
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
    if (o.audio) engine.service<OpenAlBackend>();
    // The advert behaviour and the build list path are set before the first scene loads, so they
    // are in place when it starts.
    engine.service<Adverts>().setFill(o.adsFill ? AdFill::Fill : AdFill::NoFill);
    scenes.setBuildListPath(o.buildList);
    bool loaded = false;
    // A .json ending or a slash marks a file, as in "levels/a.json"; a bare "a" is looked up as a
    // scene name.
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
    WindowLoopState loop;
    using Clock = std::chrono::steady_clock;
    // Taken after loading, so the first time step does not include the load.
    Clock::time_point last = Clock::now();
    long long frame = 0;
    while (!window->closeRequested() && !engine.quitRequested() && (o.frames <= 0 || frame < o.frames)) {
        applyMouseSettings();
        window->poll();
        WindowPointer pointer;
        window->pointer(pointer.x, pointer.y, pointer.down);

        const Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall (debugger, window drag) must not turn into one huge step.
        if (!(dt > 0)) dt = 1e-4f;
        if (dt > 0.1f) dt = 0.1f;

        int fw = 0, fh = 0;
        window->defaultFramebufferSize(fw, fh);
        if (windowFrame(engine, router, renderer, ui, loop, pointer, dt, fw, fh)) {
            window->blit(renderer.framebuffer(), renderer.width(), renderer.height());
            window->present();
        }
        // Frames without a picture count too, so a minimised window still reaches o.frames.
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
