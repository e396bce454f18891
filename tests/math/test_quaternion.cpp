#include "engine/math/Quaternion.h"

#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using sw::Quaternion;
using sw::Vector3;

namespace {

::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tol = 1e-5f) {
    return sw::test::nearVec(actual, expected, tol);
}

::testing::AssertionResult same(const Quaternion& actual, const Quaternion& expected, float degrees = 1e-3f) {
    return sw::test::sameRot(actual, expected, degrees);
}

bool isUnit(const Quaternion& q) {
    return std::fabs(Quaternion::dot(q, q) - 1.0f) < 1e-5f;
}

Quaternion yaw(float d) {
    return Quaternion::angleAxis(d, Vector3::up());
}
Quaternion pitch(float d) {
    return Quaternion::angleAxis(d, Vector3::right());
}
Quaternion roll(float d) {
    return Quaternion::angleAxis(d, Vector3::forward());
}

} // namespace

TEST(QuaternionRotate, LeftHandedQuarterTurns) {
    struct Case {
        const char* what;
        Quaternion q;
        Vector3 in, expected;
    };
    const Case cases[] = {
        {"yaw +90 turns +z into +x", yaw(90), Vector3::forward(), Vector3::right()},
        {"yaw +90 turns +x into -z", yaw(90), Vector3::right(), Vector3::back()},
        {"pitch +90 tips the nose down", pitch(90), Vector3::forward(), Vector3::down()},
        {"pitch +90 tips the top forward", pitch(90), Vector3::up(), Vector3::forward()},
        {"roll +90 turns +y into -x", roll(90), Vector3::up(), Vector3::left()},
        {"roll -90 turns +y into +x", roll(-90), Vector3::up(), Vector3::right()},
        {"the axis length does not matter", Quaternion::angleAxis(90, {0, 7, 0}), Vector3::forward(), Vector3::right()},
        {"yaw 180 turns +z round", yaw(180), {0, 2, 3}, {0, 2, -3}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(c.q * c.in, c.expected)) << c.what;
        EXPECT_TRUE(isUnit(c.q)) << c.what;
    }
}

TEST(QuaternionAngleAxis, ZeroAxisIsIdentity) {
    EXPECT_EQ(Quaternion::angleAxis(45, Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionCompose, RightOperandAppliesFirst) {
    // Pitch then yaw: +z dips to (0, -1, 0) and stays; yaw then pitch: +z goes to +x and stays.
    EXPECT_TRUE(near((yaw(90) * pitch(90)) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(near((pitch(90) * yaw(90)) * Vector3::forward(), Vector3::right()));

    const Quaternion a = Quaternion::euler(10, 20, 30), b = Quaternion::euler(-40, 170, 5);
    const Vector3 v{0.3f, -1.2f, 2.0f};
    EXPECT_TRUE(near((a * b) * v, a * (b * v), 1e-5f));
}

TEST(QuaternionInverse, UndoesTheRotation) {
    const Quaternion qs[] = {yaw(90), Quaternion::euler(30, 45, 60), Quaternion::euler(-80, 200, 10)};
    const Vector3 v{1.5f, -2, 0.25f};
    for (const Quaternion& q : qs) {
        const Quaternion inv = q.inverse();
        EXPECT_TRUE(near(inv * (q * v), v)) << q.x << "," << q.y << "," << q.z << "," << q.w;
        EXPECT_TRUE(near(q * (inv * v), v)) << q.x << "," << q.y << "," << q.z << "," << q.w;
    }
}

TEST(QuaternionInverse, ScaledQuaternionsInvertExactly) {
    // Not just the conjugate: the product must come back to unit length too.
    for (const Quaternion& q : {Quaternion(0, 0, 0, 2), Quaternion(0, 2, 0, 2), Quaternion(1, -2, 3, 0.5f)}) {
        const Quaternion p = q * q.inverse();
        EXPECT_NEAR(p.x, 0, 1e-6f);
        EXPECT_NEAR(p.y, 0, 1e-6f);
        EXPECT_NEAR(p.z, 0, 1e-6f);
        EXPECT_NEAR(p.w, 1, 1e-6f);
    }
    EXPECT_EQ(Quaternion(0, 0, 0, 0).inverse(), Quaternion::identity());
}

TEST(QuaternionNormalized, UnitLengthAndZeroIsIdentity) {
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
    const Quaternion q = Quaternion(1, 1, 1, 1).normalized();
    EXPECT_FLOAT_EQ(q.x, 0.5f);
    EXPECT_FLOAT_EQ(q.w, 0.5f);
    EXPECT_TRUE(Quaternion(0, 0, 0, 0).normalized().isFinite());
}

TEST(QuaternionEuler, AppliesZThenXThenY) {
    struct Case {
        Vector3 euler, in, expected;
    };
    const Case cases[] = {
        // Roll turns +y to -x, then yaw turns -x to +z (yaw first would leave +y to be rolled to -x).
        {{0, 90, 90}, Vector3::up(), Vector3::forward()},
        // Pitch dips +z to -y, which yaw leaves alone (yaw first would give +x).
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},
        // Roll turns +y to -x, which pitch leaves alone (pitch first would give +z).
        {{90, 0, 90}, Vector3::up(), Vector3::left()},
        // Pitch 30 gives (0, -0.5, 0.866); yaw 45 then shares z with x: 0.866 * 0.7071 = 0.612372.
        {{30, 45, 0}, Vector3::forward(), {0.612372f, -0.5f, 0.612372f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::euler(c.euler);
        EXPECT_TRUE(near(q * c.in, c.expected)) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        EXPECT_TRUE(same(q, yaw(c.euler.y) * pitch(c.euler.x) * roll(c.euler.z)))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}

TEST(QuaternionEulerAngles, ReadsBackCanonicalTriples) {
    struct Case {
        Vector3 authored, reads;
    };
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},
        {{350, 10, 0}, {350, 10, 0}},
        {{0, 270, 0}, {0, 270, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{89, 200, 300}, {89, 200, 300}},
        {{275, 100, 5}, {275, 100, 5}},
        {{0.001f, 359.999f, 0}, {0.001f, 359.999f, 0}},
        // x past the pole comes back as x within [-90, 90] with y and z half a turn on:
        // Rx(180) = diag(1, -1, -1) = Ry(180)·Rz(180).
        {{180, 0, 0}, {0, 180, 180}},
        {{120, 0, 0}, {60, 180, 180}},
        // Gimbal lock: at x = +90 only y - z matters, at x = -90 only y + z.
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::euler(c.authored);
        const Vector3 e = q.eulerAngles();
        ASSERT_TRUE(e.isFinite());
        EXPECT_TRUE(near(e, c.reads, 1e-3f)) << c.authored.x << "," << c.authored.y << "," << c.authored.z;
        EXPECT_TRUE(same(Quaternion::euler(e), q)) << c.authored.x << "," << c.authored.y << "," << c.authored.z;
    }
}

TEST(QuaternionEulerAngles, NearZeroReadsExactlyZero) {
    // Exact zeros, not 359.99999 or 1e-6, so "is this unrotated" checks and saved files stay clean.
    EXPECT_EQ(Quaternion::euler(-1e-5f, 1e-5f, -1e-5f).eulerAngles(), Vector3::zero());
    EXPECT_EQ(Quaternion::euler(0, -10, 0).eulerAngles().x, 0.0f);
    EXPECT_EQ(Quaternion::euler(0, -10, 0).eulerAngles().z, 0.0f);
}

TEST(QuaternionEulerAngles, EveryReadingIsInRangeAndRoundTrips) {
    for (int ix = -180; ix <= 180; ix += 15) {
        for (int iy = -360; iy <= 360; iy += 40) {
            for (int iz = -180; iz <= 180; iz += 45) {
                const Quaternion q = Quaternion::euler(ix + 0.5f, iy + 0.25f, static_cast<float>(iz));
                const Vector3 e = q.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(e[i], 0.0f);
                    ASSERT_LT(e[i], 360.0f);
                }
                ASSERT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
                ASSERT_TRUE(same(Quaternion::euler(e), q)) << ix << "," << iy << "," << iz;
            }
        }
    }
}

TEST(QuaternionEulerAngles, PitchStaysExactNearThePoles) {
    // How y and z split is ill-conditioned this close to straight up or down, so only pitch and
    // the rotation as a whole are checked. asin of a float m12 would lose about 0.02° of pitch here.
    struct Case {
        float authoredX, readsX;
    };
    const Case cases[] = {{89.99f, 89.99f}, {89.999f, 89.999f}, {-89.99f, 270.01f}, {-89.999f, 270.001f}};
    for (const Case& c : cases) {
        for (float y : {10.0f, 200.0f}) {
            const Quaternion q = Quaternion::euler(c.authoredX, y, 35);
            const Vector3 e = q.eulerAngles();
            EXPECT_NEAR(e.x, c.readsX, 1e-4f) << c.authoredX << ", " << y;
            EXPECT_TRUE(same(Quaternion::euler(e), q, 1e-4f)) << c.authoredX << ", " << y;
        }
    }
}

TEST(QuaternionEulerAngles, ExactPolesGiveNoNaN) {
    // Straight up or down, some a hair off unit length so the sine of x computes past ±1.
    const float h = std::sqrt(0.5f);
    for (const Quaternion& q :
         {Quaternion(h, 0, 0, h), Quaternion(-h, 0, 0, h), yaw(30) * pitch(90), pitch(-90) * roll(40),
          Quaternion(0.7071069f, 0, 0, 0.7071069f), Quaternion(0, 0, 0, 0)}) {
        const Vector3 e = q.eulerAngles();
        EXPECT_TRUE(e.isFinite());
        EXPECT_EQ(e.z, 0.0f) << q.x << "," << q.w;
        EXPECT_TRUE(same(Quaternion::euler(e), q.normalized())) << q.x << "," << q.w;
    }
}

TEST(QuaternionLookRotation, Table) {
    struct Case {
        const char* what;
        Vector3 forward, up;
        Quaternion expected;
    };
    const Case cases[] = {
        {"ahead", Vector3::forward(), Vector3::up(), Quaternion::identity()},
        {"right", Vector3::right(), Vector3::up(), yaw(90)},
        {"behind", Vector3::back(), Vector3::up(), yaw(180)},
        {"half right, any length", {3, 0, 3}, Vector3::up(), yaw(45)},
        {"up is only a hint", {-1, 0, 0}, {2, 1, 0}, yaw(-90)},
        {"rolled: up along +x", Vector3::forward(), Vector3::right(), roll(-90)},
        {"zero forward", Vector3::zero(), Vector3::up(), Quaternion::identity()},
        // Parallel forward and up: the top faces the way a pitch would have left it.
        {"straight down", Vector3::down(), Vector3::up(), pitch(90)},
        {"straight up", Vector3::up(), Vector3::up(), pitch(-90)},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::lookRotation(c.forward, c.up);
        EXPECT_TRUE(same(q, c.expected)) << c.what;
        EXPECT_TRUE(isUnit(q)) << c.what;
    }
}

TEST(QuaternionLookRotation, FacesForwardWithUpAsCloseAsPossible) {
    const Vector3 dirs[] = {{1, 2, 3}, {-4, 0.5f, 0.1f}, {0, -1, 0.001f}, {0.2f, 1, -0.3f}, {0, 0, -1},
                            {1, 0, 0}, {0, 1, 0},        {0, -3, 0},      {1e-3f, 1, 0},    {5, -5, 5}};
    const Vector3 ups[] = {Vector3::up(), {1, 0, 0}, {0.3f, 0.9f, -0.2f}, {0, 0, -2}, Vector3::zero()};
    for (const Vector3& f : dirs) {
        for (const Vector3& u : ups) {
            const Quaternion q = Quaternion::lookRotation(f, u);
            ASSERT_TRUE(q.isFinite());
            EXPECT_TRUE(isUnit(q));
            EXPECT_TRUE(near(q * Vector3::forward(), f.normalized(), 1e-5f))
                << f.x << "," << f.y << "," << f.z << " up " << u.x << "," << u.y << "," << u.z;
            // Unless up is useless, the new up leans toward it and stays in the plane of up and forward.
            if (Vector3::cross(u, f).magnitude() > 1e-4f * u.magnitude() * f.magnitude()) {
                const Vector3 newUp = q * Vector3::up();
                EXPECT_GT(Vector3::dot(newUp, u), 0.0f);
                EXPECT_NEAR(Vector3::dot(newUp, Vector3::cross(u, f).normalized()), 0.0f, 1e-5f);
            }
        }
    }
}

TEST(QuaternionFromTo, TakesFromOntoTo) {
    EXPECT_TRUE(same(Quaternion::fromToRotation(Vector3::forward(), Vector3::right()), yaw(90)));
    EXPECT_TRUE(same(Quaternion::fromToRotation({0, 0, 2}, {0, -5, 0}), pitch(90)));
    EXPECT_TRUE(same(Quaternion::fromToRotation({1, 2, 3}, {2, 4, 6}), Quaternion::identity()));
    EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());

    const Vector3 pairs[][2] = {{{1, 2, 3}, {-3, 0.5f, 1}},
                                {{0, 0, 1}, {0, 0, -1}},
                                {{1, 0, 0}, {-1, 0, 0}},
                                {{0.3f, -0.4f, 0.5f}, {-0.3f, 0.4f, -0.5f}}};
    for (const auto& p : pairs) {
        const Quaternion q = Quaternion::fromToRotation(p[0], p[1]);
        ASSERT_TRUE(q.isFinite());
        EXPECT_TRUE(near(q * p[0].normalized(), p[1].normalized())) << p[1].x << "," << p[1].y << "," << p[1].z;
    }
}

TEST(QuaternionSlerp, InterpolatesAlongTheShorterArc) {
    const Quaternion id = Quaternion::identity(), q90 = yaw(90);
    EXPECT_TRUE(same(Quaternion::slerp(id, q90, 0.5f), yaw(45)));
    EXPECT_TRUE(same(Quaternion::slerp(id, q90, 0.25f), yaw(22.5f)));
    // -q is the same turn; going the long way round in 4D would give 135°.
    const Quaternion negated{-q90.x, -q90.y, -q90.z, -q90.w};
    EXPECT_TRUE(same(Quaternion::slerp(id, negated, 0.5f), yaw(45)));
    // 270° one way is 90° the other.
    EXPECT_TRUE(same(Quaternion::slerp(id, yaw(270), 0.5f), yaw(-45)));
    EXPECT_TRUE(same(Quaternion::slerp(id, q90, -1.0f), id));
    EXPECT_TRUE(same(Quaternion::slerp(id, q90, 2.0f), q90));
    // Nearly equal rotations must not divide by sin(0).
    const Quaternion tiny = yaw(1e-4f);
    const Quaternion mid = Quaternion::slerp(id, tiny, 0.5f);
    EXPECT_TRUE(mid.isFinite());
    EXPECT_TRUE(same(mid, yaw(0.5e-4f), 1e-5f));
    EXPECT_TRUE(same(Quaternion::slerp(q90, q90, 0.3f), q90));
}

TEST(QuaternionLerp, NormalisedAndShorterArc) {
    const Quaternion id = Quaternion::identity(), q90 = yaw(90);
    // Halfway is exact for nlerp too: the chord's midpoint lies on the bisector.
    const Quaternion mid = Quaternion::lerp(id, q90, 0.5f);
    EXPECT_TRUE(isUnit(mid));
    EXPECT_TRUE(same(mid, yaw(45)));
    const Quaternion negated{-q90.x, -q90.y, -q90.z, -q90.w};
    EXPECT_TRUE(same(Quaternion::lerp(id, negated, 0.5f), yaw(45)));
    EXPECT_TRUE(same(Quaternion::lerp(id, q90, 3.0f), q90));
}

TEST(QuaternionAngle, Table) {
    const Quaternion q90 = yaw(90);
    struct Case {
        Quaternion a, b;
        float degrees;
    };
    const Case cases[] = {
        {Quaternion::identity(), q90, 90},
        {q90, Quaternion{-q90.x, -q90.y, -q90.z, -q90.w}, 0},
        {Quaternion::identity(), yaw(270), 90},
        {Quaternion::identity(), yaw(180), 180},
        {pitch(30), pitch(-20), 50},
        {Quaternion::euler(10, 20, 30), Quaternion::euler(10, 20, 30) * roll(0.01f), 0.01f},
    };
    for (const Case& c : cases) {
        const float got = Quaternion::angle(c.a, c.b);
        EXPECT_NEAR(got, c.degrees, 1e-4f);
        EXPECT_NEAR(Quaternion::angle(c.b, c.a), got, 1e-5f);
    }
}

TEST(QuaternionApproxEqual, QAndMinusQAreTheSameRotation) {
    const Quaternion q = Quaternion::euler(10, 20, 30);
    EXPECT_TRUE(sw::approxEqual(q, Quaternion{-q.x, -q.y, -q.z, -q.w}));
    EXPECT_TRUE(sw::approxEqual(q, q * yaw(0.0005f)));
    EXPECT_FALSE(sw::approxEqual(q, q * yaw(0.01f)));
    EXPECT_TRUE(sw::approxEqual(q, q * yaw(0.01f), 0.02f));
}
