// The free-drive level played as its benchmark plays it (bench/FreeDrivePlay.h): once warm,
// neither the showroom's quarter turn nor driving with the pedals and the wheel among the
// loose crates and cones touches the heap.
#include "engine/scene/SceneLoader.h"
#include "tests/alloc/AllocationWindow.h"

#include "bench/FreeDrivePlay.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sw;
using namespace sw::bench;
using sw::test::allocationsOver;

namespace {

constexpr const char* kLevel = "levels/serbest.json";

bool load(Engine& engine) {
    LoadResult r = loadSceneFile(kLevel);
    if (!r.ok()) return false;
    engine.setScene(std::move(r.scene));
    return true;
}

TEST(CarAlloc, FreeDriveAllocatesNothingOnceWarm) {
    if (!std::filesystem::exists(kLevel)) GTEST_SKIP() << kLevel << " is not in the tree";
    Input::reset();
    Engine engine;
    // A first drive grows Bullet's pair cache and the UI's buffers to their high-water mark.
    ASSERT_TRUE(load(engine));
    {
        FreeDrive warm(engine.scene());
        ASSERT_TRUE(warm.complete());
        warm.playTo(engine, 40);
    }
    Input::reset();
    ASSERT_TRUE(load(engine));
    FreeDrive play(engine.scene());
    ASSERT_TRUE(play.complete());
    play.playTo(engine, 0.1);
    EXPECT_EQ(allocationsOver(90, [&] { play.step(engine); }), 0) << "while the showroom turns the car";
    play.playTo(engine, 4);
    const Vector3 from = play.car->transform().position();
    EXPECT_EQ(allocationsOver(600, [&] { play.step(engine); }), 0) << "while driving";
    EXPECT_GT(Vector3::distance(from, play.car->transform().position()), 20.0f) << "the counted frames drove";
    Input::reset();
}

} // namespace
