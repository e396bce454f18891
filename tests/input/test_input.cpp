/*
 * Feeds raw input events into the process-wide Input state and checks what a game would read back
 * from it. Keys, sticks, triggers and mouse deltas are queued by setters and become readable at
 * the next beginFrame, which also advances the smoothed axes by its dt. Virtual and held axes and
 * the pointer position bypass that queue. The table tests reset Input before each case, because a
 * key or ramp left over from one row would change the edges and values of the next. Expected axis
 * values follow from a ramp of 3 units per second, so a 0.1 s frame moves an axis by at most 0.3.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sw {
namespace {

// Input is process-wide, so every test starts and ends from a clean slate.
class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
};

// ---- key edges ---------------------------------------------------------------------

struct KeyFrame {
    // Events fed before this frame's beginFrame: 'd' down, 'u' up, 't' tap.
    std::string_view events;
    // Expected getKey, getKeyDown and getKeyUp once beginFrame has consumed the events. In this
    // table down and up are not both true in one frame: a tap reports the press first and its
    // release one frame later.
    bool held, down, up;
};

// The frames of a case run in order on the same state, so each row depends on what the rows before
// it left behind.
struct KeyEdgeCase {
    const char* name;
    std::vector<KeyFrame> frames;
};

// A frame reports at most one edge per key, and a change that does not fit waits for the next
// frame. With the key held, "ud" gives the release in that frame and the new press in the
// following one, though no further event arrives. From rest, "du" gives press then release, while
// "dud" collapses into a single press that stays held. Duplicate events make no second edge, so
// key repeat from the system does not look like new presses.
TEST_F(InputTest, KeyEdgesFollowEventsFrameByFrame) {
    const std::vector<KeyEdgeCase> cases = {
        {"press, hold, release",
         {{"d", true, true, false},
          {"", true, false, false},
          {"", true, false, false},
          {"u", false, false, true},
          {"", false, false, false}}},
        {"tap", {{"t", true, true, false}, {"", false, false, true}, {"", false, false, false}}},
        {"press and release between two frames",
         {{"du", true, true, false}, {"", false, false, true}, {"", false, false, false}}},
        {"release and re-press while held",
         {{"d", true, true, false}, {"ud", false, false, true}, {"", true, true, false}, {"", true, false, false}}},
        {"key repeat and duplicate events",
         {{"dd", true, true, false},
          {"d", true, false, false},
          {"uu", false, false, true},
          {"u", false, false, false}}},
        {"tap then hold next frame",
         {{"t", true, true, false}, {"d", false, false, true}, {"", true, true, false}, {"", true, false, false}}},
        {"press, release, press between two frames ends held", {{"dud", true, true, false}, {"", true, false, false}}},
    };

    // First and last real keys, so a table indexed off by one shows up.
    for (Key key : {Key::A, Key::Mouse2}) {
        // A second key that receives no events. It must stay silent in all frames, which catches
        // an event written to the wrong slot.
        const Key neighbour = key == Key::A ? Key::B : Key::Mouse1;
        for (const KeyEdgeCase& c : cases) {
            // Needed between cases: the release and re-press case ends with the key held, and the
            // "dd" that opens the next one would then produce no down edge.
            Input::reset();
            for (std::size_t f = 0; f < c.frames.size(); ++f) {
                const KeyFrame& frame = c.frames[f];
                SCOPED_TRACE(::testing::Message() << c.name << ", key " << keyName(key) << ", frame " << f);
                // Events are applied in string order and all before beginFrame, so "ud" and "du"
                // are different inputs even though they hold the same events.
                for (char e : frame.events) {
                    if (e == 'd') Input::setKey(key, true);
                    if (e == 'u') Input::setKey(key, false);
                    if (e == 't') Input::tapKey(key);
                }
                Input::beginFrame(0.02f);
                // Read twice: every physics step of a frame must see the same thing.
                for (int read = 0; read < 2; ++read) {
                    EXPECT_EQ(Input::getKey(key), frame.held);
                    EXPECT_EQ(Input::getKeyDown(key), frame.down);
                    EXPECT_EQ(Input::getKeyUp(key), frame.up);
                }
                EXPECT_FALSE(Input::getKey(neighbour) || Input::getKeyDown(neighbour) || Input::getKeyUp(neighbour));
            }
        }
    }
}

// setKey must not change what the running frame reads. Otherwise two physics steps of one frame
// could disagree about the same key.
TEST_F(InputTest, EventsWaitForTheNextFrame) {
    Input::beginFrame(0.02f);
    Input::setKey(Key::Space, true);
    EXPECT_FALSE(Input::getKey(Key::Space));
    EXPECT_FALSE(Input::getKeyDown(Key::Space));
    Input::beginFrame(0.02f);
    EXPECT_TRUE(Input::getKeyDown(Key::Space));
}

// None and Count are enum values but not keys, and 500 lies beyond them, so both setters have to
// ignore all three. The stick and trigger tables rely on this when they pass Key::None to setKey
// to mean that no key is held.
TEST_F(InputTest, KeyNoneAndOutOfRangeAreNeverDown) {
    for (Key k : {Key::None, Key::Count, static_cast<Key>(500)}) {
        Input::setKey(k, true);
        Input::tapKey(k);
        Input::beginFrame(0.02f);
        EXPECT_FALSE(Input::getKey(k));
        EXPECT_FALSE(Input::getKeyDown(k));
        EXPECT_FALSE(Input::getKeyUp(k));
    }
}

// ---- smoothed axes -----------------------------------------------------------------

struct AxisBinding {
    // The axis the pair drives, and the one that has to stay at exactly zero meanwhile.
    const char* axis;
    const char* other;
    Key positive, negative;
};

// Letters and arrows drive the same two axes, so each pair has to produce the same ramp.
constexpr AxisBinding kBindings[] = {
    {"Horizontal", "Vertical", Key::D, Key::A},
    {"Horizontal", "Vertical", Key::RightArrow, Key::LeftArrow},
    {"Vertical", "Horizontal", Key::W, Key::S},
    {"Vertical", "Horizontal", Key::UpArrow, Key::DownArrow},
};

// The raw value is the target given by the keys, and the smoothed value walks towards it. A
// reversal from 0.4 does not travel through 0.1: it drops to 0 first and reaches -0.3 in the same
// frame. Holding both keys makes the target 0, so -0.6 falls back to -0.3 as if nothing were held.
TEST_F(InputTest, KeyAxesRiseFallAndSnapOnReverse) {
    enum Held { None, Pos, Neg, Both };
    struct Step {
        Held held;
        float value, raw;
    };
    // dt 0.1 s at 3 units/s moves the value 0.3 per frame.
    const Step steps[] = {
        {Pos, 0.3f, 1},   {Pos, 0.6f, 1},   {Pos, 0.9f, 1},  {Pos, 1.0f, 1},  // rises, clamps at 1
        {None, 0.7f, 0},  {None, 0.4f, 0},                                    // falls back
        {Neg, -0.3f, -1},                                                     // snaps to 0, then moves
        {Neg, -0.6f, -1}, {Both, -0.3f, 0}, {None, 0.0f, 0}, {None, 0.0f, 0}, // opposite keys cancel
    };
    for (const AxisBinding& b : kBindings) {
        Input::reset();
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(::testing::Message() << b.axis << " via " << keyName(b.positive) << ", frame " << i);
            // Both keys are written in every frame even when nothing changed, so the ramp also has
            // to survive repeated events of the same state.
            Input::setKey(b.positive, steps[i].held == Pos || steps[i].held == Both);
            Input::setKey(b.negative, steps[i].held == Neg || steps[i].held == Both);
            Input::beginFrame(0.1f);
            EXPECT_NEAR(Input::getAxis(b.axis), steps[i].value, 1e-5f);
            EXPECT_EQ(Input::getAxisRaw(b.axis), steps[i].raw);
            EXPECT_EQ(Input::getAxis(b.other), 0.0f);
        }
    }
}

// A physics step reads the ramp where that step ends inside the frame: a 0.1 s frame whose
// first step ends 0.04 s in reads 0.12, not the frame's 0.3; outside physics the frame's value.
TEST_F(InputTest, PhysicsStepsReadTheAxisRampAtTheirOwnMoment) {
    // The part of the frame that has passed when the step ends, from 0 to 1.
    struct Sample {
        float fraction, expected;
    };
    // The frame ramps from 0 to 0.3 and a reading is 0.3 times the fraction. Values outside the
    // range are clamped, so -3 reads 0 and 7 reads 0.3. The fractions jump back and forth, which
    // shows that reading does not advance the ramp. The raw value ignores the fraction.
    const Sample rising[] = {{0.4f, 0.12f}, {0.6f, 0.18f}, {1.0f, 0.3f}, {0.0f, 0.0f}, {-3.0f, 0.0f}, {7.0f, 0.3f}};
    Input::setKey(Key::W, true);
    Input::beginFrame(0.1f);
    for (const Sample& s : rising) {
        Input::setStepFraction(s.fraction);
        EXPECT_NEAR(Input::getAxis("Vertical"), s.expected, 1e-6f) << "fraction " << s.fraction;
        EXPECT_EQ(Input::getAxisRaw("Vertical"), 1.0f);
    }
    // The next frame starts where the last one ended (0.3), and reversing still snaps to 0.
    Input::setKey(Key::W, false);
    // W is released in the same frame; with both keys down the target would be 0 instead of -1.
    Input::setKey(Key::S, true);
    Input::beginFrame(0.1f);
    EXPECT_NEAR(Input::getAxis("Vertical"), -0.3f, 1e-6f);
    // After the snap the ramp runs from 0 to -0.3, so its midpoint is -0.15. Interpolating from
    // the old 0.3 would give 0 here.
    Input::setStepFraction(0.5f);
    EXPECT_NEAR(Input::getAxis("Vertical"), -0.15f, 1e-6f);
    // A held axis is exact whatever the moment.
    Input::holdAxis("Vertical", 0.25f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.25f);
    Input::setStepFraction(1.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.25f);
}

// A zero, negative or NaN dt leaves the axis where it was instead of moving it backwards or
// poisoning it with NaN. A dt of 10 s would allow 30 units of travel and still stops at 1. The raw
// value does not depend on dt, so it is 1 in all four cases.
TEST_F(InputTest, AxisStepUsesSaneDelta) {
    struct Case {
        float dt, expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {-1.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {10.0f, 1.0f}, // a long hitch lands on the target, never past it
    };
    for (const Case& c : cases) {
        Input::reset();
        Input::setKey(Key::D, true);
        Input::beginFrame(c.dt);
        EXPECT_EQ(Input::getAxis("Horizontal"), c.expected) << "dt " << c.dt;
        EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1.0f) << "dt " << c.dt;
    }
}

// ---- gamepad stick -----------------------------------------------------------------

TEST_F(InputTest, StickDeadZoneAndCombinationWithKeys) {
    struct Case {
        GamepadAxis stick;
        float value;
        Key key; // held alongside, or None
        const char* axis;
        float raw, smoothed; // smoothed after one 0.1 s frame
    };
    // The key or the stick with the larger magnitude sets the raw value: D at 1 beats a stick at
    // -0.5. Past the dead zone the stick value is used as it is, not rescaled, so 0.2 stays 0.2;
    // 1.5 is clamped to 1. The smoothed value then moves at most 0.3 towards raw, so 0.2 is
    // reached in one frame while -0.8 gets only to -0.3.
    const Case cases[] = {
        {GamepadAxis::LeftX, 0.1f, Key::None, "Horizontal", 0.0f, 0.0f},
        {GamepadAxis::LeftX, 0.19f, Key::None, "Horizontal", 0.0f, 0.0f}, // on the dead zone is still inside
        {GamepadAxis::LeftX, -0.19f, Key::None, "Horizontal", 0.0f, 0.0f},
        {GamepadAxis::LeftX, 0.2f, Key::None, "Horizontal", 0.2f, 0.2f},
        {GamepadAxis::LeftX, -0.8f, Key::None, "Horizontal", -0.8f, -0.3f},
        {GamepadAxis::LeftX, 1.5f, Key::None, "Horizontal", 1.0f, 0.3f},
        {GamepadAxis::LeftY, 0.5f, Key::None, "Vertical", 0.5f, 0.3f}, // up is positive as fed
        {GamepadAxis::LeftY, -0.5f, Key::None, "Vertical", -0.5f, -0.3f},
        {GamepadAxis::LeftX, -0.5f, Key::D, "Horizontal", 1.0f, 0.3f},  // keys ask for more
        {GamepadAxis::LeftX, 0.1f, Key::A, "Horizontal", -1.0f, -0.3f}, // stick in dead zone ignored
        {GamepadAxis::LeftX, 0.9f, Key::None, "Vertical", 0.0f, 0.0f},
        {GamepadAxis::RightX, 1.0f, Key::None, "Horizontal", 0.0f, 0.0f},
        {GamepadAxis::RightY, 1.0f, Key::None, "Vertical", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Input::reset();
        SCOPED_TRACE(::testing::Message() << "stick " << static_cast<int>(c.stick) << " = " << c.value << " on "
                                          << c.axis << " with key " << keyName(c.key));
        Input::setGamepadAxis(c.stick, c.value);
        Input::setKey(c.key, true);
        Input::beginFrame(0.1f);
        EXPECT_NEAR(Input::getAxisRaw(c.axis), c.raw, 1e-6f);
        EXPECT_NEAR(Input::getAxis(c.axis), c.smoothed, 1e-6f);
    }
}

// The triggers are a pad's pedals on "Vertical": right drives, left brakes or backs up.
TEST_F(InputTest, TriggersDriveTheVerticalAxis) {
    struct Case {
        float left, right, stickY;
        Key key;
        float vertical;
    };
    // The triggers count as right minus left, and the dead zone applies to that difference: 0.9
    // and 1.0 are both well pulled, yet their 0.1 reads as 0. That result, the stick and the keys
    // compete by magnitude and are not summed, so 0.4 against -0.9 gives -0.9 and not -0.5. A left
    // trigger of -1 has to be clamped to 0, or the subtraction would turn it into full drive.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, Key::None, 1.0f},   // right drives
        {1.0f, 0.0f, 0.0f, Key::None, -1.0f},  // left brakes
        {0.3f, 0.8f, 0.0f, Key::None, 0.5f},   // both pulled: the difference
        {0.9f, 1.0f, 0.0f, Key::None, 0.0f},   // inside the dead zone
        {0.0f, 0.4f, -0.9f, Key::None, -0.9f}, // the stick asks for more
        {0.0f, 0.6f, 0.0f, Key::S, -1.0f},     // and so do the keys
        {-1.0f, 0.0f, 0.0f, Key::None, 0.0f},  // a trigger never reads below rest
    };
    for (const Case& c : cases) {
        Input::reset();
        SCOPED_TRACE(::testing::Message() << "triggers " << c.left << " / " << c.right << ", stick " << c.stickY
                                          << ", key " << keyName(c.key));
        Input::setGamepadAxis(GamepadAxis::LeftTrigger, c.left);
        Input::setGamepadAxis(GamepadAxis::RightTrigger, c.right);
        Input::setGamepadAxis(GamepadAxis::LeftY, c.stickY);
        Input::setKey(c.key, true);
        Input::beginFrame(0.1f);
        EXPECT_NEAR(Input::getAxisRaw("Vertical"), c.vertical, 1e-6f);
        EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
        // Checks the clamp on the stored trigger value itself, not just on the axis made from it.
        EXPECT_GE(Input::gamepadAxis(GamepadAxis::LeftTrigger), 0.0f);
    }
}

TEST_F(InputTest, GamepadAxesHaveTheirScriptNames) {
    // Walks the enum by number from 0 up to Count, so an axis added before Count is covered
    // without touching this test.
    for (int i = 0; i < static_cast<int>(GamepadAxis::Count); ++i) {
        const auto a = static_cast<GamepadAxis>(i);
        EXPECT_EQ(gamepadAxisFromName(gamepadAxisName(a)), a) << gamepadAxisName(a);
    }
    EXPECT_EQ(gamepadAxisName(GamepadAxis::RightTrigger), "RightTrigger");
    // Count marks the end of the enum and must not parse as an axis, and neither must an empty
    // name.
    EXPECT_FALSE(gamepadAxisFromName("Count").has_value());
    EXPECT_FALSE(gamepadAxisFromName("").has_value());
}

TEST_F(InputTest, StickTakesEffectAtNextFrame) {
    Input::beginFrame(0.1f);
    Input::setGamepadAxis(GamepadAxis::LeftX, 0.7f);
    // The stick was moved after this frame began, so the frame still reads the old position.
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    Input::beginFrame(0.1f);
    EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.7f);
}

// ---- mouse -------------------------------------------------------------------------

// A script's or a broken device's huge delta must not drive a camera's yaw to infinity.
TEST_F(InputTest, MouseDeltasAreHeldWithinAFramesReach) {
    // The two X deltas add up to 6e38, beyond the largest float of about 3.4e38, so a plain sum
    // would be infinite. The scroll delta that is NaN must not wipe out the valid one before it;
    // the result is still the limit of 10000.
    Input::addMouseDelta(3e38f, -3e38f, 3e38f);
    Input::addMouseDelta(3e38f, -3e38f, std::numeric_limits<float>::quiet_NaN());
    Input::beginFrame(0.02f);
    EXPECT_EQ(Input::getAxis("Mouse X"), 10000.0f);
    EXPECT_EQ(Input::getAxis("Mouse Y"), -10000.0f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 10000.0f);
}

TEST_F(InputTest, MouseDeltasLastExactlyOneFrame) {
    Input::addMouseDelta(3, 4, 1);
    // The scroll argument is left out and adds nothing: the frame reads 3 + 2 = 5, 4 - 1 = 3 and a
    // scroll of 1.
    Input::addMouseDelta(2, -1);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f); // not readable until the frame starts

    Input::beginFrame(0.02f);
    Input::addMouseDelta(10, 10, 10); // arrives during the frame, belongs to the next one
    EXPECT_EQ(Input::getAxis("Mouse X"), 5.0f);
    EXPECT_EQ(Input::getAxis("Mouse Y"), 3.0f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 1.0f);
    EXPECT_EQ(Input::getAxisRaw("Mouse X"), 5.0f); // deltas are never smoothed
    EXPECT_EQ(Input::getAxisRaw("Mouse Y"), 3.0f);

    // The new deltas replace those of the previous frame, so X reads 10 and not 15.
    Input::beginFrame(0.02f);
    EXPECT_EQ(Input::getAxis("Mouse X"), 10.0f);
    EXPECT_EQ(Input::getAxis("Mouse Y"), 10.0f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 10.0f);

    // No motion arrived since the last frame, so the deltas fall back to zero by themselves.
    Input::beginFrame(0.02f);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::getAxis("Mouse Y"), 0.0f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
}

// The position is a state and not a per-frame amount: it survives two beginFrame calls, and the
// motion of 5 is not added to it.
TEST_F(InputTest, PointerPositionIsNotADelta) {
    Input::setMousePosition(640, 360);
    Input::addMouseDelta(5, 5);
    Input::beginFrame(0.02f);
    Input::beginFrame(0.02f);
    EXPECT_EQ(Input::mouseX(), 640.0f);
    EXPECT_EQ(Input::mouseY(), 360.0f);
}

// ---- virtual and held axes ---------------------------------------------------------

TEST_F(InputTest, HeldAxisOverridesComputedValueUntilCleared) {
    Input::setKey(Key::D, true);
    Input::beginFrame(0.1f);
    // A hold applies at once, without waiting for beginFrame, and replaces the 0.3 that the key
    // had reached.
    Input::holdAxis("Horizontal", 0.5f);
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(Input::getAxis("Horizontal"), 0.5f) << "frame " << f;
        EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.5f) << "frame " << f;
        Input::beginFrame(0.1f);
    }
    Input::clearVirtualAxis("Horizontal");
    // Smoothing kept running underneath: six frames of D reach full.
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 1.0f);
}

// Values set by name are readable immediately and are not smoothed. Names are case-sensitive, and
// an unknown or empty name reads 0 instead of failing.
TEST_F(InputTest, VirtualAxesAreReadByNameAndHeldWins) {
    Input::setVirtualAxis("Steer", 0.25f);
    EXPECT_EQ(Input::getAxis("Steer"), 0.25f);
    EXPECT_EQ(Input::getAxisRaw("Steer"), 0.25f);
    EXPECT_EQ(Input::getAxis("steer"), 0.0f);
    EXPECT_EQ(Input::getAxis("Unknown"), 0.0f);
    EXPECT_EQ(Input::getAxis(""), 0.0f);

    Input::setVirtualAxis("Mouse X", -2.0f); // overrides the mouse too, unclamped
    Input::addMouseDelta(7, 0);
    Input::beginFrame(0.02f);
    EXPECT_EQ(Input::getAxis("Mouse X"), -2.0f);

    // A scenario hold must not be undone by the on-screen control writing every frame.
    Input::holdAxis("Steer", -1.0f);
    // The write is accepted but stays hidden while the hold is in place.
    Input::setVirtualAxis("Steer", 0.75f);
    EXPECT_EQ(Input::getAxis("Steer"), -1.0f);
    Input::holdAxis("Steer", 0.125f);
    EXPECT_EQ(Input::getAxis("Steer"), 0.125f);

    // Clearing removes the hold and the value written under it, so the axis reads 0 and does not
    // fall back to 0.75.
    Input::clearVirtualAxis("Steer");
    EXPECT_EQ(Input::getAxis("Steer"), 0.0f);
    EXPECT_EQ(Input::getAxisRaw("Steer"), 0.0f);
}

TEST_F(InputTest, AxisNamesLongerThanTheLimitAreRejected) {
    // A name of exactly the maximum length is still accepted. The longer one differs only in its
    // last character, so cutting it to fit would make both the same axis.
    const std::string longest(Input::kMaxAxisNameLength, 'x');
    const std::string tooLong = longest + "y";
    Input::setVirtualAxis(longest, 0.5f);
    Input::setVirtualAxis(tooLong, 0.9f);
    Input::holdAxis(tooLong, 0.9f);
    EXPECT_EQ(Input::getAxis(longest), 0.5f); // not clobbered by a truncated alias
    EXPECT_EQ(Input::getAxis(tooLong), 0.0f);
}

TEST_F(InputTest, NamedAxisTableIsFixedCapacity) {
    auto name = [](std::size_t i) { return "axis" + std::to_string(i); };
    // The values start at 1 because a missing axis reads 0; a dropped entry would otherwise look
    // like a stored one.
    for (std::size_t i = 0; i < Input::kMaxNamedAxes; ++i)
        Input::setVirtualAxis(name(i), static_cast<float>(i + 1));
    const std::string extra = name(Input::kMaxNamedAxes);
    // The table is full, so the new name is dropped without an error and reads 0 like any unknown
    // axis.
    Input::setVirtualAxis(extra, 99.0f);
    EXPECT_EQ(Input::getAxis(extra), 0.0f);

    // Rewriting an existing name needs no new slot.
    Input::setVirtualAxis(name(3), -4.0f);
    EXPECT_EQ(Input::getAxis(name(3)), -4.0f);

    // Clearing a name frees its slot. The hold that follows takes it, which shows that held and
    // virtual axes share one capacity.
    Input::clearVirtualAxis(name(0));
    Input::holdAxis(extra, 99.0f);
    EXPECT_EQ(Input::getAxis(extra), 99.0f);
    // Entry 0 was cleared and entry 3 rewritten. The rest must keep their own values after a slot
    // was freed and used again.
    for (std::size_t i = 1; i < Input::kMaxNamedAxes; ++i)
        if (i != 3) {
            EXPECT_EQ(Input::getAxis(name(i)), static_cast<float>(i + 1)) << name(i);
        }
}

// ---- key names ---------------------------------------------------------------------

TEST_F(InputTest, EveryKeyNameRoundTrips) {
    // The round trip also proves the names unique: if two keys shared one, the name could parse
    // back to just one of them. None is included, since it has a name like the real keys.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key k = static_cast<Key>(i);
        const std::string_view n = keyName(k);
        EXPECT_FALSE(n.empty()) << i;
        EXPECT_EQ(keyFromName(n), std::optional<Key>(k)) << n;
    }
    EXPECT_EQ(keyName(Key::Count), "");
}

TEST_F(InputTest, KeyNamesParse) {
    struct Case {
        std::string_view name;
        std::optional<Key> key;
    };
    // Full names must match exactly, including case, so "leftshift" fails. Single characters are a
    // shortcut: letters work in either case and digits map to the Alpha keys. The shortcut needs
    // the whole string to be one character, so "WW", "W " and "10" are refused and not read by
    // their first character.
    const Case cases[] = {
        {"None", Key::None},
        {"LeftShift", Key::LeftShift},
        {"PageUp", Key::PageUp},
        {"Keypad0", Key::Keypad0},
        {"F12", Key::F12},
        {"BackQuote", Key::BackQuote},
        {"W", Key::W},
        {"w", Key::W},
        {"a", Key::A},
        {"z", Key::Z},
        {"0", Key::Alpha0},
        {"7", Key::Alpha7},
        {"9", Key::Alpha9},
        {"", std::nullopt},
        {"leftshift", std::nullopt},
        {"LEFTSHIFT", std::nullopt},
        {"space", std::nullopt},
        {"WW", std::nullopt},
        {"W ", std::nullopt},
        {"10", std::nullopt},
        {"F13", std::nullopt},
        {"Count", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromName(c.name), c.key) << '"' << c.name << '"';
    EXPECT_EQ(keyName(Key::LeftShift), "LeftShift");
    EXPECT_EQ(keyName(Key::None), "None");
}

// ---- reset -------------------------------------------------------------------------

TEST_F(InputTest, ResetReleasesEverythingWithoutEdges) {
    // Leaves something in each kind of state before the reset: a key and a stick already seen by a
    // frame, mouse deltas and a key still queued, a pointer position, a virtual axis and a hold.
    Input::setKey(Key::W, true);
    Input::setGamepadAxis(GamepadAxis::LeftX, 0.8f);
    Input::beginFrame(0.1f);
    Input::addMouseDelta(1, 2, 3);
    Input::setMousePosition(5, 6);
    Input::setVirtualAxis("Steer", 0.5f);
    Input::holdAxis("Vertical", 0.5f);
    Input::setKey(Key::E, true); // pending, not yet seen

    // The getters read zero straight away, without a beginFrame in between.
    Input::reset();
    EXPECT_FALSE(Input::getKey(Key::W));
    EXPECT_FALSE(Input::getKeyDown(Key::W));
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::getAxis("Steer"), 0.0f);
    EXPECT_EQ(Input::mouseX(), 0.0f);
    EXPECT_EQ(Input::mouseY(), 0.0f);

    // The first frame after a reset is where leftovers would show: W could report a release
    // because it was held before, and E could report its queued press. Neither may happen.
    Input::beginFrame(0.1f);
    for (Key k : {Key::W, Key::E}) {
        EXPECT_FALSE(Input::getKey(k)) << keyName(k);
        EXPECT_FALSE(Input::getKeyUp(k)) << keyName(k);
        EXPECT_FALSE(Input::getKeyDown(k)) << keyName(k);
    }
    EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);

    // The physical state was cleared too, so pressing again is a fresh press.
    Input::setKey(Key::W, true);
    Input::beginFrame(0.1f);
    EXPECT_TRUE(Input::getKeyDown(Key::W));
}

// ---- pointer motion into mouse axes --------------------------------------------------

// A pixel of motion is 0.04 axis units at sensitivity 1 (0.2 degrees of orbit yaw), scaled by
// the sensitivity (clamped to its range); with the default hold-to-look setting motion counts
// only while the right button is held, and a locked cursor counts every motion.
TEST_F(InputTest, PointerMotionScalesByTheSensitivityAndCountsOnlyWhileLooking) {
    struct Case {
        const char* name;
        MouseLook mode;
        bool rightHeld;
        float sensitivity;
        float expectX, expectY;
    };
    // The motion is 100 by -50 pixels, so at sensitivity 1 the axes read 100 * 0.04 = 4 and -50 *
    // 0.04 = -2. The clamped rows show the range: a request of 100 gives 20, which is sensitivity
    // 5, and a request of 0 gives 0.4, which is 0.1.
    const Case cases[] = {
        {"free pointer, no look", MouseLook::HoldRightButton, false, 1, 0, 0},
        {"right button held", MouseLook::HoldRightButton, true, 1, 4, -2},
        {"locked cursor", MouseLook::LockedCursor, false, 1, 4, -2},
        {"half sensitivity", MouseLook::LockedCursor, false, 0.5f, 2, -1},
        {"clamped high", MouseLook::LockedCursor, false, 100, 20, -10},
        {"clamped low", MouseLook::LockedCursor, false, 0, 0.4f, -0.2f},
        {"NaN keeps 1", MouseLook::LockedCursor, false, std::nanf(""), 4, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::reset();
        Input::setMouseLook(c.mode);
        Input::setMouseSensitivity(c.sensitivity);
        // Mouse1 is the right button. Its press and the motion arrive before the same beginFrame,
        // so motion already counts in the frame of the press.
        Input::setKey(Key::Mouse1, c.rightHeld);
        Input::addPointerMotion(100, -50);
        Input::beginFrame(0.016f);
        EXPECT_NEAR(Input::getAxis("Mouse X"), c.expectX, 1e-4f);
        EXPECT_NEAR(Input::getAxis("Mouse Y"), c.expectY, 1e-4f);
    }
}

TEST_F(InputTest, ScriptedMouseUnitsIgnoreTheSensitivityAndResetRestoresTheDefaults) {
    Input::setMouseSensitivity(3);
    Input::setMouseLook(MouseLook::LockedCursor);
    // These deltas are already in axis units, so the sensitivity of 3 must not multiply them as it
    // would pointer motion.
    Input::addMouseDelta(1, 2);
    Input::beginFrame(0.016f);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 1);
    EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), 2);
    Input::reset();
    EXPECT_FLOAT_EQ(Input::mouseSensitivity(), 1);
    EXPECT_EQ(Input::mouseLook(), MouseLook::HoldRightButton);
    // The default mode needs the right button, which is not held after a reset.
    EXPECT_FALSE(Input::mouseLookActive());
}

} // namespace
} // namespace sw
