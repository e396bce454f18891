// The world as a whole: bodies fall and rest, time drives it, scenes come and go, runs repeat.
#include "engine/core/Log.h"
#include "engine/physics/ConstantForce.h"
#include "engine/scene/SceneLoader.h"
#include "tests/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace sw;
using sw::test::PhysicsScene;

TEST(PhysicsWorld, InstallsItselfOnTheEngineWhenABodyAppears) {
    Engine engine;
    EXPECT_EQ(PhysicsWorld::current(), nullptr);
    engine.scene().createObject("Box")->addComponent<RigidBody>();
    ASSERT_NE(PhysicsWorld::current(), nullptr);
    EXPECT_EQ(engine.physics(), PhysicsWorld::current());
}

TEST(PhysicsWorld, ShapesFallAndRestOnTheGround) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> add; // the collider, on the body's object
        Vector3 scale;
        float restY;    // centre height at rest
        float maxDrift; // sideways: round and hull shapes may roll or tip a little on landing
    };
    const Case cases[] = {
        {"box", [](SceneObject& o) { o.addComponent<BoxCollider>(); }, {1, 1, 1}, 0.5f, 0.001f},
        {"scaled box",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>()->size = {1, 0.5f, 1};
         },
         {2, 2, 2},
         0.5f,
         0.001f},
        {"sphere", [](SceneObject& o) { o.addComponent<SphereCollider>()->radius = 0.3f; }, {1, 1, 1}, 0.3f, 0.01f},
        {"lying capsule",
         [](SceneObject& o) {
             auto* c = o.addComponent<CapsuleCollider>();
             c->radius = 0.25f;
             c->direction = CapsuleDirection::X;
         },
         {1, 1, 1},
         0.25f,
         0.05f},
        {"cylinder hull",
         [](SceneObject& o) { o.addComponent<MeshCollider>()->mesh = "cylinder"; },
         {1, 0.5f, 1},
         0.5f,
         0.2f},
        {"box with offset centre",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>()->center = {0, 0.5f, 0};
         },
         {1, 1, 1},
         0.0f,
         0.001f},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        s.ground();
        SceneObject* o = s.scene().createObject(c.name);
        o->transform().setPosition({0, 3, 0});
        o->transform().setLocalScale(c.scale);
        o->addComponent<RigidBody>();
        c.add(*o);
        s.run(4);
        EXPECT_NEAR(o->transform().position().y, c.restY, 0.01f) << c.name;
        EXPECT_NEAR(o->transform().position().x, 0, c.maxDrift) << c.name;
        EXPECT_NEAR(o->transform().position().z, 0, c.maxDrift) << c.name;
        EXPECT_LT(o->getComponent<RigidBody>()->velocity.magnitude(), 0.01f) << c.name;
    }
}

TEST(PhysicsWorld, FreeFallFollowsGravityStepByStep) {
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 100, 0});
    s.steps(50); // one second
    const RigidBody& rb = *o->getComponent<RigidBody>();
    EXPECT_NEAR(rb.velocity.y, -9.81f, 1e-3f);
    // Semi-implicit Euler: y drops by g·dt²·n(n+1)/2.
    EXPECT_NEAR(o->transform().position().y, 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
    EXPECT_EQ(s.world().stepCount(), 50u);
}

TEST(PhysicsWorld, StepsOnlyWithScaledTime) {
    PhysicsScene s;
    SceneObject* o = s.box("Box", {0, 10, 0});
    Time::setScale(0);
    s.run(1);
    EXPECT_EQ(s.world().stepCount(), 0u);
    EXPECT_EQ(o->transform().position().y, 10.0f);
    Time::setScale(0.5f);
    s.run(1); // half a second of game time: 25 steps
    EXPECT_EQ(s.world().stepCount(), 25u);
    EXPECT_LT(o->transform().position().y, 10.0f);
    Time::setScale(1);
}

TEST(PhysicsWorld, LevelFileFieldsReachTheSolver) {
    Engine engine;
    LoadResult r = loadSceneFile(SW_SOURCE_DIR "/tests/data/physics/fall.json");
    for (const LoadMessage& m : r.errors)
        ADD_FAILURE() << m.format();
    ASSERT_TRUE(r.ok());
    engine.setScene(std::move(r.scene));
    Scene& scene = engine.scene();
    for (int i = 0; i < 150; ++i)
        engine.frame(1 / 60.f);
    // Mass, drag, gravity flag, velocity, size and trigger flag all came from the file.
    SceneObject* crate = scene.find("Crate");
    SceneObject* floater = scene.find("Floater");
    SceneObject* ghost = scene.find("Ghost");
    ASSERT_TRUE(crate && floater);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.01f); // 2 m box on the ground
    EXPECT_FLOAT_EQ(crate->getComponent<RigidBody>()->mass, 40.0f);
    EXPECT_NEAR(floater->transform().position().y, 5.0f, 1e-4f);     // no gravity
    EXPECT_GT(floater->transform().position().x, 2.0f);              // its authored velocity carried it
    EXPECT_LT(floater->getComponent<RigidBody>()->velocity.x, 3.0f); // drag slowed it
    // It fell through a trigger floor, on past the level's floor, and was removed there.
    EXPECT_EQ(ghost, nullptr);
}

// What one scene may put in the world: a city of static colliders loads and plays; a pile
// heaped on one spot stays within the pair cap (one log line) instead of filling memory.
TEST(PhysicsWorld, BigScenesStayWithinTheWorldsLimits) {
    struct Case {
        const char* file;
        bool capped;
    };
    for (const Case& c : {Case{"city_10000.json", false}, Case{"pile_1000.json", true}}) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        Engine engine;
        LoadResult r = loadSceneFile(std::string(SW_SOURCE_DIR "/tests/data/physics/") + c.file);
        for (const LoadMessage& m : r.errors)
            ADD_FAILURE() << m.format();
        ASSERT_TRUE(r.ok());
        engine.setScene(std::move(r.scene));
        for (int i = 0; i < 3; ++i)
            engine.frame(1 / 60.f);
        PhysicsWorld* world = PhysicsWorld::current();
        ASSERT_NE(world, nullptr);
        EXPECT_LE(world->overlappingPairs(), kMaxContactPairs);
        EXPECT_EQ(log.count("overlapping pairs at once; objects heaped past that pass through each other"),
                  c.capped ? 1 : 0);
        EXPECT_TRUE(engine.scene().find(c.capped ? "Pile" : "Crate")->transform().position().isFinite());
    }
}

TEST(PhysicsWorld, SceneChangeDropsTheOldBodiesAndStartsAfresh) {
    PhysicsScene s;
    s.ground();
    for (int i = 0; i < 5; ++i)
        s.box("Box" + std::to_string(i), {0, 1.0f + 1.1f * i, 0});
    s.run(0.5f);
    auto fresh = std::make_unique<Scene>("next");
    s.engine.setScene(std::move(fresh));
    SceneObject* o = s.box("Lone", {0, 5, 0});
    s.steps(50);
    // Nothing of the old scene is left to collide with: the lone box is in free fall.
    EXPECT_NEAR(o->getComponent<RigidBody>()->velocity.y, -9.81f, 1e-3f);
}

namespace {

// A scene with stacking, spinning, a pushed body and a kinematic sweeper; every pose after
// `frames` frames of uneven length.
std::vector<float> runScene(int frames) {
    PhysicsScene s;
    s.ground();
    for (int i = 0; i < 6; ++i)
        s.box("Stack" + std::to_string(i), {0.05f * i, 0.5f + 1.01f * i, 0});
    SceneObject* ball = s.scene().createObject("Ball");
    ball->transform().setPosition({3, 4, 0});
    auto* rb = ball->addComponent<RigidBody>();
    rb->angularVelocity = {0, 3, 1};
    ball->addComponent<SphereCollider>();
    ball->addComponent<ConstantForce>()->force = {-5, 0, 0};
    SceneObject* sweeper = s.scene().createObject("Sweeper");
    sweeper->transform().setPosition({-4, 0.5f, 0});
    sweeper->addComponent<RigidBody>()->isKinematic = true;
    sweeper->addComponent<BoxCollider>()->size = {0.5f, 1, 3};
    std::vector<float> out;
    for (int f = 0; f < frames; ++f) {
        sweeper->transform().translate({0.03f, 0, 0}, Space::World);
        s.engine.frame(f % 3 == 0 ? 1 / 30.f : 1 / 75.f);
    }
    for (const auto& root : s.scene().roots()) {
        const Vector3 p = root->transform().position();
        const Quaternion q = root->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

} // namespace

TEST(PhysicsWorld, SameInputsGiveBitIdenticalPoses) {
    const std::vector<float> a = runScene(240);
    const std::vector<float> b = runScene(240);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // The run did something worth comparing: the stack was knocked about.
    const std::vector<float> early = runScene(10);
    EXPECT_NE(std::memcmp(a.data(), early.data(), a.size() * sizeof(float)), 0);
}

// A yard of crates with no bodies, placed in batches: once the resting objects' tree has been
// rebuilt around them, rays, overlaps, contacts and code moving a crate act as before, for
// the first batch and for one placed later.
TEST(PhysicsWorld, ScenerySettledInBatchesStillCollidesAndAnswersQueries) {
    PhysicsScene s;
    s.ground(0, {200, 1, 200});
    auto yard = [&](const char* name, float x0, int side) {
        SceneObject* root = s.scene().createObject(name);
        for (int i = 0; i < side * side; ++i) {
            SceneObject* o = s.scene().createObject("Crate" + std::to_string(i), root);
            o->transform().setPosition(
                {x0 + 3.0f * static_cast<float>(i % side), 0.5f, 3.0f * static_cast<float>(i / side)});
            o->addComponent<BoxCollider>();
        }
        return root;
    };
    SceneObject* first = yard("First", 0, 15); // 225 crates, x 0..42
    s.steps(5);
    SceneObject* later = yard("Later", 60, 9); // 81 more, x 60..84
    s.steps(5);

    for (SceneObject* root : {first, later}) {
        SCOPED_TRACE(root->name());
        SceneObject* crate = root->children()[10].get();
        const Vector3 at = crate->transform().position();
        auto hit = s.world().raycast(at + Vector3{0, 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->collider->object(), crate);
        EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
        std::vector<Collider*> near;
        s.world().overlapSphere(at, 0.3f, near);
        ASSERT_EQ(near.size(), 1u);
        EXPECT_EQ(&near[0]->object(), crate);

        // A box dropped on the crate rests on it and falls asleep there...
        SceneObject* box = s.box("Box", at + Vector3{0, 3, 0});
        auto* rb = box->getComponent<RigidBody>();
        s.run(4);
        EXPECT_NEAR(box->transform().position().y, 1.5f, 0.05f);
        EXPECT_TRUE(rb->isSleeping());
        // ...and wakes and drops to the ground when code slides the crate out from under it.
        crate->transform().setPosition(at + Vector3{0, 0, 1.6f});
        s.run(3);
        EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);

        // A crate taken away is gone from queries at once.
        destroy(crate);
        s.steps(1);
        hit = s.world().raycast(at + Vector3{0, 0, 1.6f} + Vector3{0, 5, 0}, {0, -1, 0}, 10);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->object().name(), "Ground");
        destroy(box);
        s.steps(1);
    }
}
