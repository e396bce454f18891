// Cost of the engine's frame-hook pass over 10,000 components against a bare loop of
// virtual calls on the same objects. Prints CSV rows; the ratio is what to compare.
#include "engine/scene/Engine.h"

#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace sw;

namespace {

/// A hook that does nothing, so only the dispatch is measured.
class EmptyHook : public Component {
    SW_COMPONENT(EmptyHook)
  public:
    void onFrame() override;
};
void EmptyHook::describe(TypeBuilder<EmptyHook>&) {}
// Out of line and never inlined: the bare loop must pay for a real call per component.
[[gnu::noinline]] void EmptyHook::onFrame() {
    benchmark::ClobberMemory();
}
SW_REGISTER_COMPONENT(EmptyHook)

constexpr int kObjects = 1000;
constexpr int kPerObject = 10;
constexpr int kHooks = kObjects * kPerObject;

struct World {
    Engine engine;
    std::vector<Component*> hooks;

    World() {
        hooks.reserve(kHooks);
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = engine.scene().createObject("Obj" + std::to_string(i));
            for (int j = 0; j < kPerObject; ++j)
                hooks.push_back(o->addComponent<EmptyHook>());
        }
        // Runs the first-frame hooks and builds the hook order, so later passes are steady.
        engine.frame(1 / 60.f);
    }
};
World* g_world = nullptr;

void BM_EngineHookPass(benchmark::State& state) {
    Scene& scene = g_world->engine.scene();
    for (auto _ : state)
        scene.runFrame();
    state.SetItemsProcessed(state.iterations() * kHooks);
}
BENCHMARK(BM_EngineHookPass);

void BM_PlainVirtualLoop(benchmark::State& state) {
    const std::vector<Component*>& hooks = g_world->hooks;
    for (auto _ : state)
        for (Component* c : hooks)
            c->onFrame();
    state.SetItemsProcessed(state.iterations() * kHooks);
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_EngineFullFrame(benchmark::State& state) {
    Engine& engine = g_world->engine;
    for (auto _ : state)
        engine.frame(1 / 60.f);
}
BENCHMARK(BM_EngineFullFrame);


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_world = new World();
    sw::bench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    delete g_world;

    const double engineNs = collector.seconds("BM_EngineHookPass") * 1e9 / kHooks;
    const double plainNs = collector.seconds("BM_PlainVirtualLoop") * 1e9 / kHooks;
    const double frameUs = collector.seconds("BM_EngineFullFrame") * 1e6;
    std::printf("name,per_hook_ns_engine,per_hook_ns_plain,ratio\n");
    std::printf("frame_loop,%.3f,%.3f,%.2f\n", engineNs, plainNs, engineNs / plainNs);
    std::printf("name,per_frame_us,components\n");
    std::printf("frame_full,%.1f,%d\n", frameUs, kHooks);
    return 0;
}
