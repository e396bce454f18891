// How fast the crane rig (levels/test/crane_rig.json) runs headless while it works: the hook
// released, a load attached and kept on it, the superstructure slewing and the boom luffing on
// held flags, cables and panel redrawn every frame. Against the same carrier alone on the same
// ground, measured in one run. Prints CSV rows; simulated seconds per wall second and the ratio
// are what to compare.
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"

#include "bench/BenchReport.h"
#include "bench/CraneRigScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace sw;
using sw::bench::kFrame;
using sw::bench::Level;
using sw::bench::WorkingRig;

namespace {

// The rig's carrier template, its key bindings and its ground, nothing else.
constexpr const char* kBareCarrier = R"({
 "name": "bare_carrier",
 "objects": [
  { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [200, 1, 200] } ] },
  { "name": "Keys", "components": [ { "type": "KeyController" } ] },
  { "template": "../machines/crane_carrier.json#CraneCarrier", "name": "Carrier", "position": [0, 0.9, 0],
    "components": [ { "type": "CarControllerCrane", "keyControllerScript": "Keys" } ] }
 ]
})";

// Where the load went while timed: it must have hung clear of the ground (its centre above 0.5 m).
float g_lowestLoadY = 0;

void BM_CraneRigWorkingFrame(benchmark::State& state) {
    WorkingRig rig;
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    for (auto _ : state)
        rig.step();
    if (!rig.attached()) state.SkipWithError("the load fell off while timed");
    g_lowestLoadY = rig.lowestLoadY;
}
BENCHMARK(BM_CraneRigWorkingFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);

void BM_BareCarrierFrame(benchmark::State& state) {
    Level level(loadSceneText(kBareCarrier, "levels/test/bare_carrier.json"));
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    level.frames(60); // settled on its wheels
    for (auto _ : state)
        level.engine.frame(kFrame);
}
BENCHMARK(BM_BareCarrierFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;

    const double rig = collector.seconds("BM_CraneRigWorkingFrame");
    const double bare = collector.seconds("BM_BareCarrierFrame");
    std::printf("name,frame_us,simulated_seconds_per_wall_second,goal\n");
    std::printf("crane_rig_working,%.1f,%.0f,>=200\n", rig * 1e6, kFrame / rig);
    std::printf("bare_carrier,%.1f,%.0f,\n", bare * 1e6, kFrame / bare);
    std::printf("name,ratio_rig_to_bare\n");
    std::printf("crane_rig_vs_bare_carrier,%.2f\n", rig / bare);
    std::printf("name,load_lowest_centre_y_m,hung_clear\n");
    std::printf("crane_rig_state,%.2f,%d\n", g_lowestLoadY, g_lowestLoadY > 0.55f ? 1 : 0);
    return 0;
}
