/*
 * Checks Vector3's normalizing, interpolation, stepping, angle and spring functions against
 * hand-computed values and awkward inputs such as zero, huge and infinite vectors. Rounded results
 * go through near, while results that must land on an endpoint are compared with EXPECT_EQ. The
 * smoothDamp tests pass a velocity vector that the call updates, so a simulation has to hand the
 * same one back at each step, and an independent case starts from a zeroed one.
 */
#include "engine/math/Vector3.h"

#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using sw::Vector3;

namespace {

::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    return sw::test::nearVec(actual, expected, tol);
}

} // namespace

TEST(Vector3Normalized, Table) {
    struct Case {
        Vector3 in, expected;
    };
    // A vector that is too short or infinitely long has no usable direction, so zero is expected
    // rather than NaN from a division such as inf / inf.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, -7}, {0, 0, -1}},
        // Squaring these in float overflows to infinity.
        {{3e30f, 4e30f, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-20f, 0, 0}, {0, 0, 0}},
        {{std::numeric_limits<float>::infinity(), 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 n = c.in.normalized();
        EXPECT_TRUE(n.isFinite()) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_TRUE(near(n, c.expected)) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(Vector3Lerp, ClampsT) {
    const Vector3 a{1, 2, 3}, b{5, -2, 3};
    EXPECT_TRUE(near(Vector3::lerp(a, b, 0.25f), {2, 1, 3}));
    EXPECT_EQ(Vector3::lerp(a, b, -0.5f), a);
    EXPECT_EQ(Vector3::lerp(a, b, 1.5f), b);
}

TEST(Vector3MoveTowards, StepsAlongTheLineAndLandsExactly) {
    const Vector3 from{0, 0, 0}, to{3, 0, 4}; // 5 apart
    EXPECT_TRUE(near(Vector3::moveTowards(from, to, 1), {0.6f, 0, 0.8f}));
    // A step equal to the distance must return the target itself; from plus a scaled direction
    // could miss it by a rounding error.
    EXPECT_EQ(Vector3::moveTowards(from, to, 5), to);
    EXPECT_EQ(Vector3::moveTowards(from, to, 100), to);
    EXPECT_EQ(Vector3::moveTowards(to, to, 1), to);
    EXPECT_EQ(Vector3::moveTowards(from, to, 0), from);
    // A negative step must not back away from the target.
    EXPECT_EQ(Vector3::moveTowards(from, to, -1), from);
}

TEST(Vector3MoveTowards, RepeatedStepsNeverPassTheTarget) {
    const Vector3 to{0.3f, -0.7f, 0.1f};
    Vector3 p{10, 20, -30};
    float prev = Vector3::distance(p, to);
    // The start is about 37.8 away, so roughly 103 steps of 0.37 arrive and 1000 only guards
    // against a stall. The loop must stop on arrival, because a distance staying at 0 would fail
    // the strict decrease below.
    for (int i = 0; i < 1000 && p != to; ++i) {
        p = Vector3::moveTowards(p, to, 0.37f);
        const float d = Vector3::distance(p, to);
        ASSERT_LT(d, prev);
        prev = d;
    }
    EXPECT_EQ(p, to);
}

TEST(Vector3Angle, Table) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 1}, 90},
        {{1, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {-2, 0, 0}, 180},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{0, 0, 5}, {0, -3, -3}, 135},
        {{0, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {0, 0, 0}, 0},
        // acos of a float dot product reads 0 here.
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},
    };
    for (const Case& c : cases) {
        const float got = Vector3::angle(c.a, c.b);
        EXPECT_FALSE(std::isnan(got));
        // The tolerance has to stay well under the smallest angle in the table, 0.0057, or a
        // result of 0 would pass for it.
        EXPECT_NEAR(got, c.degrees, 1e-4f)
            << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << "," << c.b.y << "," << c.b.z;
    }
}

TEST(Vector3SmoothDamp, OneStepMatchesTheSpring) {
    // Along (0.6, 0.8, 0), 10 away, smoothTime 1, dt 0.1: omega = 2, x = 0.2,
    // decay = 1 / 1.22108 = 0.818947. The scalar spring gives position 0.172636 and speed 3.275788.
    Vector3 vel;
    const Vector3 out = Vector3::smoothDamp({0, 0, 0}, {6, 8, 0}, vel, 1.0f, INFINITY, 0.1f);
    // Position is 10 - (10 + 2) * 0.818947 = 0.172636, and speed is 4 * 0.818947 = 3.275788.
    EXPECT_TRUE(near(out, Vector3{0.6f, 0.8f, 0} * 0.172636f));
    EXPECT_TRUE(near(vel, Vector3{0.6f, 0.8f, 0} * 3.275788f));
}

TEST(Vector3SmoothDamp, MaxSpeedCapsTheLengthNotEachComponent) {
    // 100 away with maxSpeed 5: the pull is over 5 units, giving 0.086318 along the line.
    // Clamping x and y separately would bend the path toward the diagonal.
    Vector3 vel;
    // The pull is capped at 5 * 1 = 5 units, so the step is 5 - (5 + 1) * 0.818947 = 0.086318.
    const Vector3 out = Vector3::smoothDamp({0, 0, 0}, {60, 80, 0}, vel, 1.0f, 5.0f, 0.1f);
    EXPECT_TRUE(near(out, Vector3{0.6f, 0.8f, 0} * 0.086318f));
}

TEST(Vector3SmoothDamp, ConvergesWithoutOvershootWithinMaxSpeed) {
    const Vector3 target{10, -4, 2};
    const float maxSpeed = 3.0f, dt = 1.0f / 60.0f;
    Vector3 p{-20, 5, 7}, vel;
    const Vector3 startDir = target - p;
    float topSpeed = 0;
    // Thirty simulated seconds; the 31.7 units take about 10.6 at full speed, which leaves time to
    // settle.
    for (int i = 0; i < 60 * 30; ++i) {
        const Vector3 next = Vector3::smoothDamp(p, target, vel, 0.5f, maxSpeed, dt);
        ASSERT_TRUE(next.isFinite());
        // Speed is measured from the distance actually moved, not read from vel.
        topSpeed = std::fmax(topSpeed, Vector3::distance(next, p) / dt);
        // The remaining offset projected on the starting direction turns negative once the target
        // is passed.
        ASSERT_GE(Vector3::dot(target - next, startDir), 0.0f) << "passed the target at step " << i;
        p = next;
    }
    EXPECT_LE(topSpeed, maxSpeed * 1.001f);
    EXPECT_GT(topSpeed, maxSpeed * 0.9f); // the cap, not the spring, was what limited it
    EXPECT_TRUE(near(p, target, 1e-3f));
}

TEST(Vector3SmoothDamp, StopsOnTargetInsteadOfPassingIt) {
    // Rushing at the target: the raw spring would land far beyond it.
    Vector3 vel{100, 0, 0};
    // Unchecked, this step would reach about 1 + (9.8 - 1) * 0.818947 = 8.2.
    const Vector3 out = Vector3::smoothDamp({0, 0, 0}, {1, 0, 0}, vel, 1.0f, INFINITY, 0.1f);
    EXPECT_EQ(out, Vector3(1, 0, 0));
    // Leftover speed would be fed into the next call and push the point off the target.
    EXPECT_EQ(vel, Vector3::zero());
}

TEST(Vector3SmoothDamp, DegenerateTimesStayFinite) {
    Vector3 vel;
    // With dt 0 and no distance left, a velocity taken as distance over dt would be 0 / 0.
    const Vector3 stay = Vector3::smoothDamp({1, 2, 3}, {1, 2, 3}, vel, 0.3f, 10.0f, 0.0f);
    EXPECT_EQ(stay, Vector3(1, 2, 3));
    EXPECT_TRUE(vel.isFinite());

    vel = {};
    // No time passes, so the point stays at its start even though the target is elsewhere.
    EXPECT_EQ(Vector3::smoothDamp({5, 0, 0}, {1, 0, 0}, vel, 0.3f, 10.0f, 0.0f), Vector3(5, 0, 0));

    vel = {};
    // A smoothTime of 0 must arrive within a single step, without an infinite spring rate leaking
    // into the result.
    const Vector3 snap = Vector3::smoothDamp({0, 0, 0}, {1, 0, 0}, vel, 0.0f, INFINITY, 0.02f);
    EXPECT_TRUE(snap.isFinite());
    EXPECT_TRUE(vel.isFinite());
    EXPECT_TRUE(near(snap, {1, 0, 0}, 1e-3f));
}
