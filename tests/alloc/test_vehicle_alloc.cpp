// Driving, steering and braking cars, a hook paying out on its joint and a load on a fixed
// joint: once the scene is warm, a frame of them touches the heap not once (Bullet's own
// allocations included: the world routes them through operator new).
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/scene/Engine.h"
#include "tests/alloc/AllocationWindow.h"
#include "tests/physics/vehicle_scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sw;
using sw::test::allocationsOver;
using sw::test::Car;
using sw::test::CarDesign;

namespace {

TEST(VehicleAlloc, SteadyFramesWithVehiclesAndJointsAllocateNothing) {
    Engine engine;
    Scene& scene = engine.scene();
    sw::test::makeGround(scene);
    std::vector<Car> cars;
    for (int i = 0; i < 3; ++i) {
        CarDesign design;
        design.axles = 2 + i % 2; // four and six wheels
        cars.push_back(sw::test::makeCar(scene, design, {i * 25.0f, 0.5f, 0}, {}, "Car" + std::to_string(i)));
    }
    for (int i = 0; i < 10; ++i)
        sw::test::makeBox(scene, "Box" + std::to_string(i), {-30.0f + i, 0.25f, 20}, {0.5f, 0.5f, 0.5f}, 20);

    SceneObject* tipObject = scene.createObject("Tip");
    tipObject->transform().setPosition({-20, 12, 0});
    tipObject->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* tip = tipObject->addComponent<RigidBody>();
    tip->isKinematic = true;
    RigidBody* hook = sw::test::makeBox(scene, "Hook", {-20, 11, 0}, {0.4f, 0.4f, 0.4f}, 80);
    auto* joint = hook->object().addComponent<GenericJoint>();
    joint->xMotion = joint->zMotion = JointMotion::Locked;
    joint->yMotion = JointMotion::Limited;
    joint->connectedBody = tip;
    joint->anchor = {0, 0.5f, 0};
    joint->linearLimitSpring = 20000; // the soft limit's per-step work too
    joint->linearLimitDamper = 500;
    RigidBody* load = sw::test::makeBox(scene, "Load", {-20, 10.2f, 0}, {1, 1, 1}, 400);
    load->object().addComponent<FixedJoint>()->connectedBody = hook;

    int frame = 0;
    auto step = [&] {
        const float t = frame * (1 / 60.0f);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            // Inputs change every frame: throttle, steering and brake all move.
            cars[i].drive(frame % 120 < 80 ? 250.0f : 0.0f, frame % 120 < 80 ? 0.0f : 600.0f);
            cars[i].steer(static_cast<float>((frame + 13 * static_cast<int>(i)) % 40) - 20.0f);
        }
        joint->linearLimit = 0.02f * static_cast<float>(frame % 200);
        tip->movePosition({-20 + 0.3f * t, 12, 0});
        ++frame;
        engine.frame(1 / 60.0f);
    };
    for (int i = 0; i < 120; ++i)
        step();
    const Vector3 carBefore = cars[0].object->transform().position();
    const float rpmSeen = cars[1].wheels[0]->rpm();
    const float hookBefore = hook->transform().position().y;

    const long allocations = allocationsOver(240, [&] { step(); });
    EXPECT_EQ(allocations, 0);

    // The counted frames did the work: cars moved and spun their wheels, the hook moved.
    EXPECT_GT(Vector3::distance(cars[0].object->transform().position(), carBefore), 3.0f);
    EXPECT_NE(cars[1].wheels[0]->rpm(), rpmSeen);
    EXPECT_NE(hook->transform().position().y, hookBefore);
    EXPECT_TRUE(joint->isBuilt());
}

} // namespace
