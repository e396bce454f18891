// The backhoe loader's shared steps, each run against every class that uses it: the slide step,
// the clamped axis step on a stored triple, the linked arm step with its forward-wins chords,
// the working sound's chord rows and the cylinder pair aiming. Components are built by type
// name and driven through their described handlers, fields and keys, as level data does.
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/PartSteps.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sw;
using sw::test::nearVec;

namespace {

// With this frame length a speed of 10 degrees per second turns 1 degree a frame and a speed of 1
// slides 0.1 units, so the expected values below can be counted in frames.
constexpr float kDt = 0.1f;
constexpr Key kHold = Key::LeftShift, kFwd = Key::Alpha1, kBack = Key::Alpha2;

// Declared ahead of Rig because its keys() member calls it, and a namespace-scope function must be
// visible before the class that uses it inline.
Value key(Key k);

/// One component on a "Machine" object that also carries the working sound, its parts made on
/// demand as children of the root.
struct Rig {
    Engine engine;
    SceneObject* machine = nullptr;
    Component* c = nullptr;
    AudioSource* sound = nullptr;

    explicit Rig(const std::string& type) {
        // Key state is global and tests end with keys still down, so a new rig starts by clearing
        // it. Building a second rig therefore also releases the keys held for the first one.
        Input::reset();
        machine = engine.scene().createObject("Machine");
        sound = machine->addComponent<AudioSource>();
        c = machine->addComponent(type);
        EXPECT_NE(c, nullptr) << type;
    }
    const FieldDesc& field(const std::string& name) const {
        const FieldDesc* f = c->typeInfo().field(name);
        EXPECT_NE(f, nullptr) << name;
        return *f;
    }
    // setField answers with an error text, and an empty one means that the value was accepted, so
    // a rejected value fails the test with the field's name.
    void set(const std::string& name, const Value& v) { EXPECT_EQ(setField(field(name), *c, v), "") << name; }
    Value get(const std::string& name) { return getField(field(name), *c); }
    SceneObject* part(const std::string& refField, Vector3 pos = {}, Vector3 euler = {}) {
        SceneObject* o = engine.scene().createObject(refField);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        set(refField, Value::object(o));
        return o;
    }
    void call(const std::string& handler) {
        const HandlerDesc* h = c->typeInfo().handler(handler);
        ASSERT_NE(h, nullptr) << handler;
        // One call stands for a button pressed and held: nothing releases it, and the tests expect
        // the motion to go on over the following frames.
        h->invoke(*c, {});
    }
    void keys(const std::string& hold, const std::string& dir, Key dirKey = kFwd) {
        set(hold, key(kHold));
        set(dir, key(dirKey));
    }
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i)
            engine.frame(dt);
    }
};

Value key(Key k) {
    return Value(keyName(k));
}

void hold(std::initializer_list<Key> ks, bool down) {
    for (Key k : ks)
        Input::setKey(k, down);
}

// ---- slide step ----------------------------------------------------------------------------

struct SlideCase {
    const char* type;
    const char* part;  // reference field of the slid part
    const char* end;   // the end position it is driven toward
    const char* speed; // its speed field
    const char* press; // hold handler driving it, or null for a key chord
    const char* chordHold;
    const char* chordDir;
};

// A row fills in either press or the two chord fields, and the test branches on press.
const SlideCase kSlides[] = {
    {"RearArron", "targetA_L", "forwardPos_L", "speed", "arkakaldirbuton", nullptr, nullptr},
    {"RearArron", "targetB_R", "rearPos_R", "speed", "arkaindirbuton", nullptr, nullptr},
    {"RearArron", "targetB_R", "forwardPos_R", "speed", nullptr, "KeyAB_R", "KeyFOR_R"},
    {"RearArron", "arrow0", "forwardPos_Arrow", "speedRear_Arron", "arkakepcesabirsol", nullptr, nullptr},
    {"RearArron", "arrow0", "rearPos_Arrow", "speedRear_Arron", "arkakepcesabitsag", nullptr, nullptr},
    {"RearArron", "arrow5", "rearPos_Arrow5", "speedRear_Arron5", nullptr, "KeyAB_Arrow5", "KeyBAK_Arrow5"},
    {"FrontLift", "targetA_L", "rearPos_L", "speed", nullptr, "KeyAB_L", "KeyBAK_L"},
    {"FrontLift", "targetB_R", "forwardPos_R", "speed", nullptr, "KeyAB_R", "KeyFOR_R"},
    {"MovePos", "target", "forwardPos", "speed", "birincikoluzaltbuton", nullptr, nullptr},
    {"MovePos", "target", "rearPos", "speed", nullptr, "KeyAB", "KeyBAK"},
    {"moveposyeni", "target", "rearPos", "speed", "birincikolkisaltbuton", nullptr, nullptr},
    {"moveposyeni", "target", "forwardPos", "speed", nullptr, "KeyAB", "KeyFOR"},
    {"MovePos2", "target", "forwardPos", "speed", nullptr, "KeyAB", "KeyFOR"},
    {"MovePos2", "targetB", "rearPosB", "speed", nullptr, "KeyAB", "KeyBAK"},
    {"CraneController", "supportFL", "forSupportFL", "speedSupport", "ayakgenisac", nullptr, nullptr},
    {"CraneController", "supportBR", "backSupportBR", "speedSupport", "ayakdaraltkapat", nullptr, nullptr},
};

// The offset 0.3, 0.4 makes a distance of 0.5, and speed 1 covers 0.1 a frame: 0.4 remain after
// one frame, 0.1 after four, and the fifth arrives. The final comparison is exact because adding
// five rounded steps would not reliably give the same floats; the step has to land on the end
// position itself.
TEST(BackhoeSlideStep, LandsExactlyAndNeverOvershootsOnEveryClass) {
    for (const SlideCase& sc : kSlides) {
        SCOPED_TRACE(std::string(sc.type) + "." + sc.part + " toward " + sc.end);
        Rig rig(sc.type);
        // Off the line: the part travels straight toward the chosen end, 0.5 away.
        SceneObject* p = rig.part(sc.part, {0.1f, 0.2f, 0.3f});
        const Vector3 end{0.1f + 0.3f, 0.2f + 0.4f, 0.3f};
        rig.set(sc.end, Value(end));
        rig.set(sc.speed, Value(1.0f));
        if (sc.press) {
            rig.call(sc.press);
        } else {
            rig.keys(sc.chordHold, sc.chordDir, Key::Alpha3);
            hold({kHold, Key::Alpha3}, true);
        }
        rig.frames(1); // the first frame only reads start-up state for some classes
        const Vector3 afterOne = p->transform().localPosition();
        EXPECT_NEAR(Vector3::distance(afterOne, end), 0.4f, 1e-5f);
        // Together with the line above this shows a straight path: 0.1 from the start and 0.4 from
        // the end add up to the full 0.5, which is possible only on the segment between them.
        EXPECT_NEAR(Vector3::distance(afterOne, {0.1f, 0.2f, 0.3f}), 0.1f, 1e-5f);
        rig.frames(3);
        EXPECT_NEAR(Vector3::distance(p->transform().localPosition(), end), 0.1f, 1e-5f);
        rig.frames(1);
        EXPECT_EQ(p->transform().localPosition(), end) << "lands exactly";
        rig.frames(5);
        EXPECT_EQ(p->transform().localPosition(), end) << "stays exactly on the end";
    }
}

// Both parts share one speed and one chord but stop separately: at 0.1 a frame the first needs two
// frames for 0.2 and the second five for 0.5. After three frames the first must rest exactly on
// its end while the second is still at 0.3, so one arrival must not end the other part's motion.
TEST(BackhoeSlideStep, TwoPartsOfMovePos2ArriveEachAtItsOwnTime) {
    Rig rig("MovePos2");
    SceneObject* a = rig.part("target");
    SceneObject* b = rig.part("targetB");
    rig.set("forwardPos", Value(Vector3{0.2f, 0, 0}));
    rig.set("forwardPosB", Value(Vector3{0, 0, 0.5f}));
    rig.set("speed", Value(1.0f));
    rig.keys("KeyAB", "KeyFOR");
    hold({kHold, kFwd}, true);
    rig.frames(3);
    EXPECT_EQ(a->transform().localPosition(), (Vector3{0.2f, 0, 0}));
    EXPECT_TRUE(nearVec(b->transform().localPosition(), {0, 0, 0.3f}, 1e-5f));
    rig.frames(2);
    EXPECT_EQ(b->transform().localPosition(), (Vector3{0, 0, 0.5f}));
}

// ---- clamped axis step ---------------------------------------------------------------------

struct JointUse {
    const char* type;
    const char* joint;
    const char* speed;
    const char* min;
    const char* max;
    const char* axis; // enum field, or null (the crane's boom drives x)
    const char* up;   // + hold handler, or null: + chord
    const char* down; // − hold handler, or null: − chord
    const char* chordHold;
    const char* chordFwd;
    const char* chordBack;
    bool ordersLimits; // swaps reversed limits before stepping
};

// Rows give either the two button handlers or the chord fields. RotatePosA appears with both, and
// it is the class here that orders its limits, which selects the last column of kLimits.
const JointUse kJoints[] = {
    {"RearArron", "Arrow1", "speedRear_Arrow1", "minValue_Arrow1", "maxValue_Arrow1", "myRotAxis_Arrow1", "kepcebirac",
     "kepcekapats", nullptr, nullptr, nullptr, false},
    {"RearArron", "Arrow2", "speedRear_Arrow2", "minValue_Arrow2", "maxValue_Arrow2", "myRotAxis_Arrow2",
     "bombirileriac", "bomkokkapat", nullptr, nullptr, nullptr, false},
    {"RearArron", "Arrow3", "speedRear_Arrow3", "minValue_Arrow3", "maxValue_Arrow3", "myRotAxis_Arrow3", nullptr,
     nullptr, "KeyAB_Arrow3", "KeyFOR_Arrow3", "KeyBAK_Arrow3", false},
    {"RearArron", "Arrow4", "speedRear_Arrow4", "minValue_Arrow4", "maxValue_Arrow4", "myRotAxis_Arrow4", "arkabomacs",
     "arkabomkapat", nullptr, nullptr, nullptr, false},
    {"FrontBucket", "target", "speed", "minValue", "maxValue", "myRotAxis", nullptr, nullptr, "KeyAB", "KeyFOR",
     "KeyBAK", false},
    {"Ticks", "target_Ticks", "speed", "minValue", "maxValue", "myRotAxis", nullptr, nullptr, "KeyAB", "KeyFOR",
     "KeyBAK", false},
    {"RotatePosA", "target", "speed", "minValue", "maxValue", "myRotAxis", "ucacbuton", "uckapatbuton", nullptr,
     nullptr, nullptr, true},
    {"RotatePosA", "target", "speed", "minValue", "maxValue", "myRotAxis", nullptr, nullptr, "KeyAB", "KeyFOR",
     "KeyBAK", true},
    {"CraneController", "arrow0", "speedArrow0", "minValueArrow0", "maxValueArrow0", nullptr, "kolukaldir", "koluindir",
     nullptr, nullptr, nullptr, false},
};

struct LimitCase {
    const char* name;
    float authored; // the driven angle as modelled (degrees)
    float min, max;
    bool up;
    int frames;      // at 10 degrees per second and 0.1 s frames
    float inOrder;   // stored angle for a class that takes the limits as given
    float reordered; // for a class that puts them in order first
};

// The step reads the angle in 0..360, adds or subtracts 1 degree a frame, then tests the lower
// limit before the upper. So -10 reads 350 and becomes 351 or 349, both above 30, giving 30. With
// limits 45 and 0 taken as given, 21 is below 45 and gives 45, while 49 is not below 45 but above
// 0 and gives 0; with the limits put in order, the same values give 21 and 45.
const LimitCase kLimits[] = {
    {"inside, up", 20, 0, 45, true, 3, 23, 23},
    {"inside, down", 20, 0, 45, false, 3, 17, 17},
    {"stops at the upper limit", 40, 0, 45, true, 20, 45, 45},
    {"stops at the lower limit", 5, 0, 45, false, 20, 0, 0},
    {"authored -10 reads 350: up jumps to the upper limit", -10, -30, 30, true, 1, 30, 30},
    {"authored -10 reads 350: down jumps to the upper limit too", -10, -30, 30, false, 1, 30, 30},
    {"reading below the limits jumps to the lower one", 5, 10, 20, true, 1, 10, 10},
    {"reversed limits: below min gives min", 20, 45, 0, true, 1, 45, 21},
    {"reversed limits: any other value gives max", 50, 45, 0, false, 1, 0, 45},
};

Vector3 authoredEuler(float angle, int axis) {
    Vector3 e{};
    *parts::axisOf(e, axis) = angle;
    return e;
}

TEST(BackhoeClampedAxisStep, LimitsInOrderReversedAndReadingsOutsideOnEveryClass) {
    for (const JointUse& j : kJoints) {
        for (const LimitCase& lc : kLimits) {
            SCOPED_TRACE(std::string(j.type) + "." + j.joint + (j.up ? " (buttons)" : " (chord)") + ": " + lc.name);
            Rig rig(j.type);
            // Classes with an axis field are switched to z, so the same table also checks that the
            // field picks the driven component; without one the boom stays on x.
            const int axis = j.axis ? 2 : 0;
            if (j.axis) rig.set(j.axis, Value(std::string("ZAxis")));
            // A second, undriven angle on the joint keeps its reading through every step.
            Vector3 e = authoredEuler(lc.authored, axis);
            e.y = 15;
            SceneObject* joint = rig.part(j.joint, {}, e);
            rig.set(j.speed, Value(10.0f));
            rig.set(j.min, Value(lc.min));
            rig.set(j.max, Value(lc.max));
            const bool buttons = lc.up ? j.up != nullptr : j.down != nullptr;
            if (buttons) {
                rig.call(lc.up ? j.up : j.down);
            } else {
                // kFwd is bound to whichever direction the case needs, so one physical chord
                // drives both; the opposite direction field keeps its default.
                rig.keys(j.chordHold, lc.up ? j.chordFwd : j.chordBack);
                hold({kHold, kFwd}, true);
            }
            rig.frames(lc.frames);
            const float want = j.ordersLimits ? lc.reordered : lc.inOrder;
            Vector3 got = joint->transform().localEulerAngles();
            // Transform angles read back in 0..360, so a negative expectation would be compared as
            // want + 360, for example -10 as 350.
            EXPECT_NEAR(*parts::axisOf(got, axis), want < 0 ? want + 360 : want, 1e-3f);
            EXPECT_NEAR(got.y, 15, 1e-3f);
        }
    }
}

TEST(BackhoeClampedAxisStep, AnAxisOutsideTheEnumRewritesTheJointFromTheTripleOnly) {
    Engine engine;
    SceneObject* joint = engine.scene().createObject("Joint");
    joint->transform().setLocalEulerAngles({5, 6, 7});
    Ref<SceneObject> ref(joint);
    Vector3 stored{10, 20, 30};
    // Axis 3 names no component, so nothing is stepped or clamped and the triple stays 10, 20, 30.
    // The write to the joint still happens and takes the whole triple: the joint's own 5, 6, 7 are
    // replaced, not merged.
    parts::clampedAxisStep(stored, 3, 50, 0, 5, ref);
    EXPECT_EQ(stored, (Vector3{10, 20, 30}));
    EXPECT_TRUE(nearVec(joint->transform().localEulerAngles(), {10, 20, 30}, 1e-3f));
}

TEST(BackhoeClampedAxisStep, ValidateWarnsWhenAJointReadsOutsideItsLimits) {
    // Arrow1 and the bucket leave out their axis, so both read x of J1. RotatePosA has its limits
    // reversed as 40 and 0; they count as the range 0..40, so J2's 20 must raise no warning.
    const char* scene = R"({ "name": "w", "objects": [
      { "name": "M", "components": [
        { "type": "RearArron", "Arrow1": "M/J1", "minValue_Arrow1": -30, "maxValue_Arrow1": 30,
          "Arrow2": "M/J2", "minValue_Arrow2": 0, "maxValue_Arrow2": 40, "myRotAxis_Arrow2": "ZAxis" },
        { "type": "RotatePosA", "target": "M/J2", "minValue": 40, "maxValue": 0, "myRotAxis": "ZAxis" },
        { "type": "FrontBucket", "target": "M/J1", "minValue": 340, "maxValue": 360 } ],
        "children": [ { "name": "J1", "rotation": [-10, 0, 0] }, { "name": "J2", "rotation": [0, 0, 20] } ] } ] })";
    const LoadResult r = loadSceneText(scene, "w.json");
    // GoogleTest evaluates the streamed text just when the assertion fails, so front() is not
    // called on an empty list.
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().format();
    std::vector<std::string> texts;
    for (const LoadMessage& m : r.warnings)
        if (m.format().find("outside its limits") != std::string::npos) texts.push_back(m.format());
    // J1 reads 350: outside −30..30 for the rear arm, inside 340..360 for the bucket; J2 reads 20, inside both.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Arrow1 reads 350"), std::string::npos) << texts[0];
}

// ---- linked arm step and forward-wins chords ------------------------------------------------

struct LinkedUse {
    const char* type;
    int axis;        // 0 x (front loader), 2 z
    bool detOnArm;   // Det counter-turns with an arm step
    bool detOnPlate; // Det follows a plate step (at the arm's speed)
};

// Reordering breaks the tests that pick an entry by number: 0 must stay FrontArrow and 1
// RotatePosB.
const LinkedUse kLinked[] = {
    {"FrontArrow", 0, true, false}, {"RotatePosB", 2, true, true}, {"RotatePosC", 2, false, false}};

struct LinkedRig : Rig {
    SceneObject *arm, *plate, *det = nullptr;
    int axis;
    // At 0.1 s a frame these speeds turn the arm 1 degree and the plate 2 degrees a step. The
    // plate's range of -5..5 is much narrower than the arm's -25..25, so turning the arm can carry
    // the plate out of its own limits. Arm and plate chords share no key, so a test can drive one
    // without the other.
    explicit LinkedRig(const LinkedUse& u) : Rig(u.type), axis(u.axis) {
        arm = part("arm");
        plate = part("plate");
        if (u.detOnArm) det = part("Det");
        set("armSpeed", Value(10.0f));
        set("plateSpeed", Value(20.0f));
        set("minArmAngle", Value(-25.0f));
        set("maxArmAngle", Value(25.0f));
        set("minPlateAngle", Value(-5.0f));
        set("maxPlateAngle", Value(5.0f));
        set("KeyAB1", key(kHold));
        set("KeyFOR1", key(Key::Alpha1));
        set("KeyBAK1", key(Key::Alpha2));
        set("KeyAB2", key(Key::RightShift));
        set("KeyFOR2", key(Key::Alpha3));
        set("KeyBAK2", key(Key::Alpha4));
    }
    float stored(const char* f) {
        Vector3 v = get(f).asVector3();
        return *parts::axisOf(v, axis);
    }
    // Runs n frames with the chord down, then one with it up, so the component sees the release
    // before the next chord. The last frame adds no step: 22 frames back from 25 must give 3.
    void armChord(Key dir, int n) {
        hold({kHold, dir}, true);
        frames(n);
        hold({kHold, dir}, false);
        frames(1);
    }
    void plateChord(Key dir, int n) {
        hold({Key::RightShift, dir}, true);
        frames(n);
        hold({Key::RightShift, dir}, false);
        frames(1);
    }
};

// The first 30 frames take the arm to 25, where further steps are refused whole, and the plate to
// -25. Plate steps from there to -23 or -27 still end outside -5..5 and are refused. Turning the
// arm back by 22 leaves it at 3 and the plate at -3. One plate step of 2 then gives -1, and a Det
// that follows the plate goes from -3 to -2 with the arm's 1 degree.
TEST(BackhoeLinkedArmStep, AcceptsWithinTheLimitsAndRejectsAWholeStepOnEveryClass) {
    for (const LinkedUse& u : kLinked) {
        SCOPED_TRACE(u.type);
        LinkedRig rig(u);
        rig.armChord(Key::Alpha1, 30); // 1 degree a frame toward 25: the 26th is refused
        EXPECT_NEAR(rig.stored("armRot"), 25, 1e-3f);
        EXPECT_NEAR(rig.stored("plateRot"), -25, 1e-3f) << "the plate counter-turns unchecked";
        if (u.detOnArm) {
            EXPECT_NEAR(rig.stored("DetRot"), -25, 1e-3f);
        }
        // Dragged to −25, far outside −5..5: plate steps are refused both ways.
        rig.plateChord(Key::Alpha3, 3);
        rig.plateChord(Key::Alpha4, 3);
        EXPECT_NEAR(rig.stored("plateRot"), -25, 1e-3f);
        // The arm brings it back inside, and a plate step is accepted again.
        rig.armChord(Key::Alpha2, 22);
        EXPECT_NEAR(rig.stored("plateRot"), -3, 1e-3f);
        rig.plateChord(Key::Alpha3, 1);
        EXPECT_NEAR(rig.stored("plateRot"), -1, 1e-3f);
        if (u.detOnPlate) {
            EXPECT_NEAR(rig.stored("DetRot"), -2, 1e-3f) << "Det follows a plate step at armSpeed, not plateSpeed";
        } else if (u.detOnArm) {
            EXPECT_NEAR(rig.stored("DetRot"), -3, 1e-3f);
        }
        // The parts are written from the triples every frame.
        Vector3 e = rig.arm->transform().localEulerAngles();
        EXPECT_NEAR(*parts::axisOf(e, u.axis), 3, 1e-3f);
    }
}

TEST(BackhoeLinkedArmStep, WithBothDirectionKeysTheForwardStepWinsUntilItIsRefused) {
    for (const LinkedUse& u : kLinked) {
        SCOPED_TRACE(u.type);
        LinkedRig rig(u);
        // A limit between two whole steps: 2 is inside and 3 outside, so rounding in the sum
        // cannot decide the result.
        rig.set("maxArmAngle", Value(2.5f));
        hold({kHold, Key::Alpha1, Key::Alpha2}, true);
        rig.frames(2);
        EXPECT_NEAR(rig.stored("armRot"), 2, 1e-3f) << "forward only, no cancelling";
        rig.frames(1); // forward would reach 3 > 2.5: refused, so the back step runs
        EXPECT_NEAR(rig.stored("armRot"), 1, 1e-3f);
        rig.frames(1);
        EXPECT_NEAR(rig.stored("armRot"), 2, 1e-3f);
    }
}

// In the first frame the button's step is tested against 25..-25, which no angle satisfies, and
// the swap comes after it; the second frame steps against -25..25 and is accepted. Swapping
// earlier would make armRot 1 after one frame and fail here.
TEST(BackhoeLinkedArmStep, ReversedLimitsAreSwappedAfterTheFirstFramesButtonSteps) {
    struct Case {
        const char* type;
        const char* press; // arm + button
    };
    for (const Case& c : {Case{"FrontArrow", "butononkovakaldir"}, Case{"RotatePosB", "anakolkaldirbuton"}}) {
        SCOPED_TRACE(c.type);
        LinkedRig rig(kLinked[std::string(c.type) == "FrontArrow" ? 0 : 1]);
        rig.set("minArmAngle", Value(25.0f));
        rig.set("maxArmAngle", Value(-25.0f));
        rig.call(c.press);
        rig.frames(1);
        EXPECT_NEAR(rig.stored("armRot"), 0, 1e-4f) << "no value lies in a reversed range";
        EXPECT_EQ(rig.get("minArmAngle").asNumber(), -25);
        rig.frames(1);
        EXPECT_NEAR(rig.stored("armRot"), 1, 1e-4f);
    }
}

// The stored triples, not the scene, are the source of the arm and plate rotations: they begin at
// zero and overwrite the authored 30, 10 and 40 in the first frame. Det's triple is filled from
// its object instead, so the authored 12 survives.
TEST(BackhoeLinkedArmStep, TheFrontLoaderSnapsItsArmAndPlateToZeroAndReadsDet) {
    LinkedRig rig(kLinked[0]);
    rig.arm->transform().setLocalEulerAngles({30, 10, 0});
    rig.plate->transform().setLocalEulerAngles({0, 0, 40});
    rig.det->transform().setLocalEulerAngles({12, 0, 0});
    rig.frames(1);
    EXPECT_TRUE(nearVec(rig.arm->transform().localEulerAngles(), {}, 1e-3f));
    EXPECT_TRUE(nearVec(rig.plate->transform().localEulerAngles(), {}, 1e-3f));
    EXPECT_NEAR(rig.det->transform().localEulerAngles().x, 12, 1e-3f);
}

// ---- the working sound ----------------------------------------------------------------------

/// A chord-driven part of each class that sets the working pitch, and whose sound it is.
struct PitchUse {
    const char* type;
    const char* hold;
    const char* dir;
    const char* sound; // reference to the RearArron, or null: the sound on the component's object
};

const PitchUse kPitch[] = {
    {"RearArron", "KeyAB_L", "KeyFOR_L", nullptr}, {"RearArron", "KeyAB_Arrow4", "KeyBAK_Arrow4", nullptr},
    {"FrontArrow", "KeyAB2", "KeyFOR2", nullptr},  {"FrontBucket", "KeyAB", "KeyBAK", "soundT"},
    {"Ticks", "KeyAB", "KeyFOR", "soundR"},        {"FrontLift", "KeyAB_R", "KeyBAK_R", "soundG"},
};

TEST(BackhoeWorkingSound, ChordsRaiseThePitchAndOnlyTheDirectionKeyDropsItOnEveryClass) {
    for (const PitchUse& u : kPitch) {
        SCOPED_TRACE(std::string(u.type) + " " + u.hold + "+" + u.dir);
        Rig rig(u.type);
        AudioSource* sound = rig.sound;
        if (u.sound) {
            // The referenced object gets its own AudioSource and a RearArron, and the local sound
            // pointer moves over to it, so the pitch is read where the class must write it and not
            // on the machine.
            SceneObject* rear = rig.engine.scene().createObject("Rear");
            sound = rear->addComponent<AudioSource>();
            rear->addComponent("RearArron");
            rig.set(u.sound, Value::object(rear));
        }
        if (std::string(u.type) == "FrontArrow") {
            rig.set("maxPlateAngle", Value(90.0f));
            rig.set("plateSpeed", Value(10.0f));
        }
        // No moving part is assigned in this test, so the pitch must follow from the keys alone.
        rig.keys(u.hold, u.dir);
        rig.frames(1);
        EXPECT_EQ(sound->pitch(), 1);
        hold({kHold, kFwd}, true);
        rig.frames(1, 0); // a frame delta of zero still sets the pitch
        EXPECT_FLOAT_EQ(sound->pitch(), 1.14f);
        // The two keys are released in separate steps to tell them apart: the pitch stays at 1.14
        // over two frames without the hold key and falls back to 1 after the direction key goes
        // up.
        hold({kHold}, false); // the chord ends by its hold key: the pitch stays
        rig.frames(2);
        EXPECT_FLOAT_EQ(sound->pitch(), 1.14f);
        hold({kFwd}, false);
        rig.frames(1);
        EXPECT_EQ(sound->pitch(), 1);
    }
}

TEST(BackhoeWorkingSound, TheFirstLegRowAsksTheSoundToPlayAndAMissingSoundIsSkipped) {
    Rig rig("RearArron");
    rig.sound->setClip("engine_hum");
    rig.sound->setLoop(true);
    rig.keys("KeyAB_L", "KeyFOR_L");
    // A frame without keys comes first to show that setting a clip and loop does not start
    // playback by itself; the chord has to.
    rig.frames(1);
    EXPECT_FALSE(rig.sound->isPlaying());
    hold({kHold, kFwd}, true);
    rig.frames(1);
    EXPECT_TRUE(rig.sound->isPlaying());

    // Constructing this rig clears the input, so the chord is pressed again after its fields are
    // bound.
    Rig silent("FrontBucket");
    SceneObject* t = silent.part("target");
    silent.set("speed", Value(10.0f));
    silent.set("maxValue", Value(90.0f));
    silent.keys("KeyAB", "KeyFOR");
    hold({kHold, kFwd}, true);
    silent.frames(2); // no RearArron: the step runs, the pitch write is skipped
    EXPECT_NEAR(t->transform().localEulerAngles().x, 2, 1e-3f);
}

// ---- cylinder pair aiming --------------------------------------------------------------------

struct PairUse {
    const char* type;
    std::vector<const char*> pairs; // first, second, first, second, …
};

TEST(BackhoeCylinderAiming, EveryPairOfEveryClassPointsPieceToPieceAndAMissingMemberSkipsOnlyItsPair) {
    const PairUse uses[] = {
        {"RearArron",
         {"Piston1F", "Piston2F", "Piston1G", "Piston2G", "Piston1B", "Piston2B", "Piston1D", "Piston2D", "Piston1C",
          "Piston2C", "Det1D", "Det2D", "Det1C", "Det2C"}},
        {"FrontArrow", {"Pis1T", "Pis2T", "Pis1J", "Pis2J", "Pis1K", "Pis2K", "Pis1H", "Pis2H", "Pis1C", "Pis2C"}},
        {"FrontBucket", {"Pis1T", "Pis2T"}},
        {"Ticks", {"Piston1A", "Piston2A"}},
        {"KinematicP", {"Stan_1", "Stan_2"}},
        {"CraneController", {"pisA", "pisB"}},
    };
    for (const PairUse& u : uses) {
        SCOPED_TRACE(u.type);
        Rig rig(u.type);
        std::vector<SceneObject*> firsts, seconds;
        for (std::size_t i = 0; i < u.pairs.size(); i += 2) {
            // Within a pair the pieces are 3 apart in x and 4 in z, a distance of 5, hence the
            // directions (0.6, 0, 0.8) and its opposite. Each pair is shifted by 2 along x, so
            // aiming at another pair's partner would show: from (0, 1, 0) to the next pair's (5,
            // 1, 4) the direction is a different one.
            const float k = static_cast<float>(i);
            firsts.push_back(rig.part(u.pairs[i], {k, 1, 0}));
            seconds.push_back(rig.part(u.pairs[i + 1], {k + 3, 1, 4}));
        }
        // A pair with its second member missing: the first keeps its rotation, the rest still run.
        SceneObject* lone = nullptr;
        if (u.pairs.size() > 2) {
            // Entry 3 is the second member of the second pair, so firsts[1] loses its partner and
            // must keep facing +z. Single-pair classes skip this, as no other pair would remain to
            // show that the rest still run.
            rig.set(u.pairs[3], Value::object(nullptr));
            lone = firsts[1];
        }
        rig.frames(1);
        for (std::size_t p = 0; p < firsts.size(); ++p) {
            if (firsts[p] == lone) {
                EXPECT_TRUE(nearVec(lone->transform().forward(), {0, 0, 1}, 1e-5f));
                continue;
            }
            EXPECT_TRUE(nearVec(firsts[p]->transform().forward(), {0.6f, 0, 0.8f}, 1e-5f)) << u.pairs[2 * p];
            EXPECT_TRUE(nearVec(seconds[p]->transform().forward(), {-0.6f, 0, -0.8f}, 1e-5f)) << u.pairs[2 * p + 1];
        }
    }
}

} // namespace
