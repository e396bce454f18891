// The free-drive level (the arcade car, 50 loose crates and cones, the parked machines)
// played headless for a minute: simulated seconds per wall second, and the cost of a frame
// there over a frame of the empty engine, measured in one run.
#include "engine/scene/SceneLoader.h"

#include "bench/BenchReport.h"
#include "bench/FreeDrivePlay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace sw;

namespace {

std::unique_ptr<Scene> loadOrDie() {
    LoadResult r = loadSceneFile("levels/serbest.json");
    for (const LoadMessage& e : r.errors)
        std::fprintf(stderr, "%s\n", e.format().c_str());
    if (!r.ok()) std::exit(1);
    return std::move(r.scene);
}

void BM_FreeDriveMinuteHeadless(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        engine->setScene(loadOrDie());
        bench::FreeDrive play(engine->scene());
        if (!play.complete()) std::exit(1);
        state.ResumeTiming();
        play.playTo(*engine, 60);
        state.PauseTiming();
        Input::reset();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FreeDriveMinuteHeadless)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_EmptyEngineMinute(benchmark::State& state) {
    for (auto _ : state) {
        Engine engine;
        for (int i = 0; i < 3600; ++i)
            engine.frame(static_cast<float>(bench::kFrameSeconds));
    }
}
BENCHMARK(BM_EmptyEngineMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    bench::Collector c;
    if (!bench::run(argc, argv, c)) return 1;
    const double drive = c.realSeconds("BM_FreeDriveMinuteHeadless");
    const double empty = c.realSeconds("BM_EmptyEngineMinute");
    std::printf("free drive: %.1f simulated s per wall s; a frame costs %.1f times an empty frame\n", 60.0 / drive,
                drive / empty);
    return 0;
}
