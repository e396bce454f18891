// siteworks: the game's command line. The window, headless scenario runs, the demo tour,
// validate and describe.
#include "app/Describe.h"
#include "app/ScenarioRunner.h"
#include "app/Validate.h"
#include "app/Window.h"
#include "engine/services/AppConfig.h"
#include "engine/store/LevelProgress.h"
#include "engine/store/Prefs.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit code for a command line or setup that cannot be run, distinct from the 1 returned when a
// window run fails.
constexpr int kUsageError = 2;

// Serves as the scenario runner's sink. std::endl flushes each line, which keeps output and errors
// in order when both streams go to one terminal.
void printLine(std::string_view line, bool isError) {
    (isError ? std::cerr : std::cout) << line << std::endl;
}

/// Scripted runs never touch the player's own store unless --data-dir names a folder.
void openStore(const std::string& dataDir, const std::string& buildList, bool scripted) {
    // A named folder wins even for scripted runs; only without one does `scripted` choose between
    // the temporary store and the player's own.
    if (!dataDir.empty())
        sw::Prefs::open(dataDir);
    else if (scripted)
        sw::Prefs::openTemporary();
    else
        sw::Prefs::open(sw::Prefs::defaultFolder());
    // The progress file is looked for beside the build list: levels/build.json gives
    // levels/progress.json, so another --build-list brings its own.
    sw::LevelProgress::configure(std::filesystem::path(buildList).parent_path() / "progress.json");
}

} // namespace

// Parses the options, then takes the first path that applies: validate, describe, the window, or a
// headless script. A window that cannot open falls through to the headless part, which turns the
// run into the demo.
int main(int argc, char** argv) {
    CLI::App app{"Site Works: drive, lift and haul on a construction site.", "siteworks"};
    app.set_version_flag("--version", std::string("siteworks ") + SW_VERSION);

    std::string dataDir, sceneArg, scriptPath, screenshotDir;
    std::string buildList = "levels/build.json";
    bool headless = false, demo = false;
    double dt = 1.0 / 60.0;
    app.add_option("--data-dir", dataDir, "Folder for preferences, progress and screenshots");
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--scene", sceneArg, "Scene to start: a name in the build list or a .json file");
    app.add_option("--script", scriptPath, "Scenario script to run (headless)");
    app.add_option("--dt", dt, "Fixed frame delta of a headless run, seconds")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // An empty string tells CLI11 the value is accepted. std::stod throws on text
                // without a number, but it reads "inf" and "nan" as values, so isfinite has to
                // turn those away.
                double v = 0;
                try {
                    v = std::stod(s);
                } catch (const std::exception&) {
                    return "not a number: " + s;
                }
                return std::isfinite(v) && v > 0 ? std::string() : "must be greater than 0";
            },
            "SECONDS > 0"));
    app.add_option("--screenshots", screenshotDir, "Folder for screenshots of a headless run (the demo: out/demo)");
    app.add_flag("--demo", demo, "Play the scripted tour of every machine");
    bool verbose = false;
    app.add_flag("--verbose", verbose, "Print every expect that held (the demo always does)");
    app.add_option("--build-list", buildList, "The scenes in build-index order")->capture_default_str();
    bool noAudio = false;
    app.add_flag("--no-audio", noAudio, "Run without sound output (no OpenAL device, not even the silent one)");
    bool fullscreen = false, noVsync = false;
    std::string resolution = "1280x720", screenshotOnExit;
    long long windowFrames = 0;
    app.add_flag("--fullscreen", fullscreen, "Start the window fullscreen (F11 switches)");
    app.add_flag("--no-vsync", noVsync, "Do not wait for the display between frames");
    app.add_option("--resolution", resolution, "Window size in pixels, WxH")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                int w = 0, h = 0;
                // `extra` catches trailing text: "1280x720" fills three fields and passes,
                // "1280x720p" fills four and "1280x" two, so both are refused.
                char x = 0, extra = 0;
                if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
                    return "not WxH: " + s;
                return w > 0 && h > 0 && w <= 8192 && h <= 8192 ? std::string() : "each side 1 to 8192 pixels";
            },
            "WxH"));
    // The range starts at 1, so windowFrames is 0 only when the option is absent, and the window
    // loop takes 0 as no limit.
    app.add_option("--frames", windowFrames, "Close the window after this many frames")
        ->check(CLI::Range(1LL, 1LL << 40));
    app.add_option("--screenshot-on-exit", screenshotOnExit, "Save the window's last frame as this PNG file");
    std::string configPath(sw::kDefaultAppConfigPath), ads = "fill";
    app.add_option("--config", configPath, "Application settings (quality levels, ad units, store addresses)")
        ->capture_default_str();
    // Because only these two words pass, the later comparisons with "fill" can treat anything else
    // as nofill.
    app.add_option("--ads", ads, "Simulated advertising network: fill (adverts load) or nofill (every load fails)")
        ->check(CLI::IsMember({"fill", "nofill"}))
        ->capture_default_str();

    std::vector<std::string> validateFiles;
    CLI::App* validate = app.add_subcommand("validate", "Check scene files, build lists and scripts without running");
    validate->add_option("files", validateFiles, "Files to check")->required();
    std::vector<std::string> describeNames;
    CLI::App* describe = app.add_subcommand("describe", "List component types, or one type's fields and handlers");
    describe->add_option("types", describeNames, "Component types to describe");
    // At most one subcommand is accepted, and none is needed: plain options start the game.
    app.require_subcommand(0, 1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports --help and --version by throwing. app.exit prints the text and
        // returns 0 for those; its various error codes are folded into kUsageError.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }

    // Both subcommands return before the settings are loaded or a store is opened. The levels
    // folder follows --build-list, so levels/build.json passes "levels".
    if (validate->parsed())
        return sw::validateFiles(validateFiles, std::cout, std::filesystem::path(buildList).parent_path().string());
    if (describe->parsed()) return sw::describeTypes(describeNames, std::cout);

    // getenv gives null for an unset variable, and the tests below treat an empty value the same
    // way, as no display.
    const char* display = std::getenv("DISPLAY");
    if (!headless && scriptPath.empty() && !demo && display && *display) {
        sw::AppConfig::use(sw::AppConfig::loadFile(configPath));
        // A bounded run (a smoke test) leaves the player's own store alone.
        openStore(dataDir, buildList, windowFrames > 0);
        sw::WindowRunOptions w;
        w.buildList = buildList;
        w.scene = sceneArg;
        // The validator has already accepted this text, so the result is not checked again. %*c
        // skips the x without storing it.
        std::sscanf(resolution.c_str(), "%d%*c%d", &w.width, &w.height);
        w.fullscreen = fullscreen;
        w.vsync = !noVsync;
        w.frames = windowFrames;
        w.screenshotOnExit = screenshotOnExit;
        w.audio = !noAudio;
        w.adsFill = ads == "fill";
        const sw::WindowRunResult r = sw::runWindow(w);
        // Closed before the result is examined, because after NoWindow the code below opens a
        // store again for the headless demo, a temporary one unless --data-dir is given.
        sw::Prefs::close();
        if (r == sw::WindowRunResult::Done) return 0;
        if (r == sw::WindowRunResult::Failed) return 1;
        std::cout << "siteworks: running the headless demo instead" << std::endl;
    }
    if (!headless) {
        // Only play opens the window; scripts and the tour run headless, and so does
        // everything without a display (a window that failed to open has said so already).
        const bool haveDisplay = display && *display;
        // With a display and no script, this point is reached either by --demo or after the window
        // failed to open, so the message is kept for a missing display.
        if (scriptPath.empty()) {
            if (!haveDisplay && !demo) std::cout << "siteworks: no display; running the headless demo" << std::endl;
            demo = true;
        } else {
            std::cout << "siteworks: scripts run headless; running the script headless" << std::endl;
        }
        headless = true;
    }

    // The fallback above sets `demo` only when there is no script, so both being set means the
    // user gave both options.
    if (demo && !scriptPath.empty()) {
        std::cerr << "siteworks: --demo and --script both name a script; give one" << std::endl;
        return kUsageError;
    }
    if (demo) {
        // The tour lives beside the build list, so another data folder brings its own.
        const std::filesystem::path demoPath = std::filesystem::path(buildList).parent_path() / "demo.sw";
        // With the error code, a path that cannot be examined counts as a missing script and does
        // not throw.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(demoPath, ec)) {
            std::cerr << "siteworks: no demo script at " << demoPath.string() << std::endl;
            return kUsageError;
        }
        // From here the tour is an ordinary script run; `demo` only adds the verbose output and
        // the closing summary.
        scriptPath = demoPath.string();
        // The tour's pictures land in one folder a person can open afterwards.
        if (screenshotDir.empty()) screenshotDir = "out/demo";
        // A folder that already exists is not an error, so repeated tours can use the same one.
        std::filesystem::create_directories(screenshotDir, ec);
        if (ec) {
            std::cerr << "siteworks: cannot make " << screenshotDir << ": " << ec.message() << std::endl;
            return kUsageError;
        }
    }
    // Reached with --headless alone, since the fallback to the demo applies only without that
    // flag.
    if (scriptPath.empty()) {
        std::cerr << "siteworks: nothing to run headless: give --script FILE or --demo" << std::endl;
        return kUsageError;
    }

    sw::AppConfig::use(sw::AppConfig::loadFile(configPath));
    sw::RunOptions options;
    options.buildList = buildList;
    options.adsFill = ads == "fill";
    options.scene = sceneArg;
    options.dt = dt;
    options.screenshotDir = screenshotDir;
    options.sink = printLine;
    options.verbose = verbose || demo;
    options.audio = !noAudio;
    // Passing true keeps headless runs on a temporary store unless --data-dir names a folder. It
    // is opened before the runner is created, so the run finds it ready.
    openStore(dataDir, buildList, true);
    sw::ScenarioRunner runner(options);
    const sw::RunResult result = runner.runFile(scriptPath);
    if (demo) {
        // Held is derived from the other two counts: 40 checked with 3 failed prints 37 held.
        std::cout << "demo: checked " << result.expects << ", held " << result.expects - result.failed << ", failed "
                  << result.failed << ", frames " << result.frames << std::endl;
        std::cout << "demo: " << result.screenshots.size() << " screenshot"
                  << (result.screenshots.size() == 1 ? "" : "s") << " in " << screenshotDir << std::endl;
        for (const std::string& shot : result.screenshots)
            std::cout << "demo: screenshot " << shot << std::endl;
    }
    sw::Prefs::close();
    return result.exitCode;
}
