// The slack-rope curve: its ends, its length against the rope's, its sag, and the cases where
// a careless curve goes NaN (coincident ends, a vertical chord, absurd slack).
#include "engine/math/SagCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace sw;

namespace {

float polylineLength(const std::vector<Vector3>& p) {
    float s = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        s += (p[i] - p[i - 1]).magnitude();
    return s;
}

// Largest distance of a point from the straight line through a and b (from a where they meet).
float largestOffset(const std::vector<Vector3>& p, const Vector3& a, const Vector3& b) {
    const Vector3 d = b - a;
    const float L = d.magnitude();
    float most = 0;
    for (const Vector3& q : p) {
        const Vector3 r = q - a;
        const Vector3 off = L > 0 ? r - d * (Vector3::dot(r, d) / (L * L)) : r;
        most = std::max(most, off.magnitude());
    }
    return most;
}

} // namespace

TEST(SagCurve, HangsARopeOfTheRightLengthBetweenExactEnds) {
    const Vector3 down{0, -1, 0}, side{1, 0, 0};
    struct Case {
        const char* name;
        Vector3 a, b;
        float slack;
        float depth;        // expected sag off the chord (< 0: not checked)
        Vector3 sagsToward; // where the middle point lies from the chord's middle
    };
    // Shallow sag: the parabola's length is about L + 8h²/(3L), so h = sqrt(3 L s / 8).
    const Case cases[] = {
        {"horizontal, shallow", {0, 5, 0}, {10, 5, 0}, 0.01f, std::sqrt(3 * 10 * 0.01f / 8), down},
        {"horizontal, deep", {0, 5, 0}, {10, 5, 0}, 2, -1, down},
        {"sloping", {0, 8, 0}, {6, 0, 0}, 1.5f, -1, Vector3(-0.8f, -0.6f, 0)},
        {"straight down: bows to the side", {0, 6, 0}, {0, 0, 0}, 2, -1, side},
        {"coincident ends: a loop half the rope deep", {1, 2, 3}, {1, 2, 3}, 2, 1, down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> pts(2001);
        sagCurve(c.a, c.b, c.slack, down, side, pts);
        EXPECT_EQ(pts.front(), c.a);
        EXPECT_EQ(pts.back(), c.b);
        const float chord = (c.b - c.a).magnitude();
        EXPECT_NEAR(polylineLength(pts), chord + c.slack, 0.002f * (chord + c.slack));
        const float h = sagDepth(chord, c.slack);
        EXPECT_NEAR(largestOffset(pts, c.a, c.b), h, 1e-3f);
        if (c.depth >= 0) {
            EXPECT_NEAR(h, c.depth, 0.01f * c.depth);
        }
        const Vector3 middle = pts[pts.size() / 2] - (c.a + c.b) * 0.5f;
        EXPECT_NEAR(Vector3::dot(middle, c.sagsToward.normalized()), h, 1e-3f);
    }
}

TEST(SagCurve, StaysStraightWithoutSlackAndFiniteForAnyInput) {
    const Vector3 a{0, 5, 0}, b{4, 1, 3};
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const float slack : {0.0f, -3.0f, nan, inf}) {
        SCOPED_TRACE(slack);
        std::array<Vector3, 9> pts;
        sagCurve(a, b, slack, {0, -1, 0}, {}, pts);
        EXPECT_EQ(pts.front(), a);
        EXPECT_EQ(pts.back(), b);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vector3 onChord = a + (b - a) * (static_cast<float>(i) / 8);
            EXPECT_NEAR((pts[i] - onChord).magnitude(), 0, 1e-5f) << i;
        }
        EXPECT_EQ(sagDepth(5, slack), 0);
    }
    // Absurd slack, no usable down or side hint, a chord along the hint: finite all the same.
    struct Odd {
        Vector3 a, b, down, side;
        float slack;
    };
    for (const Odd& o : {Odd{a, b, {0, -1, 0}, {}, 1e30f}, Odd{a, a, {}, {}, 3e38f}, Odd{a, b, {}, {}, 2},
                         Odd{{0, 9, 0}, {0, 1, 0}, {0, -1, 0}, {0, 1, 0}, 2}}) {
        std::array<Vector3, 16> pts;
        sagCurve(o.a, o.b, o.slack, o.down, o.side, pts);
        for (const Vector3& p : pts)
            EXPECT_TRUE(p.isFinite()) << o.slack;
        EXPECT_EQ(pts.front(), o.a);
        EXPECT_EQ(pts.back(), o.b);
        EXPECT_GT(largestOffset({pts.begin(), pts.end()}, o.a, o.b), 0) << o.slack;
    }
}
