// The game-flow screens once warm: the menu with its banner and music, the level select's
// countdown and its advert, the loading screen waiting on its held-back load, and a level
// under its pause screen touch the heap not once a frame.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/Adverts.h"
#include "game/flow/PauseMenu.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

constexpr float kDt = 1 / 60.f;

struct FlowCase {
    const char* scene;
    float warmSeconds;
    bool paused;       ///< the level's pause screen open
    const char* shown; ///< an object the warm-up must have brought on screen
};

class FlowAlloc : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowAlloc, FramesOfTheScreenAllocateNothingOnceWarm) {
    const FlowCase& c = GetParam();
    Input::reset();
    Engine engine;
    SceneManager& scenes = engine.service<SceneManager>();
    scenes.setBuildListPath("tests/scenarios/flow/build.json");
    engine.service<Adverts>().setLoadDelay(0.5);
    ASSERT_TRUE(scenes.loadScene(c.scene));
    if (c.paused) {
        SceneObject* flow = engine.scene().find("LevelFlow");
        ASSERT_NE(flow, nullptr);
        ASSERT_NE(flow->getComponent<PauseMenu>(), nullptr);
        flow->getComponent<PauseMenu>()->open();
    }
    for (int i = 0; i < static_cast<int>(c.warmSeconds / kDt); ++i)
        engine.frame(kDt);
    const SceneObject* shown = engine.scene().find(c.shown);
    ASSERT_TRUE(shown && shown->activeInHierarchy()) << c.shown;
    EXPECT_EQ(allocationsOver(120, [&] { engine.frame(kDt); }), 0) << c.scene;
    EXPECT_EQ(engine.scene().name(), c.scene) << "the screen stayed";
}

INSTANTIATE_TEST_SUITE_P(Screens, FlowAlloc,
                         ::testing::Values(FlowCase{"Giris", 1.5f, false, "Canvas/Side"},
                                           FlowCase{"Level Selects", 4.0f, false, "Canvas/Levels"},
                                           FlowCase{"loading", 4.0f, false, "Canvas/Panel/Continue"},
                                           FlowCase{"1", 0.5f, false, "LevelFlow/PauseButton"},
                                           FlowCase{"1", 0.5f, true, "LevelFlow/Pause"}));

} // namespace
