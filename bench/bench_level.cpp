// The truck crane level as the player gets it: loading its file against nlohmann::json merely
// reading and parsing the same files, a scripted minute of play headless (no renderer) with
// the sound backend on its loopback device as the executable runs it and without sound, and
// frames drawn offscreen at 1280×720 with the split of each frame.
// Prints CSV rows. bench_level [LEVEL.json] [benchmark flags]; the level defaults to
// levels/crane_yard.json, else levels/test/crane_rig.json.
#include "engine/audio/OpenAlBackend.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiDraw.h"

#include "bench/BenchOffscreen.h"
#include "bench/BenchReport.h"
#include "bench/LevelPlay.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace sw;
namespace fs = std::filesystem;

namespace {

std::string g_level;
/// The level file and every file its templates come from, each once.
std::vector<std::string> g_files;
std::size_t g_bytes = 0;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Every "file.json#Name" template reference under `v`, resolved against `dir`.
void templateFiles(const nlohmann::json& v, const fs::path& dir, std::vector<std::string>& out) {
    if (v.is_object()) {
        if (auto t = v.find("template"); t != v.end() && t->is_string()) {
            const std::string ref = t->get<std::string>();
            if (const std::size_t hash = ref.rfind('#'); hash != std::string::npos && hash > 0)
                out.push_back((dir / ref.substr(0, hash)).lexically_normal().generic_string());
        }
        for (const auto& [key, member] : v.items())
            templateFiles(member, dir, out);
    } else if (v.is_array()) {
        for (const auto& e : v)
            templateFiles(e, dir, out);
    }
}

/// `path` and, transitively, the files its templates name, as the loader would open them.
void collectFiles(const std::string& path, std::vector<std::string>& files) {
    const std::string norm = fs::path(path).lexically_normal().generic_string();
    if (std::find(files.begin(), files.end(), norm) != files.end()) return;
    files.push_back(norm);
    std::vector<std::string> refs;
    templateFiles(nlohmann::json::parse(readText(norm)), fs::path(norm).parent_path(), refs);
    for (const std::string& r : refs)
        collectFiles(r, files);
}

// ---- load time -----------------------------------------------------------------------------

void BM_LoadLevel(benchmark::State& state) {
    LoadResult r;
    for (auto _ : state) {
        // Tearing down the previous scene is not part of loading.
        state.PauseTiming();
        r = LoadResult{};
        state.ResumeTiming();
        r = loadSceneFile(g_level);
        benchmark::DoNotOptimize(r.scene.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_bytes));
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

/// The least any loader does: read each file and parse it into a JSON tree.
void BM_ReadAndParseJson(benchmark::State& state) {
    std::vector<nlohmann::json> docs(g_files.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& d : docs)
            d = nullptr;
        state.ResumeTiming();
        for (std::size_t i = 0; i < g_files.size(); ++i)
            docs[i] = nlohmann::json::parse(readText(g_files[i]));
        benchmark::DoNotOptimize(docs.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_bytes));
}
BENCHMARK(BM_ReadAndParseJson)->Unit(benchmark::kMillisecond);

/// What the player waits for: loading, the scene swap's creation and enable hooks, and the
/// first frame (first-frame hooks, bodies entering the physics world), headless.
void BM_LoadToFirstFrame(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        engine.setScene(std::make_unique<Scene>("empty"));
        state.ResumeTiming();
        LoadResult r = loadSceneFile(g_level);
        engine.setScene(std::move(r.scene));
        engine.frame(static_cast<float>(bench::kFrameSeconds));
        benchmark::DoNotOptimize(&engine.scene());
    }
}
BENCHMARK(BM_LoadToFirstFrame)->Unit(benchmark::kMillisecond);

// ---- the scripted minute, headless ---------------------------------------------------------

/// What the minute did, so the timing is known to be of real play.
struct PlayOutcome {
    float carrierMoved = 0; ///< metres the crane carrier's origin moved
    float slewed = 0;       ///< degrees between the superstructure's first and last rotation
    long physicsSteps = 0;
    int skippedCues = 0;
};

PlayOutcome playMinute(Engine& engine) {
    PlayOutcome out;
    Component* carrierDrive = bench::firstComponent(engine.scene(), "CarControllerCrane");
    SceneObject* carrier = carrierDrive ? &carrierDrive->object() : nullptr;
    SceneObject* super = bench::referencedObject(engine.scene(), "CraneController", "rotationCrane");
    const Vector3 start = carrier ? carrier->transform().position() : Vector3{};
    const Quaternion startTurn = super ? super->transform().rotation() : Quaternion{};
    bench::MinuteOfPlay play;
    while (play.frame() < bench::kPlayFrames) {
        play.step(engine);
        out.physicsSteps += engine.timings().physicsSteps;
    }
    // Play can destroy objects (a load set down, a hook stowed): look them up again.
    carrierDrive = bench::firstComponent(engine.scene(), "CarControllerCrane");
    super = bench::referencedObject(engine.scene(), "CraneController", "rotationCrane");
    if (carrierDrive) out.carrierMoved = Vector3::distance(carrierDrive->object().transform().position(), start);
    if (super) out.slewed = Quaternion::angle(startTurn, super->transform().rotation());
    out.skippedCues = play.skipped();
    Input::reset();
    return out;
}

std::unique_ptr<Scene> loadOrDie() { return bench::loadLevelOrDie(g_level, "bench_level"); }

/// state.range(0): 1 with the sound backend rendering into its loopback device (what
/// `siteworks --headless` does without a sound card), 0 with no sound at all.
void BM_MinuteOfPlayHeadless(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        if (state.range(0) == 1) engine->service<OpenAlBackend>();
        engine->setScene(loadOrDie());
        state.ResumeTiming();
        benchmark::DoNotOptimize(playMinute(*engine));
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinuteOfPlayHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// ---- frames drawn under llvmpipe -----------------------------------------------------------

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kWarmSeconds = 1.0;
constexpr long kDrawnFrames = 300;

struct Drawn {
    bench::Offscreen* view = nullptr;
    UiDraw* ui = nullptr;
    // Accumulated over the measured frames, seconds.
    double input = 0, physics = 0, logic = 0, render = 0, renderCpu = 0;
    long frames = 0, drawCalls = 0, objectsDrawn = 0, physicsSteps = 0;
};
Drawn g_drawn;

/// kDrawnFrames frames of the minute after its first kWarmSeconds, drawn as the window draws them:
/// the scene, then the UI over it, waiting for the rasteriser so the render time is whole.
void BM_LevelFrameDrawn(benchmark::State& state) {
    Drawn& d = g_drawn;
    if (!d.view) {
        state.SkipWithError("no offscreen rendering here");
        return;
    }
    Engine engine;
    engine.setScene(loadOrDie());
    engine.setRenderer([&](Scene& scene) {
        const double c0 = bench::threadCpuSeconds();
        d.view->renderer->render(scene, engine.interpolationAlpha());
        d.ui->draw(scene, d.view->renderer->framebuffer(), kWidth, kHeight, static_cast<float>(bench::kFrameSeconds));
        d.renderCpu += bench::threadCpuSeconds() - c0;
        d.view->renderer->finish();
    });
    bench::MinuteOfPlay play;
    play.playTo(engine, kWarmSeconds);
    d.input = d.physics = d.logic = d.render = d.renderCpu = 0;
    d.frames = d.drawCalls = d.objectsDrawn = d.physicsSteps = 0;
    for (auto _ : state) {
        play.step(engine);
        const FrameTimings& t = engine.timings();
        d.input += t.input;
        d.physics += t.physics;
        d.logic += t.logic;
        d.render += t.render;
        d.physicsSteps += t.physicsSteps;
        d.drawCalls += d.view->renderer->drawCalls();
        d.objectsDrawn += d.view->renderer->objectsDrawn();
        ++d.frames;
    }
    Input::reset();
}
BENCHMARK(BM_LevelFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kDrawnFrames);

} // namespace

int main(int argc, char** argv) {
    bench::takeLevelArgument(argc, argv, g_level);
    if (g_level.empty())
        g_level = fs::exists("levels/crane_yard.json") ? "levels/crane_yard.json" : "levels/test/crane_rig.json";
    if (!bench::levelFileExists(g_level, "bench_level")) return 1;
    // A level that does not load would make the timing meaningless; a minute that skipped
    // cues or moved nothing is said beside the figures.
    PlayOutcome outcome;
    {
        Engine engine;
        engine.setScene(loadOrDie());
        outcome = playMinute(engine);
    }
    if (outcome.skippedCues > 0 || outcome.carrierMoved < 1 || outcome.slewed < 1)
        std::fprintf(stderr,
                     "bench_level: the minute played partly (%d cues skipped, carrier moved %.2f m, slewed %.1f deg)\n",
                     outcome.skippedCues, outcome.carrierMoved, outcome.slewed);
    collectFiles(g_level, g_files);
    for (const std::string& f : g_files)
        g_bytes += fs::file_size(f);

    // The game's own graphics settings, at the level every start begins at.
    std::unique_ptr<bench::Offscreen> view =
        bench::openOffscreen("bench_level", AppConfig::loadFile("config/app.json"), kWidth, kHeight);
    std::unique_ptr<UiDraw> ui;
    if (view) {
        ui = std::make_unique<UiDraw>(*view->context);
        if (!ui->ok()) {
            std::fprintf(stderr, "bench_level: the UI drawing did not start\n");
            return 1;
        }
        g_drawn.view = view.get();
        g_drawn.ui = ui.get();
    } else {
        std::fprintf(stderr, "bench_level: drawn frames skipped\n");
    }

    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;

    const double loadMs = collector.seconds("BM_LoadLevel") * 1e3;
    const double jsonMs = collector.seconds("BM_ReadAndParseJson") * 1e3;
    const double firstFrameMs = collector.seconds("BM_LoadToFirstFrame") * 1e3;
    std::printf("name,level,files,bytes,ms_loader,ms_json_read_parse,loader_over_json,ms_load_to_first_frame\n");
    std::printf("level_load,%s,%zu,%zu,%.3f,%.3f,%.2f,%.3f\n", g_level.c_str(), g_files.size(), g_bytes, loadMs, jsonMs,
                loadMs / jsonMs, firstFrameMs);

    std::printf("name,sim_seconds,wall_s,cpu_s,sim_s_per_wall_s,sim_s_per_cpu_s,physics_steps,carrier_moved_m,"
                "slewed_deg,cues_skipped\n");
    for (const char* variant : {"0", "1"}) {
        const std::string name = std::string("BM_MinuteOfPlayHeadless/") + variant;
        const double minuteWall = collector.realSeconds(name);
        const double minuteCpu = collector.seconds(name);
        std::printf("%s,%.0f,%.3f,%.3f,%.1f,%.1f,%ld,%.2f,%.1f,%d\n",
                    variant[0] == '1' ? "minute_headless_sound" : "minute_headless", bench::kPlaySeconds, minuteWall,
                    minuteCpu, bench::kPlaySeconds / minuteWall, bench::kPlaySeconds / minuteCpu, outcome.physicsSteps,
                    outcome.carrierMoved, outcome.slewed, outcome.skippedCues);
    }
    const double silentWall = collector.realSeconds("BM_MinuteOfPlayHeadless/0");
    if (silentWall > 0)
        std::printf("name,sound_over_silent\nminute_sound_cost,%.3f\n",
                    collector.realSeconds("BM_MinuteOfPlayHeadless/1") / silentWall);

    const Drawn& d = g_drawn;
    if (d.frames > 0) {
        const double n = static_cast<double>(d.frames);
        const double frame = (d.input + d.physics + d.logic + d.render) / n;
        std::printf("name,width,height,frames,frame_ms,input_ms,physics_ms,logic_ms,render_ms,render_cpu_ms,"
                    "physics_share,logic_share,render_share,physics_steps_per_frame,draw_calls_per_frame,"
                    "objects_drawn_per_frame\n");
        std::printf("level_drawn,%d,%d,%ld,%.2f,%.3f,%.3f,%.3f,%.2f,%.2f,%.3f,%.3f,%.3f,%.2f,%.1f,%.1f\n", kWidth,
                    kHeight, d.frames, frame * 1e3, d.input / n * 1e3, d.physics / n * 1e3, d.logic / n * 1e3,
                    d.render / n * 1e3, d.renderCpu / n * 1e3, d.physics / n / frame, d.logic / n / frame,
                    d.render / n / frame, static_cast<double>(d.physicsSteps) / n, static_cast<double>(d.drawCalls) / n,
                    static_cast<double>(d.objectsDrawn) / n);
    }
    g_drawn = Drawn{};
    return 0;
}
