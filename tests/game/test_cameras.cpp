// The orbit, cab and free cameras: angle clamping, the orbit pose, mouse gains, zoom, the
// pause key with the cursor, and what happens without a target, on scenes built in code.
#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/cameras/CamCabine.h"
#include "game/cameras/CameraOrbitCar.h"
#include "game/cameras/CameraOrbitEx.h"
#include "game/carrier/KeyController.h"
#include "tests/components/TestComponents.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace sw;
using test::nearVec;

namespace {

// How each camera type is told its target and its pause key.
void aim(CameraOrbitCar& c, SceneObject* t) {
    // This camera has two target slots. The crane one is followed while cameraCraneTruck is false,
    // which is how CamRig leaves it.
    c.craneCam = t;
}
void aim(CamCabine& c, SceneObject* t) {
    c.cabina = t;
}
void aim(CameraOrbitEx& c, SceneObject* t) {
    c.target_Car = t;
}
void bindKeys(CameraOrbitCar& c, KeyController* k) {
    c.keyControllerScript = k;
}
void bindKeys(CamCabine& c, KeyController* k) {
    c.keyControllerScript = k;
}
// Deliberately empty: this camera takes its pause key without a KeyController, but CamRig calls
// bindKeys for every camera type.
void bindKeys(CameraOrbitEx&, KeyController*) {}
template <class Cam> constexpr bool kZooms = !std::is_same_v<Cam, CamCabine>;
// Whether pausing frees and shows the cursor. CameraOrbitEx stops turning but leaves the cursor as
// it was.
template <class Cam> constexpr bool kDrivesCursor = !std::is_same_v<Cam, CameraOrbitEx>;
template <class Cam> constexpr Key kPauseKey = std::is_same_v<Cam, CameraOrbitEx> ? Key::RightShift : Key::P;

/// A target at (1, 2, 3), a KeyController with cameraOnMouse on P and one camera.
template <class Cam> struct CamRig {
    Engine engine;
    SceneObject* target = nullptr;
    SceneObject* camObject = nullptr;
    Cam* cam = nullptr;

    // Runs no frame, so a test can still change camera fields before the first update. Without a
    // target, the target object exists all the same and can be handed over later with aim.
    explicit CamRig(bool withTarget = true) {
        Input::reset();
        // Cursor state is shared between tests. Clearing it before the camera is added means that
        // any lock seen later was set by the camera or by the test itself.
        Cursor::reset();
        Scene& s = engine.scene();
        auto* keys = s.createObject("Keys")->addComponent<KeyController>();
        keys->cameraOnMouse = Key::P;
        target = s.createObject("Target");
        target->transform().setPosition({1, 2, 3});
        camObject = s.createObject("Camera");
        // Well away from the orbit positions the tests expect, so a camera that has not been posed
        // is easy to tell from one that has.
        camObject->transform().setPosition({7, 7, 7});
        cam = camObject->addComponent<Cam>();
        bindKeys(*cam, keys);
        if (withTarget) aim(*cam, target);
    }
    ~CamRig() {
        Input::reset();
        Cursor::reset();
    }
    CamRig(const CamRig&) = delete;
    CamRig& operator=(const CamRig&) = delete;

    // Mouse input is queued first so that this very frame consumes it. The step is 1/60 s, so a
    // speed of 60 units a second moves one unit.
    void frame(float dx = 0, float dy = 0, float scroll = 0) {
        Input::addMouseDelta(dx, dy, scroll);
        engine.frame(1.0f / 60);
    }
    Vector3 camPos() const { return camObject->transform().position(); }
};

// Puts the cursor in the locked, hidden state by hand, because two of the three cameras do not do
// so themselves. Only from there can a pause be seen to free it.
void orbitLockCursor() {
    Cursor::setLocked(true);
    Cursor::setVisible(false);
}

// Holds no state; it exists to run each typed test once per camera, and the tests build their own
// CamRig.
template <class Cam> class OrbitCameras : public ::testing::Test {};
using CameraTypes = ::testing::Types<CameraOrbitCar, CamCabine, CameraOrbitEx>;
TYPED_TEST_SUITE(OrbitCameras, CameraTypes);

} // namespace

// ---- ClampAngle ------------------------------------------------------------------------------

TYPED_TEST(OrbitCameras, ClampAngleWrapsOnceEachWayThenClamps) {
    struct Row {
        float angle, min, max, expected;
    };
    // An angle strictly beyond ±360 is moved by one full turn, just once, and then clamped. So
    // −800 becomes −440 and not −80, exactly ±360 stays as it is, and 725 becomes 365, which is
    // then cut to 85.
    const Row rows[] = {
        {10, -30, 85, 10},         {-31, -30, 85, -30},    {86, -30, 85, 85},       {-400, -1000, 1000, -40},
        {-360, -1000, 1000, -360}, {400, -1000, 1000, 40}, {360, -1000, 1000, 360}, {-800, -1000, 1000, -440},
        {800, -1000, 1000, 440},   {-370, -30, 85, -10},   {370, -30, 85, 10},      {725, -30, 85, 85},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.angle << " in [" << r.min << ", " << r.max << "]");
        EXPECT_FLOAT_EQ(TypeParam::ClampAngle(r.angle, r.min, r.max), r.expected);
    }
}

// ---- orbit pose and mouse gains ----------------------------------------------------------------

TYPED_TEST(OrbitCameras, StartsLevelBehindTheTargetLookingAlongWorldZ) {
    CamRig<TypeParam> rig;
    rig.frame();
    // The default radius is 6, so the camera sits at z = 3 − 6 = −3, wherever it was placed
    // before.
    EXPECT_TRUE(nearVec(rig.camPos(), {1, 2, -3}, 1e-5f));
    EXPECT_TRUE(test::sameRot(rig.camObject->transform().rotation(), Quaternion::identity(), 1e-3f));
}

TYPED_TEST(OrbitCameras, PoseFollowsYawPitchAndDistance) {
    struct Row {
        float x, y, distance;
        Vector3 position;
    };
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    // Each position is the target minus the view direction times the distance. In the last row yaw
    // −90 looks along −x and pitch −30 looks upward, so the camera sits at x = 1 + 2 × 0.866,
    // about 2.73, and y = 2 − 1 = 1.
    const Row rows[] = {
        {90, 0, 6, {-5, 2, 3}},                    // yaw 90: the camera sits on −x, looking along +x
        {180, 0, 4, {1, 2, 7}},                    // behind the target's +z side
        {0, 30, 6, {1, 2 + 6 * s30, 3 - 6 * c30}}, // pitch up: above, looking down
        {-90, -30, 2, {1 + 2 * c30, 2 - 2 * s30, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "x " << r.x << " y " << r.y << " d " << r.distance);
        CamRig<TypeParam> rig;
        // Set before the first frame; with no mouse movement the camera must keep these angles.
        // The pitches used all lie within the default limits of −30 to 85, so clamping does not
        // alter them.
        rig.cam->x = r.x;
        rig.cam->y = r.y;
        rig.cam->distance = r.distance;
        rig.frame();
        EXPECT_TRUE(nearVec(rig.camPos(), r.position, 1e-4f));
        const Vector3 toTarget = (Vector3{1, 2, 3} - rig.camPos()).normalized();
        EXPECT_TRUE(nearVec(rig.camObject->transform().forward(), toTarget, 1e-4f)) << "looks at the target";
    }
}

TYPED_TEST(OrbitCameras, MouseUnitsTurnFiveDegreesOfYawAndTwoPointFourOfPitch) {
    struct Row {
        float dx, dy, x, y;
    };
    // Turn per mouse unit is speed × 0.02: 250 gives 5 degrees of yaw and 120 gives 2.4 of pitch.
    // Pitch is subtracted, so moving by −3 raises it by 7.2.
    const Row rows[] = {{1, 0, 5, 0}, {0, 1, 0, -2.4f}, {-2, -3, -10, 7.2f}, {0.5f, 0.25f, 2.5f, -0.6f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "mouse " << r.dx << ", " << r.dy);
        CamRig<TypeParam> rig;
        rig.frame(r.dx, r.dy);
        EXPECT_NEAR(rig.cam->x, r.x, 1e-5f);
        EXPECT_NEAR(rig.cam->y, r.y, 1e-5f);
        // The gain is per axis unit, not per second: a longer frame turns no further.
        Input::addMouseDelta(r.dx, r.dy, 0);
        // The same movement again, in a frame thirty times as long, must add exactly the same
        // angle and so double the totals.
        rig.engine.frame(0.5f);
        EXPECT_NEAR(rig.cam->x, 2 * r.x, 1e-5f);
        EXPECT_NEAR(rig.cam->y, 2 * r.y, 1e-5f);
    }
}

TYPED_TEST(OrbitCameras, PitchStaysWithinItsLimitsWhileYawIsUnbounded) {
    CamRig<TypeParam> rig;
    for (int i = 0; i < 20; ++i)
        rig.frame(100, -100); // mouse down far: pitch up
    EXPECT_FLOAT_EQ(rig.cam->y, 85);
    // 100 units × 5 degrees × 20 frames. Yaw is neither clamped nor wrapped at 360.
    EXPECT_FLOAT_EQ(rig.cam->x, 10000);
    for (int i = 0; i < 20; ++i)
        rig.frame(0, 100);
    // Each frame asks for −240 degrees, so the first one already goes from 85 to the lower limit.
    EXPECT_FLOAT_EQ(rig.cam->y, -30);
    // Level data may narrow the limits.
    rig.cam->yMinLi = 5;
    rig.cam->yMaxLi = 10;
    // Clamping runs even when the mouse is still, so narrowed limits pull a pitch of −30 up to 5
    // on the next frame.
    rig.frame();
    EXPECT_FLOAT_EQ(rig.cam->y, 5);
}

// ---- zoom --------------------------------------------------------------------------------------

TYPED_TEST(OrbitCameras, ScrollChangesTheRadiusByExactlyOneAFrameFromTheNextFrame) {
    struct Row {
        float scroll, distance;
    };
    // Only the sign of the scroll counts: 0.1 and 50 both shorten the radius from 6 to 5, and
    // −0.01 lengthens it as much as −3 does.
    const Row rows[] = {{0.1f, 5}, {50, 5}, {-0.01f, 7}, {-3, 7}, {0, 6}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "scroll " << r.scroll);
        CamRig<TypeParam> rig;
        rig.frame(0, 0, r.scroll);
        const float expected = kZooms<TypeParam> ? r.distance : 6.0f;
        EXPECT_FLOAT_EQ(rig.cam->distance, expected);
        // The pose is computed before the scroll is applied, so this frame still uses the radius
        // of 6.
        EXPECT_TRUE(nearVec(rig.camPos(), {1, 2, -3}, 1e-5f)) << "the new radius waits for the next frame";
        rig.frame();
        EXPECT_TRUE(nearVec(rig.camPos(), {1, 2, 3 - expected}, 1e-5f));
    }
}

TYPED_TEST(OrbitCameras, ZoomingPastZeroPutsTheCameraOnTheFarSide) {
    CamRig<TypeParam> rig;
    rig.cam->distance = 1.5f;
    rig.frame(0, 0, 1);
    rig.frame(0, 0, 1);
    // The two scrolls take the radius from 1.5 to 0.5 to −0.5. This extra frame is needed to see
    // the last value in the pose.
    rig.frame();
    if constexpr (!kZooms<TypeParam>) {
        EXPECT_FLOAT_EQ(rig.cam->distance, 1.5f) << "the cab camera has no zoom";
        return;
    }
    EXPECT_FLOAT_EQ(rig.cam->distance, -0.5f);
    // A radius of −0.5 gives z = 3 + 0.5. The rotation comes from the angles alone, so the view
    // does not flip and the target is now behind the camera.
    EXPECT_TRUE(nearVec(rig.camPos(), {1, 2, 3.5f}, 1e-5f));
    EXPECT_TRUE(nearVec(rig.camObject->transform().forward(), {0, 0, 1}, 1e-5f)) << "still facing +z";
}

// ---- pause key and cursor ----------------------------------------------------------------------

TYPED_TEST(OrbitCameras, PauseKeyFreezesTheAnglesButKeepsFollowing) {
    CamRig<TypeParam> rig;
    rig.cam->xSpeed = 100; // level data; the release restores the fixed defaults
    rig.frame(1, 0);
    // One unit at speed 100 turns 100 × 0.02 = 2 degrees.
    EXPECT_FLOAT_EQ(rig.cam->x, 2);
    orbitLockCursor();

    // Held down and not tapped, so the following frames also run with the key down.
    Input::setKey(kPauseKey<TypeParam>, true);
    rig.frame(3, 3);
    EXPECT_FLOAT_EQ(rig.cam->xSpeed, 0);
    EXPECT_FLOAT_EQ(rig.cam->ySpeed, 0);
    EXPECT_EQ(Cursor::locked(), !kDrivesCursor<TypeParam>);
    EXPECT_EQ(Cursor::visible(), kDrivesCursor<TypeParam>);
    // 2 + 3 × 2 = 8: the speeds are zeroed after the mouse has been applied in that frame.
    EXPECT_FLOAT_EQ(rig.cam->x, 8) << "the press frame still turned with the old gain";

    // Built from the camera's own angles, because the press frame changed the pitch as well as the
    // yaw.
    const Quaternion frozen = Quaternion::euler(rig.cam->y, rig.cam->x, 0);
    rig.target->transform().setPosition({10, 0, -4});
    rig.frame(4, -2);
    rig.frame(-1, 6);
    EXPECT_FLOAT_EQ(rig.cam->x, 8);
    EXPECT_TRUE(nearVec(rig.camPos(), Vector3{10, 0, -4} + frozen * Vector3{0, 0, -6}, 1e-4f));

    Input::setKey(kPauseKey<TypeParam>, false);
    rig.frame();
    // Release writes 250 and 120 and does not bring back the 100 set above.
    EXPECT_FLOAT_EQ(rig.cam->xSpeed, 250);
    EXPECT_FLOAT_EQ(rig.cam->ySpeed, 120);
    // Holds for all three: two lock the cursor again on release, while CameraOrbitEx had left it
    // locked throughout.
    EXPECT_TRUE(Cursor::locked());
    EXPECT_FALSE(Cursor::visible());
    rig.frame(1, 0);
    // Back at the default gain, one unit adds 5 degrees to the 8 kept through the pause.
    EXPECT_FLOAT_EQ(rig.cam->x, 13);
}

TYPED_TEST(OrbitCameras, OnlyTheTruckCraneOrbitLocksTheCursorBeforeItsFirstFrame) {
    CamRig<TypeParam> rig;
    rig.frame();
    const bool locks = std::is_same_v<TypeParam, CameraOrbitCar>;
    EXPECT_EQ(Cursor::locked(), locks);
    EXPECT_EQ(Cursor::visible(), !locks);
}

// ---- no target ---------------------------------------------------------------------------------

TYPED_TEST(OrbitCameras, WithoutATargetItStaysButZoomAndPauseStillWork) {
    CamRig<TypeParam> rig(false);
    // Yaw, pitch and scroll input all at once: the first two must be dropped, while the scroll
    // still shortens the radius in the cameras that zoom.
    rig.frame(5, 5, 1);
    EXPECT_TRUE(nearVec(rig.camPos(), {7, 7, 7}, 1e-6f));
    EXPECT_FLOAT_EQ(rig.cam->x, 0) << "mouse-look waits for a target";
    EXPECT_FLOAT_EQ(rig.cam->y, 0);
    EXPECT_FLOAT_EQ(rig.cam->distance, kZooms<TypeParam> ? 5.0f : 6.0f);
    orbitLockCursor();
    Input::setKey(kPauseKey<TypeParam>, true);
    rig.frame();
    EXPECT_FLOAT_EQ(rig.cam->xSpeed, 0);
    EXPECT_EQ(Cursor::visible(), kDrivesCursor<TypeParam>);

    // The target appearing later is picked up with the angles and radius the camera kept.
    aim(*rig.cam, rig.target);
    rig.frame();
    // A zoomed radius of 5 gives z = 3 − 5 = −2; the cab camera keeps 6 and lands at −3.
    EXPECT_TRUE(nearVec(rig.camPos(), {1, 2, kZooms<TypeParam> ? -2.0f : -3.0f}, 1e-5f));
}

TEST(CameraOrbitCarPause, WithoutAKeyControllerMouseLookNeverPauses) {
    CamRig<CameraOrbitCar> rig;
    rig.cam->keyControllerScript = nullptr;
    Input::setKey(Key::P, true);
    rig.frame(1, 0);
    EXPECT_FLOAT_EQ(rig.cam->xSpeed, 250);
    EXPECT_FLOAT_EQ(rig.cam->x, 5);
}

// ---- target choice -----------------------------------------------------------------------------

TEST(CameraOrbitCarTarget, FollowsTheCraneUntilTheFlagChoosesTheTruckAndKeepsItsAngles) {
    CamRig<CameraOrbitCar> rig;
    SceneObject* truck = rig.engine.scene().createObject("Truck");
    truck->transform().setPosition({-20, 0, 40});
    rig.cam->truckCam = truck;
    // With yaw 90 the camera sits 6 units on the −x side of its target, so each expected position
    // below is the followed object's with 6 taken from x.
    rig.cam->x = 90;
    rig.frame();
    EXPECT_TRUE(nearVec(rig.camPos(), {-5, 2, 3}, 1e-4f)) << "crane target while the flag is false";

    rig.cam->cameraCraneTruck = true;
    rig.frame();
    EXPECT_TRUE(nearVec(rig.camPos(), {-26, 0, 40}, 1e-4f));
    EXPECT_FLOAT_EQ(rig.cam->x, 90);

    // A chosen target that is missing holds the camera even though the other one is set.
    rig.cam->truckCam = nullptr;
    // Moving the crane target makes a wrong fallback visible: the camera would jump to (−6, 0, 0)
    // instead of staying beside the truck's last position.
    rig.target->transform().setPosition({0, 0, 0});
    rig.frame();
    EXPECT_TRUE(nearVec(rig.camPos(), {-26, 0, 40}, 1e-4f));
    // Choosing the crane again ends the hold, and the camera goes straight to the position the
    // target moved to meanwhile.
    rig.cam->cameraCraneTruck = false;
    rig.frame();
    EXPECT_TRUE(nearVec(rig.camPos(), {-6, 0, 0}, 1e-4f));
    rig.cam->truckCam = truck;
    rig.cam->craneCam = nullptr;
    rig.frame();
    EXPECT_TRUE(nearVec(rig.camPos(), {-6, 0, 0}, 1e-4f)) << "no fallback to the truck either";
}

TEST(OrbitCameraHooks, TheStepRunsAfterEveryFrameUpdateSoItSeesTheFinalPose) {
    // The target is moved in a frame update of an object listed after the camera: a camera
    // that posed itself in its own frame update would lag one frame behind.
    CamRig<CameraOrbitEx> rig;
    auto* mover = rig.target->addComponent<test::TestMover>();
    // The target moves from z = 3 to 5 in two frames, so the camera belongs at 5 − 6 = −1. One
    // frame of lag would leave it at −2.
    mover->speed = 60; // one unit a frame
    mover->goPress();
    rig.frame();
    rig.frame();
    EXPECT_TRUE(nearVec(rig.target->transform().position(), {1, 2, 5}, 1e-4f));
    EXPECT_TRUE(nearVec(rig.camPos(), {1, 2, -1}, 1e-4f));
}
