// The truck crane level played as the level benchmark plays it (bench/LevelPlay.h): once
// warm, its frames touch the heap not once, neither while the carrier drives nor while the
// crane slews, luffs and hoists with the hook out.
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "tests/alloc/AllocationWindow.h"

#include "bench/LevelPlay.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sw;
using namespace sw::bench;
using sw::test::allocationsOver;

namespace {

constexpr const char* kLevel = "levels/crane_yard.json";

::testing::AssertionResult loadInto(Engine& engine) {
    LoadResult r = loadSceneFile(kLevel);
    if (!r.ok())
        return ::testing::AssertionFailure()
               << (r.errors.empty() ? std::string("no scene") : r.errors.front().format());
    engine.setScene(std::move(r.scene));
    return ::testing::AssertionSuccess();
}

TEST(LevelAlloc, PlayingTheCraneYardAllocatesNothingOnceWarm) {
    if (!std::filesystem::exists(kLevel)) GTEST_SKIP() << kLevel << " is not in the tree yet";
    Input::reset();
    Engine engine;
    // The first play warms up: Bullet's pair cache and contact arrays grow to the level's
    // high-water mark the first time the carrier drives among its objects, and the physics
    // world keeps that capacity when the level restarts, as it does for a player.
    ASSERT_TRUE(loadInto(engine));
    {
        MinuteOfPlay warm;
        warm.playTo(engine, kPlaySeconds);
    }
    Input::reset();
    ASSERT_TRUE(loadInto(engine));

    Component* drive = firstComponent(engine.scene(), "CarControllerCrane");
    SceneObject* super = referencedObject(engine.scene(), "CraneController", "rotationCrane");
    ASSERT_NE(drive, nullptr) << "the level has no crane carrier";
    ASSERT_NE(super, nullptr) << "the level's crane has no slewing superstructure";
    Transform& carrier = drive->object().transform();

    MinuteOfPlay play;
    auto countTo = [&](double seconds) {
        return allocationsOver(static_cast<int>(playFrame(seconds) - play.frame()), [&] { play.step(engine); });
    };

    // The engine started, the throttle held for a second: the drive is warm.
    play.playTo(engine, kDrivingFrom);
    const Vector3 parked = carrier.position();
    EXPECT_EQ(countTo(kDrivingTo), 0) << "while driving";
    EXPECT_GT(Vector3::distance(carrier.position(), parked), 1.0f) << "the counted frames drove the carrier";

    // Crane mode, hook out, outriggers set, then slewing, luffing and hoisting all held.
    play.playTo(engine, kCraneFrom);
    const Quaternion turned = super->transform().rotation();
    EXPECT_EQ(countTo(kCraneTo), 0) << "while the crane moves";
    EXPECT_GT(Quaternion::angle(turned, super->transform().rotation()), 10.0f) << "the counted frames slewed";
    EXPECT_EQ(play.skipped(), 0) << "every cue of the minute found its component and handler";
    Input::reset();
}

} // namespace
