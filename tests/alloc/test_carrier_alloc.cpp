// The tow-truck rig driven, steered, braked and lifted by keys: once warm, its frames (drivetrain,
// wheel models, needle, engine pitch) touch the heap not once.
#include "engine/input/Input.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

TEST(CarrierAlloc, DrivingTheTruckRigAllocatesNothing) {
    Input::reset();
    LoadResult r = loadSceneFile("levels/test/truck_rig.json");
    ASSERT_TRUE(r.ok());
    Engine engine;
    engine.setScene(std::move(r.scene));
    // A missing truck gives a null pointer here, so the assertion below ends the test before
    // anything is dereferenced.
    Transform* truck = engine.scene().find("TowTruck") ? &engine.scene().find("TowTruck")->transform() : nullptr;
    ASSERT_NE(truck, nullptr);

    int frame = 0;
    auto step = [&] {
        // W is held for phases 0 to 99, with D inside that at 41 to 69. Space, U and J follow one
        // at a time after W is released, with no key held at 160 and 170.
        const int phase = frame % 180;
        Input::setKey(Key::W, phase < 100);
        Input::setKey(Key::D, phase > 40 && phase < 70);
        Input::setKey(Key::Space, phase > 150 && phase < 160);
        Input::setKey(Key::U, phase > 160 && phase < 170);
        Input::setKey(Key::J, phase > 170);
        ++frame;
        engine.frame(1 / 60.0f);
    };
    for (int i = 0; i < 360; ++i)
        step();
    // The 360 warm-up frames are two whole cycles, so counting starts at phase 0 and repeats the
    // same keys. Taking the position only now keeps the warm-up's driving out of the distance
    // check.
    const Vector3 before = truck->position();
    const long allocations = allocationsOver(360, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(Vector3::distance(truck->position(), before), 3.0f) << "the counted frames drove the truck";
    Input::reset();
}

} // namespace
