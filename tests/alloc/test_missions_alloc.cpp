// The city delivery level in steady play (30 cargo resting, the forklift driving and lifting,
// the countdown's label rewritten and the arrow re-aimed every frame) touches no heap.
#include "bench/CityPlay.h"
#include "engine/render/DebugLines.h"
#include "engine/scene/Transform.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

TEST(MissionsAlloc, CityWithThirtyCargoAndTheForkliftDrivingAllocatesNothing) {
    Engine engine;
    std::string error;
    ASSERT_TRUE(bench::startCityUnderLoad(engine, error)) << error;
    long frame = 0;
    auto step = [&] { bench::cityFrame(engine, frame++, 1 / 60.0f); };
    // One lap first: the physics world's pair and contact arrays grow to the most the circle
    // ever meets (about 25 s), and from then on stay.
    for (int i = 0; i < 1500; ++i)
        step();
    SceneObject* lift = engine.scene().find("Forklift");
    ASSERT_NE(lift, nullptr);
    const Vector3 before = lift->transform().position();
    const long allocations = allocationsOver(300, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(Vector3::distance(lift->transform().position(), before), 1.0f) << "the forklift drove while counted";
    Input::reset();
}

TEST(MissionsAlloc, TheDebugViewsPlacementGuidesAllocateNothing) {
    Engine engine;
    std::string error;
    ASSERT_TRUE(bench::startCityUnderLoad(engine, error)) << error;
    DebugLines::setVisible(true);
    long frame = 0;
    auto step = [&] { bench::cityFrame(engine, frame++, 1 / 60.0f); };
    for (int i = 0; i < 1500; ++i)
        step();
    const long allocations = allocationsOver(300, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    // The fork's two outlines and the dock lift's two: 12 edges each.
    EXPECT_EQ(DebugLines::current().size(), 48u);
    DebugLines::setVisible(false);
    DebugLines::clear();
    Input::reset();
}

} // namespace
