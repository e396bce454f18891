/*
 * Checks the float helpers, the number formatting and the colour conversion against values worked
 * out by hand, mostly as tables of input and expected result. The cases gather where float
 * arithmetic goes wrong: exact ties, results that round onto a range limit, zero lengths and
 * times, NaN and infinity. Exact comparison is used where landing on the value is the rule being
 * tested, and a tolerance where rounding error is expected. The smoothing tests carry a velocity
 * from call to call, so each run depends on the order of its steps.
 */
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>

namespace m = sw::mathf;

// The result is the position of the value between the two ends, clamped to 0..1, and the ends may
// be reversed: (2.5 - 10) / (0 - 10) = 0.75. Equal ends give 0 instead of a division by zero, even
// for a value away from them.
TEST(Mathf, InverseLerp) {
    EXPECT_FLOAT_EQ(m::inverseLerp(0, 10, 5), 0.5f);
    EXPECT_FLOAT_EQ(m::inverseLerp(10, 0, 2.5f), 0.75f);
    EXPECT_EQ(m::inverseLerp(0, 10, 15), 1.0f);
    EXPECT_EQ(m::inverseLerp(0, 10, -5), 0.0f);
    EXPECT_EQ(m::inverseLerp(3, 3, 3), 0.0f);
    EXPECT_EQ(m::inverseLerp(3, 3, 7), 0.0f);
}

// Within one step of the target the target itself must come back, hence the exact comparison. In
// float 0.1 + 0.6 comes out just above 0.7, so adding the step would miss it.
TEST(Mathf, MoveTowardsLandsExactlyAndNeverPasses) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {10, 0, 3, 7}, {0, 10, 12, 10}, {9.5f, 10, 1, 10}, {0.1f, 0.7f, 0.6f, 0.7f},
        {0, 0, 1, 0},  {5, 10, 0, 5}, {5, 10, -1, 5}, // a negative step must not back away
    };
    for (const Case& c : cases)
        EXPECT_EQ(m::moveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
}

// The range includes 180 but not -180, so a half turn comes out as +180 in either direction. Just
// past it the sign flips: 0 to 181 is -179. Whole turns drop out, as in 720 to -1.
TEST(Mathf, DeltaAngleIsTheShortWayInMinus180To180) {
    struct Case {
        float current, target, expected;
    };
    const Case cases[] = {
        {0, 90, 90},    {90, 0, -90},  {350, 10, 20}, {10, 350, -20}, {0, 180, 180},  {180, 0, 180},
        {0, -180, 180}, {0, 540, 180}, {0, 720, 0},   {-720, 45, 45}, {0, 181, -179}, {720, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m::deltaAngle(c.current, c.target), c.expected) << c.current << " -> " << c.target;
}

TEST(Mathf, LerpAngleGoesTheShortWay) {
    // Halfway from 350 to 10 may come out as 0 or 360, which are the same angle, so the check
    // measures the angular distance instead of the number.
    EXPECT_NEAR(m::deltaAngle(m::lerpAngle(350, 10, 0.5f), 0), 0, 1e-4f);
    // The short way from 10 to 350 is -20, and a quarter of it leads to 5. The next two checks
    // show that the fraction is clamped to 0..1.
    EXPECT_NEAR(m::lerpAngle(10, 350, 0.25f), 5, 1e-4f);
    EXPECT_NEAR(m::lerpAngle(0, 90, 2), 90, 1e-4f);
    EXPECT_NEAR(m::lerpAngle(0, 90, -1), 0, 1e-4f);
}

TEST(Mathf, RepeatStaysInZeroToLength) {
    struct Case {
        float t, length, expected;
    };
    const Case cases[] = {
        {370, 360, 10}, {-10, 360, 350}, {360, 360, 0}, {0, 360, 0}, {-720, 360, 0}, {7.5f, 2.5f, 0}, {8, 2.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m::repeat(c.t, c.length), c.expected) << c.t << " % " << c.length;

    // -1e-6 + 360 rounds to exactly 360 in float, which is outside the range.
    const float r = m::repeat(-1e-6f, 360);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);
    // A length of zero would give NaN from a plain remainder, and NaN would spread through
    // whatever uses the angle.
    EXPECT_FALSE(std::isnan(m::repeat(5, 0)));
}

TEST(Mathf, PingPongBouncesBetweenZeroAndLength) {
    const float expected[] = {0, 1, 2, 3, 2, 1, 0, 1, 2};
    for (int t = 0; t < 9; ++t)
        EXPECT_FLOAT_EQ(m::pingPong(static_cast<float>(t), 3), expected[t]) << t;
    // With length 3 the pattern repeats every 6, so -1 is the same point as 5, one unit before the
    // end of the way down.
    EXPECT_FLOAT_EQ(m::pingPong(-1, 3), 1);
    EXPECT_FLOAT_EQ(m::pingPong(4.5f, 3), 1.5f);
    EXPECT_FALSE(std::isnan(m::pingPong(1, 0)));
}

TEST(Mathf, RoundHalfEven) {
    struct Case {
        float in, expected;
    };
    const Case cases[] = {
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-2.5f, -2},
        {-1.5f, -2},
        {-0.5f, 0},
        {2.4999f, 2},
        {2.5001f, 3},
        {-2.6f, -3},
        {7, 7},
        // Largest float below 0.5: adding 0.5 and flooring rounds it up to 1.
        {0.49999997f, 0},
        // Odd integer above 2^23: tricks that add and subtract 2^23 lose it.
        {8388609.0f, 8388609.0f},
        {1e10f, 1e10f},
    };
    // -0.5 may give -0, which compares equal to 0, so the sign of a zero result is not part of
    // this check.
    for (const Case& c : cases)
        EXPECT_EQ(m::roundHalfEven(c.in), c.expected) << c.in;
    EXPECT_TRUE(std::isnan(m::roundHalfEven(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(m::roundHalfEven(INFINITY), INFINITY);
}

// Converting a float outside the int range, or NaN, is undefined in C++. The function therefore
// has to pick the result before it converts: the nearest limit, or 0 for NaN.
TEST(Mathf, RoundToIntSaturates) {
    EXPECT_EQ(m::roundToInt(2.5f), 2);
    EXPECT_EQ(m::roundToInt(-3.5f), -4);
    EXPECT_EQ(m::roundToInt(1e10f), INT_MAX);
    EXPECT_EQ(m::roundToInt(-1e10f), INT_MIN);
    EXPECT_EQ(m::roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathfSmoothDamp, OneStepMatchesTheSpring) {
    // smoothTime 1, dt 0.1: omega = 2, x = 0.2, decay = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.818947.
    // From 0 toward 10: temp = (0 + 2 * -10) * 0.1 = -2, so velocity = 4 * decay, position = 10 - 12 * decay.
    float vel = 0;
    EXPECT_NEAR(m::smoothDamp(0, 10, vel, 1, INFINITY, 0.1f), 0.172636f, 1e-5f);
    EXPECT_NEAR(vel, 3.275788f, 1e-5f);

    // Toward 100 at most 5/s: the pull is over 5 units, temp = -1, position = 5 - 6 * decay.
    vel = 0;
    EXPECT_NEAR(m::smoothDamp(0, 100, vel, 1, 5, 0.1f), 0.086318f, 1e-5f);
    // The velocity is (0 + 2 * 1) * decay = 1.637894, half of the first case because the pull is
    // over 5 units instead of 10.
    EXPECT_NEAR(vel, 1.637894f, 1e-5f);
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershootWithinMaxSpeed) {
    struct Case {
        float from, to, smoothTime, maxSpeed;
    };
    const Case cases[] = {{0, 100, 0.3f, 20}, {50, -50, 1, 40}, {0, 1, 0.1f, INFINITY}};
    const float dt = 1.0f / 60.0f;
    for (const Case& c : cases) {
        float x = c.from, vel = 0, topSpeed = 0;
        // Multiplying by the direction lets one comparison catch an overshoot whether the value
        // rises or falls.
        const float dir = c.to > c.from ? 1.0f : -1.0f;
        for (int i = 0; i < 60 * 30; ++i) {
            const float next = m::smoothDamp(x, c.to, vel, c.smoothTime, c.maxSpeed, dt);
            ASSERT_TRUE(std::isfinite(next) && std::isfinite(vel));
            ASSERT_GE((c.to - next) * dir, 0.0f) << "passed the target at step " << i;
            // Speed is measured from the distance covered and not from vel, so the limit is
            // checked on the actual motion.
            topSpeed = std::fmax(topSpeed, std::fabs(next - x) / dt);
            x = next;
        }
        EXPECT_NEAR(x, c.to, 1e-3f);
        // The lower bound shows that the limit was really reached; a smoother that is merely slow
        // would pass the upper bound alone. An infinite limit has nothing to compare with.
        if (std::isfinite(c.maxSpeed)) {
            EXPECT_LE(topSpeed, c.maxSpeed * 1.001f) << c.from << " -> " << c.to;
            EXPECT_GT(topSpeed, c.maxSpeed * 0.9f) << c.from << " -> " << c.to;
        }
    }
}

TEST(MathfSmoothDamp, StopsOnTargetInsteadOfPassingIt) {
    // Moving at 100/s with 1 to go: the raw spring would land at 8.2.
    float vel = 100;
    // temp = (100 + 2 * -1) * 0.1 = 9.8, so the raw position is 1 + (-1 + 9.8) * 0.818947, about
    // 8.2. The velocity has to be cleared as well, or the next step would carry the value off the
    // target.
    EXPECT_EQ(m::smoothDamp(0, 1, vel, 1, INFINITY, 0.1f), 1.0f);
    EXPECT_EQ(vel, 0.0f);
}

TEST(MathfSmoothDamp, DegenerateTimesStayFinite) {
    float vel = 0;
    // With dt 0, a velocity computed as distance over time would be 0 / 0, so it is checked along
    // with the position.
    EXPECT_EQ(m::smoothDamp(3, 3, vel, 0.5f, 10, 0), 3.0f);
    EXPECT_TRUE(std::isfinite(vel));

    vel = 0;
    EXPECT_EQ(m::smoothDamp(5, 1, vel, 0.5f, 10, 0), 5.0f);

    vel = 0;
    // A smoothing time of zero would make the spring infinitely stiff. The result has to be finite
    // and practically on the target after one frame.
    const float snapped = m::smoothDamp(0, 1, vel, 0, INFINITY, 0.02f);
    EXPECT_TRUE(std::isfinite(snapped) && std::isfinite(vel));
    EXPECT_NEAR(snapped, 1, 1e-3f);
}

TEST(MathfSmoothDampAngle, GoesTheShortWayRound) {
    struct Case {
        float from, to, direction;
    };
    // 350 -> 10 climbs through 360; 10 -> 350 drops through 0.
    const Case cases[] = {{350, 10, 1}, {10, 350, -1}, {-170, 170, -1}};
    // The angle is not wrapped on the way: 350 to 10 ends near 370 and -170 to 170 near -190. That
    // is why the total travel of 20 can be read off directly, while arrival is checked with
    // deltaAngle.
    for (const Case& c : cases) {
        float a = c.from, vel = 0;
        for (int i = 0; i < 600; ++i) {
            const float next = m::smoothDampAngle(a, c.to, vel, 0.2f, INFINITY, 1.0f / 60.0f);
            ASSERT_GE((next - a) * c.direction, 0.0f) << c.from << " -> " << c.to << " step " << i;
            a = next;
        }
        EXPECT_NEAR(m::deltaAngle(a, c.to), 0, 1e-3f) << c.from << " -> " << c.to;
        EXPECT_NEAR(std::fabs(a - c.from), 20, 1e-3f) << c.from << " -> " << c.to;
    }
}

// Grouping and sign follow the rounded digits, not the input. 999.999 rounds up to 1,000.00 and
// gains a separator, and -0.006 keeps its minus because -0.01 is left, while -0.001 loses it.
// Negative decimals count as 0.
TEST(FormatNumber, Table) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {1234.5, 2, "1,234.50"},
        {-1234567.891, 2, "-1,234,567.89"},
        {12, 0, "12"},
        {999, 0, "999"},
        {1000, 0, "1,000"},
        {100000, 1, "100,000.0"},
        {999.999, 2, "1,000.00"},
        {1e21, 2, "1,000,000,000,000,000,000,000.00"},
        // 0.005 is stored as 0.005000000000000000104..., above the tie.
        {0.005, 2, "0.01"},
        // 1.005 is stored as 1.00499999999999989..., below it.
        {1.005, 2, "1.00"},
        // Exact ties in binary round to even.
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        // Nothing left but zeros: no minus sign.
        {-0.001, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {-0.4, 0, "0"},
        {-0.5, 0, "0"},
        {-0.006, 2, "-0.01"},
        {7, -3, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sw::formatNumber(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(FormatNumber, NonFinite) {
    EXPECT_EQ(sw::formatNumber(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(sw::formatNumber(INFINITY, 2), "Infinity");
    EXPECT_EQ(sw::formatFixed(-INFINITY, 2), "-Infinity");
}

// Same rounding and sign rules as formatNumber but without separators. Twenty decimals of 0.1 show
// the digits of the stored double, so the output is not cut at the double's usual precision.
TEST(FormatFixed, Table) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {1234.56, 1, "1234.6"}, {-1234567.891, 2, "-1234567.89"}, {0.125, 2, "0.12"},
        {-0.001, 2, "0.00"},    {1000000, 0, "1000000"},          {0.1, 20, "0.10000000000000000555"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sw::formatFixed(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(PrintFixed, WritesWhatPrintfWritesForTheSameFormat) {
    // Ties in binary (0.125, 2.5, 0.25) round half to even as printf does; values just off a
    // tie go their own way; small negatives keep their "-".
    const struct {
        float value;
        int decimals, width;
        bool plus;
    } cases[] = {{0.125f, 2, 5, false},     {2.5f, 0, 3, false},     {3.5f, 0, 3, false},  {0.25f, 1, 4, false},
                 {0.15f, 1, 4, false},      {-0.04f, 1, 4, false},   {-0.5f, 0, 5, true},  {0.0f, 0, 5, true},
                 {-0.0f, 1, 0, false},      {-12.5f, 0, 5, true},    {179.6f, 0, 5, true}, {999.0f, 0, 3, false},
                 {1234.5678f, 3, 0, false}, {98765.4f, 1, 4, false}, {1e14f, 0, 0, false}, {7.0f, 2, 9, true}};
    // snprintf produces the expected text, so the table holds inputs alone. Its format takes the
    // width before the decimals, the reverse of printFixed's argument order.
    for (const auto& c : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, c.plus ? "%+*.*f" : "%*.*f", c.width, c.decimals,
                      static_cast<double>(c.value));
        char got[64];
        const int n = sw::printFixed(got, c.value, c.decimals, c.width, c.plus);
        ASSERT_GE(n, 0) << expected;
        // The text is taken by the returned length, since printFixed is not required to end it
        // with a terminator.
        EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), expected);
    }
}

// A refusal is reported as -1. The limits lie between these rows and the accepted ones above:
// three decimals and 1e14 are written there, four decimals and 2e15 are refused here.
TEST(PrintFixed, RefusesWhatItCannotWriteTheSameWay) {
    char room[64];
    char tight[3];
    const struct {
        std::span<char> out;
        float value;
        int decimals;
        const char* why;
    } cases[] = {{room, std::numeric_limits<float>::quiet_NaN(), 1, "NaN"},
                 {room, -std::numeric_limits<float>::infinity(), 0, "infinite"},
                 {room, 2e15f, 0, "too large"},
                 {room, 1.5f, 4, "too many decimals"},
                 {room, 1.5f, -1, "negative decimals"},
                 {tight, 12.25f, 2, "no room"}};
    for (const auto& c : cases)
        EXPECT_EQ(sw::printFixed(c.out, c.value, c.decimals, 0), -1) << c.why;
    // "1.5" fills all three characters and leaves no space for a terminator, yet it counts as
    // success; "12.25" would need five.
    EXPECT_EQ(sw::printFixed(tight, 1.5f, 1, 0), 3); // exactly fits
}

TEST(FormatNumber, IgnoresTheProcessLocale) {
    // A null locale only queries the current one. The returned string may be overwritten by the
    // next setlocale call, so it is copied before the loop changes anything.
    const char* const saved = std::setlocale(LC_ALL, nullptr);
    const std::string previous = saved ? saved : "C";
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* chosen = nullptr;
    for (const char* name : candidates) {
        // Installing a locale is not enough: the test proves something only if the decimal
        // separator really differs from a point.
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ".") != 0) {
            chosen = name;
            break;
        }
    }
    if (!chosen) {
        // A candidate may have been installed and then rejected for its separator, so the old
        // locale is put back even when the test is skipped.
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a ',' decimal separator is installed";
    }
    const std::string grouped = sw::formatNumber(-1234567.891, 2);
    const std::string plain = sw::formatFixed(0.5, 1);
    // The locale belongs to the whole process, so it is restored as soon as both strings exist and
    // before anything is compared.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(grouped, "-1,234,567.89") << chosen;
    EXPECT_EQ(plain, "0.5") << chosen;
}

TEST(Color32, ChannelsRoundHalfEvenAfterClamping) {
    struct Case {
        float channel;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0, 0},
        {1, 255},
        {-0.5f, 0},
        {1.5f, 255},
        {0.5f, 128}, // 127.5 ties to even
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        // All four channels get the same value, so alpha is held to the same rounding and clamping
        // as the colours.
        const sw::Color32 got = sw::toColor32({c.channel, c.channel, c.channel, c.channel});
        EXPECT_EQ(got, (sw::Color32{c.expected, c.expected, c.expected, c.expected})) << c.channel;
    }
}

TEST(Color32, FloatTiesRoundToEven) {
    // Channels whose float product with 255 is exactly n + 0.5.
    const float twoAndAHalf = 2.5f / 255.0f, threeAndAHalf = 3.5f / 255.0f;
    // Dividing by 255 and multiplying back need not be exact in float. If it were not, the inputs
    // would lie beside the tie and the test would say nothing about ties, so it stops here.
    ASSERT_EQ(twoAndAHalf * 255.0f, 2.5f);
    ASSERT_EQ(threeAndAHalf * 255.0f, 3.5f);
    const sw::Color32 got = sw::toColor32({twoAndAHalf, threeAndAHalf, 0, 1});
    EXPECT_EQ(got, (sw::Color32{2, 4, 0, 255}));
}

TEST(Color32, EveryByteSurvivesTheRoundTrip) {
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        // The second channel runs the opposite way. Since 255 is odd, it differs from its
        // neighbours for all values of i, so mixing it up with one of them would show.
        const sw::Color32 c{b, static_cast<std::uint8_t>(255 - i), b, 255};
        ASSERT_EQ(sw::toColor32(sw::toColor(c)), c) << i;
    }
}
