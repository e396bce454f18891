#pragma once
#include <ctime>
#include <filesystem>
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
    /// Play sound (the default device, else the silent loopback); false: no sound output at all.
    bool audio = true;
    /// The simulated advertising network answers loads with adverts (true) or with no fill.
    bool adsFill = true;
    /// Where to save the last frame as a PNG when the run ends ("" for no picture).
    std::string screenshotOnExit;
};

/// Outcome of a windowed run.
enum class WindowRunResult {
    Done,     ///< ran and ended cleanly (window closed, game quit, frame count reached)
    NoWindow, ///< no display or no OpenGL 3.3 here: nothing ran
    Failed,   ///< the first scene did not load, the renderer did not start, or the picture did not save
};

/// Folder (from the current one) that F12 saves window screenshots into.
inline constexpr const char* kScreenshotFolder = "out/screenshots";

/// The file a screenshot taken at local time `when` goes to in `folder`:
/// siteworks-YYYYMMDD-HHMMSS.png, or with -2, -3 … before ".png" when that name is taken.
/// Empty when 9999 names of that second are all taken.
std::filesystem::path screenshotPath(const std::filesystem::path& folder, const std::tm& when);

/// Preference keys of the mouse settings (integers): the sensitivity in percent of the
/// default (10–500, default 100) and the mouse-look mode (0: hold the right button to look,
/// the default; 1: locked cursor, Tab frees it).
inline constexpr const char* kMouseSensitivityPref = "mouseSensitivity";
inline constexpr const char* kMouseLookPref = "mouseLook";
/// Hands the stored mouse settings to the input layer (every frame, so a settings screen's
/// change applies at once); values out of range fall back to the nearest allowed one.
void applyMouseSettings();

class Engine;
class PointerRouter;
class SceneRenderer;
class UiDraw;

/// The pointer as the window reported it for one frame: pixels from the top-left, primary button.
struct WindowPointer {
    float x = 0, y = 0;
    bool down = false;
};

/// What the window loop carries from frame to frame.
struct WindowLoopState {
    bool overlay = false; ///< the debug overlay is showing (F3)
    float fps = 0;        ///< frames per second, smoothed over about half a second
};

/// One frame of the window loop between polling the window and showing the picture: the
/// pointer goes to the UI, the engine runs a frame of `dt` seconds (> 0), F3 and F12 are
/// handled, then the scene and the UI are drawn into the renderer's framebuffer at width ×
/// height pixels. Returns false (nothing drawn) for a window with no area. Allocates nothing
/// once warm, except with the overlay showing and on F12.
bool windowFrame(Engine& engine, PointerRouter& router, SceneRenderer& renderer, UiDraw& ui, WindowLoopState& state,
                 const WindowPointer& pointer, float dt, int width, int height);

/// Runs the game in a desktop window: real-time frames, input from keyboard, mouse and
/// gamepad, the UI drawn over the scene and reachable by the mouse; F3 shows the debug overlay,
/// F12 saves the frame (UI included) under kScreenshotFolder and logs the path.
WindowRunResult runWindow(const WindowRunOptions& options);

} // namespace sw
