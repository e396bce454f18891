// A sleeping body wakes when something it depends on is moved by code: the kinematic part it
// hangs from (moved directly or carried by its parent), a jointed body teleported, or the
// ground its wheels stand on. One wake-up path serves them all; without a cause a sleeping
// body stays asleep.
#include "engine/physics/GenericJoint.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/vehicle_scenes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sw;
using namespace sw::test;

namespace {

/// A 1 kg box hanging 1 m below an anchor body on a joint that holds its position.
struct Hanging {
    PhysicsScene s;
    SceneObject* carrier; // plain object the anchor sits on
    SceneObject* anchor;
    SceneObject* load;
    explicit Hanging(bool kinematicAnchor) {
        carrier = s.scene().createObject("Carrier");
        carrier->transform().setPosition({0, 5, 0});
        anchor = s.scene().createObject("Anchor", carrier);
        auto* rb = anchor->addComponent<RigidBody>();
        rb->isKinematic = kinematicAnchor;
        rb->useGravity = false;
        rb->mass = 50;
        anchor->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        load = s.box("Load", {0, 4, 0}, 0.4f);
        auto* j = load->addComponent<GenericJoint>();
        j->connectedBody = rb;
        j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
    }
    void sleepBoth() {
        s.steps(30);
        load->getComponent<RigidBody>()->sleep();
        if (!anchor->getComponent<RigidBody>()->isKinematic) anchor->getComponent<RigidBody>()->sleep();
        s.steps(2);
    }
};

struct MoveCase {
    const char* what;
    bool kinematicAnchor;
    std::function<void(Hanging&)> move;
};

TEST(WakePartners, ASleepingBodyFollowsAMovedJointPartner) {
    const MoveCase cases[] = {
        {"kinematic anchor moved by code", true,
         [](Hanging& h) {
             h.anchor->transform().setPosition({2, 5, 0});
         }},
        {"kinematic anchor carried by its parent", true,
         [](Hanging& h) {
             h.carrier->transform().setPosition({2, 5, 0});
         }},
        {"dynamic partner teleported", false,
         [](Hanging& h) {
             h.anchor->transform().setPosition({2, 5, 0});
         }},
    };
    for (const MoveCase& c : cases) {
        Hanging h(c.kinematicAnchor);
        h.sleepBoth();
        RigidBody* load = h.load->getComponent<RigidBody>();
        ASSERT_TRUE(load->isSleeping()) << c.what;
        // Left alone it stays asleep where it is.
        h.s.steps(20);
        EXPECT_TRUE(load->isSleeping()) << c.what;
        const Vector3 before = h.load->transform().position();
        c.move(h);
        h.s.run(2);
        const Vector3 anchor = h.anchor->transform().position();
        const Vector3 now = h.load->transform().position();
        EXPECT_GT(now.x - before.x, 1.0f) << c.what;
        // Still held 1 m from the anchor, not left behind stretching the joint.
        EXPECT_NEAR(Vector3::distance(now, anchor), 1.0f, 0.1f) << c.what;
    }
}

TEST(WakePartners, ASleepingCarWakesWhenItsGroundIsMoved) {
    PhysicsScene s;
    SceneObject* slab = s.ground(0, {20, 1, 20});
    CarDesign d;
    Car car = makeCar(s.scene(), d, {0, restHeight(d) + 0.02f, 0});
    for (Wheel* w : car.wheels)
        w->brakeTorque = 3000;
    int steps = 0;
    while (!car.body->isSleeping() && steps < 1000) {
        s.steps(1);
        ++steps;
    }
    ASSERT_TRUE(car.body->isSleeping());
    s.steps(30);
    EXPECT_TRUE(car.body->isSleeping()) << "nothing moved: it stays asleep";
    const float restY = car.object->transform().position().y;
    // Raised by code under the sleeping car, which stands on it through its wheels only.
    slab->transform().setPosition(slab->transform().position() + Vector3{0, 0.3f, 0});
    s.run(2);
    EXPECT_NEAR(car.object->transform().position().y, restY + 0.3f, 0.03f);
}

} // namespace
