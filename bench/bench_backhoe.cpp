// The dig site headless (no renderer, no sound device) with 0, 100, 200 and 300 loose clods
// resting and the backhoe loader working its rear arm and front loader. Prints CSV rows: the
// frame cost, simulated seconds per wall second, and each count's cost over the 100-clod one.
#include "bench/BenchReport.h"
#include "bench/DigSitePlay.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace sw;

namespace {

constexpr int kWarmFrames = 240;
constexpr int kCounts[] = {0, 100, 200, 300};

void BM_DigSiteWorking(benchmark::State& state) {
    auto engine = std::make_unique<Engine>();
    std::string error;
    if (!bench::loadDigSite(*engine, static_cast<int>(state.range(0)), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::DigWork work(engine->scene());
    if (!work.ready()) {
        state.SkipWithError("the dig site has no backhoe hydraulics");
        return;
    }
    // The clods settle onto their piles first: resting pieces are what the level holds.
    for (int i = 0; i < kWarmFrames; ++i)
        work.step(*engine);
    for (auto _ : state)
        work.step(*engine);
}
BENCHMARK(BM_DigSiteWorking)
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
    const double base = collector.seconds("BM_DigSiteWorking/100");
    std::printf("name,clods,frame_us,simulated_seconds_per_wall_second,cost_over_100_clods,goal\n");
    for (int n : kCounts) {
        const double s = collector.seconds("BM_DigSiteWorking/" + std::to_string(n));
        std::printf("dig_site_working,%d,%.1f,%.0f,%.2f,%s\n", n, s * 1e6, bench::kDigFrame / s, s / base,
                    n == 300 ? ">=200" : "");
    }
    return 0;
}
