// The arcade car's pure steps (gearbox, revs, traction control, speed cap), its guards on
// short wheel lists and a zero top speed, and the pedals' log lines, on small scenes.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Engine.h"
#include "game/car/NewCarController.h"
#include "game/car/NewCarUserControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sw;

namespace {

// ---- gearbox --------------------------------------------------------------------------

struct GearCase {
    // gear is an index from 0 to 4, f is the speed as a share of the top speed, and next is the
    // index a single call must return.
    int gear;
    float f;
    int next;
};

class GearTable : public ::testing::TestWithParam<GearCase> {};

TEST_P(GearTable, OneChangeAtMostPerCallAtTheBandEdges) {
    const GearCase& c = GetParam();
    EXPECT_EQ(NewCarController::nextGear(c.gear, c.f), c.next) << "gear " << c.gear << " at f " << c.f;
}

// With five gears, gear g covers f from g/5 to (g+1)/5. Both edges belong to the band: 0.2 holds
// gear 0 and gear 1 alike, while 0.21 shifts 0 up and 0.39 shifts 2 down. One call moves one index
// at most, so 0.9 takes gear 0 just to 1. The ends hold: 1.5 leaves 4 alone and -1 leaves 0 alone.
INSTANTIATE_TEST_SUITE_P(Car, GearTable,
                         ::testing::Values(GearCase{0, 0, 0}, GearCase{0, 0.2f, 0}, GearCase{0, 0.21f, 1},
                                           GearCase{0, 0.9f, 1}, GearCase{1, 0.9f, 2}, GearCase{3, 0.9f, 4},
                                           GearCase{4, 1.5f, 4}, GearCase{2, 0.39f, 1}, GearCase{2, 0.0f, 1},
                                           GearCase{1, 0.2f, 1}, GearCase{0, -1.0f, 0}));

// Each result is fed back as the next call's gear, so at 0.9 the index runs 0, 1, 2, 3, 4; gear 3
// ends at 0.8, which 0.9 exceeds. The limit of ten calls turns a box that gets stuck into a failed
// count instead of an endless loop.
TEST(CarGearbox, FromFirstAtNinetyPercentTakesFourCallsToTop) {
    int g = 0, calls = 0;
    while (g < 4 && calls < 10) {
        g = NewCarController::nextGear(g, 0.9f);
        ++calls;
    }
    EXPECT_EQ(calls, 4);
}

// ---- revs ------------------------------------------------------------------------------

struct RevCase {
    // gearFactor places the revs inside the gear, 0 at its low point and 1 at its high point. For
    // gear 2 at boundary 0.5 those points are 0.32 and 0.7, so a factor of 0.5 gives 0.32 + 0.5 ·
    // 0.38 = 0.51.
    int gear;
    float gearFactor, boundary, revs;
};

class RevTable : public ::testing::TestWithParam<RevCase> {};

TEST_P(RevTable, RevsRunFromTheGearsLowToHighPoint) {
    const RevCase& c = GetParam();
    EXPECT_NEAR(NewCarController::revsFor(c.gear, c.gearFactor, c.boundary), c.revs, 1e-5f);
}

// boundary 1: low = CurveFactor(g), high = 1. boundary 0.5, gear 2: g 0.4, low = 0.5 · 0.64,
// high = 0.5 + 0.5 · 0.4.
INSTANTIATE_TEST_SUITE_P(Car, RevTable,
                         ::testing::Values(RevCase{0, 0, 1, 0}, RevCase{0, 1, 1, 1}, RevCase{0, 0.5f, 1, 0.5f},
                                           RevCase{2, 0, 1, 0.64f}, RevCase{4, 0, 1, 0.96f}, RevCase{2, 0, 0.5f, 0.32f},
                                           RevCase{2, 1, 0.5f, 0.7f}, RevCase{2, 0.5f, 0.5f, 0.51f}));

// The curve values fit 1 - (1 - x)², so 0.5 gives 1 - 0.25 = 0.75. ULerp goes on past its end: 2 +
// 1.5 · (4 - 2) = 5.
TEST(CarCurves, CurveFactorAndUnclampedLerp) {
    EXPECT_FLOAT_EQ(NewCarController::CurveFactor(0), 0);
    EXPECT_FLOAT_EQ(NewCarController::CurveFactor(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(NewCarController::CurveFactor(1), 1);
    EXPECT_FLOAT_EQ(NewCarController::ULerp(2, 4, 1.5f), 5) << "not clamped";
    // Gear 1 spans 0.2 to 0.4, so 0.3 lies halfway. For 0.9 the raw position would be 0.7 / 0.2 =
    // 3.5; it is held at 1, because ULerp would carry an unclamped factor past the gear's high
    // point.
    EXPECT_FLOAT_EQ(NewCarController::gearBandPosition(1, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(NewCarController::gearBandPosition(1, 0.9f), 1) << "clamped to the band";
}

// ---- traction control -------------------------------------------------------------------

struct TorqueCase {
    // gtest takes the case's test name from this, so it must be unique in its table and made of
    // letters and digits.
    const char* name;
    float current, slip, tc, result;
};

class TorqueTable : public ::testing::TestWithParam<TorqueCase> {};

TEST_P(TorqueTable, TrimsWhenSlippingAndClimbsBackToFull) {
    const TorqueCase& c = GetParam();
    EXPECT_FLOAT_EQ(NewCarController::adjustedTorque(c.current, c.slip, 0.3f, c.tc, 2500), c.result);
}

// One call moves the torque by 10 · tc, down when the slip is at or above 0.3 and up otherwise. A
// torque already below zero climbs even while slipping: 5 drops to -5, and the next call brings -5
// back to 5, so trimming cannot run away downwards. The climb stops at the full 2500, where 2495 +
// 10 would pass it.
INSTANTIATE_TEST_SUITE_P(
    Car, TorqueTable,
    ::testing::Values(TorqueCase{"GripClimbs", 1000, 0.1f, 1, 1010}, TorqueCase{"AtTheLimitTrims", 1000, 0.3f, 1, 990},
                      TorqueCase{"MayGoBelowZero", 5, 0.5f, 1, -5}, TorqueCase{"BelowZeroOnlyClimbs", -5, 0.5f, 1, 5},
                      TorqueCase{"CappedAtFull", 2495, 0, 1, 2500}, TorqueCase{"HalfStrength", 1000, 0, 0.5f, 1005}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- speed cap --------------------------------------------------------------------------

struct CapCase {
    const char* name;
    Vector3 v;
    SpeedType unit;
    // The cap is in the case's unit while v and result are in metres per second, so it has to be
    // converted before the two can be compared.
    float top;
    Vector3 result;
};

class CapTable : public ::testing::TestWithParam<CapCase> {};

TEST_P(CapTable, SlowsToTheCapKeepingTheDirection) {
    const CapCase& c = GetParam();
    const Vector3 r = NewCarController::cappedVelocity(c.v, c.unit, c.top);
    EXPECT_NEAR(r.x, c.result.x, 1e-3f);
    EXPECT_NEAR(r.y, c.result.y, 1e-3f);
    EXPECT_NEAR(r.z, c.result.z, 1e-3f);
}

// 200 mph is 89.408 m/s and 200 km/h is 55.556 m/s. A velocity over the cap is scaled as a whole:
// (60, 0, 80) has length 100, so each part is multiplied by 0.89408. A zero cap must give a plain
// zero vector, and a unit that is neither MPH nor KPH leaves the velocity as it was.
INSTANTIATE_TEST_SUITE_P(
    Car, CapTable,
    ::testing::Values(CapCase{"MphCap", {0, 0, 100}, SpeedType::MPH, 200, {0, 0, 89.408f}},
                      CapCase{"MphDirectionKept", {60, 0, 80}, SpeedType::MPH, 200, {53.645f, 0, 71.526f}},
                      CapCase{"MphBelowCapUntouched", {0, 0, 80}, SpeedType::MPH, 200, {0, 0, 80}},
                      CapCase{"KphCap", {0, 0, 100}, SpeedType::KPH, 200, {0, 0, 55.556f}},
                      CapCase{"ZeroTopStops", {3, 0, 4}, SpeedType::MPH, 0, {0, 0, 0}},
                      CapCase{"OtherUnitCapsNothing", {0, 0, 100}, static_cast<SpeedType>(7), 200, {0, 0, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// At the KPH cap the MPH gearbox sees f ≈ 0.62: it never climbs past gear index 3.
TEST(CarGearbox, KphCapKeepsTheGearboxBelowTop) {
    // 55.556 m/s is about 124.3 mph, and 124.3 / 200 = 0.621. That is above 0.6, where gear 2
    // ends, but below 0.8, which gear 3 must pass to shift up, so ten calls settle at 3.
    const Vector3 v = NewCarController::cappedVelocity({0, 0, 100}, SpeedType::KPH, 200);
    const float f = v.magnitude() * NewCarController::kMph / 200;
    EXPECT_NEAR(f, 0.621f, 1e-3f);
    int g = 0;
    for (int i = 0; i < 10; ++i)
        g = NewCarController::nextGear(g, f);
    EXPECT_EQ(g, 3);
}

// ---- on a body --------------------------------------------------------------------------

struct CarRig {
    // Declared first, so it is destroyed after the other members; the raw pointers below refer to
    // objects in its scene.
    Engine engine;
    SceneObject* car = nullptr;
    NewCarController* ctl = nullptr;
    std::vector<Wheel*> wheels;

    // nWheels must lie between 0 and 4, since there are four mounting places. Input is shared
    // static state, so it is cleared both here and in the destructor.
    explicit CarRig(int nWheels) {
        Input::reset();
        Scene& s = engine.scene();
        SceneObject* g = s.createObject("Ground");
        g->transform().setPosition({0, -0.5f, 0});
        // One unit high and centred at -0.5, so the surface of the ground is at y = 0.
        g->addComponent<BoxCollider>()->size = {200, 1, 200};
        car = s.createObject("Car");
        car->transform().setPosition({0, 0.7f, 0});
        car->addComponent<RigidBody>()->mass = 1000;
        car->addComponent<BoxCollider>()->size = {1.8f, 0.5f, 4};
        // The front pair comes first, then the rear pair. The handbrake test relies on indices 2
        // and 3 being the rear wheels.
        const Vector3 at[4] = {
            {-0.85f, -0.15f, 1.35f}, {0.85f, -0.15f, 1.35f}, {-0.85f, -0.15f, -1.35f}, {0.85f, -0.15f, -1.35f}};
        std::vector<Ref<Wheel>> refs;
        std::vector<Ref<SceneObject>> models;
        for (int i = 0; i < nWheels; ++i) {
            SceneObject* o = s.createObject("W" + std::to_string(i), car);
            o->transform().setLocalPosition(at[i]);
            auto* w = o->addComponent<Wheel>();
            w->radius = 0.35f;
            wheels.push_back(w);
            refs.push_back(w);
            models.push_back(s.createObject("M" + std::to_string(i), car));
        }
        ctl = car->addComponent<NewCarController>();
        // Both lists get nWheels entries in the same order, so a wheel and its model share an
        // index. They are filled before the first frame runs.
        ctl->m_WheelColliders = refs;
        ctl->m_WheelMeshes = models;
    }
    ~CarRig() { Input::reset(); }
    // A copy would keep pointers into the other rig's scene.
    CarRig(const CarRig&) = delete;
    CarRig& operator=(const CarRig&) = delete;
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(Time::kFixedStep);
    }
};

TEST(CarController, CreationSetsTheUnlimitedHandbrakeAndTheStartingTorque) {
    CarRig rig(4);
    rig.steps(1);
    EXPECT_EQ(NewCarController::Instance.get(), rig.ctl);
    EXPECT_EQ(rig.ctl->m_MaxHandbrakeTorque, std::numeric_limits<float>::max());
    // The start is the full torque less the traction control share: 2500 - 1250 = 1250.
    EXPECT_FLOAT_EQ(rig.ctl->currentTorque(), 2500 - 0.5f * 2500);
    EXPECT_EQ(rig.ctl->m_Downforce, 100);
    EXPECT_EQ(rig.ctl->m_Topspeed, 200);
    EXPECT_EQ(NewCarController::NoOfGears, 5);
}

// Traction control with strength 1 starts from 0 and climbs 40 a Move on four gripping wheels.
TEST(CarController, TractionControlClimbsTenPerDrivenWheelPerMove) {
    CarRig rig(4);
    rig.ctl->m_TractionControl = 1;
    rig.steps(1);
    // Run again by hand so that the starting torque is worked out from strength 1: 2500 - 1 · 2500
    // = 0. The two Moves below then count up from a known value.
    rig.ctl->onCreate();
    EXPECT_FLOAT_EQ(rig.ctl->currentTorque(), 0);
    rig.ctl->Move(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(rig.ctl->currentTorque(), 40);
    rig.ctl->Move(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(rig.ctl->currentTorque(), 80);
}

TEST(CarController, HandbrakePutsTheUnlimitedTorqueOnTheRearPairOnly) {
    CarRig rig(4);
    rig.steps(1);
    // The arguments are steering, throttle, foot brake and handbrake.
    rig.ctl->Move(0, 0, 0, 1);
    EXPECT_EQ(rig.wheels[2]->brakeTorque, std::numeric_limits<float>::max());
    EXPECT_EQ(rig.wheels[3]->brakeTorque, std::numeric_limits<float>::max());
    EXPECT_EQ(rig.wheels[0]->brakeTorque, 0);
    // The brake torque is the largest float, so further arithmetic on it could overflow to
    // infinity; twenty frames check that none of this reaches the car's position.
    rig.steps(20);
    EXPECT_TRUE(std::isfinite(rig.car->transform().position().y));
}

// Short wheel lists and a zero top speed: every slot past the list is skipped (ASan would
// catch a read past it) and nothing turns into NaN.
TEST(CarController, FewerWheelsThanSlotsAndZeroTopSpeedAreSafe) {
    // The handbrake acts on wheels 2 and 3: a list of three has one of them, and lists of two or
    // none have neither. colWheels claims six wheels in each case.
    for (int n : {0, 2, 3}) {
        CarRig rig(n);
        rig.ctl->colWheels = 6;
        // A speed divided by this would be infinite or, at rest, NaN. Gear and revs are both
        // derived from that share, so both are checked below.
        rig.ctl->m_Topspeed = 0;
        rig.steps(1);
        for (int i = 0; i < 30; ++i) {
            rig.ctl->Move(1, 1, 0, 1);
            rig.steps(1);
        }
        EXPECT_EQ(rig.ctl->gear(), 0) << n;
        EXPECT_TRUE(std::isfinite(rig.ctl->revs())) << n;
        EXPECT_TRUE(std::isfinite(rig.car->transform().position().y)) << n;
        std::vector<std::string> warnings;
        NewCarController::checkWheels(*rig.ctl, warnings);
        EXPECT_EQ(warnings.size(), 2u) << n;
    }
}

TEST(CarController, MoveClampsAndIgnoresNonNumbers) {
    CarRig rig(4);
    rig.steps(1);
    // The foot brake is passed as a negative number, so -7 becomes a brake input of 1.
    rig.ctl->Move(5, 3, -7, 0);
    EXPECT_FLOAT_EQ(rig.ctl->accelInput(), 1);
    EXPECT_FLOAT_EQ(rig.ctl->brakeInput(), 1);
    // NaN fails every ordered comparison, so an ordinary clamp can let it through; here it has to
    // read as 0.
    rig.ctl->Move(NAN, NAN, NAN, NAN);
    EXPECT_FLOAT_EQ(rig.ctl->accelInput(), 0);
    EXPECT_FLOAT_EQ(rig.ctl->brakeInput(), 0);
    EXPECT_FLOAT_EQ(rig.ctl->CurrentSteerAngle(), 0) << "no steering wheel: no steer";
}

// ---- pedals -----------------------------------------------------------------------------

TEST(CarPedals, PressLogsTheCarsThrottleThenGasDownAndWithNoCarGasDownAlone) {
    {
        Engine engine;
        SceneObject* o = engine.scene().createObject("Accel");
        auto* btn = o->addComponent<AccelBtn>();
        engine.frame(Time::kFixedStep);
        // Instance is static, so it is emptied to make sure the press finds no car.
        NewCarController::Instance = Ref<NewCarController>();
        LogCapture log;
        btn->pointerDown();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "GasDown");
        EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1) << "the pedal holds the bridge's axis";
        btn->pointerUp();
        EXPECT_TRUE(log.contains("GasUp"));
        EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0);
    }
    {
        CarRig rig(4);
        SceneObject* o = rig.engine.scene().createObject("Accel");
        auto* btn = o->addComponent<AccelBtn>();
        rig.steps(1);
        // Sets the throttle that the press will log. The capture starts after this call, so the
        // two expected lines come from the press alone.
        rig.ctl->Move(0, 0.25f, 0, 0);
        LogCapture log;
        btn->pointerDown();
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0], "0.25");
        EXPECT_EQ(log.lines()[1], "GasDown");
        btn->pointerUp();
    }
}

TEST(CarPedals, BrakeWinsOverTheAcceleratorAndHidingReleases) {
    Engine engine;
    auto* accel = engine.scene().createObject("Accel")->addComponent<AccelBtn>();
    SceneObject* brakeObj = engine.scene().createObject("Brake");
    auto* brake = brakeObj->addComponent<Brake_btn>();
    engine.frame(Time::kFixedStep);
    accel->pointerDown();
    brake->pointerDown();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), -1);
    // Hiding the brake stands in for a missing pointerUp. The accelerator is still held, so the
    // axis goes from -1 to 1 and not to 0.
    brakeObj->setActive(false);
    EXPECT_FALSE(brake->held());
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1);
    accel->pointerUp();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0);
    Input::reset();
}

} // namespace
