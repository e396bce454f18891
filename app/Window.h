#pragma once
#include <string>

namespace sw {

/// How the windowed game starts.
struct WindowRunOptions {
    /// The scenes in build-index order; the first one starts unless `scene` names another.
    std::string buildList = "levels/build.json";
    /// A build-list name, or a .json scene file, to start on instead ("" for build index 0).
    std::string scene;
    int width = 1280, height = 720; ///< windowed client size, pixels
    bool fullscreen = false;
    bool vsync = true;
    /// Frames to run before closing by itself; 0 runs until the window closes or the game quits.
    long long frames = 0;
    /// Where to save the last frame as a PNG when the run ends ("" for no picture).
    std::string screenshotOnExit;
};

/// Outcome of a windowed run.
enum class WindowRunResult {
    Done,     ///< ran and ended cleanly (window closed, game quit, frame count reached)
    NoWindow, ///< no display or no OpenGL 3.3 here: nothing ran
    Failed,   ///< the first scene did not load, the renderer did not start, or the picture did not save
};

/// Runs the game in a desktop window: real-time frames, input from keyboard, mouse and
/// gamepad, the UI drawn over the scene and reachable by the mouse; F3 shows the debug overlay.
WindowRunResult runWindow(const WindowRunOptions& options);

} // namespace sw
