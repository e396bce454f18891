// Hinged parts: the cab's doors and windows, and the covered trailer's three covers, swung by
// key presses and eased toward their targets, on scenes built in code.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/carrier/Cabin.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/Trailer2.h"
#include "tests/audio/WavFile.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sw;
using test::sameRot;

namespace {

/// A start pose that is not upright, so "about the part's own up axis" differs from world up.
const Quaternion kTilted = Quaternion::euler(20, 30, 10);

// Aims the shared clip directory and mixer at a temporary folder for the length of one test. The
// folder member is built before the constructor body uses its path and destroyed after the
// destructor body has pointed the clips elsewhere, so the directory setting does not outlive the
// folder's owner.
struct SoundsFolder {
    test::TempFolder dir{"cabin_sounds"};
    SoundsFolder() {
        AudioClips::setDirectory(dir.path().string());
        Mixer::reset();
        test::writeSilence(dir.path() / "door.wav", 2);
    }
    ~SoundsFolder() {
        AudioClips::setDirectory("assets/sounds");
        Mixer::reset();
    }
};

/// Gains of the one-shots playing now.
std::vector<float> oneShotGains() {
    // Gains come back in voice order. Callers must read them soon after the press, because a
    // one-shot that has finished no longer counts.
    std::vector<Voice> voices;
    Mixer::collectVoices(voices);
    std::vector<float> gains;
    for (const Voice& v : voices)
        if (v.oneShot) gains.push_back(v.gain);
    return gains;
}

/// A cab with its audio source and four parts, each tilted, on keys Q, E, Z, C.
struct CabRig {
    // Must stay ahead of the engine: members are built top down and destroyed bottom up, so the
    // door clip exists before the first object does and the mixer is reset after the engine is
    // gone.
    SoundsFolder sounds;
    Engine engine;
    SceneObject* cab = nullptr;
    Cabin* cabin = nullptr;
    AudioSource* audio = nullptr;
    SceneObject* parts[4] = {};

    explicit CabRig(bool withAudio = true) {
        Input::reset();
        Scene& s = engine.scene();
        cab = s.createObject("Cab");
        // Turning the cab makes each part's world rotation differ from its local one, so mixing up
        // the two would show in the checks.
        cab->transform().setEulerAngles({0, 45, 0});
        if (withAudio) audio = cab->addComponent<AudioSource>();
        const char* names[4] = {"DoorL", "DoorR", "WindowL", "WindowR"};
        for (int i = 0; i < 4; ++i) {
            parts[i] = s.createObject(names[i], cab);
            parts[i]->transform().setLocalRotation(kTilted);
        }
        // Added after the audio source. The parts, keys and angles are filled in below, once the
        // component already exists, so they cannot be read while it is being added.
        cabin = cab->addComponent<Cabin>();
        cabin->Door_Left = parts[0];
        cabin->keyLeftDoor = Key::Q;
        cabin->angelFB_LeftDoor = 70;
        cabin->Door_Right = parts[1];
        cabin->keyRightDoor = Key::E;
        cabin->angelFB_RightDoor = -70;
        cabin->Window_Left = parts[2];
        cabin->keyLeftWindow = Key::Z;
        cabin->angelFB_LeftWindow = 40;
        cabin->Window_Right = parts[3];
        cabin->keyRightWindow = Key::C;
        cabin->angelFB_RightWindow = -40;
        cabin->doorS = "door";
        // One frame with no key pressed lets the cabin start up with its fields filled in. Tests
        // therefore begin with each target equal to its part's tilted rotation.
        engine.frame(0.02f);
    }
    ~CabRig() { Input::reset(); }
    CabRig(const CabRig&) = delete;
    CabRig& operator=(const CabRig&) = delete;

    // Queues every key before running a single frame, so several keys count as pressed together. A
    // dt of 0 changes the targets while leaving the parts where they are.
    void tap(std::initializer_list<Key> keys, float dt = 0.02f) {
        for (Key k : keys)
            Input::tapKey(k);
        engine.frame(dt);
    }
    // Runs 200 frames of 0.05 s, ten seconds in all. At 3 × 0.05 = 0.15 of the remaining way per
    // frame, 0.85 to the power of 200 is left, which is far below the tolerances used. It also
    // outlasts the click, which the volume test relies on.
    void settle() {
        for (int i = 0; i < 200; ++i)
            engine.frame(0.05f);
    }
    const Quaternion& local(int i) const { return parts[i]->transform().localRotation(); }
};

// One part as seen by the table-driven test. The two member pointers let a single loop reach a
// different flag and target rotation in Cabin for each row.
struct PartRow {
    const char* name;
    int index;
    Key key;
    float angle;
    // Points to the flag that is true while the part is shut and false once a press has opened it.
    bool Cabin::*closed;
    Quaternion Cabin::*target;
};
// Index, key and angle repeat what CabRig sets up, so a change in one place needs the same change
// in the other.
const PartRow kParts[] = {
    {"left door", 0, Key::Q, 70, &Cabin::a, &Cabin::tRotationLeft_Door},
    {"right door", 1, Key::E, -70, &Cabin::b, &Cabin::tRotationRight_Door},
    {"left window", 2, Key::Z, 40, &Cabin::c, &Cabin::tRotationLeft_Window},
    {"right window", 3, Key::C, -40, &Cabin::d, &Cabin::tRotationRight_Window},
};

} // namespace

TEST(Cabin, EachKeyOpensItsPartAboutItsLocalUpAxisAndTheNextPressClosesIt) {
    for (const PartRow& r : kParts) {
        SCOPED_TRACE(r.name);
        // A fresh rig for each row, so no part is still open from the row before.
        CabRig rig;
        EXPECT_TRUE(sameRot(rig.cabin->*r.target, kTilted, 1e-3f)) << "target starts at the part's rotation";
        rig.tap({r.key});
        EXPECT_FALSE(rig.cabin->*r.closed);
        // Multiplying on the right turns about the part's own tilted axis. With the factors
        // swapped, the turn would be about the parent's up axis and the result would differ.
        const Quaternion open = kTilted * Quaternion::angleAxis(r.angle, {0, 1, 0});
        EXPECT_TRUE(sameRot(rig.cabin->*r.target, open, 1e-3f));
        rig.settle();
        EXPECT_TRUE(sameRot(rig.local(r.index), open, 0.01f));
        // The hinge is the part's own vertical: its up axis has not moved.
        EXPECT_TRUE(test::nearVec(rig.local(r.index) * Vector3::up(), kTilted * Vector3::up(), 1e-4f));
        // The other three must stay put, which catches a key wired to the wrong part.
        for (const PartRow& other : kParts) {
            if (other.index == r.index) continue;
            EXPECT_TRUE(sameRot(rig.local(other.index), kTilted, 1e-3f)) << other.name;
        }

        rig.tap({r.key});
        EXPECT_TRUE(rig.cabin->*r.closed);
        EXPECT_TRUE(sameRot(rig.cabin->*r.target, kTilted, 1e-3f));
        rig.settle();
        EXPECT_TRUE(sameRot(rig.local(r.index), kTilted, 0.01f));
    }
}

TEST(Cabin, EverySwingClicksOnceAtSevenTenthsVolumeTwoKeysTwoClicks) {
    CabRig rig;
    rig.tap({Key::Q});
    // Read straight after the 0.02 s press frame, while the clip is still playing.
    EXPECT_EQ(oneShotGains(), std::vector<float>{0.7f});
    rig.settle();
    EXPECT_TRUE(oneShotGains().empty());

    rig.tap({Key::E, Key::C});
    EXPECT_EQ(oneShotGains(), (std::vector<float>{0.7f, 0.7f}));
    EXPECT_FALSE(rig.cabin->b);
    EXPECT_FALSE(rig.cabin->d);
    EXPECT_TRUE(rig.cabin->c) << "the other window stays shut";
    // Lets both earlier clicks run out. Otherwise the closing click below would be counted
    // together with them.
    rig.settle();
    rig.tap({Key::Q}); // closing clicks too
    EXPECT_EQ(oneShotGains(), std::vector<float>{0.7f});
    EXPECT_TRUE(rig.cabin->a);
}

TEST(Cabin, OneKeyBoundToTwoPartsSwingsBothInTheSameFrame) {
    CabRig rig;
    // Rebinding after the first frame works only if the key is looked up at each press and not
    // stored at startup.
    rig.cabin->keyRightDoor = Key::Q;
    rig.tap({Key::Q});
    EXPECT_FALSE(rig.cabin->a);
    EXPECT_FALSE(rig.cabin->b);
    EXPECT_EQ(oneShotGains().size(), 2u);
    rig.settle();
    EXPECT_TRUE(sameRot(rig.local(0), kTilted * Quaternion::angleAxis(70, {0, 1, 0}), 0.01f));
    EXPECT_TRUE(sameRot(rig.local(1), kTilted * Quaternion::angleAxis(-70, {0, 1, 0}), 0.01f));
}

TEST(Cabin, EasingApproachesTheTargetWithoutOvershootAndLandsWhenTheFractionReachesOne) {
    CabRig rig;
    // With no time passing, the target moves 40 degrees away while the window stays at its start,
    // which gives the easing a known distance to cover.
    rig.tap({Key::Z}, 0); // swing the target without easing yet
    const Quaternion open = kTilted * Quaternion::angleAxis(40, {0, 1, 0});
    float remaining = Quaternion::angle(rig.local(2), open);
    EXPECT_NEAR(remaining, 40, 1e-2f);
    // 3 × frame delta of the way each frame with the default smooth: 0.3 of it at 0.1 s.
    rig.engine.frame(0.1f);
    float now = Quaternion::angle(rig.local(2), open);
    // 0.7 × 40 leaves about 28 degrees, give or take half a degree.
    EXPECT_NEAR(now, 0.7f * remaining, 0.5f);
    for (int i = 0; i < 40; ++i) {
        remaining = now;
        rig.engine.frame(0.1f);
        now = Quaternion::angle(rig.local(2), open);
        // The small slack absorbs rounding once the angle left is close to zero.
        EXPECT_LE(now, remaining + 1e-3f);
        // Angle to the target has no sign, so a small overshoot could pass for progress. Measuring
        // from the start pose as well exposes it.
        EXPECT_LE(Quaternion::angle(rig.local(2), kTilted), 40.01f) << "never past the open angle";
    }
    // A frame long enough for a fraction above 1 lands exactly, never past.
    rig.tap({Key::Z}, 0);
    // 3 × 1.0 gives a fraction of 3, which has to be cut to 1 for the window to stop at its
    // target.
    rig.engine.frame(1.0f);
    EXPECT_TRUE(sameRot(rig.local(2), kTilted, 1e-3f));
}

TEST(Cabin, PressesDuringTheSwingComposeSoClosingReturnsToTheStart) {
    CabRig rig;
    rig.tap({Key::E});
    rig.engine.frame(0.05f);
    // The second press arrives while the door is still partway. The closing turn must be applied
    // to the previous target and not to the door's current pose, or the door would end up turned
    // past its start.
    rig.tap({Key::E});
    EXPECT_TRUE(sameRot(rig.cabin->tRotationRight_Door, kTilted, 1e-4f));
    rig.engine.frame(0.03f);
    // Six more presses make eight in total, so the flag ends up shut again. Rounding from each
    // composed turn adds up, hence the looser tolerance on the target than after two presses.
    for (int i = 0; i < 6; ++i) {
        rig.tap({Key::E});
        rig.engine.frame(0.03f);
    }
    EXPECT_TRUE(rig.cabin->b) << "an even number of presses leaves it shut";
    EXPECT_TRUE(sameRot(rig.cabin->tRotationRight_Door, kTilted, 1e-3f));
    rig.settle();
    EXPECT_TRUE(sameRot(rig.local(1), kTilted, 0.01f));
}

TEST(Cabin, WithoutAnAudioSourceOrPartsItStillSwingsWhatIsThere) {
    CabRig rig(false);
    EXPECT_EQ(rig.cabin->sound_Door.get(), nullptr);
    // Cleared after the startup frame, so the cabin has to cope with a part that disappears later.
    // The object itself stays in the scene, so its rotation can still be checked.
    rig.cabin->Door_Right = nullptr;
    rig.tap({Key::Q, Key::E});
    EXPECT_FALSE(rig.cabin->a);
    EXPECT_FALSE(rig.cabin->b) << "the flag swaps even without its part";
    rig.settle();
    EXPECT_TRUE(sameRot(rig.local(0), kTilted * Quaternion::angleAxis(70, {0, 1, 0}), 0.01f));
    EXPECT_TRUE(sameRot(rig.local(1), kTilted, 1e-4f));
}

TEST(Cabin, FindsTheAudioSourceOnItsOwnObjectBeforeTheFirstFrame) {
    CabRig rig;
    // The rig does not assign sound_Door, so the pointer must come from the cabin's own lookup.
    EXPECT_EQ(rig.cabin->sound_Door.get(), rig.audio);
}

// ---- the covered trailer's covers ----------------------------------------------------------

namespace {

// A trailer with three tilted covers. The key lives in a KeyController on a separate object, and
// the covers reach it through keyControllerScript.
struct CoverRig {
    Engine engine;
    KeyController* keys = nullptr;
    Trailer2* covers = nullptr;
    SceneObject* cover[3] = {};

    CoverRig() {
        Input::reset();
        Scene& s = engine.scene();
        keys = s.createObject("Keys")->addComponent<KeyController>();
        keys->openTrailer = Key::O;
        SceneObject* trailer = s.createObject("Trailer");
        trailer->transform().setEulerAngles({0, -60, 0});
        const char* names[3] = {"Left", "Right", "Back"};
        for (int i = 0; i < 3; ++i) {
            cover[i] = s.createObject(names[i], trailer);
            cover[i]->transform().setLocalRotation(kTilted);
        }
        covers = trailer->addComponent<Trailer2>();
        covers->keyControllerScript = keys;
        covers->cover0 = cover[0];
        covers->cover1 = cover[1];
        covers->cover2 = cover[2];
        covers->angelFB_coverLeft = 80;
        covers->angelFB_coverRight = 75;
        covers->angelFB_coverBack = 90;
        // Startup frame, run once the covers and angles are set, so that the targets start from
        // the tilted pose.
        engine.frame(0.02f);
    }
    ~CoverRig() { Input::reset(); }
    CoverRig(const CoverRig&) = delete;
    CoverRig& operator=(const CoverRig&) = delete;

    void press(float dt = 0.02f) {
        Input::tapKey(Key::O);
        engine.frame(dt);
    }
    void settle() {
        for (int i = 0; i < 200; ++i)
            engine.frame(0.05f);
    }
};

} // namespace

TEST(Trailer2, OnePressOpensEachCoverAboutItsOwnHingeAndTheNextReturnsEveryTarget) {
    CoverRig rig;
    rig.press();
    EXPECT_FALSE(rig.covers->a);
    // The angle fields are all positive; the component supplies the direction. The left cover
    // turns by −80 and the right by +75 about their own z axis, while −90 about −x at the back is
    // the same turn as +90 about +x.
    const Quaternion left = kTilted * Quaternion::angleAxis(-80, {0, 0, 1});
    const Quaternion right = kTilted * Quaternion::angleAxis(75, {0, 0, 1});
    const Quaternion back = kTilted * Quaternion::angleAxis(-90, {-1, 0, 0});
    EXPECT_TRUE(sameRot(rig.covers->tRotation_coverLeft, left, 1e-3f));
    EXPECT_TRUE(sameRot(rig.covers->tRotation_coverRight, right, 1e-3f));
    EXPECT_TRUE(sameRot(rig.covers->tRotation_coverBack, back, 1e-3f));
    rig.settle();
    EXPECT_TRUE(sameRot(rig.cover[0]->transform().localRotation(), left, 0.01f));
    EXPECT_TRUE(sameRot(rig.cover[1]->transform().localRotation(), right, 0.01f));
    EXPECT_TRUE(sameRot(rig.cover[2]->transform().localRotation(), back, 0.01f));

    rig.press();
    EXPECT_TRUE(rig.covers->a);
    // Checked before settling, so these are the targets themselves. One flag serves all three
    // covers, so a single press must bring every one of them back.
    for (const Quaternion* t :
         {&rig.covers->tRotation_coverLeft, &rig.covers->tRotation_coverRight, &rig.covers->tRotation_coverBack})
        EXPECT_TRUE(sameRot(*t, kTilted, 1e-3f));
    rig.settle();
    for (SceneObject* c : rig.cover)
        EXPECT_TRUE(sameRot(c->transform().localRotation(), kTilted, 0.01f)) << c->name();
}

TEST(Trailer2, PressesDuringTheSwingComposeAndTheCoversEaseWithoutOvershoot) {
    CoverRig rig;
    rig.press(0.1f);
    const Quaternion back = kTilted * Quaternion::angleAxis(-90, {-1, 0, 0});
    // The press frame already eases: 0.3 of 90 degrees is 27, leaving about 63. A cover that
    // waited for the next frame would still be at 90 and fail the upper bound.
    const float afterOne = Quaternion::angle(rig.cover[2]->transform().localRotation(), back);
    EXPECT_GT(afterOne, 45) << "0.3 of the way in a 0.1 s frame, not more";
    EXPECT_LT(afterOne, 80);
    // Three more presses make four, an even number, so the covers must head back to shut although
    // none of them had time to arrive.
    rig.press(0.1f);
    rig.press(0.1f);
    rig.press(0.1f);
    EXPECT_TRUE(rig.covers->a);
    EXPECT_TRUE(sameRot(rig.covers->tRotation_coverBack, kTilted, 1e-3f));
    rig.settle();
    EXPECT_TRUE(sameRot(rig.cover[2]->transform().localRotation(), kTilted, 0.01f));
}

TEST(Trailer2, WithoutAKeyControllerTheCoversStayShut) {
    CoverRig rig;
    // The key is still tapped below, but without the controller the covers have no binding to
    // compare it with.
    rig.covers->keyControllerScript = nullptr;
    rig.press();
    EXPECT_TRUE(rig.covers->a);
    EXPECT_TRUE(sameRot(rig.cover[0]->transform().localRotation(), kTilted, 1e-4f));
}
