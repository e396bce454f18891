// A load hanging on the hook with its slings redrawn, and the crane panel's readouts moved
// every frame: once warm, neither touches the heap.
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/crane/InfoPanelCrane.h"
#include "game/crane/Props.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

TEST(LoadsAlloc, HangingLoadWithSlingsAllocatesNothing) {
    LoadResult r = loadSceneFile("tests/scenarios/loads_attach.json");
    ASSERT_TRUE(r.ok());
    Engine engine;
    engine.setScene(std::move(r.scene));
    SceneObject* hook = engine.scene().find("Hook");
    SceneObject* load = engine.scene().find("Load");
    ASSERT_TRUE(hook && load);
    hook->transform().setPosition({0, 2.2f, 0});
    for (int i = 0; i < 5; ++i)
        engine.frame(1 / 60.0f);
    load->getComponent<Props>()->bagla();
    // The joint takes the two poses of the step it is built in.
    for (int i = 0; i < 2; ++i)
        engine.frame(1 / 60.0f);

    int frame = 0;
    auto step = [&] {
        // The hook sways side to side so the slings change every frame.
        hook->transform().setPosition({0.002f * static_cast<float>(frame % 100), 4.0f, 0});
        ++frame;
        engine.frame(1 / 60.0f);
    };
    for (int i = 0; i < 120; ++i)
        step();
    const float before = load->transform().position().y;
    const long allocations = allocationsOver(240, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(before, 2.0f) << "the load hung from the hook while counted";
}

TEST(LoadsAlloc, PanelReadoutsAllocateNothing) {
    LoadResult r = loadSceneFile("tests/scenarios/panel_readouts.json");
    ASSERT_TRUE(r.ok());
    Engine engine;
    engine.setScene(std::move(r.scene));
    SceneObject* o = engine.scene().find("Canvas/Panel");
    ASSERT_NE(o, nullptr);
    InfoPanelCrane* panel = o->getComponent<InfoPanelCrane>();
    ASSERT_NE(panel, nullptr);
    auto step = [&] {
        panel->rotZ -= 0.5f;
        panel->IndicatorCraneRot();
        panel->arrowPos1 += 0.1f;
        panel->InMeter();
        panel->IndicatorCranePos1();
        panel->meterArrowPos1 += 1;
        panel->IndicatorCranePos2();
        engine.frame(1 / 60.0f);
    };
    for (int i = 0; i < 10; ++i)
        step();
    const long allocations = allocationsOver(400, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(panel->textRotation.get()->text(), "-205");
}

} // namespace
