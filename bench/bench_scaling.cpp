// What static scenery costs per frame: the crane yard with 1,000 and with 10,000 static props
// (boxes with a mesh renderer and a box collider, no body) placed beside the road, the
// scripted minute played headless over both. Scenery that does nothing should cost nothing,
// so the frame at 10,000 props should be close to the frame at 1,000. Prints CSV rows.
// bench_scaling [LEVEL.json] [benchmark flags]; run from the repository root.
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"

#include "bench/BenchReport.h"
#include "bench/LevelPlay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace sw;

namespace {

std::string g_level = "levels/crane_yard.json";
constexpr double kWarmSeconds = 1.0;

std::unique_ptr<Scene> loadOrDie() { return bench::loadLevelOrDie(g_level, "bench_scaling"); }

/// `count` crates in a square grid 2 m apart, well away from the machines' road, under one
/// root object.
void placeProps(Scene& scene, int count) {
    SceneObject* root = scene.createObject("BenchProps");
    int side = 1;
    while (side * side < count)
        ++side;
    for (int i = 0; i < count; ++i) {
        SceneObject* o = scene.createObject("Prop", root);
        o->transform().setPosition(
            {200.0f + 2.0f * static_cast<float>(i % side), 0.5f, 200.0f + 2.0f * static_cast<float>(i / side)});
        auto* mr = o->addComponent<MeshRenderer>();
        mr->setColor({0.6f, 0.45f, 0.3f, 1});
        o->addComponent<BoxCollider>();
    }
}

/// state.range(0) props; one iteration is one frame of the minute after its first second.
void BM_FrameWithProps(benchmark::State& state) {
    Engine engine;
    engine.setScene(loadOrDie());
    placeProps(engine.scene(), static_cast<int>(state.range(0)));
    bench::MinuteOfPlay play;
    play.playTo(engine, kWarmSeconds);
    for (auto _ : state) {
        if (play.frame() >= bench::kPlayFrames) {
            state.PauseTiming();
            Input::reset();
            engine.setScene(loadOrDie());
            placeProps(engine.scene(), static_cast<int>(state.range(0)));
            play = bench::MinuteOfPlay{};
            play.playTo(engine, kWarmSeconds);
            state.ResumeTiming();
        }
        play.step(engine);
    }
    Input::reset();
}
BENCHMARK(BM_FrameWithProps)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(bench::kPlayFrames - bench::playFrame(kWarmSeconds))
    ->Repetitions(9);

} // namespace

int main(int argc, char** argv) {
    bench::takeLevelArgument(argc, argv, g_level);
    if (!bench::levelFileExists(g_level, "bench_scaling")) return 1;
    // The three sizes take turns, repetition by repetition, so a burst of load elsewhere on
    // the machine falls on all of them alike instead of on one.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(argv, argv + argc, [](const char* a) { return std::strstr(a, "random_interleaving"); }))
        args.insert(args.begin() + 1, interleave);
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    sw::bench::Collector collector;
    if (!sw::bench::run(n, args.data(), collector)) return 1;
    const double none = collector.seconds("BM_FrameWithProps/0");
    const double k1 = collector.seconds("BM_FrameWithProps/1000");
    const double k10 = collector.seconds("BM_FrameWithProps/10000");
    std::printf("name,frame_us_no_props,frame_us_1000_props,frame_us_10000_props,ratio_10000_over_1000,"
                "ratio_1000_over_none\n");
    std::printf("static_props,%.2f,%.2f,%.2f,%.3f,%.3f\n", none * 1e6, k1 * 1e6, k10 * 1e6, k10 / k1, k1 / none);
    return 0;
}
