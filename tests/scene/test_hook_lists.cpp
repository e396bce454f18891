// The scene walks each per-frame hook only over the types that override it, wherever in the
// class chain the override sits.
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

namespace sw {
namespace {

struct Quiet : Component {
    SW_COMPONENT(Quiet)
};
void Quiet::describe(TypeBuilder<Quiet>&) {}

struct Framed : Component {
    SW_COMPONENT(Framed)
  public:
    int frames = 0;
    void onFrame() override { ++frames; }
};
void Framed::describe(TypeBuilder<Framed>&) {}

// The override lives in a base that is not a registered type of its own.
struct LateBase : Component {
    int lates = 0, steps = 0;
    void onLateFrame() override { ++lates; }
    void onPhysicsStep() override { ++steps; }
};
struct LateLeaf : LateBase {
    SW_COMPONENT(LateLeaf)
};
void LateLeaf::describe(TypeBuilder<LateLeaf>&) {}

TEST(HookLists, EachTypeRecordsTheHooksItOverrides) {
    const struct {
        const char* type;
        unsigned hooks, expected;
    } cases[] = {
        {"Quiet", typeInfoOf<Quiet>().hooks, 0},
        {"Framed", typeInfoOf<Framed>().hooks, TypeInfo::kFrameHook},
        {"LateLeaf", typeInfoOf<LateLeaf>().hooks, TypeInfo::kLateHook | TypeInfo::kPhysicsHook},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hooks, c.expected) << c.type;
}

TEST(HookLists, OverridesAnywhereInTheChainStillRunEveryFrame) {
    Engine engine;
    SceneObject* o = engine.scene().createObject("O");
    o->addComponent<Quiet>();
    auto* framed = o->addComponent<Framed>();
    auto* leaf = engine.scene().createObject("P")->addComponent<LateLeaf>();
    engine.frame(0.02f); // first frames
    engine.frame(0.02f);
    engine.frame(0.02f);
    EXPECT_EQ(framed->frames, 3);
    EXPECT_EQ(leaf->lates, 3);
    EXPECT_EQ(leaf->steps, 3) << "one fixed step per 0.02 s frame";
    // Disabled components drop out of every walk.
    leaf->setEnabled(false);
    framed->setEnabled(false);
    engine.frame(0.02f);
    EXPECT_EQ(framed->frames, 3);
    EXPECT_EQ(leaf->lates, 3);
}

} // namespace
} // namespace sw
