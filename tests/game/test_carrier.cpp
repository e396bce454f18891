// Wheel drivetrains of the truck and crane carrier, the ride height and the speed needle,
// on small scenes built in code.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Engine.h"
#include "game/carrier/CarControllerCrane.h"
#include "game/carrier/CarControllerEX.h"
#include "game/carrier/CarControllerTruck.h"
#include "game/carrier/ComponentCache.h"
#include "game/carrier/DriveInput.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/UISpeedTractor.h"
#include "tests/audio/WavFile.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sw;

namespace {

/// A body on one front and one rear wheel (each with a model), and a KeyController.
template <class Drive> struct Rig {
    // The scene in this engine holds everything the pointers below refer to, so the pointers are
    // good for as long as the rig lives.
    Engine engine;
    SceneObject* car = nullptr;
    Drive* drive = nullptr;
    Wheel* front = nullptr;
    Wheel* rear = nullptr;
    SceneObject* frontModel = nullptr;
    SceneObject* rearModel = nullptr;
    KeyController* keys = nullptr;

    // The default height lets the car settle on the ground, whose surface is at y = 0. Tests that
    // need hanging wheels pass a greater height and no ground, and make the body kinematic so that
    // it does not fall.
    explicit Rig(float height = 0.7f, bool ground = true) {
        Input::reset();
        // The current needle is static and outlives a scene, so one left by an earlier test is
        // dropped before this rig runs.
        UISpeedTractor::thisSpeed.reset();
        Scene& s = engine.scene();
        if (ground) {
            SceneObject* g = s.createObject("Ground");
            g->transform().setPosition({0, -0.5f, 0});
            g->addComponent<BoxCollider>()->size = {200, 1, 200};
        }
        SceneObject* k = s.createObject("Keys");
        // Binds the keys that the tests press: Space for the handbrake, H for the horn, U and J
        // for raising and lowering.
        keys = k->addComponent<KeyController>();
        keys->handBrake = Key::Space;
        keys->beepSound = Key::H;
        keys->uPTruckLift = Key::U;
        keys->downTruckLift = Key::J;

        car = s.createObject("Car");
        car->transform().setPosition({0, height, 0});
        auto* body = car->addComponent<RigidBody>();
        body->mass = 800;
        car->addComponent<BoxCollider>()->size = {1.6f, 0.5f, 3.0f};
        front = wheel("FL", {0, -0.1f, 1.2f});
        rear = wheel("RL", {0, -0.1f, -1.2f});
        frontModel = model("FLModel", {0, -0.1f, 1.2f});
        rearModel = model("RLModel", {0, -0.1f, -1.2f});
        drive = car->addComponent<Drive>();
        drive->rg = body;
        // One wheel and one model at each end give two records, the front at wheels()[0] and the
        // rear at wheels()[1]. Tests that change these lists do so before the first frame, when
        // the records are built.
        drive->WColForward = {front};
        drive->WColBack = {rear};
        drive->wheelsF = {frontModel};
        drive->wheelsB = {rearModel};
        drive->wheelRadius = 0.4f;
        // The assignment is compiled just for drive types that have this member, which lets one
        // rig serve all the variants.
        if constexpr (requires { drive->keyControllerScript; }) drive->keyControllerScript = keys;
    }
    ~Rig() {
        Input::reset(); // held axes and keys must not leak into other tests
        UISpeedTractor::thisSpeed.reset();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    // Parents the wheel to the car, so car must exist before this is called. The radius matches
    // the drive's wheelRadius of 0.4, which the model height test depends on.
    Wheel* wheel(const std::string& name, Vector3 at) {
        SceneObject* o = engine.scene().createObject(name, car);
        o->transform().setLocalPosition(at);
        auto* w = o->addComponent<Wheel>();
        w->radius = 0.4f;
        w->spring = 30000;
        return w;
    }
    SceneObject* model(const std::string& name, Vector3 at) {
        SceneObject* o = engine.scene().createObject(name, car);
        o->transform().setLocalPosition(at);
        return o;
    }
    // Each frame lasts one fixed step, so n frames advance the physics by n steps; DriverTable
    // relies on this when it counts how often the driver was asked.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(Time::kFixedStep);
    }
};

// ---- CarMove -------------------------------------------------------------------------------

struct CarMoveCase {
    const char* name;
    float firstAccel; ///< a step given before the one checked
    float accel, steer;
    // Held means that the key is down during the checked call. Released means that it was down in
    // the frame before and has just gone up.
    bool handBrakeHeld, handBrakeReleased;
    float frontSteer, rearBrake, rearMotor;
};

class CarMoveTable : public ::testing::TestWithParam<CarMoveCase> {};

TEST_P(CarMoveTable, SetsSteerBrakeAndMotorOnTheRightWheels) {
    const CarMoveCase& c = GetParam();
    Rig<CarControllerCrane> rig;
    rig.steps(1); // first frame builds the wheel records
    // Leaves a motor torque behind, so that the coasting rows can tell a torque that is kept from
    // one that is set to zero.
    rig.drive->CarMove(c.firstAccel, 0);
    if (c.handBrakeHeld || c.handBrakeReleased) {
        Input::setKey(Key::Space, true);
        Input::beginFrame(0.02f);
    }
    // The press above had a frame of its own, so this second beginFrame makes the key's release
    // visible to the next CarMove. With both changes in one frame there would be no held key to
    // release.
    if (c.handBrakeReleased) {
        Input::setKey(Key::Space, false);
        Input::beginFrame(0.02f);
    }
    rig.drive->CarMove(c.accel, c.steer);
    EXPECT_FLOAT_EQ(rig.front->steerAngle, c.frontSteer);
    EXPECT_FLOAT_EQ(rig.rear->steerAngle, 0) << "rear wheels never steer";
    EXPECT_FLOAT_EQ(rig.rear->brakeTorque, c.rearBrake);
    EXPECT_FLOAT_EQ(rig.rear->motorTorque, c.rearMotor);
    EXPECT_FLOAT_EQ(rig.front->brakeTorque, 0) << "front wheels are never braked";
    EXPECT_FLOAT_EQ(rig.front->motorTorque, 0) << "front wheels are never driven";
    // SoundCar later reads starSCar to choose the pitch it eases towards, so CarMove has to store
    // the throttle it was given.
    EXPECT_FLOAT_EQ(rig.drive->starSCar, c.accel);
}

// Motor torque is 25 · accel and steering is 30 degrees · steer, so 0.5 gives 12.5 and 15. With no
// throttle the rear is braked at 980 and the last motor torque stays: 0.6 leaves 15. A held
// handbrake replaces the 980 with 50, even under throttle. The frame of its release clears the
// brake and sets the motor from the current throttle, so a release while coasting gives 0 and not
// the earlier 25.
INSTANTIATE_TEST_SUITE_P(
    Drivetrain, CarMoveTable,
    ::testing::Values(CarMoveCase{"FullThrottle", 0, 1, 0, false, false, 0, 0, 25},
                      CarMoveCase{"ReverseIsNegativeTorque", 0, -1, 0, false, false, 0, 0, -25},
                      CarMoveCase{"CoastingBrakesAndKeepsLastMotor", 0.6f, 0, 0, false, false, 0, 980, 15},
                      CarMoveCase{"HandbrakeWhileCoastingIsWeaker", 1, 0, 0, true, false, 0, 50, 25},
                      CarMoveCase{"HandbrakeOverThrottle", 0, 1, 0, true, false, 0, 50, 25},
                      CarMoveCase{"HandbrakeReleasedDuringThrottle", 0, 0.5f, 0, false, true, 0, 0, 12.5f},
                      CarMoveCase{"HandbrakeReleasedWhileCoasting", 1, 0, 0, false, true, 0, 0, 0},
                      CarMoveCase{"SteerRight", 0, 0, 1, false, false, 30, 980, 0},
                      CarMoveCase{"SteerLeft", 0, 0, -1, false, false, -30, 980, 0},
                      CarMoveCase{"HalfSteer", 0, 0.2f, 0.5f, false, false, 15, 0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarMoveBindings, UnboundHandbrakeNeverBrakesAndPlainVariantUsesLeftShift) {
    {
        Rig<CarControllerCrane> rig;
        // With no key bound, pressing Space must do nothing: the full throttle below leaves the
        // rear brake at 0, where a working handbrake would give 50.
        rig.keys->handBrake = Key::None;
        rig.steps(1);
        Input::setKey(Key::Space, true);
        Input::beginFrame(0.02f);
        rig.drive->CarMove(1, 0);
        EXPECT_FLOAT_EQ(rig.rear->brakeTorque, 0);
    }
    {
        Rig<CarControllerEX> rig;
        rig.steps(1);
        // The plain variant brakes on LeftShift itself, not on the key bound in KeyController,
        // which is Space in this rig.
        Input::setKey(Key::LeftShift, true);
        Input::beginFrame(0.02f);
        rig.drive->CarMove(1, 0);
        EXPECT_FLOAT_EQ(rig.rear->brakeTorque, 50);
    }
}

// ---- driver input -----------------------------------------------------------------------

/// A driver that hands over whatever the test sets.
class ScriptDriver : public DriveInputSource {
    SW_COMPONENT(ScriptDriver)
  public:
    // Handed over unchanged at each request until the test sets something else. The values are
    // throttle, steering and foot brake, followed by the handbrake flag.
    DriveInput next;
    int asked = 0;
    DriveInput driveInput() override {
        ++asked;
        return next;
    }
};
// Declared through SW_COMPONENT, so it needs a definition even though this driver has no fields to
// describe.
void ScriptDriver::describe(TypeBuilder<ScriptDriver>&) {}

// Unset leaves the machine without a driver. In the other three states one was assigned, and even
// if it is switched off or gone the machine must not fall back to the keyboard.
enum class DriverState { Unset, Driving, Disabled, Destroyed };

struct DriverCase {
    const char* name;
    DriverState state;
    DriveInput given; ///< what the driver hands over
    float frontSteer, rearBrake, rearMotor;
};

class DriverTable : public ::testing::TestWithParam<DriverCase> {};

// The keyboard holds full throttle, right steering and the handbrake throughout: only an
// unset driver lets it drive.
TEST_P(DriverTable, TheMachineDrivesFromItsDriverOnly) {
    const DriverCase& c = GetParam();
    Rig<CarControllerTruck> rig;
    SceneObject* seat = rig.engine.scene().createObject("Seat");
    auto* driver = seat->addComponent<ScriptDriver>();
    driver->next = c.given;
    if (c.state != DriverState::Unset) rig.drive->driver = driver;
    // Switched off before the first frame, so this driver never supplies any throttle and the rear
    // motor torque stays 0.
    if (c.state == DriverState::Disabled) driver->setEnabled(false);
    if (c.state == DriverState::Destroyed) rig.engine.scene().destroy(seat);
    // This step runs before any axis or key is held, and a live driver is already asked during it.
    // The second step below makes the count of two.
    rig.steps(1);
    Input::holdAxis("Vertical", 1);
    Input::holdAxis("Horizontal", 1);
    Input::setKey(Key::Space, true);
    rig.steps(1);
    EXPECT_FLOAT_EQ(rig.front->steerAngle, c.frontSteer);
    EXPECT_FLOAT_EQ(rig.rear->brakeTorque, c.rearBrake);
    EXPECT_FLOAT_EQ(rig.rear->motorTorque, c.rearMotor);
    if (c.state == DriverState::Driving) {
        EXPECT_EQ(driver->asked, 2) << "asked once per physics step";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivetrain, DriverTable,
    ::testing::Values(
        DriverCase{"UnsetDrivesFromKeysAndAxes", DriverState::Unset, {}, 30, 50, 25},
        DriverCase{"DriverReverses", DriverState::Driving, {-0.5f, -1, 0, false, false}, -30, 0, -12.5f},
        DriverCase{"DriverHandbrake", DriverState::Driving, {1, 0, 0, true, false}, 0, 50, 25},
        DriverCase{
            "FootBrakeAtFullTravelBrakesLikeCoasting", DriverState::Driving, {0.5f, 0, 1, false, false}, 0, 980, 12.5f},
        DriverCase{"FootBrakeNeverWeakensTheHandbrake", DriverState::Driving, {0, 0, 0.01f, true, false}, 0, 50, 0},
        DriverCase{"FootBrakeOverHandbrake", DriverState::Driving, {0, 0, 0.5f, true, false}, 0, 490, 0},
        DriverCase{"OutOfRangeIsClamped", DriverState::Driving, {4, -9, 0, false, false}, -30, 0, 25},
        DriverCase{"NotANumberReadsZero",
                   DriverState::Driving,
                   {std::nanf(""), std::nanf(""), std::nanf(""), false, false},
                   0,
                   980,
                   0},
        DriverCase{"SwitchedOffDriverHandsNothing", DriverState::Disabled, {1, 1, 0, false, false}, 0, 980, 0},
        // Driven one step before it went: coasting keeps that step's motor torque.
        DriverCase{"GoneDriverHandsNothing", DriverState::Destroyed, {1, 1, 0, false, false}, 0, 980, 25}),
    [](const auto& info) { return std::string(info.param.name); });

// Throttle 0.4 gives 25 · 0.4 = 10 of motor torque and steering 0.5 gives 15 degrees. No key or
// axis is held here, so these values can come from the driver alone.
TEST(DriverInput, TwoMachinesDriveApartAndThePlainVariantTakesADriverToo) {
    Rig<CarControllerEX> a;
    SceneObject* seat = a.engine.scene().createObject("Seat");
    auto* driver = seat->addComponent<ScriptDriver>();
    driver->next = {0.4f, 0.5f, 0, false, false};
    a.drive->driver = driver;
    a.steps(2);
    EXPECT_FLOAT_EQ(a.front->steerAngle, 15);
    EXPECT_FLOAT_EQ(a.rear->motorTorque, 10);
    EXPECT_FLOAT_EQ(a.drive->starSCar, 0.4f);
    EXPECT_GT(a.rear->rpm(), 0) << "the driver's throttle turns the wheels";
}

// ---- key chords --------------------------------------------------------------------------

struct ChordCase {
    const char* name;
    Key hold, direction;
    std::vector<Key> down;
    bool fires;
};

class ChordTable : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordTable, FiresOnlyWithBothKeysHeldInTheSameFrame) {
    const ChordCase& c = GetParam();
    Input::reset();
    for (Key k : c.down)
        Input::setKey(k, true);
    // Keys set above are taken in when the frame begins, so the chord is asked after this.
    Input::beginFrame(0.02f);
    EXPECT_EQ(KeyController::chordHeld(c.hold, c.direction), c.fires);
    Input::reset();
}

// Both keys have to be bound and down. An unbound key counts as not held, so a chord with
// Key::None on either side stays silent even when its other key is pressed. Binding the same key
// twice is allowed, and that one key then fires the chord.
INSTANTIATE_TEST_SUITE_P(Bindings, ChordTable,
                         ::testing::Values(ChordCase{"BothHeld", Key::K, Key::L, {Key::K, Key::L}, true},
                                           ChordCase{"DirectionAlone", Key::K, Key::L, {Key::L}, false},
                                           ChordCase{"HoldAlone", Key::K, Key::L, {Key::K}, false},
                                           ChordCase{"UnboundHold", Key::None, Key::L, {Key::L}, false},
                                           ChordCase{"UnboundDirection", Key::K, Key::None, {Key::K}, false},
                                           ChordCase{"OneKeyForBoth", Key::K, Key::K, {Key::K}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- wheel models ----------------------------------------------------------------------

TEST(UpdateWheels, AirborneModelHangsBelowItsStartHeight) {
    Rig<CarControllerTruck> rig(5.0f, /*ground*/ false);
    // Keeps the body at its height, so the wheels find no ground during the three steps.
    rig.car->getComponent<RigidBody>()->isKinematic = true;
    rig.rearModel->transform().setLocalPosition({0, 0.25f, -1.2f}); // start height 0.25
    rig.steps(3);
    // The drop of 0.1 is taken from the start height and not from the current one. If it were
    // subtracted anew each frame, three frames would end at -0.05 instead of 0.15.
    EXPECT_NEAR(rig.rearModel->transform().localPosition().y, 0.25f - 0.1f, 1e-5);
    EXPECT_NEAR(rig.rearModel->transform().localEulerAngles().z, 90, 1e-3);
}

// One turn a minute is 360 / 60 = 6 degrees a second. The loop adds up the same angle without
// wrapping and folds it into 0..360 at the end, to compare it with the rotation that the drive
// wraps as it goes.
TEST(UpdateWheels, ModelSpinsSixTimesRpmDegreesPerSecondWrappedInRange) {
    Rig<CarControllerTruck> rig;
    rig.drive->maxAccel = 400;
    rig.steps(30);
    Input::holdAxis("Vertical", 1);
    // Taken after the thirty settling steps, since the wheel may have turned already by then.
    float expected = rig.drive->wheels()[1].rotation;
    for (int i = 0; i < 300; ++i) {
        expected += Time::kFixedStep * rig.rear->rpm() * 6; // the rpm the next step reads
        rig.steps(1);
    }
    const float r = rig.drive->wheels()[1].rotation;
    EXPECT_GT(expected, 720) << "the test must wrap more than once";
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 360);
    EXPECT_NEAR(r, std::fmod(expected, 360.0f), 0.1f);
}

TEST(UpdateWheels, GroundedModelSitsItsRadiusAboveTheContactAndFollowsSteer) {
    Rig<CarControllerTruck> rig;
    Input::holdAxis("Horizontal", 0.5f);
    rig.steps(120);
    WheelHit hit;
    // The contact point is meaningful just when the wheel touches the ground, so the test stops
    // here if it does not.
    ASSERT_TRUE(rig.front->getGroundHit(hit));
    // Measured along the car's own up direction, so a slight lean of the body does not change the
    // distance. It should equal wheelRadius, 0.4.
    const float d = Vector3::dot(rig.frontModel->transform().position() - hit.point, rig.car->transform().up());
    EXPECT_NEAR(d, 0.4f, 0.01f);
    // Half of the steering axis is 0.5 · 30 = 15 degrees, and the model has to show the same angle
    // as the wheel.
    EXPECT_NEAR(rig.frontModel->transform().localEulerAngles().y, 15, 0.01f);
}

TEST(UpdateWheels, ModelListShorterThanWheelsPairsOnlyCommonIndices) {
    Rig<CarControllerCrane> rig;
    SceneObject* extra = rig.engine.scene().createObject("RR", rig.car);
    extra->transform().setLocalPosition({0.7f, -0.1f, -1.2f});
    auto* rr = extra->addComponent<Wheel>();
    rr->radius = 0.4f;
    // Set before the first frame, when the records are built. The front gives one pair and the
    // rear gives min(2, 1) = 1, so there are two records and rr stays without one.
    rig.drive->WColBack = {rig.rear, rr}; // two rear wheels, one rear model
    rig.steps(30);
    ASSERT_EQ(rig.drive->wheels().size(), 2u);
    EXPECT_EQ(rig.drive->wheels()[1].col.get(), rig.rear);
    EXPECT_EQ(rig.drive->wheels()[1].wheelTransform.get(), rig.rearModel);
}

// ---- speed needle ---------------------------------------------------------------------

struct NeedleCase {
    float speed;
    // The world angle as read back in 0..360, so a needle at -83.3 degrees appears as 276.7.
    float readBackZ;
};

class NeedleTable : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleTable, AngleFollowsSpeedAndFlattensParentTilt) {
    Engine engine;
    UISpeedTractor::thisSpeed.reset();
    SceneObject* dial = engine.scene().createObject("Dial");
    // A dial tilted on all three axes shows that the needle's angle is set in world space: x and y
    // must come out as 0 whatever the parent does.
    dial->transform().setEulerAngles({20, 45, 10});
    SceneObject* needle = engine.scene().createObject("Needle", dial);
    needle->addComponent<UISpeedTractor>();
    // The needle registers itself as the current one when it starts, so a frame has to pass before
    // ShowSpeed can reach it.
    engine.frame(0.02f);
    UISpeedTractor::ShowSpeed(GetParam().speed, 0, 29);
    const Vector3 e = needle->transform().eulerAngles();
    EXPECT_NEAR(e.z, GetParam().readBackZ, 0.01f);
    // Angles just under 360 mean almost 0. Adding 180, taking the remainder and subtracting 180
    // turns 359.99 into -0.01, which the tolerance accepts.
    EXPECT_NEAR(std::fmod(e.x + 180, 360) - 180, 0, 0.01f);
    EXPECT_NEAR(std::fmod(e.y + 180, 360) - 180, 0, 0.01f);
}

// The needle swings from 117.7 at speed 0 to -83.3 at 29, a span of 201 degrees. Half of the
// range, 14.5, gives 117.7 - 100.5 = 17.2. Speeds outside the range stop at its ends, so -4 reads
// like 0 and 80 like 29.
INSTANTIATE_TEST_SUITE_P(Speedometer, NeedleTable,
                         ::testing::Values(NeedleCase{0, 117.7f}, NeedleCase{14.5f, 17.2f}, NeedleCase{-4, 117.7f},
                                           NeedleCase{29, 276.7f}, NeedleCase{80, 276.7f}));

TEST(Speedometer, DestroyedNeedleCountsAsNoneAndTheLastToStartWins) {
    Engine engine;
    UISpeedTractor::thisSpeed.reset();
    SceneObject* a = engine.scene().createObject("A");
    a->addComponent<UISpeedTractor>();
    engine.frame(0.02f);
    engine.scene().destroy(a);
    // Lets the destruction take effect before the static reference is read.
    engine.frame(0.02f);
    EXPECT_EQ(UISpeedTractor::thisSpeed.get(), nullptr);
    UISpeedTractor::ShowSpeed(10, 0, 29); // must not touch the destroyed needle

    SceneObject* b = engine.scene().createObject("B");
    SceneObject* c = engine.scene().createObject("C");
    b->addComponent<UISpeedTractor>();
    auto* nc = c->addComponent<UISpeedTractor>();
    // Both needles start in this frame, b before c, so c ends up as the current one. ShowSpeed
    // then turns c and leaves b at 0.
    engine.frame(0.02f);
    EXPECT_EQ(UISpeedTractor::thisSpeed.get(), nc);
    UISpeedTractor::ShowSpeed(14.5f, 0, 29);
    EXPECT_NEAR(c->transform().eulerAngles().z, 17.2f, 0.01f);
    EXPECT_NEAR(b->transform().eulerAngles().z, 0, 1e-4);
}

TEST(Speedometer, PlainVariantNeverReportsButTheTruckDoes) {
    {
        Rig<CarControllerEX> rig;
        SceneObject* n = rig.engine.scene().createObject("Needle");
        n->addComponent<UISpeedTractor>();
        rig.steps(10);
        // A needle that has had no report stays at angle 0, while a report of speed 0 would turn
        // it to 117.7. That difference tells the two variants apart.
        EXPECT_NEAR(n->transform().eulerAngles().z, 0, 1e-4);
    }
    {
        Rig<CarControllerTruck> rig;
        SceneObject* n = rig.engine.scene().createObject("Needle");
        n->addComponent<UISpeedTractor>();
        rig.steps(10);
        EXPECT_NEAR(n->transform().eulerAngles().z, 117.7f, 2.0f) << "near rest while settling";
    }
}

// ---- engine pitch ----------------------------------------------------------------------

TEST(SoundCar, PitchEasesTowardMaxWithThrottleAndMinWithout) {
    Rig<CarControllerCrane> rig;
    SceneObject* e = rig.engine.scene().createObject("Engine", rig.car);
    auto* src = e->addComponent<AudioSource>();
    // A pitch unlike startPitch, so the first frame must visibly replace it.
    src->setPitch(2.5f);
    rig.drive->audioSourceCar = src;
    rig.drive->startPitch = 1;
    rig.drive->minPitch = 0.75f;
    rig.drive->maxPitch = 1.5f;
    // From 1 the pitch moves towards 0.75 by 0.1 s · 1.5 of the gap: 1 - 0.25 · 0.15 = 0.9625.
    rig.engine.frame(0.1f); // first frame: pitch = startPitch, then coasting eases toward min
    EXPECT_NEAR(src->pitch(), 1 + (0.75f - 1) * 0.1f * 1.5f, 1e-4);
    rig.drive->starSCar = 1;
    const float before = src->pitch();
    // Called directly, it uses the 0.1 s of the last frame. Under throttle the rate is 0.8 instead
    // of 1.5, so the pitch goes from 0.9625 to 0.9625 + 0.5375 · 0.08 = 1.0055.
    rig.drive->SoundCar();
    EXPECT_NEAR(src->pitch(), before + (1.5f - before) * 0.1f * 0.8f, 1e-4);
}

// ---- ride height and truck sounds -------------------------------------------------------

struct SoundsFolder {
    // As a member it exists before the constructor body writes into it, and it outlives the
    // destructor body, which points AudioClips back at the usual folder.
    test::TempFolder dir{"carrier_sounds"};
    SoundsFolder() {
        AudioClips::setDirectory(dir.path().string());
        Mixer::reset();
        for (const char* n : {"sus.wav", "stop.wav", "horn.wav"})
            test::writeSilence(dir.path() / n, 2);
    }
    ~SoundsFolder() {
        AudioClips::setDirectory("assets/sounds");
        Mixer::reset();
    }
};

struct LiftRig : Rig<CarControllerTruck> {
    // Built after the Rig base and before the constructor body, so the clip folder is ready when
    // the sounds are named.
    SoundsFolder sounds;
    AudioSource* sus = nullptr;
    LiftRig() : Rig(5.0f, false) {
        car->getComponent<RigidBody>()->isKinematic = true;
        SceneObject* s = engine.scene().createObject("SoundSus", car);
        sus = s->addComponent<AudioSource>();
        drive->SoundSus = s;
        drive->suspension = "sus";
        drive->suspensionStop = "stop";
        drive->horn = "horn";
        // The limits apply to the centre's y, where raising the truck moves the centres down. They
        // start at -0.25, so one frame of raising already passes -0.3.
        drive->minWheelCol = -0.3f;
        drive->maxWheelCol = 0.1f;
        drive->speedWheelCol = 0.2f; // 0.1 a half-second frame
        front->center = {0, -0.25f, 0};
        rear->center = {0, -0.25f, 0};
        // A short first frame lets the components start before the half-second frames that the
        // tests count.
        engine.frame(0.02f);
    }
    // Key changes are made before the frame so that this frame sees them. Key::None changes
    // nothing, so a key pressed earlier stays down.
    void frame(Key down, Key up = Key::None) {
        if (down != Key::None) Input::setKey(down, true);
        if (up != Key::None) Input::setKey(up, false);
        engine.frame(0.5f);
    }
};

TEST(RideHeight, RaisingPastTheLimitClampsOnlyTheTrackedCentre) {
    LiftRig rig;
    rig.frame(Key::U);
    EXPECT_NEAR(rig.front->center.y, -0.35f, 1e-5);
    EXPECT_NEAR(rig.rear->center.y, -0.35f, 1e-5);
    // The wheels went the full step to -0.35, while the tracked value was cut back to -0.3.
    // min_Bool now blocks further raising and max_Bool leaves lowering open.
    EXPECT_FLOAT_EQ(rig.drive->maxminWheel, -0.3f);
    EXPECT_FALSE(rig.drive->min_Bool);
    EXPECT_TRUE(rig.drive->max_Bool);
    rig.frame(Key::None); // still held: raising has stopped
    EXPECT_NEAR(rig.front->center.y, -0.35f, 1e-5);

    // Switching to the lower key steps once more the old way before the flag turns.
    rig.frame(Key::J, Key::U);
    EXPECT_NEAR(rig.front->center.y, -0.45f, 1e-5);
    EXPECT_FALSE(rig.drive->liftTruck_Bool);
    // J is still down, so the centre comes back by 0.1 a frame, first to -0.35 and then to -0.25.
    // Raising is allowed again once the tracked value is back above the limit, which takes the
    // second of these frames.
    rig.frame(Key::None);
    EXPECT_NEAR(rig.front->center.y, -0.35f, 1e-5);
    EXPECT_FALSE(rig.drive->min_Bool) << "the tracked value is still below the limit";
    rig.frame(Key::None);
    EXPECT_NEAR(rig.front->center.y, -0.25f, 1e-5);
    EXPECT_TRUE(rig.drive->min_Bool);
}

TEST(RideHeight, StorUpTruckOffFreezesTheHeight) {
    LiftRig rig;
    // With this off neither key may move the wheels, so after a frame of each the centres are
    // still at their starting -0.25.
    rig.drive->storUpTruck = false;
    rig.frame(Key::U);
    rig.frame(Key::J, Key::U);
    EXPECT_NEAR(rig.front->center.y, -0.25f, 1e-6);
}

TEST(RideHeight, RaiseSoundLoopsLowerSoundPlaysOnceAndReleaseStops) {
    LiftRig rig;
    rig.frame(Key::U);
    EXPECT_EQ(rig.sus->clip(), "sus");
    EXPECT_TRUE(rig.sus->isPlaying());
    EXPECT_TRUE(rig.sus->loop());
    // Releasing the key stops the looping clip and plays the stop sound as a one-shot, which is
    // counted apart from isPlaying.
    rig.frame(Key::None, Key::U);
    EXPECT_FALSE(rig.sus->isPlaying());
    EXPECT_EQ(rig.sus->oneShotsPlaying(), 1);
    rig.frame(Key::J);
    EXPECT_TRUE(rig.sus->isPlaying());
    EXPECT_FALSE(rig.sus->loop());
}

TEST(Horn, SoundsOnlyWhileAllowed) {
    LiftRig rig;
    rig.drive->keyHorn_Bool = false;
    Input::tapKey(Key::H);
    rig.engine.frame(0.02f);
    EXPECT_EQ(rig.sus->oneShotsPlaying(), 0);
    // An extra frame lets the refused tap pass, so the single one-shot counted below belongs to
    // the second tap.
    rig.engine.frame(0.02f);
    rig.drive->keyHorn_Bool = true;
    Input::tapKey(Key::H);
    rig.engine.frame(0.02f);
    EXPECT_EQ(rig.sus->oneShotsPlaying(), 1);
}

} // namespace

// The kept component answers as getComponent does: the first live one of the object asked.
TEST(ComponentCache, AnswersAsALookupWouldThroughDestroysAdditionsAndAnotherObject) {
    Engine engine;
    Scene& s = engine.scene();
    SceneObject* hook = s.createObject("Hook");
    SceneObject* other = s.createObject("Other");
    ComponentCache<GenericJoint> cache;
    // Nothing is found yet, and this empty answer must not be kept: the same question has to find
    // the component added below.
    EXPECT_EQ(cache.get(hook), nullptr);
    EXPECT_EQ(cache.get(nullptr), nullptr);
    auto* first = hook->addComponent<GenericJoint>();
    auto* second = hook->addComponent<GenericJoint>();
    EXPECT_EQ(cache.get(hook), first) << "found once it is there";
    s.destroy(first);
    EXPECT_EQ(cache.get(hook), second) << "one on its way out is passed over at once";
    // The destroyed component is removed for good by this frame, and the answer must not change
    // with it.
    engine.frame(1 / 60.0f);
    EXPECT_EQ(cache.get(hook), second);
    hook->addComponent<GenericJoint>();
    EXPECT_EQ(cache.get(hook), second) << "a later one does not come first";
    // Asking about another object must look there and not return the component kept for hook.
    auto* elsewhere = other->addComponent<GenericJoint>();
    EXPECT_EQ(cache.get(other), elsewhere);
    s.destroy(hook);
    engine.frame(1 / 60.0f);
    // The new object has the old one's name and may even reuse its memory, so neither may be
    // enough for the cache to give an old answer.
    SceneObject* again = s.createObject("Hook");
    EXPECT_EQ(cache.get(again), nullptr) << "a new object asked, nothing kept from the old";
}
