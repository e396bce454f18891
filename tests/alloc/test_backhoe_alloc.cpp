// The dig site with its 300 loose clods and the backhoe loader working (bench/DigSitePlay.h):
// once warm, a whole work cycle of frames beside the resting piles touches the heap not once.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "tests/alloc/AllocationWindow.h"

#include "bench/DigSitePlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace sw;
using sw::test::allocationsOver;

TEST(BackhoeAlloc, WorkingTheDigSiteAllocatesNothingOnceWarm) {
    if (!std::filesystem::exists(bench::kDigSite)) GTEST_SKIP() << bench::kDigSite << " is not in the tree";
    Input::reset();
    Engine engine;
    std::string error;
    ASSERT_TRUE(bench::loadDigSite(engine, 300, &error)) << error;
    bench::DigWork work(engine.scene());
    ASSERT_TRUE(work.ready());
    // Six cycles warm up the physics world's pair cache and contact arrays: the arm leaves its
    // rest pose and first sweeps through the air above the piles, raising the high-water mark.
    for (int i = 0; i < 6 * bench::DigWork::kCycle; ++i)
        work.step(engine);
    EXPECT_EQ(allocationsOver(bench::DigWork::kCycle, [&] { work.step(engine); }), 0);
}
