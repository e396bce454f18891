// A component whose destroy was requested stays in memory until the frame's destroy pass, but
// lookups must already skip it, or "add one if none" code reuses the dying one and ends the
// frame with none.
#include "engine/scene/Engine.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sw;
using sw::test::TestMover;

TEST(DestroyPending, LookupsSkipARequestedDestroyAndFindItsReplacement) {
    Engine engine;
    SceneObject* o = engine.scene().createObject("O");
    TestMover* dying = o->addComponent<TestMover>();
    engine.frame(0.1f);

    engine.scene().destroy(dying);
    EXPECT_TRUE(dying->isBeingDestroyed());
    EXPECT_EQ(o->getComponent<TestMover>(), nullptr);
    EXPECT_EQ(o->getComponent("TestMover"), nullptr);

    TestMover* fresh = o->addComponent<TestMover>();
    std::vector<TestMover*> all;
    o->getComponents(all);
    EXPECT_EQ(all, std::vector<TestMover*>{fresh});
    EXPECT_EQ(o->getComponent<TestMover>(), fresh);

    engine.frame(0.1f);
    EXPECT_EQ(o->getComponent<TestMover>(), fresh);
    EXPECT_EQ(o->components().size(), 1u);
}

TEST(DestroyPending, ADelayedDestroyKeepsTheComponentFindableUntilDue) {
    Engine engine;
    SceneObject* o = engine.scene().createObject("O");
    TestMover* m = o->addComponent<TestMover>();
    engine.scene().destroy(m, 1.0f);
    engine.frame(0.1f);
    EXPECT_EQ(o->getComponent<TestMover>(), m);
    for (int i = 0; i < 12; ++i)
        engine.frame(0.1f);
    EXPECT_EQ(o->getComponent<TestMover>(), nullptr);
}
