// CraneController steps on small scenes built in code: luffing limits, telescope ends, the
// outrigger corners, the keyboard gates, the hoist bounds, hook release and stow, cables and
// the motion sound.
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"
#include "game/carrier/CarControllerCrane.h"
#include "game/carrier/KeyController.h"
#include "game/crane/CraneController.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

using namespace sw;
using sw::test::nearVec;
using sw::test::sameRot;

namespace {

// Length of one test frame in seconds. With the speeds set in CraneRig a frame moves the slew by
// 10 × 0.1 = 1 degree, the luff by 0.5 degree, a boom section, rack or support by 0.1 and the
// hoist length by 0.2; the expected values below are multiples of these.
constexpr float kDt = 0.1f;

/// The crane's moving parts as bare transforms, a hook with a body, a tip body, keys and an
/// engine sound on a switched-off carrier drivetrain (so nothing else moves the pitch).
struct CraneRig {
    Engine engine;
    CraneController* crane = nullptr;
    KeyController* keys = nullptr;
    AudioSource* sound = nullptr;
    SceneObject* super = nullptr;
    SceneObject* pivot = nullptr;
    std::vector<SceneObject*> sections;
    SceneObject* hook = nullptr;
    SceneObject* rest = nullptr;

    // Builds the whole machine. boomEuler is the modelled pose of the boom pivot and has to be in
    // place before the first frame, since the stored luffing angle starts from it. Luffing limits
    // and telescope end points are left to the tests that need them.
    explicit CraneRig(Vector3 boomEuler = {}) {
        // Key state is static and outlives a rig, so keys still held at the end of one case would
        // otherwise act in the next.
        Input::reset();
        Scene& s = engine.scene();
        // No key is bound twice, so that a test can press one control and be sure which part
        // should answer. The _AB keys are modifiers, held together with the matching _A or _B key.
        keys = s.createObject("Keys")->addComponent<KeyController>();
        keys->rotationCraneLeft = Key::Z;
        keys->rotationCraneRight = Key::X;
        keys->arrowUp = Key::R;
        keys->arrowDown = Key::F;
        keys->arrowForward_A = Key::T;
        keys->arrowBack_B = Key::G;
        keys->arrow_AB = Key::LeftShift;
        keys->hookUp_A = Key::Y;
        keys->hookDown_B = Key::H;
        keys->hook_AB = Key::LeftControl;
        keys->onOffHook = Key::O;
        keys->supportsFL_A = Key::Alpha1;
        keys->supportsFL_B = Key::Alpha2;
        keys->supportsFL_AB = Key::F1;
        keys->supportsFR_A = Key::Alpha3;
        keys->supportsFR_B = Key::Alpha4;
        keys->supportsFR_AB = Key::F2;
        keys->supportsBL_A = Key::Alpha5;
        keys->supportsBL_B = Key::Alpha6;
        keys->supportsBL_AB = Key::F3;
        keys->supportsBR_A = Key::Alpha7;
        keys->supportsBR_B = Key::Alpha8;
        keys->supportsBR_AB = Key::F4;
        keys->supportsLiftFL_A = Key::Keypad1;
        keys->supportsLiftFL_B = Key::Keypad2;
        keys->supportsLiftFL_AB = Key::F5;
        keys->supportsLiftFR_A = Key::Keypad3;
        keys->supportsLiftFR_B = Key::Keypad4;
        keys->supportsLiftFR_AB = Key::F6;
        keys->supportsLiftBL_A = Key::Keypad5;
        keys->supportsLiftBL_B = Key::Keypad6;
        keys->supportsLiftBL_AB = Key::F7;
        keys->supportsLiftBR_A = Key::Keypad7;
        keys->supportsLiftBR_B = Key::Keypad8;
        keys->supportsLiftBR_AB = Key::F8;

        SceneObject* car = s.createObject("Carrier");
        auto* drive = car->addComponent<CarControllerCrane>();
        drive->setEnabled(false);
        sound = s.createObject("EngineSound", car)->addComponent<AudioSource>();
        drive->audioSourceCar = sound;

        super = s.createObject("Super");
        pivot = s.createObject("Pivot", super);
        pivot->transform().setLocalEulerAngles(boomEuler);
        // The sections form a chain, with Boom0 under the pivot and each later one under the
        // section before it. A section's local position is therefore its own travel, unaffected by
        // how far the others have moved.
        SceneObject* parent = pivot;
        for (int i = 0; i < 4; ++i) {
            parent = s.createObject("Boom" + std::to_string(i), parent);
            sections.push_back(parent);
        }
        SceneObject* tip = s.createObject("Tip", parent);
        tip->addComponent<RigidBody>()->isKinematic = true;
        rest = s.createObject("Rest");
        // The rest pose is away from the origin and turned by 45 degrees, so a hook that was
        // really parked cannot be confused with one that stayed where it was created.
        rest->transform().setPosition({1, 2, 3});
        rest->transform().setEulerAngles({0, 45, 0});
        hook = s.createObject("Hook");
        hook->addComponent<RigidBody>()->isKinematic = true;

        crane = s.createObject("Crane")->addComponent<CraneController>();
        crane->keyControllerScript = keys;
        crane->carControllerCraneScript = drive;
        crane->rotationCrane = super;
        crane->speedRotationCrane = 10;
        crane->arrow0 = pivot;
        crane->speedArrow0 = 5;
        for (SceneObject* o : sections)
            crane->arrowFor.emplace_back(o);
        crane->speedArrowFor = 1;
        crane->arrowToHook = tip->getComponent<RigidBody>();
        crane->hook = hook;
        crane->onHookPoint = rest;
        crane->speedHoock = 2;
        const char* corners[] = {"FL", "FR", "BL", "BR"};
        for (const char* c : corners) {
            SceneObject* r = s.createObject(std::string("Rack") + c);
            SceneObject* sp = s.createObject(std::string("Support") + c);
            // The corner fields are reached by composed names such as rackFL and supportFL, which
            // lets one loop fill them for the four corners. A rack opens by one unit down and a
            // support by one unit sideways, so full travel takes 1 / 0.1 = 10 frames and the 15
            // frames used in the tests leave a margin.
            setRef(std::string("rack") + c, r);
            setRef(std::string("support") + c, sp);
            setVec(std::string("uPRack") + c, {0, -1, 0});
            setVec(std::string("forSupport") + c, {1, 0, 0});
        }
        crane->speedRack = 1;
        crane->speedSupport = 1;
    }

    const FieldDesc& field(const std::string& name) const {
        const FieldDesc* f = crane->typeInfo().field(name);
        EXPECT_NE(f, nullptr) << name;
        return *f;
    }
    void setRef(const std::string& name, SceneObject* o) { setField(field(name), *crane, Value::object(o)); }
    void setVec(const std::string& name, Vector3 v) { setField(field(name), *crane, Value(v)); }
    Value state(const std::string& name) { return getField(field(name), *crane); }
    SceneObject* obj(const std::string& path) { return engine.scene().find(path); }
    // Runs whole engine frames, so deferred work such as the removal of a joint is also finished
    // when it returns.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
    // Counts GenericJoint components on the hook itself; a FixedJoint that ties a load to the hook
    // sits on the load and is not included.
    int joints() const {
        std::vector<GenericJoint*> j;
        hook->getComponents(j);
        return static_cast<int>(j.size());
    }
    int forces() const {
        std::vector<ConstantForce*> f;
        hook->getComponents(f);
        return static_cast<int>(f.size());
    }
    // A key set here stays down across frames until a call with down = false. A test that changes
    // from one action to its opposite must release the first key, or both are held.
    void hold(std::initializer_list<Key> ks, bool down) {
        for (Key k : ks)
            Input::setKey(k, down);
    }
};

// ---- luffing -------------------------------------------------------------------------------

struct LuffCase {
    const char* name;
    Vector3 authored; // boom pivot's local Euler as modelled
    float min, max;
    bool up;     // luff-up button, else luff-down
    int frames;  // frames held (5 degrees per second, 0.1 s frames)
    float angle; // stored angle afterwards
};

// The angle is stored and clamped as a plain number. A boom modelled at -10 reads 350 and gains
// 0.5 a frame: two frames give 351, forty would give 370 and stop at 359 instead of wrapping to
// 10. With limits of -20 to 0 the same 350 lies above the upper limit, so the first step in either
// direction lands on 0.
TEST(CraneLuffing, StoredAngleIsClampedWithoutWrapping) {
    const LuffCase cases[] = {
        {"modelled -10 reads 350, inside 340..359", {-10, 0, 0}, 340, 359, true, 2, 351},
        {"modelled -10 climbs to the 359 limit", {-10, 0, 0}, 340, 359, true, 40, 359},
        {"limits -20..0 pin a 350 boom to 0", {-10, 0, 0}, -20, 0, true, 1, 0},
        {"limits -20..0 pin it to 0 going down too", {-10, 0, 0}, -20, 0, false, 1, 0},
        {"down stops at the lower limit", {20, 0, 0}, 10, 70, false, 40, 10},
        {"up stops at the upper limit", {20, 0, 0}, 10, 70, true, 200, 70},
    };
    for (const LuffCase& c : cases) {
        SCOPED_TRACE(c.name);
        CraneRig rig(c.authored);
        rig.crane->minValueArrow0 = c.min;
        rig.crane->maxValueArrow0 = c.max;
        if (c.up)
            rig.crane->kolukaldir();
        else
            rig.crane->koluindir();
        rig.frames(c.frames);
        EXPECT_NEAR(rig.state("myRotationArrow0").asVector3().x, c.angle, 1e-3);
        const float readBack = rig.pivot->transform().localEulerAngles().x;
        EXPECT_NEAR(readBack, c.angle >= 0 ? c.angle : c.angle + 360, 1e-2);
    }
}

// From 15 degrees, four frames up give 17 while yaw 30 and roll 5 stay. Adding the down button
// then makes every frame subtract and add 0.5, which leaves 17 because neither limit is near.
TEST(CraneLuffing, KeepsModelledYawAndRollAndBothButtonsCancel) {
    CraneRig rig({15, 30, 5});
    rig.crane->minValueArrow0 = 0;
    rig.crane->maxValueArrow0 = 80;
    rig.crane->kolukaldir();
    rig.frames(4);
    EXPECT_TRUE(nearVec(rig.state("myRotationArrow0").asVector3(), {17, 30, 5}, 1e-3f));
    EXPECT_TRUE(nearVec(rig.pivot->transform().localEulerAngles(), {17, 30, 5}, 1e-2f));
    rig.crane->koluindir();
    rig.frames(3);
    EXPECT_NEAR(rig.state("myRotationArrow0").asVector3().x, 17, 1e-3);
}

// ---- slewing -------------------------------------------------------------------------------

TEST(CraneSlewing, TurnsAboutWorldVerticalBothWaysWithoutLimit) {
    CraneRig rig;
    rig.super->transform().setEulerAngles({0, 0, 10}); // a tilted superstructure still slews about world y
    const Quaternion start = rig.super->transform().rotation();
    rig.crane->kabinsagac();
    rig.frames(10); // +10 degrees
    // The turn is multiplied on the left of the start rotation, which makes it a turn about the
    // world axis; on the right it would follow the tilted local axis.
    EXPECT_TRUE(sameRot(rig.super->transform().rotation(), Quaternion::euler({0, 10, 0}) * start, 0.01f));
    rig.crane->kabinsagacdur();
    // The first button stays on until its dur call, so it has to be cleared or the two turns would
    // cancel. By the end the total is 10 - 400 = -390 degrees, which is the same heading as -30.
    rig.crane->kabinsolac();
    rig.frames(400); // −400 degrees: no limit, one full turn and −30 more
    EXPECT_TRUE(sameRot(rig.super->transform().rotation(), Quaternion::euler({0, -30, 0}) * start, 0.05f));
}

// ---- telescoping ---------------------------------------------------------------------------

TEST(CraneTelescope, SectionsReachTheirOwnEndsAndTheFirstShortenStepGoesOut) {
    CraneRig rig;
    // End points differ between sections so that a shared limit would show. Section 3 has equal
    // out and in ends, so it runs to -3 even while the boom is shortened and then stays. The
    // longest way, 3 units at 0.1 a frame, takes 30 frames; 60 are run.
    const Vector3 out[] = {{0, 0, -1}, {0, 0, -2}, {0, 0, -3}, {0, 0, -3}};
    const Vector3 in[] = {{0, 0, -0.5f}, {0, 0, -0.5f}, {0, 0, -0.5f}, {0, 0, -3}};
    rig.crane->forArrow_0 = out[0];
    rig.crane->forArrow_1 = out[1];
    rig.crane->forArrow_2 = out[2];
    rig.crane->forArrow_3 = out[3];
    rig.crane->backArrow_0 = in[0];
    rig.crane->backArrow_1 = in[1];
    rig.crane->backArrow_2 = in[2];
    rig.crane->backArrow_3 = in[3];

    // The direction starts "extended": the very first shorten step moves outward.
    rig.crane->kolkisaltac();
    rig.frames(1);
    EXPECT_TRUE(nearVec(rig.sections[2]->transform().localPosition(), {0, 0, -0.1f}, 1e-5f));
    // The step has switched the direction after moving, so from the second frame on the sections
    // head for their in ends.
    EXPECT_FALSE(rig.state("arrowFor_Bool").asBool());
    rig.frames(60);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearVec(rig.sections[i]->transform().localPosition(), in[i], 0)) << i;
    rig.crane->kolkisaltdur();

    rig.crane->koluzatac();
    rig.frames(60);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearVec(rig.sections[i]->transform().localPosition(), out[i], 0)) << i;
    // Both held: the extend step moves back, the shorten step out again, so nothing moves.
    rig.crane->kolkisaltac();
    // Section 0 shows the pattern once the direction alternates: the extend step takes it from -1
    // to -0.9, the shorten step returns it to -1. The position after a whole frame is therefore
    // unchanged although it moved twice.
    rig.frames(5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearVec(rig.sections[i]->transform().localPosition(), out[i], 1e-5f)) << i;
}

TEST(CraneTelescope, MissingSectionsAreSkipped) {
    CraneRig rig;
    rig.crane->arrowFor.resize(2);
    rig.crane->forArrow_1 = {0, 0, -1};
    rig.crane->koluzatac();
    rig.frames(20);
    EXPECT_TRUE(nearVec(rig.sections[1]->transform().localPosition(), {0, 0, -1}, 0));
}

// ---- outriggers ----------------------------------------------------------------------------

struct CornerKeys {
    // The bindings CraneRig gives one corner, repeated here and to be kept in step with it. ab, a
    // and b open and close the rack; liftAb, liftA and liftB widen and narrow the support, despite
    // the word lift.
    const char* corner;
    Key ab, a, b, liftAb, liftA, liftB;
};

const CornerKeys kCorners[] = {
    {"FL", Key::F1, Key::Alpha1, Key::Alpha2, Key::F5, Key::Keypad1, Key::Keypad2},
    {"FR", Key::F2, Key::Alpha3, Key::Alpha4, Key::F6, Key::Keypad3, Key::Keypad4},
    {"BL", Key::F3, Key::Alpha5, Key::Alpha6, Key::F7, Key::Keypad5, Key::Keypad6},
    {"BR", Key::F4, Key::Alpha7, Key::Alpha8, Key::F8, Key::Keypad7, Key::Keypad8},
};

TEST(CraneOutriggers, EachCornerOpensAndClosesOnItsOwnKeysOnlyInCraneMode) {
    for (const CornerKeys& c : kCorners) {
        SCOPED_TRACE(c.corner);
        CraneRig rig;
        SceneObject* rack = rig.obj(std::string("Rack") + c.corner);
        SceneObject* support = rig.obj(std::string("Support") + c.corner);

        rig.hold({c.ab, c.a, c.liftAb, c.liftA}, true);
        rig.frames(3);
        EXPECT_TRUE(nearVec(rack->transform().localPosition(), {}, 0)) << "keys act only in crane mode";
        rig.crane->onOffCrane_Bool = true;
        // The keys are still down from before the mode change, so being held is enough and no new
        // press is needed. 15 frames exceed the 10 needed, and the exact comparison shows that the
        // parts stop at their end.
        rig.frames(15);
        EXPECT_TRUE(nearVec(rack->transform().localPosition(), {0, -1, 0}, 0));
        EXPECT_TRUE(nearVec(support->transform().localPosition(), {1, 0, 0}, 0));
        for (const CornerKeys& other : kCorners) {
            if (&other == &c) continue;
            EXPECT_TRUE(nearVec(rig.obj(std::string("Rack") + other.corner)->transform().localPosition(), {}, 0));
            EXPECT_TRUE(nearVec(rig.obj(std::string("Support") + other.corner)->transform().localPosition(), {}, 0));
        }
        // The modifier keys stay down, since closing uses the same ab and liftAb keys as opening.
        rig.hold({c.a, c.liftA}, false);

        // Narrowing: the first frame still moves one step the old (widening) way.
        rig.hold({c.b, c.liftB}, true);
        rig.frames(1);
        EXPECT_TRUE(nearVec(support->transform().localPosition(), {1, 0, 0}, 0));
        rig.frames(15);
        EXPECT_TRUE(nearVec(support->transform().localPosition(), {}, 0));
        // In this fresh rig the back-left keys were not touched in the back-right case, so the
        // back-left flag still has its initial true and the rack stays open. The support has no
        // such condition and closes at every corner.
        const bool br = std::string(c.corner) == "BR";
        // The back-right rack closes by key only once the back-left flag is false.
        EXPECT_TRUE(nearVec(rack->transform().localPosition(), br ? Vector3{0, -1, 0} : Vector3{}, 0));
        rig.hold({c.ab, c.b, c.liftAb, c.liftB}, false);
    }
}

TEST(CraneOutriggers, BackRightClosesWithTheBackLeftFlagAndWithTheOnScreenClose) {
    CraneRig rig;
    rig.crane->onOffCrane_Bool = true;
    SceneObject* br = rig.obj("RackBR");
    rig.crane->ayaklariactir();
    rig.frames(15);
    rig.crane->ayaklaractirdur();
    EXPECT_TRUE(nearVec(br->transform().localPosition(), {0, -1, 0}, 0));
    rig.hold({Key::F3, Key::Alpha5}, true); // back-left opened again by key: its flag true
    rig.frames(1);
    rig.hold({Key::Alpha5}, false);
    rig.hold({Key::F4, Key::Alpha8}, true);
    // Five frames would close the rack by up to 0.5 if the keys acted, so an unchanged position
    // shows them blocked by the back-left flag. F3 is kept down for the next step.
    rig.frames(5);
    EXPECT_TRUE(nearVec(br->transform().localPosition(), {0, -1, 0}, 0));
    rig.hold({Key::Alpha6}, true); // back-left close in the same frames: BR follows
    rig.frames(15);
    EXPECT_TRUE(nearVec(br->transform().localPosition(), {}, 0));
    rig.hold({Key::F3, Key::F4, Key::Alpha6, Key::Alpha8}, false);

    rig.crane->ayaklariactir();
    rig.frames(15);
    rig.crane->ayaklaractirdur();
    rig.crane->ayaklarikapattir();
    rig.frames(15);
    for (const char* c : {"RackFL", "RackFR", "RackBL", "RackBR"})
        EXPECT_TRUE(nearVec(rig.obj(c)->transform().localPosition(), {}, 0)) << c;
}

// ---- keyboard gates ------------------------------------------------------------------------

struct GateCase {
    const char* name;
    bool craneMode;
    bool screenRelease; // hokac before the keys
    bool keyRelease;    // the onOffHook key before the keys
    bool moves;
};

// Two latches guard the keyboard: crane mode and a release made with the onOffHook key. An
// on-screen release through hokac does not set startArrow_Bool, so the third case stays still
// although the hook has been released.
TEST(CraneKeys, BoomAndHoistChordsNeedCraneModeAndAKeyRelease) {
    const GateCase cases[] = {
        {"crane mode off", false, false, true, false},
        {"crane mode, hook on its rest", true, false, false, false},
        {"crane mode, hook released on screen only", true, true, false, false},
        {"crane mode, hook released by key", true, false, true, true},
    };
    for (const GateCase& g : cases) {
        SCOPED_TRACE(g.name);
        CraneRig rig;
        rig.crane->maxValueArrow0 = 80;
        rig.crane->forArrow_0 = {0, 0, -5};
        rig.crane->onOffCrane_Bool = g.craneMode;
        if (g.screenRelease) rig.crane->hokac();
        if (g.keyRelease) {
            // The release gets a frame of its own, so the chords below act for exactly two frames
            // in the open case: 2 degrees of slew, 1 of luff, 0.2 of boom and 0.4 of hoist length.
            Input::tapKey(Key::O);
            rig.frames(1);
        }
        rig.hold({Key::Z, Key::R, Key::LeftShift, Key::T, Key::LeftControl, Key::Y}, true);
        rig.frames(2);
        const float moved = g.moves ? 1.f : 0.f;
        EXPECT_EQ(rig.state("startArrow_Bool").asBool(), g.moves);
        EXPECT_NEAR(rig.super->transform().eulerAngles().y, 2 * moved, 1e-3);
        EXPECT_NEAR(rig.state("myRotationArrow0").asVector3().x, 1 * moved, 1e-4);
        EXPECT_NEAR(rig.sections[0]->transform().localPosition().z, -0.2f * moved, 1e-5);
        EXPECT_NEAR(rig.crane->limitHook, 0.4f * moved, 1e-5);
    }
}

TEST(CraneKeys, FirstKeyOfEachPairWins) {
    CraneRig rig;
    rig.crane->onOffCrane_Bool = true;
    rig.crane->maxValueArrow0 = 80;
    Input::tapKey(Key::O);
    rig.frames(1);
    // Both keys of a pair are down, yet the result is three full steps of the first: 3 × 1 degree
    // and 3 × 0.5 degree. The on-screen luff buttons behave differently, as there both directions
    // run and cancel.
    rig.hold({Key::Z, Key::X, Key::R, Key::F}, true);
    rig.frames(3);
    EXPECT_NEAR(rig.super->transform().eulerAngles().y, 3, 1e-3);
    EXPECT_NEAR(rig.state("myRotationArrow0").asVector3().x, 1.5f, 1e-4);
}

// ---- hoist ---------------------------------------------------------------------------------

TEST(CraneHoist, KeyboardHaulInStopsOneStepBelowZeroButTheButtonDoesNot) {
    CraneRig rig;
    rig.crane->onOffCrane_Bool = true;
    rig.crane->limitHook = 0.5f;
    Input::tapKey(Key::O);
    rig.frames(1);
    rig.hold({Key::LeftControl, Key::H}, true);
    // The bound is checked before the step, not after it: 0.5, 0.3, 0.1, then -0.1, where the
    // length is below zero and the remaining seven frames do nothing.
    rig.frames(10);
    EXPECT_NEAR(rig.crane->limitHook, -0.1f, 1e-5);
    EXPECT_FALSE(rig.state("stopHook").asBool());
    rig.hold({Key::LeftControl, Key::H}, false);
    rig.crane->halatkaldirac();
    rig.frames(3);
    EXPECT_NEAR(rig.crane->limitHook, -0.7f, 1e-5);
}

TEST(CraneHoist, StowedHookOnlyChangesTheLengthAndTheRestOfTheFrameGoesOn) {
    CraneRig rig;
    const float pitch = rig.sound->pitch();
    // Without a released hook there is no joint or force to act on, so the hoist step changes the
    // number and leaves the hook alone. The slewing button pressed beside it shows that the frame
    // is not cut short.
    rig.crane->halatindirac();
    rig.crane->kabinsagac();
    rig.frames(1);
    EXPECT_NEAR(rig.crane->limitHook, 0.2f, 1e-6);
    EXPECT_EQ(rig.joints(), 0);
    EXPECT_EQ(rig.forces(), 0);
    // Only the slewing step made a sound.
    EXPECT_NEAR(rig.sound->pitch(), pitch + (1.89f - pitch) * kDt * 0.8f, 1e-5);
    EXPECT_NEAR(rig.super->transform().eulerAngles().y, 1, 1e-3);
}

TEST(CraneHoist, EachStepHandsTheLengthToTheHookJointAndPushesItsForce) {
    CraneRig rig;
    auto* hc = rig.hook->addComponent<HookCrane>();
    hc->craneControllerScript = rig.crane;
    rig.crane->hookCraneScript = hc;
    rig.crane->limitHook = 1;
    rig.crane->hokac();
    rig.frames(1);
    GenericJoint* j = rig.hook->getComponent<GenericJoint>();
    ConstantForce* f = rig.hook->getComponent<ConstantForce>();
    ASSERT_NE(j, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(j->linearLimit, 0) << "a release alone keeps the joint's default limit";
    EXPECT_TRUE(nearVec(f->force, {}, 0));
    rig.crane->halatindirac();
    rig.frames(2);
    // The joint takes the crane's running total, not the step: 1 + 2 × 0.2 = 1.4. The length of 1
    // set before the release reaches it only with the hoist steps.
    EXPECT_FLOAT_EQ(j->linearLimit, 1.4f);
    EXPECT_TRUE(nearVec(f->force, {0, 0.01f, 0}, 0));
    // The lowering button stays on until this call. Ten steps of 0.2 the other way then lead from
    // 1.4 to -0.6, and the joint is given the negative length as well.
    rig.crane->halatindiracdur();
    rig.crane->halatkaldirac();
    rig.frames(10); // the on-screen haul-in has no lower bound
    EXPECT_FLOAT_EQ(j->linearLimit, rig.crane->limitHook);
    EXPECT_NEAR(rig.crane->limitHook, -0.6f, 1e-5);
}

// ---- hook ----------------------------------------------------------------------------------

TEST(CraneHook, ReleaseBuildsOneJointUnderTheTipHoweverOftenItIsPressed) {
    CraneRig rig;
    // Two presses before a frame and one after it: the count has to hold both for a release
    // repeated in the same frame and for a joint that already exists.
    rig.crane->hokac();
    rig.crane->hokac();
    rig.frames(1);
    rig.crane->hokac();
    ASSERT_EQ(rig.joints(), 1);
    EXPECT_EQ(rig.forces(), 1);
    const GenericJoint* j = rig.hook->getComponent<GenericJoint>();
    // Together these let the hook travel along y within the linear limit and swing about x and z,
    // while sideways drift and spin about y are locked. The connected body is the boom tip.
    EXPECT_EQ(j->xMotion, JointMotion::Locked);
    EXPECT_EQ(j->yMotion, JointMotion::Limited);
    EXPECT_EQ(j->zMotion, JointMotion::Locked);
    EXPECT_EQ(j->angularXMotion, JointMotion::Free);
    EXPECT_EQ(j->angularYMotion, JointMotion::Locked);
    EXPECT_EQ(j->angularZMotion, JointMotion::Free);
    EXPECT_EQ(j->connectedBody.get(), rig.crane->arrowToHook.get());
    EXPECT_TRUE(nearVec(j->anchor, {0, 0.62f, 0}, 0));
    const RigidBody* body = rig.hook->getComponent<RigidBody>();
    // Physics moves the hook only while it is not kinematic, so the release has to clear the flag
    // that CraneRig set.
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(body->drag, 2);
    // The on-screen release leaves the keyboard flags and dopCable alone.
    EXPECT_TRUE(rig.crane->onHook_Bool);
    EXPECT_FALSE(rig.state("startArrow_Bool").asBool());
}

TEST(CraneHook, StowParksTheHookWithOrWithoutAJoint) {
    for (bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "never released");
        CraneRig rig;
        if (released) {
            rig.crane->hokac();
            rig.frames(1);
        }
        rig.hook->transform().setPosition({7, -4, 2});
        rig.hook->getComponent<RigidBody>()->isKinematic = released ? false : true;
        rig.crane->hokkapat();
        rig.frames(1);
        EXPECT_EQ(rig.joints(), 0);
        EXPECT_EQ(rig.forces(), 0);
        EXPECT_TRUE(rig.hook->getComponent<RigidBody>()->isKinematic);
        EXPECT_TRUE(nearVec(rig.hook->transform().position(), {1, 2, 3}, 1e-5f));
        EXPECT_TRUE(sameRot(rig.hook->transform().rotation(), rig.rest->transform().rotation(), 0.01f));
    }
}

TEST(CraneHook, KeyToggleReleasesStowsOnlyAtHomeAndSwitchesDopCable) {
    CraneRig rig;
    SceneObject* dop = rig.engine.scene().createObject("Dop");
    rig.crane->dopCable = dop;
    rig.crane->onOffCrane_Bool = true;
    Input::tapKey(Key::O);
    rig.frames(1);
    EXPECT_EQ(rig.joints(), 1);
    EXPECT_FALSE(dop->activeSelf());
    EXPECT_FALSE(rig.crane->onHook_Bool);
    // No panel reports the home pose: the key cannot stow.
    Input::tapKey(Key::O);
    // The second press finds the hook out, but stowing by key also needs the home pose reported.
    // hokkapat in the test above has no such condition.
    rig.frames(1);
    EXPECT_EQ(rig.joints(), 1);
    EXPECT_FALSE(rig.crane->onHook_Bool);
}

// ---- cables and sound ----------------------------------------------------------------------

TEST(CraneCables, EachLineJoinsItsEndsAndAnUnsetEndSkipsOnlyThatLine) {
    CraneRig rig;
    Scene& s = rig.engine.scene();
    const char* lines[] = {"cableArrow1", "cableHook1", "cableHook2", "cableHook3", "cableHook4"};
    const char* ends[][2] = {{"pointCable_1A", "pointCable_2A"},
                             {"pointHook1A", "pointHook2A"},
                             {"pointHook1B", "pointHook2B"},
                             {"pointHook1C", "pointHook2C"},
                             {"pointHook1D", "pointHook2D"}};
    std::vector<LineRenderer*> lr;
    for (int i = 0; i < 5; ++i) {
        SceneObject* l = s.createObject(lines[i]);
        lr.push_back(l->addComponent<LineRenderer>());
        rig.setRef(lines[i], l);
        for (int e = 0; e < 2; ++e) {
            if (i == 2 && e == 1) continue; // cable 2 lacks its lower end
            SceneObject* p = s.createObject(ends[i][e]);
            // x carries the line's index and y the end's, so a wrong pairing or swapped ends give
            // a different position.
            p->transform().setPosition({float(i), float(e), 0});
            rig.setRef(ends[i][e], p);
        }
    }
    rig.crane->onOffCrane_Bool = true;
    Input::tapKey(Key::O);
    rig.frames(1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines[i]);
        if (i == 2) {
            // The width does not depend on the ends, so it arrives even on the skipped line, while
            // no points are written.
            EXPECT_EQ(lr[i]->positionCount(), 0);
            EXPECT_FLOAT_EQ(lr[i]->widthMultiplier(), 0.017f);
            continue;
        }
        ASSERT_EQ(lr[i]->positionCount(), 2);
        EXPECT_TRUE(nearVec(lr[i]->position(0), {float(i), 0, 0}, 0));
        EXPECT_TRUE(nearVec(lr[i]->position(1), {float(i), 1, 0}, 0));
    }
    // The keyboard path after the cables still ran.
    EXPECT_EQ(rig.joints(), 1);
    // Lines follow their ends every frame.
    s.find("pointHook2A")->transform().setPosition({0, -3, 0});
    rig.frames(1);
    EXPECT_TRUE(nearVec(lr[1]->position(1), {0, -3, 0}, 0));
    // Points written over by something else go back to the ends, though the ends stayed put.
    const std::array<Vector3, 3> scribble{Vector3{9, 9, 9}, Vector3{8, 8, 8}, Vector3{7, 7, 7}};
    lr[1]->setPositions(scribble);
    rig.frames(1);
    ASSERT_EQ(lr[1]->positionCount(), 2);
    EXPECT_TRUE(nearVec(lr[1]->position(0), {1, 0, 0}, 0));
    EXPECT_TRUE(nearVec(lr[1]->position(1), {0, -3, 0}, 0));
}

TEST(CraneSound, EachStepPullsThePitchTowardItsCeiling) {
    CraneRig rig;
    rig.sound->setPitch(1);
    rig.crane->kabinsagac();
    rig.frames(1);
    // Each sounding step closes 0.8 × 0.1 = 0.08 of the gap to 1.89: from 1 the gap is 0.89 and
    // the pitch becomes 1.0712.
    EXPECT_NEAR(rig.sound->pitch(), 1 + 0.89f * 0.08f, 1e-5);
    // Opening the racks sounds four times per frame; widening the supports not at all.
    rig.crane->kabinsagacdur();
    rig.crane->ayakgenisac();
    const float before = rig.sound->pitch();
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.sound->pitch(), before);
    rig.crane->ayaklariactir();
    rig.frames(1);
    float expect = before;
    // The four pulls follow one another, each on the gap left by the last, so the remaining gap is
    // 0.92 to the fourth power, about 0.72, and not 1 - 4 × 0.08 = 0.68.
    for (int i = 0; i < 4; ++i)
        expect += (1.89f - expect) * 0.08f;
    EXPECT_NEAR(rig.sound->pitch(), expect, 1e-5);
    rig.crane->ayaklaractirdur();
    rig.crane->ayakgenisacdur();
    rig.crane->kolukaldir();
    rig.crane->maxValueArrow0 = 1;
    // The luff reaches its limit of 1 after two frames, so nearly the whole run is sound without
    // motion. As a step covers a share of the gap, the pitch nears 1.89 without passing it.
    rig.frames(400); // stays held at the limit: the pitch keeps rising toward 1.89
    EXPECT_NEAR(rig.sound->pitch(), 1.89f, 1e-3);
    EXPECT_LE(rig.sound->pitch(), 1.89f);
}

// ---- order within a frame ------------------------------------------------------------------

// Opposite motions in one frame run in dispatch order (on-screen flags before keys, luff-down
// before luff-up); only a clamp shows the order, so each case starts at a limit.
TEST(CraneFrameOrder, OppositeLuffStepsRunInDispatchOrder) {
    struct Case {
        const char* name;
        float start, min, max;
        bool screenDown, screenUp, keyUp, keyDown;
        float angle; // stored angle after three 0.5-degree frames
    };
    // Reversing the order would change the result of each case. At the lower limit, down first
    // clamps -0.5 to 0 and up then gives 0.5, while up first would end at 0. At the upper limit,
    // down gives 9.5 and up returns to 10, while up first would end at 9.5.
    const Case cases[] = {
        {"both buttons at the lower limit: down clamps, up climbs", 0, 0, 10, true, true, false, false, 0.5f},
        {"both buttons at the upper limit: down leaves it, up clamps back", 10, 0, 10, true, true, false, false, 10},
        {"button down then key up, at the upper limit", 10, 0, 10, true, false, true, false, 10},
        {"button up then key down, at the lower limit", 0, 0, 10, false, true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraneRig rig({c.start, 0, 0});
        rig.crane->minValueArrow0 = c.min;
        rig.crane->maxValueArrow0 = c.max;
        rig.crane->onOffCrane_Bool = true;
        Input::tapKey(Key::O); // keys live
        rig.frames(1);
        if (c.screenDown) rig.crane->koluindir();
        if (c.screenUp) rig.crane->kolukaldir();
        rig.hold({Key::R}, c.keyUp);
        rig.hold({Key::F}, c.keyDown);
        rig.frames(3);
        EXPECT_NEAR(rig.state("myRotationArrow0").asVector3().x, c.angle, 1e-4);
    }
}

TEST(CraneFrameOrder, BothTelescopeButtonsStepTwiceOutwardInTheFirstFrameOnly) {
    CraneRig rig;
    rig.crane->forArrow_0 = rig.crane->forArrow_1 = rig.crane->forArrow_2 = rig.crane->forArrow_3 = {0, 0, -3};
    rig.crane->koluzatac();
    rig.crane->kolkisaltac();
    rig.frames(1); // extend, then shorten with the direction still "extended": 2 × 0.1 out
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearVec(rig.sections[i]->transform().localPosition(), {0, 0, -0.2f}, 1e-5f)) << i;
    // The shorten step left the direction reversed. Each later frame goes from -0.2 to -0.1 with
    // the extend step, which turns the direction back, and out to -0.2 again with the shorten
    // step.
    rig.frames(4); // from then on each frame's two moves cancel
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(nearVec(rig.sections[i]->transform().localPosition(), {0, 0, -0.2f}, 1e-5f)) << i;
    EXPECT_FALSE(rig.state("arrowFor_Bool").asBool());
}

TEST(CraneFrameOrder, BothRackButtonsOpenAStepAndCloseItBackLeavingEveryFlagFalse) {
    CraneRig rig;
    rig.crane->ayaklariactir();
    rig.crane->ayaklarikapattir();
    // In each frame opening moves a rack 0.1 down and closing moves it up again. Closing runs
    // second, so it also has the last word on the flags.
    rig.frames(3);
    for (const char* c : {"FL", "FR", "BL", "BR"}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(nearVec(rig.obj(std::string("Rack") + c)->transform().localPosition(), {}, 1e-6f));
        EXPECT_FALSE(rig.state(std::string("rack") + c + "_Bool").asBool());
    }
}

// ---- sound of the keyboard outriggers ------------------------------------------------------

TEST(CraneSound, KeyboardOutriggerActionsSoundEvenWhereTheRackCannotMove) {
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        const char* part; // the part that would move
    };
    // The back-right rack's close keys with the back-left flag still true move nothing.
    for (const Case& c : {Case{"back-right close, blocked", {Key::F4, Key::Alpha8}, "RackBR"},
                          Case{"front-left support widen", {Key::F5, Key::Keypad1}, "SupportFL"}}) {
        SCOPED_TRACE(c.name);
        CraneRig rig;
        rig.crane->onOffCrane_Bool = true;
        rig.sound->setPitch(1);
        rig.hold(c.keys, true);
        rig.frames(1);
        EXPECT_NEAR(rig.sound->pitch(), 1 + 0.89f * 0.08f, 1e-5);
        const bool blocked = std::string(c.part) == "RackBR";
        EXPECT_TRUE(
            nearVec(rig.obj(c.part)->transform().localPosition(), blocked ? Vector3{} : Vector3{0.1f, 0, 0}, 1e-6f));
    }
}

// ---- hook and loads ------------------------------------------------------------------------

TEST(CraneHook, ReleaseAndStowInOneFrameEndInTheLastActionsState) {
    for (bool stowLast : {true, false}) {
        SCOPED_TRACE(stowLast ? "release, then stow" : "released, then stow and release again");
        CraneRig rig;
        if (!stowLast) {
            rig.crane->hokac();
            rig.frames(1);
        }
        rig.frames(1);
        rig.hook->transform().setPosition({4, 0, 0});
        if (stowLast) {
            rig.crane->hokac();
            rig.crane->hokkapat();
        } else {
            // The old joint and force go at the end of the frame; the release must not count them.
            rig.crane->hokkapat();
            rig.crane->hokac();
        }
        // Removed components leave at the end of a frame, so the counts are taken after frames
        // have run. In the second case that must leave the new joint and not the old one as well.
        rig.frames(2);
        EXPECT_EQ(rig.joints(), stowLast ? 0 : 1);
        EXPECT_EQ(rig.forces(), stowLast ? 0 : 1);
        EXPECT_EQ(rig.hook->getComponent<RigidBody>()->isKinematic, stowLast);
        if (stowLast) {
            EXPECT_TRUE(nearVec(rig.hook->transform().position(), {1, 2, 3}, 1e-5f));
            EXPECT_TRUE(sameRot(rig.hook->transform().rotation(), rig.rest->transform().rotation(), 0.01f));
        }
    }
}

TEST(CraneHook, AHungLoadKeepsItsJointThroughHoistingAndStowing) {
    CraneRig rig;
    auto* hc = rig.hook->addComponent<HookCrane>();
    hc->craneControllerScript = rig.crane;
    rig.crane->hookCraneScript = hc;
    SceneObject* load = rig.engine.scene().createObject("Load");
    load->addComponent<RigidBody>();
    // The sling is a component of the load and merely points at the hook's body, so clearing
    // joints from the hook must not reach it.
    auto* sling = load->addComponent<FixedJoint>();
    RigidBody* hookBody = rig.hook->getComponent<RigidBody>();
    sling->connectedBody = hookBody;
    rig.crane->hokac();
    rig.crane->halatindirac();
    rig.frames(3);
    rig.crane->halatindiracdur();
    rig.crane->halatkaldirac();
    rig.frames(3);
    rig.crane->halatkaldiracdur();
    rig.crane->hokkapat();
    rig.frames(2);
    EXPECT_EQ(rig.joints(), 0);
    ASSERT_EQ(load->getComponent<FixedJoint>(), sling);
    EXPECT_EQ(sling->connectedBody.get(), hookBody);
}

} // namespace
