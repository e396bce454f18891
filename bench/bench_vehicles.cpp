// Physics step cost with 0, 1, 10 and 50 four-wheeled cars among 200 loose boxes, and how fast
// a crane scene (an eight-wheel carrier, a hook on its joint, 20 loads) runs headless.
// Prints CSV rows; the ratios, measured in one run, are what to compare.
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/scene/Engine.h"
#include "tests/physics/vehicle_scenes.h"

#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace sw;
using sw::test::Car;
using sw::test::CarDesign;

namespace {

constexpr float kStep = 0.02f;
constexpr int kBoxes = 200;

/// Cars circling on their own patches of ground, boxes in a field beside them.
struct CarField {
    Engine engine;
    std::vector<Car> cars;

    explicit CarField(int count) {
        Scene& scene = engine.scene();
        sw::test::makeGround(scene, 0, {}, 2000);
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(i % 10) * 25.0f, z = static_cast<float>(i / 10) * 25.0f;
            cars.push_back(sw::test::makeCar(scene, CarDesign{}, {x, 0.5f, z}, {}, "Car" + std::to_string(i)));
            cars.back().steer(25);
        }
        for (int i = 0; i < kBoxes; ++i) {
            // Stacks of two, so the field keeps a solver's worth of contacts.
            const float x = -60.0f - static_cast<float>(i / 2 % 10) * 1.5f, z = static_cast<float>(i / 20) * 1.5f;
            sw::test::makeBox(scene, "Box" + std::to_string(i), {x, 0.25f + static_cast<float>(i % 2) * 0.5f, z},
                              {0.5f, 0.5f, 0.5f}, 10);
        }
        for (int i = 0; i < 150; ++i)
            step();
    }
    /// One frame of one physics step, with a throttle that holds the cars near 4 m/s.
    void step() {
        for (const Car& c : cars)
            c.drive(c.forwardSpeed() < 4 ? 300.0f : 0.0f);
        engine.frame(kStep);
    }
};

void BM_CarsStep(benchmark::State& state) {
    CarField field(static_cast<int>(state.range(0)));
    for (auto _ : state)
        field.step();
    state.counters["cars"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CarsStep)->Arg(0)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond)->Repetitions(3);

/// The truck crane level's physics: a 30 t carrier on eight wheels with a kinematic boom tip,
/// the hook on its joint carrying one load, 19 more loads on the ground.
struct CraneScene {
    Engine engine;
    Car carrier;
    GenericJoint* hoist = nullptr;

    CraneScene() {
        Scene& scene = engine.scene();
        sw::test::makeGround(scene);
        CarDesign design;
        design.mass = 30000;
        design.axles = 4;
        design.wheelbase = 7;
        design.track = 2.2f;
        design.size = {2.6f, 1.2f, 10};
        design.radius = 0.55f;
        design.spring = 400000;
        design.damper = 40000;
        carrier = sw::test::makeCar(scene, design, {0, sw::test::restHeight(design), 0}, {}, "Carrier");
        SceneObject* tipObject = scene.createObject("BoomTip", carrier.object);
        tipObject->transform().setLocalPosition({0, 8, 6});
        tipObject->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        auto* tip = tipObject->addComponent<RigidBody>();
        tip->isKinematic = true;
        RigidBody* hook = sw::test::makeBox(scene, "Hook", tipObject->transform().position() - Vector3{0, 1, 0},
                                            {0.5f, 0.6f, 0.5f}, 200);
        hoist = hook->object().addComponent<GenericJoint>();
        hoist->xMotion = hoist->zMotion = JointMotion::Locked;
        hoist->yMotion = JointMotion::Limited;
        hoist->angularYMotion = JointMotion::Locked;
        hoist->connectedBody = tip;
        hoist->anchor = {0, 0.62f, 0};
        hoist->linearLimit = 2;
        RigidBody* hung =
            sw::test::makeBox(scene, "Load0", hook->transform().position() - Vector3{0, 1, 0}, {1, 1, 1}, 500);
        hung->object().addComponent<FixedJoint>()->connectedBody = hook;
        for (int i = 1; i < 20; ++i)
            sw::test::makeBox(scene, "Load" + std::to_string(i),
                              {12.0f + static_cast<float>(i % 5) * 2.5f, 0.5f, static_cast<float>(i / 5) * 2.5f},
                              {1, 1, 1}, 500);
        for (int i = 0; i < 60; ++i)
            engine.frame(1 / 60.0f);
    }
    /// One headless frame at the runner's default 1/60 s: the carrier drives and the hoist works.
    void frame(int n) {
        carrier.drive(carrier.forwardSpeed() < 2 ? 3000.0f : 0.0f);
        carrier.steer(10);
        hoist->linearLimit = 2 + std::fabs(std::fmod(static_cast<float>(n) * 0.01f, 4.0f) - 2);
        engine.frame(1 / 60.0f);
    }
};

/// What the crane scene was doing when timed, so a scene that fell asleep shows.
struct CraneCheck {
    float carrierSpeed = 0, hookBelowTip = 0;
    bool hookAwake = false;
} g_craneCheck;

void BM_CraneSceneFrame(benchmark::State& state) {
    CraneScene scene;
    int n = 0;
    for (auto _ : state)
        scene.frame(n++);
    g_craneCheck.carrierSpeed = scene.carrier.body->velocity.magnitude();
    g_craneCheck.hookBelowTip =
        scene.hoist->connectedBody->transform().position().y - scene.hoist->body()->transform().position().y;
    g_craneCheck.hookAwake = !scene.hoist->body()->isSleeping();
}
BENCHMARK(BM_CraneSceneFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;

    const double c0 = collector.seconds("BM_CarsStep/0"), c1 = collector.seconds("BM_CarsStep/1");
    const double c10 = collector.seconds("BM_CarsStep/10"), c50 = collector.seconds("BM_CarsStep/50");
    std::printf("name,cars,step_us,per_car_us\n");
    std::printf("cars_step,0,%.1f,\n", c0 * 1e6);
    for (const auto& [n, c] : {std::pair{1, c1}, std::pair{10, c10}, std::pair{50, c50}})
        std::printf("cars_step,%d,%.1f,%.2f\n", n, c * 1e6, (c - c0) / n * 1e6);
    std::printf("name,ratio_50_to_10,goal\n");
    std::printf("cars_scaling,%.2f,<=5.5\n", c50 / c10);
    const double frame = collector.seconds("BM_CraneSceneFrame");
    std::printf("name,frame_us,simulated_seconds_per_wall_second,goal\n");
    std::printf("crane_headless,%.1f,%.0f,>=200\n", frame * 1e6, (1 / 60.0) / frame);
    std::printf("name,carrier_speed_mps,hook_below_tip_m,hook_awake\n");
    std::printf("crane_state,%.2f,%.2f,%d\n", g_craneCheck.carrierSpeed, g_craneCheck.hookBelowTip,
                g_craneCheck.hookAwake ? 1 : 0);
    return 0;
}
