// GenericJoint and FixedJoint: axis motions and limits, anchors, run-time changes, removal,
// breaking and bad data, in the smallest scenes that show each.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace sw;

namespace {

struct Joints : ::testing::Test {
    Engine engine;
    Scene& scene() { return engine.scene(); }
    void run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / Time::kFixedStep)); i < n; ++i)
            engine.frame(Time::kFixedStep);
    }
    RigidBody* body(const char* name, const Vector3& at, float mass, bool kinematic = false, bool gravity = true) {
        SceneObject* o = scene().createObject(name);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
        auto* rb = o->addComponent<RigidBody>();
        rb->mass = mass;
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    /// The crane's hook: slides only along its y, turns about x and z, hangs from a kinematic
    /// boom tip 1 m above it, anchored 0.5 m above its centre.
    GenericJoint* releaseHook(RigidBody& hook, RigidBody& tip) {
        auto* j = hook.object().addComponent<GenericJoint>();
        j->xMotion = JointMotion::Locked;
        j->yMotion = JointMotion::Limited;
        j->zMotion = JointMotion::Locked;
        j->angularYMotion = JointMotion::Locked;
        j->connectedBody = &tip;
        j->anchor = {0, 0.5f, 0};
        return j;
    }
    static float y(const RigidBody* rb) { return rb->transform().position().y; }
};

} // namespace

TEST_F(Joints, HookHangsAtItsLimitAndFollowsTheHoist) {
    RigidBody* tip = body("Tip", {0, 10, 0}, 1, true);
    RigidBody* hook = body("Hook", {0, 9, 0}, 50);
    GenericJoint* joint = releaseHook(*hook, *tip);
    // Built at the next step from the current pose: the anchors meet where they are now.
    run(0.1f);
    EXPECT_TRUE(joint->isBuilt());
    EXPECT_TRUE(approxEqual(joint->connectedAnchor, {0, -0.5f, 0}, 1e-4f));
    // No limit set yet: the hook stays where it was released.
    run(1);
    EXPECT_NEAR(y(hook), 9, 0.01f);

    struct Step {
        float limit, hookY;
    };
    // Paying out, hauling in, and a cable shorter than nothing (read as none).
    const Step steps[] = {{1, 8}, {3, 6}, {0.5f, 8.5f}, {-2, 9}, {2, 7}};
    for (const Step& s : steps) {
        joint->linearLimit = s.limit;
        run(4); // long enough for the hook to fall asleep at the limit before the next change
        EXPECT_NEAR(y(hook), s.hookY, 0.01f) << "limit " << s.limit;
        EXPECT_NEAR(hook->transform().position().x, 0, 1e-3f);
        EXPECT_NEAR(joint->currentForce(), 50 * 9.81f, 5.0f) << "limit " << s.limit;
    }
    EXPECT_TRUE(hook->isSleeping());
}

TEST_F(Joints, EachLinearAxisIsLockedLimitedOrFree) {
    const char* axisNames[] = {"x", "y", "z"};
    const JointMotion motions[] = {JointMotion::Locked, JointMotion::Limited, JointMotion::Free};
    const char* motionNames[] = {"locked", "limited", "free"};
    for (int axis = 0; axis < 3; ++axis) {
        for (int m = 0; m < 3; ++m) {
            Engine e;
            SceneObject* o = e.scene().createObject("Box");
            o->addComponent<BoxCollider>();
            auto* rb = o->addComponent<RigidBody>();
            rb->useGravity = false;
            auto* j = o->addComponent<GenericJoint>();
            j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
            j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
            (axis == 0 ? j->xMotion : axis == 1 ? j->yMotion : j->zMotion) = motions[m];
            j->linearLimit = 0.5f;
            Vector3 push{};
            push[axis] = 20;
            for (int i = 0; i < 100; ++i) {
                rb->addForce(push + Vector3{3, 3, 3}); // a nudge along every axis, too
                e.frame(Time::kFixedStep);
            }
            const Vector3 p = o->transform().position();
            const std::string what = std::string(axisNames[axis]) + " " + motionNames[m];
            if (m == 2) {
                EXPECT_GT(p[axis], 5.0f) << what;
            } else {
                EXPECT_NEAR(p[axis], m == 0 ? 0.0f : 0.5f, 0.01f) << what;
            }
            for (int other = 0; other < 3; ++other) {
                if (other == axis) continue;
                EXPECT_NEAR(p[other], 0, 0.01f) << what << ", axis " << other;
            }
        }
    }
}

TEST_F(Joints, AngularLimitsAreDegreesOfThisBodysTurn) {
    struct Case {
        const char* what;
        int axis;
        JointMotion motion;
        float torque, wantDegrees; // NAN: turns freely past 90°
    };
    const Case cases[] = {
        {"x up to its high limit", 0, JointMotion::Limited, 50, 30},
        {"x down to its low limit", 0, JointMotion::Limited, -50, -10},
        {"y either way", 1, JointMotion::Limited, -50, -20},
        {"z locked", 2, JointMotion::Locked, 50, 0},
        {"z free", 2, JointMotion::Free, 50, NAN},
    };
    for (const Case& k : cases) {
        Engine e;
        SceneObject* o = e.scene().createObject("Bar");
        o->addComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
        auto* rb = o->addComponent<RigidBody>();
        rb->useGravity = false;
        auto* j = o->addComponent<GenericJoint>();
        j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
        j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
        (k.axis == 0 ? j->angularXMotion : k.axis == 1 ? j->angularYMotion : j->angularZMotion) = k.motion;
        j->lowAngularXLimit = -10;
        j->highAngularXLimit = 30;
        j->angularYLimit = 20;
        j->angularZLimit = 45;
        Vector3 torque{};
        torque[k.axis] = k.torque;
        float maxTurn = 0;
        for (int i = 0; i < 150; ++i) {
            rb->addTorque(torque);
            e.frame(Time::kFixedStep);
            maxTurn = std::max(maxTurn, Quaternion::angle(o->transform().rotation(), {}));
        }
        const float turned = mathf::deltaAngle(0, o->transform().eulerAngles()[k.axis]);
        if (std::isnan(k.wantDegrees)) {
            EXPECT_GT(maxTurn, 90.0f) << k.what;
        } else {
            EXPECT_NEAR(turned, k.wantDegrees, 1.0f) << k.what;
            EXPECT_NEAR(Quaternion::angle(o->transform().rotation(), {}), std::fabs(k.wantDegrees), 1.0f) << k.what;
        }
    }
}

TEST_F(Joints, SoftLinearLimitGivesLikeASpring) {
    struct Case {
        float spring, damper, sag;
    };
    // 50 kg on a 5 kN/m limit spring settles mg/k ≈ 0.098 m past it; a hard limit holds at it.
    const Case cases[] = {{0, 0, 0}, {5000, 300, 50 * 9.81f / 5000}, {2000, 100, 50 * 9.81f / 2000}};
    float x = 0;
    for (const Case& k : cases) {
        RigidBody* tip = body("Tip", {x, 10, 0}, 1, true);
        RigidBody* hook = body("Hook", {x, 9, 0}, 50);
        GenericJoint* j = releaseHook(*hook, *tip);
        j->linearLimit = 1;
        j->linearLimitSpring = k.spring;
        j->linearLimitDamper = k.damper;
        x += 5;
        run(6);
        EXPECT_NEAR(y(hook), 8 - k.sag, 0.005f) << "spring " << k.spring;
    }
}

TEST_F(Joints, ConnectedAnchorGivenByHandIsWhereTheBodyIsHeld) {
    RigidBody* box = body("Box", {0, 5, 0}, 10);
    auto* j = box->object().addComponent<GenericJoint>();
    j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
    j->autoConnectedAnchor = false;
    j->anchor = {0, 0.2f, 0};
    j->connectedAnchor = {1, 8, 0}; // world space: no connected body
    run(3);
    EXPECT_TRUE(approxEqual(box->transform().transformPoint(j->anchor), {1, 8, 0}, 0.01f));
    // Moved at run time: the joint is rebuilt there.
    j->connectedAnchor = {-1, 7, 0};
    run(3);
    EXPECT_TRUE(approxEqual(box->transform().transformPoint(j->anchor), {-1, 7, 0}, 0.01f));
}

TEST_F(Joints, ChangingTheConnectedBodyHoldsAtTheCurrentPose) {
    // A trailer's coupling: held by the world, then by a moving truck, then by the world again.
    RigidBody* truck = body("Truck", {0, 2, 0}, 1, true);
    RigidBody* trailer = body("Trailer", {0, 2, -2}, 20);
    auto* j = trailer->object().addComponent<GenericJoint>();
    j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Locked;
    run(1);
    EXPECT_NEAR(y(trailer), 2, 0.01f);

    j->connectedBody = truck;
    for (int i = 0; i < 100; ++i) {
        truck->movePosition({i * 0.04f, 2, 0});
        engine.frame(Time::kFixedStep);
    }
    const Vector3 towed = trailer->transform().position();
    EXPECT_NEAR(towed.x, truck->transform().position().x, 0.05f);
    EXPECT_NEAR(towed.z, -2, 0.05f);
    EXPECT_TRUE(approxEqual(j->connectedAnchor, {0, 0, -2}, 0.01f));

    j->connectedBody = nullptr; // uncoupled: stays where it was left, no jump back
    run(2);
    EXPECT_TRUE(approxEqual(trailer->transform().position(), towed, 0.05f));
    EXPECT_TRUE(approxEqual(j->connectedAnchor, towed, 0.05f));
}

TEST_F(Joints, FixedJointCarriesALoadAndDropsItWhenRemoved) {
    RigidBody* hook = body("Hook", {0, 6, 0}, 1, true);
    RigidBody* load = body("Load", {0.3f, 5, 0.2f}, 200);
    auto* fixed = load->object().addComponent<FixedJoint>();
    fixed->connectedBody = hook;
    run(0.1f); // built at the next step, holding the pose the two have then
    EXPECT_TRUE(fixed->isBuilt());
    // The hook lifts and swings the load round: it keeps its offset and its rotation.
    for (int i = 1; i <= 100; ++i) {
        hook->movePosition({0, 6 + i * 0.02f, 0});
        hook->moveRotation(Quaternion::euler(0, i * 0.9f, 0));
        engine.frame(Time::kFixedStep);
    }
    run(4); // long enough for both to fall asleep
    const Vector3 held = hook->transform().transformPoint({0.3f, -1, 0.2f});
    EXPECT_TRUE(approxEqual(load->transform().position(), held, 0.01f));
    EXPECT_LT(Quaternion::angle(load->transform().rotation(), hook->transform().rotation()), 0.5f);
    EXPECT_TRUE(load->isSleeping());

    destroy(fixed);
    run(0.5f);
    EXPECT_LT(y(load), held.y - 1.0f);
}

TEST_F(Joints, RemovingTheHookJointLetsTheHookFall) {
    RigidBody* tip = body("Tip", {0, 10, 0}, 1, true);
    RigidBody* hook = body("Hook", {0, 9, 0}, 50);
    GenericJoint* j = releaseHook(*hook, *tip);
    j->linearLimit = 1;
    run(4);
    ASSERT_NEAR(y(hook), 8, 0.01f);
    destroy(j);
    run(0.5f);
    EXPECT_LT(y(hook), 7.0f);
    EXPECT_EQ(hook->object().getComponent<GenericJoint>(), nullptr);
}

TEST_F(Joints, BreakForceBreaksOnlyPastIt) {
    struct Case {
        float breakForce;
        bool breaks;
    };
    // A 100 kg load hangs on each joint: 981 N.
    const Case cases[] = {{0, false}, {500, true}, {2000, false}};
    LogCapture log;
    float x = 0;
    for (const Case& k : cases) {
        RigidBody* load = body("Load", {x, 5, 0}, 100);
        auto* j = load->object().addComponent<FixedJoint>();
        j->breakForce = k.breakForce;
        x += 3;
        run(1);
        EXPECT_EQ(load->object().getComponent<FixedJoint>() == nullptr, k.breaks) << k.breakForce;
        EXPECT_EQ(y(load) < 4.5f, k.breaks) << k.breakForce;
    }
    EXPECT_EQ(log.count("broke"), 1);
}

TEST_F(Joints, BadSetUpsAreReportedAndHoldNothing) {
    LogCapture log;
    // No body on the joint's object.
    SceneObject* bare = scene().createObject("Bare");
    auto* lonely = bare->addComponent<FixedJoint>();
    // A non-finite anchor from code.
    RigidBody* box = body("Box", {0, 5, 0}, 10);
    auto* bad = box->object().addComponent<GenericJoint>();
    bad->xMotion = bad->yMotion = bad->zMotion = JointMotion::Locked;
    bad->anchor = {NAN, 0, 0};
    const Ref<RigidBody> boxRef(box);
    // A connected body destroyed under a joint: the joint holds to the world from where the
    // hook hung, its limit counted from there as for any new connection.
    RigidBody* tip = body("Tip", {3, 10, 0}, 1, true);
    RigidBody* hook = body("Hook", {3, 9, 0}, 50);
    GenericJoint* hookJoint = releaseHook(*hook, *tip);
    hookJoint->linearLimit = 1;
    run(1);
    // Before the unheld box falls out of the world and takes its joint with it.
    EXPECT_FALSE(bad->isBuilt());
    destroy(&tip->object());
    run(2);

    EXPECT_EQ(log.count("needs a RigidBody"), 1);
    EXPECT_EQ(log.count("non-finite anchor"), 1);
    EXPECT_FALSE(lonely->isBuilt());
    // Nothing held it: it fell past the level's floor and was removed there.
    EXPECT_EQ(boxRef.get(), nullptr);
    EXPECT_EQ(log.count("'Box' left the level's bounds"), 1);
    EXPECT_TRUE(hookJoint->isBuilt());
    EXPECT_NEAR(y(hook), 7, 0.02f);
}

TEST_F(Joints, HeavyLoadOnALightHookKeepsItsCableAndItsPlace) {
    // 50 times the hook's mass hangs below it: the weight has to pass through the light body.
    RigidBody* tip = body("Tip", {0, 10, 0}, 1, true);
    RigidBody* hook = body("Hook", {0, 9, 0}, 100);
    GenericJoint* cable = releaseHook(*hook, *tip);
    cable->linearLimit = 2;
    run(2);
    RigidBody* load = body("Load", hook->transform().position() - Vector3{0, 0.5f, 0}, 5000);
    load->object().addComponent<FixedJoint>()->connectedBody = hook;
    run(0.1f);
    const auto cableLength = [&] {
        const Vector3 held = tip->transform().transformPoint(cable->connectedAnchor);
        return (hook->transform().transformPoint(cable->anchor) - held).magnitude();
    };
    const auto loadBelowHook = [&] { return y(hook) - y(load); };

    struct Phase {
        float seconds, hoistSpeed; // m/s the cable is paid out (+) or hauled in (−)
    };
    // Hanging, paying out and hauling in at a crane's hoist speed.
    for (const Phase p : {Phase{10, 0}, Phase{1, 1}, Phase{1.5f, -1}, Phase{2, 0}}) {
        float worstStretch = 0, worstSlip = 0;
        for (int i = 0, n = static_cast<int>(std::lround(p.seconds / Time::kFixedStep)); i < n; ++i) {
            cable->linearLimit += p.hoistSpeed * Time::kFixedStep;
            engine.frame(Time::kFixedStep);
            worstStretch = std::max(worstStretch, cableLength() / cable->linearLimit - 1);
            worstSlip = std::max(worstSlip, std::fabs(loadBelowHook() - 0.5f));
        }
        EXPECT_LT(worstStretch, 0.05f) << "hoist " << p.hoistSpeed;
        EXPECT_LT(worstSlip, 0.02f) << "hoist " << p.hoistSpeed;
        EXPECT_TRUE(load->velocity.isFinite());
        EXPECT_LT(load->velocity.magnitude(), 2.0f) << "hoist " << p.hoistSpeed;
    }
    EXPECT_NEAR(cable->currentForce(), 5100 * 9.81f, 5100 * 9.81f * 0.02f);
}
