// Same scene, same inputs, same frame deltas: the same poses bit for bit. Cars drive, steer,
// brake and push boxes; a hook pays out on its joint and carries a load on a fixed joint.
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/scene/Engine.h"
#include "tests/physics/vehicle_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace sw;
using sw::test::Car;
using sw::test::CarDesign;

namespace {

// Holds one run's numbers flattened into a single vector, so that two runs can be compared float
// by float and a differing index traced back to its frame and value.
struct Recording {
    std::vector<float> samples; // every body's pose, then every wheel's rpm, every 5 frames
    std::size_t sampleSize = 0;
    float driverTravel = 0, hookDrop = 0;
};

// Builds its own Engine and scene on every call, so no state passes from one run to the next. All
// inputs are computed from the frame index and dt.
Recording record(int frames, float dt) {
    Engine engine;
    Scene& scene = engine.scene();
    sw::test::makeGround(scene);
    sw::test::makeGround(scene, 10, {40, 0, 0}, 30)->setName("Ramp");
    std::vector<Car> cars;
    cars.push_back(sw::test::makeCar(scene, CarDesign{}, {0, 0.5f, 0}, {}, "Driver"));
    CarDesign six;
    six.axles = 3;
    six.mass = 3000;
    six.wheelbase = 4;
    six.size = {2, 0.8f, 5.5f};
    // The 0.5 m offset is rotated with the car and then shifted by the ramp's own position, so the
    // car starts above the tilted surface along its normal.
    cars.push_back(sw::test::makeCar(scene, six, Quaternion::euler(-10, 0, 0) * Vector3{0, 0.5f, 0} + Vector3{40, 0, 0},
                                     Quaternion::euler(-10, 0, 0), "Parker"));
    std::vector<RigidBody*> bodies{cars[0].body, cars[1].body};
    for (int i = 0; i < 6; ++i)
        bodies.push_back(sw::test::makeBox(scene, "Box" + std::to_string(i), {-1.0f + i * 0.5f, 0.3f, 8 + i * 0.7f},
                                           {0.5f, 0.5f, 0.5f}, 30));

    SceneObject* tipObject = scene.createObject("Tip");
    tipObject->transform().setPosition({-20, 12, 0});
    tipObject->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* tip = tipObject->addComponent<RigidBody>();
    tip->isKinematic = true;
    RigidBody* hook = sw::test::makeBox(scene, "Hook", {-20, 11, 0}, {0.4f, 0.4f, 0.4f}, 80);
    RigidBody* load = sw::test::makeBox(scene, "Load", {-20, 10.2f, 0}, {1, 1, 1}, 400);
    // The order of this list fixes the sample layout: cars, boxes, hook, load. The tip is left out
    // because the loop dictates its motion.
    bodies.push_back(hook);
    bodies.push_back(load);
    auto* hookJoint = hook->object().addComponent<GenericJoint>();
    // With x and z locked the hook follows the tip sideways, while y may move only as far as
    // linearLimit allows.
    hookJoint->xMotion = hookJoint->zMotion = JointMotion::Locked;
    hookJoint->yMotion = JointMotion::Limited;
    hookJoint->angularYMotion = JointMotion::Locked;
    hookJoint->connectedBody = tip;
    hookJoint->anchor = {0, 0.5f, 0};
    load->object().addComponent<FixedJoint>()->connectedBody = hook;

    Recording out;
    const Vector3 driverStart = cars[0].object->transform().position();
    const float hookStart = hook->transform().position().y;
    for (int f = 0; f < frames; ++f) {
        const float t = f * dt;
        cars[0].drive(t < 3 ? 300 : 0, t < 3 ? 0 : 800);
        cars[0].steer(t > 1 && t < 2.5f ? 15 : -5);
        cars[1].drive(0, t < 2 ? 4000 : 0); // parked, then let go on the slope
        // The limit grows from zero by half a metre a second. In the last of 300 frames at 1/60 s,
        // t is about 4.98, so the limit is about 2.49 m.
        hookJoint->linearLimit = 0.5f * t;
        tip->movePosition({-20 + 0.5f * t, 12, 0});
        engine.frame(dt);
        if (f % 5 != 0) continue;
        const std::size_t before = out.samples.size();
        for (const RigidBody* rb : bodies) {
            const Vector3 p = rb->transform().position();
            const Quaternion q = rb->transform().rotation();
            out.samples.insert(out.samples.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        for (const Car& c : cars)
            for (const Wheel* w : c.wheels)
                out.samples.push_back(w->rpm());
        out.sampleSize = out.samples.size() - before;
    }
    out.driverTravel = Vector3::distance(cars[0].object->transform().position(), driverStart);
    // The tip stays at height 12, so this drop comes from the joint paying out. Positive means
    // down.
    out.hookDrop = hookStart - hook->transform().position().y;
    return out;
}

} // namespace

TEST(VehicleDeterminism, TwoRunsAreBitIdentical) {
    for (const float dt : {1 / 60.0f, 0.02f}) {
        const Recording a = record(300, dt), b = record(300, dt);
        ASSERT_EQ(a.samples.size(), b.samples.size());
        // The full size stands for "no difference found", which the check after the loop relies
        // on.
        std::size_t firstDiff = a.samples.size();
        // Comparing bytes also tells 0.0 from -0.0, and lets identical NaNs match, unlike ==.
        for (std::size_t i = 0; i < a.samples.size(); ++i)
            if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(float)) != 0) {
                firstDiff = i;
                break;
            }
        // The remainder locates the value: each body takes seven floats, so value 15 is 2 * 7 + 1,
        // the y position of Box0.
        EXPECT_EQ(firstDiff, a.samples.size()) << "dt " << dt << ": first difference in sample "
                                               << firstDiff / a.sampleSize << ", value " << firstDiff % a.sampleSize;
        // The runs did something worth comparing: the car drove off, the hook paid out.
        EXPECT_GT(a.driverTravel, 5.0f) << "dt " << dt;
        EXPECT_GT(a.hookDrop, 1.0f) << "dt " << dt;
    }
}
