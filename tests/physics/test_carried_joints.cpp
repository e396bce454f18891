// Joints held by a kinematic part that rides on a dynamic body (a boom tip on a crane
// carrier): what hangs from the part weighs on the body that carries it, the part's moves
// across that body reach the joint at once, and colliders on moving child parts (outrigger
// pads) carry their body through real contact.
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace sw;

namespace {

struct CarriedJoints : ::testing::Test {
    Engine engine;
    Scene& scene() { return engine.scene(); }
    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / Time::kFixedStep)); i < n; ++i)
            engine.frame(Time::kFixedStep);
    }
    void ground() {
        SceneObject* g = scene().createObject("Ground");
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->size = {40, 1, 40};
    }
    /// A 1 m cube of `mass` kg standing on the ground, with a kinematic arm carried on it at
    /// `armAt` (its local space).
    RigidBody* carrier(float mass, const Vector3& armAt, RigidBody*& arm) {
        SceneObject* c = scene().createObject("Carrier");
        c->transform().setPosition({0, 0.5f, 0});
        c->addComponent<BoxCollider>();
        auto* rb = c->addComponent<RigidBody>();
        rb->mass = mass;
        SceneObject* a = scene().createObject("Arm", c);
        a->transform().setLocalPosition(armAt);
        arm = a->addComponent<RigidBody>();
        arm->isKinematic = true;
        return rb;
    }
    /// A load hung rigidly (every axis locked) from `arm`, `below` metres under it.
    RigidBody* hang(RigidBody& arm, float mass, float below) {
        SceneObject* o = scene().createObject("Load");
        o->transform().setPosition(arm.transform().position() - Vector3{0, below, 0});
        o->addComponent<SphereCollider>()->radius = 0.2f;
        auto* rb = o->addComponent<RigidBody>();
        rb->mass = mass;
        auto* j = o->addComponent<GenericJoint>();
        j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
        j->connectedBody = &arm;
        j->anchor = {0, below, 0};
        return rb;
    }
    static float tilt(const RigidBody& rb) {
        const float c = mathf::clamp(Vector3::dot(rb.transform().up(), {0, 1, 0}), -1.0f, 1.0f);
        return std::acos(c) * mathf::kRad2Deg;
    }
};

} // namespace

// The cube's weight holds it up to a moment of 100 kg at 0.5 m about its edge: a load on an
// arm 3 m out tips it past that (a world anchor would hold it however heavy), and a lighter
// one only presses it onto the ground.
struct CarriedLoad : CarriedJoints, ::testing::WithParamInterface<std::pair<float, bool>> {};

TEST_P(CarriedLoad, WhatHangsFromACarriedPartWeighsOnItsCarrier) {
    const auto [mass, tips] = GetParam();
    ground();
    RigidBody* arm = nullptr;
    RigidBody* body = carrier(100, {3, 2, 0}, arm);
    RigidBody* load = hang(*arm, mass, 1);
    run(3);
    if (tips)
        EXPECT_GT(tilt(*body), 20);
    else
        EXPECT_LT(tilt(*body), 0.5f);
    // The load stays on the arm wherever the carrier went.
    const Vector3 anchor = load->transform().transformPoint({0, 1, 0});
    EXPECT_LT((anchor - arm->transform().position()).magnitude(), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(LightAndHeavy, CarriedLoad,
                         ::testing::Values(std::make_pair(10.0f, false), std::make_pair(30.0f, true)));

// Sliding the arm 1 m across a carrier too heavy to move, at 1 m/s, takes the joint along:
// read between frames, the load's anchor trails the arm by its last frame's move (2 cm) and
// no more (a joint that only heard of the move from its position error would trail by 7 cm),
// sits on it once the arm stops, and the sleeping pair wakes.
TEST_F(CarriedJoints, APartMovedAcrossItsCarrierTakesTheJointAlongAtOnce) {
    ground();
    RigidBody* arm = nullptr;
    RigidBody* body = carrier(100000, {0, 3, 0}, arm);
    RigidBody* load = hang(*arm, 50, 1);
    run(3);
    body->sleep();
    load->sleep();
    run(0.1f);
    ASSERT_TRUE(load->isSleeping());
    float worst = 0;
    for (int i = 0; i < 50; ++i) {
        Vector3 p = arm->transform().localPosition();
        p.z += Time::kFixedStep;
        arm->transform().setLocalPosition(p);
        engine.frame(Time::kFixedStep);
        // The load swings under the arm; its anchor stays on the arm.
        const Vector3 anchor = load->transform().transformPoint({0, 1, 0});
        worst = std::max(worst, (anchor - arm->transform().position()).magnitude());
    }
    EXPECT_LT(worst, 0.025f);
    EXPECT_FALSE(load->isSleeping());
    run(0.5f);
    EXPECT_LT((load->transform().transformPoint({0, 1, 0}) - arm->transform().position()).magnitude(), 0.002f);
    EXPECT_NEAR(arm->transform().position().z, 1, 1e-3f);
}

// A collider on a child part lowered 0.3 m into the ground jacks its body up by as much,
// carrying the whole weight on that contact.
TEST_F(CarriedJoints, AColliderOnAChildPartMovedIntoTheGroundLiftsItsBody) {
    ground();
    SceneObject* c = scene().createObject("Body");
    c->transform().setPosition({0, 1, 0});
    c->addComponent<BoxCollider>()->size = {2, 0.4f, 2};
    auto* rb = c->addComponent<RigidBody>();
    rb->mass = 5000;
    SceneObject* pad = scene().createObject("Pad", c);
    pad->transform().setLocalPosition({0, -0.25f, 0});
    pad->addComponent<BoxCollider>()->size = {0.5f, 0.1f, 0.5f};
    run(2);
    const float rest = c->transform().position().y;
    EXPECT_NEAR(rest, 0.3f, 0.01f); // standing on the pad, 0.1 m below the body's underside
    for (int i = 0; i < 60; ++i) {
        pad->transform().setLocalPosition(pad->transform().localPosition() - Vector3{0, 0.005f, 0});
        engine.frame(Time::kFixedStep);
    }
    run(1);
    EXPECT_NEAR(c->transform().position().y, rest + 0.3f, 0.01f);
    EXPECT_LT(tilt(*rb), 1);
}
