#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

class Engine;

struct RunOptions {
    /// Where `scene NAME` looks names up.
    std::string buildList = "levels/build.json";
    /// Loaded and started before the first command ("" for none): a build-list name or a file.
    std::string scene;
    /// Frame delta until the script's first `dt`, seconds (> 0).
    double dt = 1.0 / 60.0;
    /// Folder `screenshot FILE` writes into ("": the current folder).
    std::string screenshotDir;
    /// Also print every expect that held, with the value it read (the demo's report).
    bool verbose = false;
    /// Print log lines while the script runs (they are captured for expect-log either way).
    bool echoLog = true;
    /// Whether the simulated advertising network answers loads with an advert (`--ads fill`)
    /// or with no fill (`--ads nofill`).
    bool adsFill = true;
    /// Play the scene's sound through OpenAL (the default device, else the silent loopback
    /// device) so `expect audio.playing` reads real sources; false runs without sound output.
    bool audio = false;
    /// Receives each output line as it is produced (errors flagged); the lines also go into
    /// RunResult::output.
    std::function<void(std::string_view line, bool isError)> sink;
};

struct RunResult {
    /// 0: every expect held; 1: some expect failed; 2: script, scene or file error.
    int exitCode = 0;
    /// Every line the run printed, newline-terminated.
    std::string output;
    int expects = 0;
    int failed = 0;
    std::uint64_t frames = 0;
    /// The PNG files `screenshot` wrote, in order, as paths from the current folder.
    std::vector<std::string> screenshots;
};

/// Runs scenario scripts on an engine: headless, a fixed frame delta, input fed from the
/// script. Used by `siteworks --script`, the demo and tests.
class ScenarioRunner {
  public:
    /// With an engine of its own.
    explicit ScenarioRunner(RunOptions options = {});
    /// On an engine the caller keeps (it must outlive the runner).
    ScenarioRunner(Engine& engine, RunOptions options);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    Engine& engine() { return *engine_; }

    /// Runs a whole script; `fileName` names it in messages.
    RunResult run(std::string_view scriptText, const std::string& fileName);
    /// Reads and runs a script file (exit 2 when it cannot be read).
    RunResult runFile(const std::string& path);

  private:
    struct Session;

    std::unique_ptr<Engine> ownEngine_;
    Engine* engine_;
    RunOptions options_;
};

} // namespace sw
