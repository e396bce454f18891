// Bad values from level data or code: a clear log line naming the object, the value refused
// or the body reset, and a world that never fills with NaN.
#include "engine/core/Log.h"
#include "engine/physics/ConstantForce.h"
#include "tests/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace sw;
using sw::test::PhysicsScene;

namespace {

// Feeds the physics engine unusable numbers, then checks both the log text and the state left
// behind. The first test is a table: each row builds a new scene, settles a crate on the ground,
// spoils one value, runs on and applies shared checks. The second drives one body out of range
// with finite impulses beside an untouched one, and the third covers gravity and query arguments.
// The first two call allFinite to look through the whole scene.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The result can only go from true to false, so one bad pose or velocity anywhere fails the scene.
// An object without a RigidBody is judged by its pose alone.
bool allFinite(const Scene& scene) {
    bool ok = true;
    // A lambda cannot name itself, so it is held in a std::function captured by reference; that
    // lets it recurse and reach nested objects such as Yard/Crate.
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        ok = ok && o.transform().position().isFinite() && o.transform().rotation().isFinite();
        if (auto* rb = o.getComponent<RigidBody>())
            ok = ok && rb->velocity.isFinite() && rb->angularVelocity.isFinite();
        for (const auto& c : o.children())
            walk(*c);
    };
    for (const auto& r : scene.roots())
        walk(*r);
    return ok;
}

} // namespace

TEST(PhysicsRobustness, BadValuesAreRefusedWithALineNamingTheObject) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& crate)> spoil;
        const char* logged; // part of the expected log line
        float restY;        // where the crate ends up: it keeps working with the last good value
    };
    const Case cases[] = {
        {"zero mass", [](SceneObject& c) { c.getComponent<RigidBody>()->mass = 0; }, "mass must be > 0", 0.5f},
        {"negative mass", [](SceneObject& c) { c.getComponent<RigidBody>()->mass = -3; }, "mass must be > 0", 0.5f},
        {"NaN mass", [](SceneObject& c) { c.getComponent<RigidBody>()->mass = kNaN; }, "mass must be > 0", 0.5f},
        {"negative drag", [](SceneObject& c) { c.getComponent<RigidBody>()->drag = -1; }, "drag must be >= 0", 0.5f},
        {"NaN velocity",
         [](SceneObject& c) {
             c.getComponent<RigidBody>()->velocity = {kNaN, 0, 0};
         },
         "velocity is not finite", 0.5f},
        {"infinite centre of mass",
         [](SceneObject& c) {
             c.getComponent<RigidBody>()->centerOfMass = {0, kInf, 0};
         },
         "centerOfMass is not finite", 0.5f},
        {"NaN force",
         [](SceneObject& c) {
             c.getComponent<RigidBody>()->addForce({kNaN, 0, 0});
         },
         "addForce with a non-finite value", 0.5f},
        {"NaN torque",
         [](SceneObject& c) {
             c.getComponent<RigidBody>()->addTorque({0, kInf, 0});
         },
         "addTorque with a non-finite value", 0.5f},
        {"infinite move",
         [](SceneObject& c) {
             c.getComponent<RigidBody>()->movePosition({kInf, 0, 0});
         },
         "movePosition with a non-finite value", 0.5f},
        {"NaN constant force",
         [](SceneObject& c) {
             // The component's field is reported with addForce's message, so the same text is
             // expected as for a direct call.
             c.addComponent<ConstantForce>()->force = {0, kNaN, 0};
         },
         "addForce with a non-finite value", 0.5f},
        {"zero-size box",
         [](SceneObject& c) {
             // The height is expected to be raised to 1 mm, which leaves the centre resting at
             // half of that, 0.0005.
             c.getComponent<BoxCollider>()->size = {1, 0, 1};
         },
         "below 1 mm", 0.0005f},
        {"NaN box size",
         [](SceneObject& c) {
             c.getComponent<BoxCollider>()->size = {kNaN, 1, 1};
         },
         "size is not finite", -100}, // takes no part: falls through
        {"negative friction", [](SceneObject& c) { c.getComponent<BoxCollider>()->friction = -1; }, "friction must be",
         0.5f},
        {"layer out of range", [](SceneObject& c) { c.getComponent<BoxCollider>()->layer = 40; }, "layer must be 0-31",
         0.5f},
        {"unknown mesh",
         [](SceneObject& c) {
             // The working box has to be switched off, or it would hold the crate up and hide that
             // the unknown mesh gives no collision.
             c.getComponent<BoxCollider>()->setEnabled(false);
             c.addComponent<MeshCollider>()->mesh = "teapot";
         },
         "unknown mesh 'teapot'", -100},
        {"spin cap past the limit", [](SceneObject& c) { c.getComponent<RigidBody>()->maxAngularVelocity = 3e38f; },
         "maxAngularVelocity 3e+38 rad/s is past the limit; using 75", 0.5f},
        {"moved past the world's edge",
         [](SceneObject& c) {
             // 1e30 is a finite float, so a NaN or infinity test alone would let it through; this
             // row needs the range limit.
             c.transform().setPosition({1e30f, 0.5f, 0});
         },
         "past the world's limit; put back at its last good pose", 0.5f},
        {"zero scale",
         [](SceneObject& c) {
             // A box 1 high times a scale of 0 is flat as well, hence the same message and rest
             // height as the zero-size box.
             c.transform().setLocalScale({1, 0, 1});
         },
         "below 1 mm", 0.0005f},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so a line logged by an earlier row cannot satisfy this one, and
        // made before the scene so setup messages are caught too.
        LogCapture log;
        PhysicsScene s;
        s.ground();
        // The parent makes the crate's path 'Yard/Crate', which shows that the log gives the full
        // path and not just the object's own name.
        SceneObject* yard = s.scene().createObject("Yard");
        SceneObject* crate = s.scene().createObject("Crate", yard);
        crate->transform().setPosition({0, 0.5f, 0});
        crate->addComponent<RigidBody>();
        crate->addComponent<BoxCollider>();
        // Stepping before the spoiling gives the engine a good pose and good values to fall back
        // on.
        s.steps(2);
        c.spoil(*crate);
        s.run(2);
        EXPECT_TRUE(log.contains("'Yard/Crate'")) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what;
        EXPECT_TRUE(allFinite(s.scene())) << c.what;
        // -100 is only a marker for rows that lose their collision; it is never compared with a
        // height.
        if (c.restY < -50) {
            // It fell through the ground and was taken away below the level's floor.
            EXPECT_EQ(s.scene().find("Yard/Crate"), nullptr) << c.what;
            EXPECT_EQ(log.count("'Yard/Crate' left the level's bounds"), 1) << c.what;
            // The crate has been removed from the scene by now, so the checks below must not touch
            // its pointer.
            continue;
        }
        EXPECT_NEAR(crate->transform().position().y, c.restY, 0.01f) << c.what;
        // Refused field values are put back, so reading them shows what the solver uses.
        auto* rb = crate->getComponent<RigidBody>();
        // These checks run for every surviving row, whichever value it spoiled. A NaN mass would
        // fail here too, since NaN > 0 is false.
        EXPECT_GT(rb->mass, 0) << c.what;
        EXPECT_GE(rb->drag, 0) << c.what;
        EXPECT_TRUE(rb->centerOfMass.isFinite()) << c.what;
        EXPECT_LE(crate->getComponent<BoxCollider>()->layer, 31) << c.what;
        EXPECT_LE(rb->maxAngularVelocity, 75) << c.what;
        // Catches sideways leaks from the bad velocity, force and move rows, and the crate placed
        // at x 1e30.
        EXPECT_NEAR(crate->transform().position().x, 0, 0.01f) << c.what;
    }
}

TEST(PhysicsRobustness, BlownUpBodyIsResetOnceAndTheRestCarriesOn) {
    LogCapture log;
    PhysicsScene s;
    s.ground();
    SceneObject* bad = s.box("Rocket", {0, 0.5f, 0});
    SceneObject* good = s.box("Crate", {3, 0.5f, 0});
    s.steps(10);
    auto* rb = bad->getComponent<RigidBody>();
    // Finite pushes that carry the body out of any sensible range within a step.
    for (int i = 0; i < 20; ++i) {
        // 3e37 is below the float maximum of about 3.4e38, so it passes as finite, but its square
        // already overflows to infinity.
        rb->addForce({3e37f, 3e37f, 0}, ForceMode::Impulse);
        rb->addTorque({0, 3e37f, 0}, ForceMode::Impulse);
        s.steps(1);
        // Checked after each step, because a NaN that lasted a single step would be missed by a
        // check after the loop.
        ASSERT_TRUE(allFinite(s.scene())) << "step " << i;
    }
    // Twenty pushes must still give one line, so a body that keeps blowing up does not flood the
    // log.
    EXPECT_EQ(log.count("'Rocket': pose or velocity left the finite range"), 1);
    // Back at its last good pose; once left alone it rests where it was.
    s.run(1);
    EXPECT_NEAR(bad->transform().position().x, 0, 0.01f);
    EXPECT_NEAR(bad->transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(good->transform().position().y, 0.5f, 0.01f);
    EXPECT_LT(rb->velocity.magnitude(), 0.01f);
}

TEST(PhysicsRobustness, WorldAndQueryInputsAreChecked) {
    LogCapture log;
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 10, 0});
    s.world().setGravity({0, kNaN, 0});
    EXPECT_TRUE(log.contains("non-finite gravity"));
    // The refused value leaves the earlier gravity in place, here the default, as nothing has set
    // it before.
    EXPECT_EQ(s.world().gravity(), Vector3(0, -9.81f, 0));
    // Zero is finite and so accepted. With no pull the box must stay at exactly 10, which is why
    // the height is compared without a tolerance.
    s.world().setGravity({0, 0, 0});
    s.steps(10);
    EXPECT_EQ(o->transform().position().y, 10.0f);
    std::vector<Collider*> found;
    std::vector<RaycastHit> hits;
    EXPECT_EQ(s.world().overlapSphere({kNaN, 0, 0}, 1, found), 0u);
    EXPECT_EQ(s.world().raycastAll({0, 20, 0}, {0, -1, 0}, kNaN, hits), 0u);
    // Unlike NaN, an infinite length is valid and means no limit: the ray from y 20 reaches the
    // box at y 10.
    EXPECT_EQ(s.world().raycastAll({0, 20, 0}, {0, -1, 0}, kInf, hits), 1u);
}
