// The three orbit cameras turning, zooming and pausing, the cab's doors clicking and the
// trailer covers swinging: once warm, those frames touch the heap not once.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/cameras/CamCabine.h"
#include "game/cameras/CameraOrbitCar.h"
#include "game/cameras/CameraOrbitEx.h"
#include "game/carrier/Cabin.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/Trailer2.h"
#include "tests/alloc/AllocationWindow.h"
#include "tests/audio/WavFile.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

// One scripted step drives the cameras, the cab and the covers through a 120-frame cycle: two
// cycles run uncounted, then two are counted. The checks at the end show that the counted frames
// had work to do, since a scene standing still would allocate nothing too.
TEST(CamerasAlloc, OrbitingCabDoorsAndCoversAllocateNothing) {
    test::TempFolder sounds("cameras_alloc_sounds");
    test::writeSilence(sounds.path() / "door.wav", 0.2);
    AudioClips::setDirectory(sounds.path().string());
    Input::reset();

    Engine engine;
    Scene& s = engine.scene();
    auto* keys = s.createObject("Keys")->addComponent<KeyController>();
    keys->cameraOnMouse = Key::P;
    keys->openTrailer = Key::O;
    SceneObject* target = s.createObject("Target");

    auto* orbit = s.createObject("Orbit")->addComponent<CameraOrbitCar>();
    orbit->keyControllerScript = keys;
    orbit->craneCam = target;
    auto* cab = s.createObject("CabCam")->addComponent<CamCabine>();
    cab->keyControllerScript = keys;
    cab->cabina = target;
    auto* free = s.createObject("FreeCam")->addComponent<CameraOrbitEx>();
    free->target_Car = target;

    SceneObject* cabObject = s.createObject("Cab");
    cabObject->addComponent<AudioSource>();
    auto* cabin = cabObject->addComponent<Cabin>();
    cabin->Door_Left = s.createObject("DoorL", cabObject);
    cabin->Window_Right = s.createObject("WindowR", cabObject);
    cabin->keyLeftDoor = Key::Q;
    cabin->keyRightWindow = Key::Q;
    cabin->angelFB_LeftDoor = 70;
    cabin->angelFB_RightWindow = 40;
    cabin->doorS = "door";

    auto* covers = s.createObject("Trailer")->addComponent<Trailer2>();
    covers->keyControllerScript = keys;
    covers->cover0 = s.createObject("Left", &covers->object());
    covers->cover2 = s.createObject("Back", &covers->object());
    covers->angelFB_coverLeft = 80;
    covers->angelFB_coverBack = 90;

    AudioSource* doorSound = cabObject->getComponent<AudioSource>();
    bool clicked = false;
    int frame = 0;
    auto step = [&] {
        const int phase = frame % 120;
        // The first value runs from 0 to 3, so it adds up over a cycle, while the second runs from
        // -2 to 2 and cancels out every five frames. Phase 0 divides by both 11 and 13 and takes
        // the first branch, 1.
        Input::addMouseDelta(phase % 7 * 0.5f, phase % 5 - 2.0f,
                             phase % 11 == 0 ? 1.0f : (phase % 13 == 0 ? -1.0f : 0));
        Input::setKey(Key::P, phase > 60 && phase < 80);
        Input::setKey(Key::RightShift, phase > 90 && phase < 100);
        if (phase % 30 == 0) Input::tapKey(Key::Q);
        // Taps at phases 0, 40 and 80 make three a cycle and six in the 240 counted frames; the
        // before-and-after comparison of the covers relies on that even number.
        if (phase % 40 == 0) Input::tapKey(Key::O);
        target->transform().translate({0.01f, 0, 0.02f});
        ++frame;
        engine.frame(1 / 60.0f);
        // Here phase still belongs to the frame just run, so the source is looked at in the same
        // frame as a Q tap. The clip lasts 0.2 s, about 12 frames, too short to wait for the next
        // tap.
        if (phase % 30 == 0) clicked = clicked || doorSound->oneShotsPlaying() > 0;
    };
    for (int i = 0; i < 240; ++i)
        step();
    const float yawBefore = orbit->x;
    const bool coversBefore = covers->a;
    // Drops the clicks of the warm-up, so only a counted frame can set it again.
    clicked = false;
    const long allocations = allocationsOver(240, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_NE(orbit->x, yawBefore) << "the counted frames turned the camera";
    EXPECT_EQ(covers->a, coversBefore) << "six presses in the counted frames";
    EXPECT_TRUE(clicked) << "the cab doors clicked in the counted frames";
    // Input and the clip directory are set through static calls, not through this engine, so both
    // are put back for later tests in the same process.
    Input::reset();
    AudioClips::setDirectory("assets/sounds");
}

} // namespace
