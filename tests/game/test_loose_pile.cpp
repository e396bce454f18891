// A loose pile lies still as ground: nothing comes loose at rest, a body reaching in frees the
// pieces within reach and what rests on them (and nothing else, not even beside the loosened
// ones), `loosen` frees all, and level data is checked.
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace sw;

namespace {

// A ground slab, a pile of five 0.3 m pieces (A with C on it, B with D on it, E beside A) and a
// kinematic blade to the left of it.
std::string pileScene(const std::string& pileFields) {
    return R"({ "name": "p", "templates": { "Piece": { "scale": [0.3, 0.3, 0.3],
        "components": [ { "type": "BoxCollider" } ] } },
      "objects": [
      { "name": "Ground", "position": [0, -0.5, 0], "scale": [10, 1, 10], "components": [ { "type": "BoxCollider" } ] },
      { "name": "Pile", "components": [
          { "type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0], "size": [4, 1.2, 2] },
          { "type": "LoosePile")" +
           pileFields + R"( } ],
        "children": [
          { "template": "Piece", "name": "A", "position": [-0.6, 0.15, 0] },
          { "template": "Piece", "name": "B", "position": [0.6, 0.15, 0] },
          { "template": "Piece", "name": "C", "position": [-0.6, 0.451, 0] },
          { "template": "Piece", "name": "D", "position": [0.6, 0.451, 0] },
          { "template": "Piece", "name": "E", "position": [-0.25, 0.15, 0] } ] },
      { "name": "Blade", "position": [-2, 0.3, 0], "components": [
          { "type": "RigidBody", "isKinematic": true }, { "type": "BoxCollider", "size": [0.2, 0.6, 1] } ] } ] })";
}

struct PileRig {
    Engine engine;
    SceneObject* pile = nullptr;
    Component* loose = nullptr;
    explicit PileRig(const std::string& fields = "") {
        LoadResult r = loadSceneText(pileScene(fields), "p.json");
        EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front().format());
        engine.setScene(std::move(r.scene));
        pile = engine.scene().find("Pile");
        loose = pile->getComponent("LoosePile");
    }
    SceneObject& piece(const char* name) { return *pile->find(name); }
    bool isLoose(const char* name) { return piece(name).getComponent<RigidBody>() != nullptr; }
    int loosened() { return getField(*loose->typeInfo().field("loosened"), *loose).asInt(); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            engine.frame(1 / 60.0f);
    }
};

TEST(LoosePile, RestsAsGroundUntilABodyReachesInThenFreesOnlyWhatItReachesAndWhatRestsOnIt) {
    PileRig rig;
    rig.run(2);
    EXPECT_EQ(rig.loosened(), 0);
    for (const char* p : {"A", "B", "C", "D", "E"})
        EXPECT_FALSE(rig.isLoose(p)) << p;
    EXPECT_FLOAT_EQ(rig.piece("C").transform().position().y, 0.451f);

    // The blade slides in until its face is 2 cm short of A's (reach 0.1 m).
    SceneObject* blade = rig.engine.scene().find("Blade");
    for (float x = -2; x < -0.87f; x += 0.01f) {
        blade->transform().setPosition({x, 0.3f, 0});
        rig.engine.frame(1 / 60.0f);
    }
    rig.run(2);
    EXPECT_TRUE(rig.isLoose("A"));
    EXPECT_TRUE(rig.isLoose("C")) << "resting on A";
    EXPECT_FALSE(rig.isLoose("E")) << "beside loose A, out of the blade's reach";
    EXPECT_FALSE(rig.isLoose("B"));
    EXPECT_FALSE(rig.isLoose("D"));
    EXPECT_EQ(rig.loosened(), 2);
    // Loose pieces are real bodies with the pile's settings, resting where they lay.
    const RigidBody* a = rig.piece("A").getComponent<RigidBody>();
    EXPECT_FLOAT_EQ(a->mass, 15);
    EXPECT_FLOAT_EQ(a->drag, 0.1f);
    EXPECT_NEAR(rig.piece("C").transform().position().y, 0.45f, 0.02f);
}

TEST(LoosePile, LoosenFreesEveryPieceWithThePilesSettingsAndTheyFallWhenUnsupported) {
    PileRig rig(R"(, "mass": 4, "drag": 0.5, "angularDrag": 2)");
    rig.run(0.1f);
    rig.piece("B").setActive(false);
    ASSERT_NE(rig.loose->typeInfo().handler("loosen"), nullptr);
    rig.loose->typeInfo().handler("loosen")->invoke(*rig.loose, Value{});
    rig.run(1.5f);
    EXPECT_EQ(rig.loosened(), 4) << "B, switched off, stays as it was";
    for (const char* p : {"A", "C", "D", "E"}) {
        const RigidBody* rb = rig.piece(p).getComponent<RigidBody>();
        ASSERT_NE(rb, nullptr) << p;
        EXPECT_FLOAT_EQ(rb->mass, 4) << p;
        EXPECT_FLOAT_EQ(rb->angularDrag, 2) << p;
    }
    // D stood on B, which is gone: it falls to the ground.
    EXPECT_NEAR(rig.piece("D").transform().position().y, 0.15f, 0.03f);
    EXPECT_NEAR(rig.piece("C").transform().position().y, 0.45f, 0.03f);
}

TEST(LoosePile, LevelDataOutsideItsRangesIsRefused) {
    for (const char* fields : {R"(, "mass": 0)", R"(, "drag": -1)", R"(, "angularDrag": -0.5)", R"(, "reach": 11)"}) {
        const LoadResult r = loadSceneText(pileScene(fields), "p.json");
        EXPECT_FALSE(r.ok()) << fields;
    }
}

} // namespace
