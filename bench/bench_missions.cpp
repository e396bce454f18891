// The city delivery level headless with 30 cargo objects resting and the forklift driving:
// simulated seconds per wall second over two minutes of play. Prints the ratio as a counter.
#include "bench/CityPlay.h"

#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Transform.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace sw;

namespace {

/// Cargo bodies at rest (asleep) in the scene: resting cargo should cost the step nothing.
int cargoAsleep(const Scene& scene) {
    int n = 0;
    for (const auto& root : scene.roots())
        if (root->compareTag("Cargo"))
            if (const RigidBody* b = root->getComponent<RigidBody>(); b && b->isSleeping()) ++n;
    return n;
}

constexpr float kDt = 1.0f / 60.0f;
constexpr long kFrames = 120 * 60;

void BM_CityDeliveryHeadless(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        std::string error;
        if (!bench::startCityUnderLoad(*engine, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        SceneObject* lift = engine->scene().find("Forklift");
        const Vector3 start = lift ? lift->transform().position() : Vector3();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (long f = 0; f < kFrames; ++f)
            bench::cityFrame(*engine, f, kDt);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        lift = engine->scene().find("Forklift");
        state.counters["sim_s_per_wall_s"] = static_cast<double>(kFrames) * kDt / wall;
        state.counters["forklift_moved_m"] = lift ? Vector3::distance(lift->transform().position(), start) : 0;
        state.counters["cargo_asleep"] = cargoAsleep(engine->scene());
        Input::reset();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CityDeliveryHeadless)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
