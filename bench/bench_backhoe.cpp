// The dig site headless (no renderer, no sound device) with 0, 100, 200 and 300 loose clods and
// the backhoe loader at work: clear of the piles, so the clods rest (`working`), and digging
// into the pile behind it (`digging`). Prints CSV rows: the frame cost, simulated seconds per
// wall second, and each count's cost over the 100-clod one of the same kind.
#include "bench/BenchReport.h"
#include "bench/DigSitePlay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace sw;

namespace {

constexpr int kWarmFrames = 480;
constexpr int kCounts[] = {0, 100, 200, 300};

void play(benchmark::State& state, bench::DigWork::Mode mode) {
    auto engine = std::make_unique<Engine>();
    std::string error;
    if (!bench::loadDigSite(*engine, static_cast<int>(state.range(0)), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::DigWork work(engine->scene(), mode);
    if (!work.ready()) {
        state.SkipWithError("the dig site has no backhoe hydraulics");
        return;
    }
    // The arm leaves its rest pose and what it touched there settles first.
    for (int i = 0; i < kWarmFrames; ++i)
        work.step(*engine);
    for (auto _ : state)
        work.step(*engine);
}

void BM_DigSiteWorking(benchmark::State& state) {
    play(state, bench::DigWork::Mode::Working);
}
void BM_DigSiteDigging(benchmark::State& state) {
    play(state, bench::DigWork::Mode::Digging);
}
BENCHMARK(BM_DigSiteWorking)
    ->Arg(0)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2400)
    ->Repetitions(3);
BENCHMARK(BM_DigSiteDigging)
    ->Arg(0)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2400)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;
    std::printf("name,clods,frame_us,simulated_seconds_per_wall_second,cost_over_100_clods,goal\n");
    for (const char* kind : {"Working", "Digging"}) {
        const std::string name = std::string("BM_DigSite") + kind + "/";
        const double base = collector.seconds(name + "100");
        for (int n : kCounts) {
            const double s = collector.seconds(name + std::to_string(n));
            std::printf("dig_site_%s,%d,%.1f,%.0f,%.2f,%s\n", kind[0] == 'W' ? "working" : "digging", n, s * 1e6,
                        bench::kDigFrame / s, s / base, kind[0] == 'W' && n == 300 ? ">=200" : "");
        }
    }
    return 0;
}
