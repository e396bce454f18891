// The world's edge: machines that leave a level's bounds go back to their start, loose bodies
// are removed, each with one log line.
#include "engine/core/Log.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/WorldBounds.h"
#include "engine/scene/SceneLoader.h"
#include "tests/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

namespace sw {
namespace {

using test::PhysicsScene;

TEST(WorldBounds, DefaultBoxIsTheGroundWidenedWithAFloorBelowIt) {
    PhysicsScene s;
    // No ground at all: only a floor, 10 m under the origin.
    s.box("Lone", {0, 5, 0});
    s.steps(1);
    WorldBounds::Box none = WorldBounds::current();
    EXPECT_FALSE(none.declared);
    EXPECT_EQ(none.min.y, -WorldBounds::kDefaultDrop);
    EXPECT_TRUE(none.contains({1e6f, 0, -1e6f}));

    s.ground(0, {40, 1, 60}); // x ±20, y −1…0, z ±30
    SceneObject* tower = s.scene().createObject("Tower");
    tower->transform().setPosition({0, 10, 0});
    tower->addComponent<BoxCollider>()->size = {1, 20, 1}; // top at y = 20
    s.steps(1);
    const WorldBounds::Box box = WorldBounds::current();
    EXPECT_NEAR(box.min.x, -20 - WorldBounds::kDefaultMargin, 0.1f);
    EXPECT_NEAR(box.max.z, 30 + WorldBounds::kDefaultMargin, 0.1f);
    EXPECT_NEAR(box.min.y, -1 - WorldBounds::kDefaultDrop, 0.1f);
    EXPECT_NEAR(box.max.y, 20 + WorldBounds::kDefaultCeiling, 0.1f);
}

TEST(WorldBounds, MachinesGoBackToTheirStartAndLooseBodiesAreRemoved) {
    struct Case {
        const char* what;
        bool declared; // a WorldBounds box x ±3 instead of the default around the 10 m ground
        Vector3 push;  // velocity given at the start, m/s
        bool machine;  // marked Respawn
    };
    const Case cases[] = {
        {"machine off the ground's edge, past the default floor", false, {12, 0, 0}, true},
        {"loose box off the ground's edge", false, {12, 0, 0}, false},
        {"machine through a declared side", true, {0, 0, 0}, true},
        {"loose box through a declared side", true, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        PhysicsScene s;
        s.ground(0, {10, 1, 10});
        if (c.declared) {
            auto* b = s.scene().createObject("Edge")->addComponent<WorldBounds>();
            b->min = {-3, -3, -100};
            b->max = {3, 100, 100};
        }
        SceneObject* o = s.box("Cart", {0, 0.5f, 0}, 1, 100);
        if (c.machine) o->addComponent<Respawn>();
        // A part of the machine with a body of its own, hanging off it.
        SceneObject* part = s.box("Hook", {0, 2, 0}, 0.3f);
        part->setParent(o);
        s.steps(1);
        o->getComponent<RigidBody>()->velocity = c.push;
        part->getComponent<RigidBody>()->velocity = c.push;
        if (c.declared) o->getComponent<RigidBody>()->velocity = {8, 0, 0};
        s.run(5);
        if (!c.machine) {
            EXPECT_EQ(s.scene().find("Cart"), nullptr);
            EXPECT_EQ(log.count("'Cart' left the level's bounds"), 1);
            continue;
        }
        ASSERT_EQ(s.scene().find("Cart"), o);
        EXPECT_EQ(log.count("Respawn: 'Cart' left the level's bounds at ("), 1) << log.lines().back();
        EXPECT_EQ(log.count("put back at its start"), 1);
        EXPECT_EQ(o->getComponent<Respawn>()->respawns, 1);
        // Back on the ground where it started, and at rest there (the hook with it).
        const Vector3 p = o->transform().position();
        EXPECT_NEAR(p.x, 0, 0.05f);
        EXPECT_NEAR(p.y, 0.5f, 0.05f);
        EXPECT_NEAR(o->getComponent<RigidBody>()->velocity.magnitude(), 0, 0.05f);
        EXPECT_LT((part->transform().position() - Vector3{0, 1.15f, 0}).magnitude(), 0.1f);
    }
}

TEST(WorldBounds, CoupledMachinesGoBackTogether) {
    LogCapture log;
    PhysicsScene s;
    s.ground(0, {10, 1, 10});
    SceneObject* truck = s.box("Truck", {0, 0.5f, 0}, 1, 100);
    truck->addComponent<Respawn>();
    SceneObject* trailer = s.box("Trailer", {0, 0.5f, -1.5f}, 1, 50);
    trailer->addComponent<Respawn>();
    trailer->addComponent<FixedJoint>()->connectedBody = Ref<RigidBody>(truck->getComponent<RigidBody>());
    SceneObject* other = s.box("Parked", {3, 0.5f, 3}, 1, 50);
    other->addComponent<Respawn>();
    s.steps(1);
    // Off the ground's edge together: whichever body leaves first, both go back at once.
    truck->getComponent<RigidBody>()->velocity = {14, 0, 0};
    trailer->getComponent<RigidBody>()->velocity = {14, 0, 0};
    s.run(4);
    EXPECT_EQ(log.count("left the level's bounds"), 1);
    EXPECT_EQ(log.count("put back at its start with '"), 1);
    EXPECT_EQ(truck->getComponent<Respawn>()->respawns, 1);
    EXPECT_EQ(trailer->getComponent<Respawn>()->respawns, 1);
    EXPECT_EQ(other->getComponent<Respawn>()->respawns, 0);
    EXPECT_LT((truck->transform().position() - Vector3{0, 0.5f, 0}).magnitude(), 0.05f);
    EXPECT_LT((trailer->transform().position() - Vector3{0, 0.5f, -1.5f}).magnitude(), 0.05f);
}

// A cart lying on its side with a crate fixed to it and a box fixed to the crate (outside the
// cart's own objects): the reset stands the cart at its start and brings both along in the
// same places relative to it, at rest, leaving the parked machine beside it alone.
TEST(WorldBounds, ATippedMachineIsSetUprightWithWhatHangsOnIt) {
    LogCapture log;
    PhysicsScene s;
    s.ground(0, {20, 1, 20});
    SceneObject* cart = s.box("Cart", {0, 0.5f, 0}, 1, 100);
    auto* machine = cart->addComponent<Respawn>();
    SceneObject* crate = s.box("Crate", {0, 0.5f, 1.2f}, 1, 20);
    crate->addComponent<FixedJoint>()->connectedBody = Ref<RigidBody>(cart->getComponent<RigidBody>());
    SceneObject* box = s.box("Box", {0, 0.5f, 2.4f}, 1, 5);
    box->addComponent<FixedJoint>()->connectedBody = Ref<RigidBody>(crate->getComponent<RigidBody>());
    SceneObject* parked = s.box("Parked", {4, 0.5f, 0}, 1, 50);
    parked->addComponent<Respawn>();
    s.steps(1);
    EXPECT_FALSE(machine->tipped());
    EXPECT_EQ(Respawn::firstTipped(), nullptr);

    // Rolled onto its side, all three together, 3 m from its start.
    const Quaternion side = Quaternion::euler(0, 0, 90);
    for (SceneObject* o : {cart, crate, box}) {
        const Vector3 p = o->transform().position();
        o->transform().setPosition(Vector3{3, 0, 0} + side * (p - Vector3{0, 0.5f, 0}) + Vector3{0, 0.5f, 0});
        o->transform().setRotation(side);
    }
    s.run(1);
    EXPECT_NEAR(machine->tilt(), 90, 5);
    EXPECT_TRUE(machine->tipped());
    EXPECT_EQ(Respawn::firstTipped(), machine);

    machine->setUpright();
    s.steps(1);
    EXPECT_EQ(log.count("Respawn: 'Cart' tipped over at ("), 1);
    EXPECT_EQ(machine->respawns, 1);
    EXPECT_FALSE(machine->tipped());
    EXPECT_EQ(Respawn::firstTipped(), nullptr);
    s.run(1);
    struct Expect {
        SceneObject* o;
        Vector3 at;
    };
    for (const Expect& e : {Expect{cart, {0, 0.5f, 0}}, Expect{crate, {0, 0.5f, 1.2f}}, Expect{box, {0, 0.5f, 2.4f}},
                            Expect{parked, {4, 0.5f, 0}}}) {
        EXPECT_LT((e.o->transform().position() - e.at).magnitude(), 0.05f) << e.o->name();
        EXPECT_LT(Quaternion::angle(e.o->transform().rotation(), Quaternion::identity()), 1) << e.o->name();
        EXPECT_LT(e.o->getComponent<RigidBody>()->velocity.magnitude(), 0.05f) << e.o->name();
    }
    EXPECT_EQ(parked->getComponent<Respawn>()->respawns, 0);
}

TEST(WorldBounds, AnInvertedDeclaredBoxFallsBackToTheDefault) {
    LogCapture log;
    PhysicsScene s;
    s.ground();
    auto* b = s.scene().createObject("Edge")->addComponent<WorldBounds>();
    b->min = {5, 0, 5};
    b->max = {-5, 10, 50};
    s.box("Crate", {0, 0.5f, 0});
    s.run(1);
    EXPECT_EQ(log.count("not below max"), 1);
    EXPECT_FALSE(WorldBounds::current().declared);
    EXPECT_NE(s.scene().find("Crate"), nullptr); // the default box holds it
}

// validate (the loader's warnings) names both level-data mistakes.
TEST(WorldBounds, LevelDataMistakesAreWarnings) {
    Engine engine;
    const LoadResult r = loadSceneText(R"({ "name": "edge", "objects": [
        { "name": "Edge", "components": [ { "type": "WorldBounds", "min": [0, 0, 0], "max": [10, -5, 10] } ] },
        { "name": "Sign", "components": [ { "type": "Respawn" } ] },
        { "name": "Cart", "components": [ { "type": "Respawn" }, { "type": "RigidBody" } ] } ] })",
                                       "edge.json");
    ASSERT_TRUE(r.ok());
    std::vector<std::string> lines;
    for (const LoadMessage& m : r.warnings)
        lines.push_back(m.format());
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "edge.json:2: Edge: WorldBounds: min (0, 0, 0) is not below max (10, -5, 10) on every axis; "
                        "the level's default bounds apply");
    EXPECT_EQ(lines[1], "edge.json:3: Sign: Respawn: no RigidBody on this object or below it: nothing to put back");
}

} // namespace
} // namespace sw
