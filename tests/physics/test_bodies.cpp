// Rigid bodies: kinematic carrying, run-time field changes, forces, centre of mass, compounds.
#include "engine/physics/ConstantForce.h"
#include "tests/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace sw;
using sw::test::PhysicsScene;

namespace {

/// Slides its object along `velocity` (m/s) in every physics step, by transform.
class PlatformDriver : public Component {
    SW_COMPONENT(PlatformDriver)
  public:
    Vector3 velocity{};
    void onPhysicsStep() override { transform().translate(velocity * Time::delta(), Space::World); }
};
void PlatformDriver::describe(TypeBuilder<PlatformDriver>& t) {
    t.field("velocity", &PlatformDriver::velocity);
}
SW_REGISTER_COMPONENT(PlatformDriver)

SceneObject* kinematicPlatform(PhysicsScene& s, Vector3 at, Vector3 size) {
    SceneObject* p = s.scene().createObject("Platform");
    p->transform().setPosition(at);
    p->addComponent<RigidBody>()->isKinematic = true;
    p->addComponent<BoxCollider>()->size = size;
    return p;
}

} // namespace

TEST(RigidBodyKinematic, PlatformCarriesABoxByFriction) {
    PhysicsScene s;
    SceneObject* platform = kinematicPlatform(s, {0, 1, 0}, {6, 0.5f, 6});
    SceneObject* box = s.box("Box", {0, 1.8f, 0});
    s.run(3); // settle on the still platform and doze off there
    const Vector3 start = box->transform().position();
    ASSERT_NEAR(start.y, 1.75f, 0.01f);
    EXPECT_TRUE(box->getComponent<RigidBody>()->isSleeping());
    auto* drive = platform->addComponent<PlatformDriver>();
    drive->velocity = {1.0f, 0, 0.5f};
    s.steps(50); // the box slips until friction has it up to speed (a third of a second)
    const Vector3 gripped = box->transform().position();
    EXPECT_GT(gripped.x - start.x, 0.8f);
    s.steps(50);
    // Once gripped it rides along exactly, on top.
    const Vector3 moved = box->transform().position() - gripped;
    EXPECT_NEAR(moved.x, 1.0f, 0.01f);
    EXPECT_NEAR(moved.z, 0.5f, 0.01f);
    EXPECT_NEAR(box->transform().position().y, 1.75f, 0.01f);
    EXPECT_NEAR(box->getComponent<RigidBody>()->velocity.x, 1.0f, 0.01f);
    // The platform itself went exactly where its transform was put.
    EXPECT_NEAR(platform->transform().position().x, 2.0f, 1e-4f);
}

TEST(RigidBodyKinematic, FlagToggledAtRunTimeHoldsAndReleases) {
    PhysicsScene s;
    s.ground();
    SceneObject* o = s.box("Hook", {0, 5, 0});
    auto* rb = o->getComponent<RigidBody>();
    rb->isKinematic = true;
    s.steps(25);
    EXPECT_EQ(o->transform().position().y, 5.0f); // held where the transform is
    rb->isKinematic = false;                      // written as level code or `set` does
    s.steps(25);
    EXPECT_LT(o->transform().position().y, 4.0f);
    EXPECT_LT(rb->velocity.y, -4.0f);
    rb->setKinematic(true);
    o->transform().setPosition({1, 3, 0});
    s.steps(10);
    EXPECT_EQ(o->transform().position(), Vector3(1, 3, 0));
    // Released again it starts from rest, not with the speed it had before.
    rb->isKinematic = false;
    s.steps(1);
    EXPECT_NEAR(rb->velocity.y, -9.81f * 0.02f, 1e-4f);
}

TEST(RigidBodyMotion, MovingTheTransformTeleportsAndKeepsTheVelocity) {
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 50, 0});
    s.steps(10);
    const float vy = o->getComponent<RigidBody>()->velocity.y;
    o->transform().setPosition({5, 20, 0});
    s.steps(1);
    EXPECT_NEAR(o->transform().position().x, 5, 1e-5f);
    EXPECT_NEAR(o->transform().position().y, 20 + (vy - 9.81f * 0.02f) * 0.02f, 1e-4f);
    // movePosition places a dynamic body the same way, at the next step.
    o->getComponent<RigidBody>()->movePosition({-3, 10, 0});
    EXPECT_NEAR(o->transform().position().x, 5, 1e-5f);
    s.steps(1);
    EXPECT_NEAR(o->transform().position().x, -3, 1e-5f);
}

TEST(RigidBodyForces, ModesScaleByMassAndStep) {
    struct Case {
        ForceMode mode;
        float expectedDv; // m/s after one step, for 10 units on 2 kg
    };
    const Case cases[] = {{ForceMode::Force, 10 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 10 * 0.02f},
                          {ForceMode::Impulse, 10 / 2.0f},
                          {ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        PhysicsScene s;
        SceneObject* o = s.box("Box", {0, 0, 0}, 1, 2);
        auto* rb = o->getComponent<RigidBody>();
        rb->useGravity = false;
        s.steps(1);
        rb->addForce({10, 0, 0}, c.mode);
        s.steps(1);
        EXPECT_NEAR(rb->velocity.x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
        s.steps(1); // forces last one step only
        EXPECT_NEAR(rb->velocity.x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(RigidBodyForces, ForceAtTheCentreOfMassDoesNotTurnTheBody) {
    PhysicsScene s;
    SceneObject* o = s.scene().createObject("Beam");
    auto* rb = o->addComponent<RigidBody>();
    rb->useGravity = false;
    auto* col = o->addComponent<BoxCollider>();
    col->size = {4, 0.2f, 0.2f};
    col->center = {1, 0, 0}; // the centre of mass follows the collider
    s.steps(1);
    EXPECT_NEAR(rb->centerOfMass.x, 1, 1e-5f);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 1, 1e-5f);
    rb->addForceAtPosition({0, 10, 0}, {1, 0, 0});
    s.steps(5);
    EXPECT_NEAR(rb->angularVelocity.magnitude(), 0, 1e-5f);
    EXPECT_GT(rb->velocity.y, 0);
    // Pushing up at the far end turns it about +z: the +x end rises.
    rb->addForceAtPosition({0, 10, 0}, {3, 0, 0}, ForceMode::Impulse);
    s.steps(1);
    EXPECT_GT(rb->angularVelocity.z, 0.1f);
    EXPECT_NEAR(rb->angularVelocity.x, 0, 1e-5f);
}

TEST(RigidBodyFields, CentreOfMassFromLevelDataIsKept) {
    PhysicsScene s;
    SceneObject* o = s.scene().createObject("Cart");
    auto* rb = o->addComponent<RigidBody>();
    rb->useGravity = false;
    rb->centerOfMass = {0, -0.5f, 0}; // as a level sets it, before the body starts
    o->addComponent<BoxCollider>()->size = {2, 1, 2};
    s.steps(1);
    EXPECT_EQ(rb->centerOfMass, Vector3(0, -0.5f, 0));
    rb->addForceAtPosition({5, 0, 0}, {0, -0.5f, 0}, ForceMode::Impulse);
    s.steps(2);
    EXPECT_NEAR(rb->angularVelocity.magnitude(), 0, 1e-5f);
    // Written at run time (as `set` and game code do), the new centre takes over.
    rb->centerOfMass = {0, 0.5f, 0};
    s.steps(1);
    const Vector3 w0 = rb->angularVelocity;
    rb->addForceAtPosition({5, 0, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
    s.steps(1);
    EXPECT_NEAR((rb->angularVelocity - w0).magnitude(), 0, 1e-4f);
    EXPECT_NEAR(o->transform().position().y, 0, 1e-4f); // the object did not jump
}

TEST(RigidBodyFields, DragFollowsTheDampingLawAtAnyStrength) {
    for (float drag : {0.0f, 1.0f, 2.0f, 25.0f}) {
        PhysicsScene s;
        SceneObject* o = s.box("Box", {0, 0, 0});
        auto* rb = o->getComponent<RigidBody>();
        rb->useGravity = false;
        rb->velocity = {10, 0, 0};
        s.steps(1);
        rb->drag = drag; // changed at run time
        rb->velocity = {10, 0, 0};
        s.steps(25);
        EXPECT_NEAR(rb->velocity.x, 10 * std::pow(1 / (1 + drag * 0.02f), 25.0f), 1e-3f) << drag;
        EXPECT_GE(rb->velocity.x, 0) << drag;
    }
}

TEST(RigidBodyFields, MassChangeAtRunTimeChangesTheResponse) {
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 0, 0});
    auto* rb = o->getComponent<RigidBody>();
    rb->useGravity = false;
    s.steps(1);
    rb->mass = 4;
    s.steps(1);
    rb->addForce({8, 0, 0}, ForceMode::Impulse);
    s.steps(1);
    EXPECT_NEAR(rb->velocity.x, 2, 1e-4f);
}

TEST(RigidBodyFields, FrozenAxesDoNotMoveOrTurn) {
    PhysicsScene s;
    SceneObject* o = s.box("Slider", {0, 3, 0});
    auto* rb = o->getComponent<RigidBody>();
    rb->constraints = FreezePositionY | FreezeRotation;
    s.steps(10);
    rb->addForceAtPosition({50, 0, 0}, {0, 3.5f, 0.5f}, ForceMode::Impulse);
    s.steps(10);
    EXPECT_NEAR(o->transform().position().y, 3, 1e-5f);
    EXPECT_GT(o->transform().position().x, 1);
    EXPECT_TRUE(approxEqual(o->transform().rotation(), Quaternion::identity(), 1e-3f));
}

TEST(RigidBodyCompound, ChildCollidersJoinTheBodyAboveThem) {
    PhysicsScene s;
    s.ground();
    // A body with two legs on child objects: it stands on them, 1 m above the ground.
    SceneObject* table = s.scene().createObject("Table");
    table->transform().setPosition({0, 3, 0});
    table->addComponent<RigidBody>();
    table->addComponent<BoxCollider>()->size = {3, 0.2f, 1};
    for (float x : {-1.2f, 1.2f}) {
        SceneObject* leg = s.scene().createObject("Leg", table);
        leg->transform().setLocalPosition({x, -0.5f, 0});
        leg->addComponent<BoxCollider>()->size = {0.2f, 0.8f, 0.8f};
    }
    // A child with a body of its own is not part of the table.
    SceneObject* cup = s.scene().createObject("Cup", table);
    cup->transform().setLocalPosition({0, 0.6f, 0});
    cup->addComponent<RigidBody>();
    cup->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    s.run(5);
    EXPECT_NEAR(table->transform().position().y, 0.9f, 0.01f);
    EXPECT_NEAR(cup->transform().position().y, 1.1f, 0.01f); // resting on the top
    EXPECT_EQ(table->find("Leg")->getComponent<BoxCollider>()->attachedRigidBody(), table->getComponent<RigidBody>());
    EXPECT_EQ(cup->getComponent<BoxCollider>()->attachedRigidBody(), cup->getComponent<RigidBody>());
    EXPECT_TRUE(table->getComponent<RigidBody>()->isSleeping());
}

TEST(RigidBodyCompound, CollidersAddedAndRemovedAtRunTime) {
    PhysicsScene s;
    s.ground();
    SceneObject* o = s.box("Box", {0, 0.5f, 0});
    s.steps(25);
    // An extra collider below (bottom 1 m under the centre) lifts the body; removing it lets
    // it down again.
    SceneObject* foot = s.scene().createObject("Foot", o);
    foot->transform().setLocalPosition({0, -0.75f, 0});
    auto* footCol = foot->addComponent<BoxCollider>();
    footCol->size = {0.5f, 0.5f, 0.5f};
    o->transform().setPosition({0, 1.5f, 0});
    s.run(2);
    EXPECT_NEAR(o->transform().position().y, 1.0f, 0.01f);
    footCol->setEnabled(false);
    s.run(2);
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.01f);
    // And without any collider the body falls through the ground.
    o->getComponent<BoxCollider>()->setEnabled(false);
    s.run(1);
    EXPECT_LT(o->transform().position().y, -1);
}

TEST(RigidBodyCompound, PartMovedByCodeLiftsItsBody) {
    // Outrigger jacks: child colliders slid down by code push the body up off its belly.
    PhysicsScene s;
    s.ground();
    SceneObject* carrier = s.scene().createObject("Carrier");
    carrier->transform().setPosition({0, 0.25f, 0});
    carrier->addComponent<RigidBody>()->mass = 100;
    carrier->addComponent<BoxCollider>()->size = {4, 0.5f, 2};
    std::vector<SceneObject*> jacks;
    for (float x : {-1.8f, 1.8f})
        for (float z : {-0.8f, 0.8f}) {
            SceneObject* j = s.scene().createObject("Jack", carrier);
            j->transform().setLocalPosition({x, 0, z});
            j->addComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
            jacks.push_back(j);
        }
    s.run(2);
    ASSERT_NEAR(carrier->transform().position().y, 0.25f, 0.01f);
    for (int i = 0; i < 50; ++i) {
        for (SceneObject* j : jacks)
            j->transform().translate({0, -0.01f, 0});
        s.steps(1);
    }
    s.run(1);
    // Jacks 0.5 m down, their bottoms 0.15 m below that: the body's centre at 0.65 m.
    EXPECT_NEAR(carrier->transform().position().y, 0.65f, 0.01f);
    EXPECT_TRUE(approxEqual(carrier->transform().rotation(), Quaternion::identity(), 0.5f));
}

TEST(RigidBodyStatic, MovedStaticColliderWakesWhatRestsOnIt) {
    PhysicsScene s;
    SceneObject* shelf = s.scene().createObject("Shelf");
    shelf->transform().setPosition({0, 2, 0});
    shelf->addComponent<BoxCollider>()->size = {2, 0.2f, 2};
    SceneObject* box = s.box("Box", {0, 2.6f, 0});
    s.run(4);
    ASSERT_TRUE(box->getComponent<RigidBody>()->isSleeping());
    shelf->transform().setPosition({0, 0, 0});
    s.run(1);
    EXPECT_NEAR(box->transform().position().y, 0.6f, 0.01f);
}

TEST(RigidBodyMotion, SleepsAtRestAndWakesOnAForce) {
    PhysicsScene s;
    s.ground();
    SceneObject* o = s.box("Box", {0, 0.5f, 0});
    auto* rb = o->getComponent<RigidBody>();
    s.run(3);
    EXPECT_TRUE(rb->isSleeping());
    rb->addForce({0, 5, 0}, ForceMode::VelocityChange);
    s.steps(1);
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_GT(o->transform().position().y, 0.55f);
}

TEST(RigidBodyMotion, InterpolatedPoseLiesBetweenTheLastTwoSteps) {
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 10, 0});
    s.steps(5);
    const float before = o->transform().position().y;
    s.steps(1);
    const float after = o->transform().position().y;
    auto* rb = o->getComponent<RigidBody>();
    EXPECT_FLOAT_EQ(rb->interpolatedPosition(0).y, before);
    EXPECT_FLOAT_EQ(rb->interpolatedPosition(1).y, after);
    EXPECT_NEAR(rb->interpolatedPosition(0.5f).y, (before + after) / 2, 1e-5f);
}

TEST(ConstantForceComponent, PushesEveryStepInWorldAndLocalAxes) {
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 0, 0}, 1, 2);
    o->transform().setEulerAngles({0, 90, 0}); // local +z is world +x
    o->getComponent<RigidBody>()->useGravity = false;
    auto* cf = o->addComponent<ConstantForce>();
    cf->force = {0, 4, 0};
    cf->relativeForce = {0, 0, 2};
    s.steps(50);
    const Vector3 v = o->getComponent<RigidBody>()->velocity;
    EXPECT_NEAR(v.y, 4 / 2.0f * 1.0f, 1e-3f);
    EXPECT_NEAR(v.x, 2 / 2.0f * 1.0f, 1e-3f);
    EXPECT_NEAR(v.z, 0, 1e-4f);
    // Destroyed, it stops pushing.
    s.scene().destroy(cf);
    s.steps(1);
    const Vector3 v1 = o->getComponent<RigidBody>()->velocity;
    s.steps(10);
    EXPECT_EQ(o->getComponent<RigidBody>()->velocity, v1);
}
