// Cost of one physics step with 200 loose boxes against a step of an empty world, measured in
// one run: a collapsing heap kept awake (Bullet's solver at work), and the same boxes spread
// out asleep on the ground (what the world's own bookkeeping costs), and the crane rig at work
// (levels/test/crane_rig.json: hook released, a load on it, slewing and luffing; one physics
// step a frame, the crane's own frame included). Prints CSV rows; the ratios are what to compare.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"

#include "bench/BenchReport.h"
#include "bench/CraneRigScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace sw;

namespace {

constexpr int kBoxes = 200;
constexpr float kStep = 0.02f;

struct Yard {
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<RigidBody*> bodies;

    /// `boxes` in a heap (five loose layers of 8 × 5, each a little off and turned from the
    /// one below, so it has box-on-box contacts and settles unevenly), or spread apart.
    Yard(int boxes, bool heap) {
        world = PhysicsWorld::ensure();
        Scene& scene = engine.scene();
        if (boxes > 0) {
            SceneObject* g = scene.createObject("Ground");
            g->transform().setPosition({0, -0.5f, 0});
            g->addComponent<BoxCollider>()->size = {60, 1, 60};
        }
        for (int i = 0; i < boxes; ++i) {
            SceneObject* o = scene.createObject("Box" + std::to_string(i));
            if (heap) {
                const int layer = i / 40, col = i % 8, row = (i / 8) % 5;
                o->transform().setPosition(
                    {col * 1.2f + 0.15f * layer, 0.5f + layer * 1.05f, row * 1.2f - 0.1f * layer});
                o->transform().setEulerAngles({0, 7.0f * layer, 0});
            } else {
                o->transform().setPosition({(i % 20) * 1.5f - 15, 0.45f, (i / 20) * 1.5f - 7.5f});
            }
            bodies.push_back(o->addComponent<RigidBody>());
            o->addComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
        }
        engine.frame(kStep);
        for (int i = 0; i < 200; ++i)
            world->step(scene, kStep); // fall, tumble, settle
    }
    void step(bool keepAwake) {
        if (keepAwake)
            for (RigidBody* b : bodies)
                b->wakeUp();
        world->step(engine.scene(), kStep);
    }
};

void BM_EmptyWorldStep(benchmark::State& state) {
    Yard yard(0, false);
    for (auto _ : state)
        yard.step(false);
}
BENCHMARK(BM_EmptyWorldStep)->Repetitions(3);

void BM_LooseBoxesAwakeStep(benchmark::State& state) {
    Yard yard(kBoxes, true);
    for (auto _ : state)
        yard.step(true);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_LooseBoxesAwakeStep)->Repetitions(3);

void BM_LooseBoxesSleepingStep(benchmark::State& state) {
    Yard yard(kBoxes, false);
    int awake = 0;
    for (RigidBody* b : yard.bodies)
        awake += b->isSleeping() ? 0 : 1;
    if (awake > 0) state.SkipWithError("the spread boxes did not fall asleep");
    for (auto _ : state)
        yard.step(false);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_LooseBoxesSleepingStep)->Repetitions(3);

void BM_CraneRigStep(benchmark::State& state) {
    sw::bench::WorkingRig rig;
    if (!rig.error.empty()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    for (auto _ : state)
        rig.step(kStep);
    if (!rig.attached()) state.SkipWithError("the load fell off while timed");
}
BENCHMARK(BM_CraneRigStep)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;

    const double emptyUs = collector.seconds("BM_EmptyWorldStep") * 1e6;
    const double awakeUs = collector.seconds("BM_LooseBoxesAwakeStep") * 1e6;
    const double asleepUs = collector.seconds("BM_LooseBoxesSleepingStep") * 1e6;
    std::printf("name,step_us,empty_step_us,ratio_to_empty,per_box_us\n");
    std::printf("boxes_200_awake,%.2f,%.3f,%.0f,%.3f\n", awakeUs, emptyUs, awakeUs / emptyUs,
                (awakeUs - emptyUs) / kBoxes);
    std::printf("boxes_200_sleeping,%.2f,%.3f,%.0f,%.3f\n", asleepUs, emptyUs, asleepUs / emptyUs,
                (asleepUs - emptyUs) / kBoxes);
    const double craneUs = collector.seconds("BM_CraneRigStep") * 1e6;
    std::printf("name,step_us,empty_step_us,ratio_to_empty\n");
    std::printf("crane_rig_working,%.2f,%.3f,%.0f\n", craneUs, emptyUs, craneUs / emptyUs);
    return 0;
}
