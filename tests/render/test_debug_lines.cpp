/*
 * Checks the segments DebugLines holds for a frame: the geometry of wire boxes and mesh outlines,
 * the cap per frame and the refusal of non-finite ends. The list is shared by the whole process
 * and follows the frame clock in Time, so the fixture resets both around each test. Each test
 * draws, then reads the list back through current() before the next beginFrame empties it.
 */
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/render/DebugLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace sw {
namespace {

struct DebugLinesTest : ::testing::Test {
    void SetUp() override {
        Time::reset();
        Time::beginFrame(1 / 60.0f);
        DebugLines::clear();
    }
    void TearDown() override {
        DebugLines::clear();
        DebugLines::setVisible(false);
        Time::reset();
    }
};

using Point = std::tuple<long, long, long>;
// Whole millimetres, so that a corner reached along different edges compares equal in a set
// despite float error.
Point rounded(const Vector3& v) {
    return {std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000)};
}

TEST_F(DebugLinesTest, AWireBoxIsTwelveEdgesOfItsSizeTurnedAndPlaced) {
    const Color green{0, 1, 0, 1};
    // A 2 × 1 × 4 box at (10, 0, 0) turned a quarter about y: its z edges now run along x.
    DebugLines::wireBox({10, 0, 0}, Quaternion::euler(0, 90, 0), {2, 1, 4}, green);
    const auto segs = DebugLines::current();
    ASSERT_EQ(segs.size(), 12u);
    // Twelve edges give 24 ends, but each corner is shared by three of them, so the set must
    // shrink to 8.
    std::set<Point> corners;
    int alongX = 0;
    for (const DebugSegment& s : segs) {
        corners.insert(rounded(s.a));
        corners.insert(rounded(s.b));
        EXPECT_EQ(s.color, green);
        const Vector3 d = s.b - s.a;
        if (std::abs(d.x) > 3.99f && std::abs(d.x) < 4.01f) ++alongX;
    }
    EXPECT_EQ(corners.size(), 8u);
    EXPECT_EQ(alongX, 4) << "the four 4 m edges lie along world x";
    EXPECT_TRUE(corners.count(rounded({12, 0.5f, 1}))) << "a corner: centre ± (2, 0.5, 1) after the turn";
}

TEST_F(DebugLinesTest, EachFrameStartsOverAndAFullFrameDropsTheRest) {
    const Color red{1, 0, 0, 1};
    // Five lines past the cap: the list stays at the cap and the five are only counted.
    for (int i = 0; i < DebugLines::kMaxSegments + 5; ++i)
        DebugLines::line({0, 0, 0}, {1, static_cast<float>(i), 0}, red);
    EXPECT_EQ(DebugLines::current().size(), static_cast<std::size_t>(DebugLines::kMaxSegments));
    EXPECT_EQ(DebugLines::dropped(), 5);
    // Non-finite ends are refused, not drawn across the screen.
    DebugLines::clear();
    DebugLines::line({0, 0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, red);
    DebugLines::line({0, 0, 0}, {0, std::numeric_limits<float>::infinity(), 0}, red);
    EXPECT_TRUE(DebugLines::current().empty());

    DebugLines::line({0, 0, 0}, {1, 0, 0}, red);
    ASSERT_EQ(DebugLines::current().size(), 1u);
    // No clear() here: the new frame alone must empty the list and zero the dropped count.
    Time::beginFrame(1 / 60.0f);
    EXPECT_TRUE(DebugLines::current().empty()) << "last frame's wires are not this frame's";
    EXPECT_EQ(DebugLines::dropped(), 0);
    DebugLines::line({0, 0, 0}, {0, 1, 0}, red);
    ASSERT_EQ(DebugLines::current().size(), 1u);
    EXPECT_EQ(DebugLines::current()[0].b, Vector3(0, 1, 0));
}

TEST_F(DebugLinesTest, MeshOutlinesTakeThePrimitivesOwnSize) {
    const Color c{1, 1, 1, 1};
    // The cylinder is 2 high and the plane 10 × 10 before scaling, so scale (2, 1, 1) gives 2 × 2
    // × 1 and 20 × 0 × 10. A model file is outlined as a unit box.
    const struct {
        const char* mesh;
        Vector3 extent; // the outline's full size at scale (2, 1, 1)
    } cases[] = {
        {"box", {2, 1, 1}},
        {"cylinder", {2, 2, 1}},
        {"plane", {20, 0, 10}},
        {"models/thing.obj", {2, 1, 1}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mesh);
        DebugLines::clear();
        DebugLines::wireMesh(k.mesh, {0, 0, 0}, Quaternion(), {2, 1, 1}, c);
        // Bounds start inside out, so the first point sets both; an empty outline leaves them so
        // and fails.
        Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const DebugSegment& s : DebugLines::current())
            for (const Vector3& p : {s.a, s.b}) {
                lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
        EXPECT_NEAR(hi.x - lo.x, k.extent.x, 1e-5f);
        EXPECT_NEAR(hi.y - lo.y, k.extent.y, 1e-5f);
        EXPECT_NEAR(hi.z - lo.z, k.extent.z, 1e-5f);
    }
}

} // namespace
} // namespace sw
