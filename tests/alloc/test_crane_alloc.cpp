// The crane rig worked by keys with the hook released: once warm, its frames (slewing,
// luffing, telescoping, hoist, outriggers, panel readouts, the five cables, the hanging hook)
// touch the heap not once.
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

TEST(CraneAlloc, WorkingTheCraneRigAllocatesNothing) {
    Input::reset();
    LoadResult r = loadSceneFile("levels/test/crane_rig.json");
    ASSERT_TRUE(r.ok());
    Engine engine;
    engine.setScene(std::move(r.scene));
    SceneObject* super = engine.scene().find("Carrier/Super");
    SceneObject* hook = engine.scene().find("Hook");
    ASSERT_NE(super, nullptr);
    ASSERT_NE(hook, nullptr);
    Component* crane = engine.scene().find("Carrier")->getComponent("CraneController");
    ASSERT_NE(crane, nullptr);
    ASSERT_TRUE(setField(*crane->typeInfo().field("onOffCrane_Bool"), *crane, Value(true)).empty());

    engine.frame(1 / 60.0f);
    Input::tapKey(Key::O); // release the hook by key: boom and hoist keys live
    engine.frame(1 / 60.0f);

    int frame = 0;
    auto step = [&] {
        const int phase = frame % 240;
        Input::setKey(Key::Z, phase < 60);
        Input::setKey(Key::R, phase >= 30 && phase < 90);
        Input::setKey(Key::F, phase >= 120 && phase < 180);
        Input::setKey(Key::LeftShift, phase >= 60 && phase < 140);
        Input::setKey(Key::T, phase >= 60 && phase < 100);
        Input::setKey(Key::G, phase >= 100 && phase < 140);
        Input::setKey(Key::LeftControl, phase >= 140);
        Input::setKey(Key::Y, phase >= 140 && phase < 190);
        Input::setKey(Key::H, phase >= 190);
        Input::setKey(Key::F1, true);
        Input::setKey(Key::Alpha1, phase < 120);
        Input::setKey(Key::Alpha2, phase >= 120);
        ++frame;
        engine.frame(1 / 60.0f);
    };
    for (int i = 0; i < 480; ++i)
        step();
    const Quaternion before = super->transform().rotation();
    const long allocations = allocationsOver(480, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(Quaternion::angle(before, super->transform().rotation()), 1.0f) << "the counted frames slewed";
    EXPECT_NE(hook->getComponent("GenericJoint"), nullptr) << "the hook hung from its joint throughout";
    Input::reset();
}

// The hook lowered onto the ground and the rope paid out and hauled in across the point where
// it goes slack: the hook cables switch between two points and a drooping curve every few
// frames, with no allocation once each line has held its curve.
TEST(CraneAlloc, SlackRopeDroopingAndTautAllocatesNothing) {
    Input::reset();
    LoadResult r = loadSceneFile("levels/test/crane_rig.json");
    ASSERT_TRUE(r.ok());
    Engine engine;
    engine.setScene(std::move(r.scene));
    Component* crane = engine.scene().find("Carrier")->getComponent("CraneController");
    auto* cable = engine.scene().find("Cables/Hook1")->getComponent<LineRenderer>();
    ASSERT_NE(crane, nullptr);
    ASSERT_NE(cable, nullptr);
    ASSERT_TRUE(setField(*crane->typeInfo().field("onOffCrane_Bool"), *crane, Value(true)).empty());
    engine.frame(1 / 60.0f);
    Input::tapKey(Key::O);
    engine.frame(1 / 60.0f);
    // Pay out until the hook has lain on the ground a while: the rope is slack.
    Input::setKey(Key::LeftControl, true);
    Input::setKey(Key::Y, true);
    for (int i = 0; i < 60 * 12; ++i)
        engine.frame(1 / 60.0f);
    Input::setKey(Key::Y, false);
    engine.frame(1 / 60.0f);
    ASSERT_EQ(cable->positionCount(), 16) << "the hook rests on the ground with slack rope";

    // Haul in a little and pay it out again, to and fro across taut.
    int frame = 0;
    bool wasTaut = false, wasSlack = false;
    auto step = [&] {
        const int phase = frame % 120;
        Input::setKey(Key::H, phase < 60);
        Input::setKey(Key::Y, phase >= 60);
        ++frame;
        engine.frame(1 / 60.0f);
        (cable->positionCount() == 2 ? wasTaut : wasSlack) = true;
    };
    // Haul in until only a little slack is left, so the to-and-fro crosses taut.
    Input::setKey(Key::H, true);
    while (cable->positionCount() != 2 && frame < 60 * 30) {
        ++frame;
        engine.frame(1 / 60.0f);
    }
    ASSERT_EQ(cable->positionCount(), 2) << "hauled in until taut";
    frame = 0;
    for (int i = 0; i < 240; ++i)
        step();
    wasTaut = wasSlack = false;
    const long allocations = allocationsOver(480, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(wasTaut && wasSlack) << "the counted frames crossed between taut and slack";
    Input::reset();
}

} // namespace
