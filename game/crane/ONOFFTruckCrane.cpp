/*
 * Lets the truck's engine or the crane's run, not both at once, and ties lights, sounds, cameras,
 * the trailer swap and crane mode to whichever runs. The registered handlers flip the engines and
 * the trailer, while onFrame polls the keys for the rest. Both paths share plain bool fields, many
 * of which read backwards: `startTruck_Bool` and `startCrane_Bool` are true while that engine is
 * off, so a flag tells what the next call will do. Sounds and blinking that take time run as named
 * routines, which look at the flags again after a wait instead of remembering how things stood
 * when they began.
 */
#include "game/crane/ONOFFTruckCrane.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "game/cameras/CameraOrbitCar.h"
#include "game/carrier/CarControllerCrane.h"
#include "game/carrier/CarControllerTruck.h"
#include "game/carrier/Trailer.h"
#include "game/crane/CraneController.h"
#include "game/crane/InfoPanelCrane.h"

#include <algorithm>

namespace sw {

namespace {

// White in both, so only the opacity differs: an alpha of 50 out of 255 leaves a dimmed icon about
// 20% opaque.
constexpr Color32 kLit{255, 255, 255, 255};
constexpr Color32 kDimmed{255, 255, 255, 50};

// Like the helpers below, skips a reference that resolves to nothing, so an unassigned field costs
// only its own effect and the caller's remaining steps still run.
void paint(const Ref<Image>& image, Color32 c) {
    if (Image* i = image.get()) i->setColor(c);
}

void show(const Ref<Image>& image, bool on) {
    if (Image* i = image.get()) i->setEnabled(on);
}

void activate(const Ref<SceneObject>& object, bool on) {
    if (SceneObject* o = object.get()) o->setActive(on);
}

/// Entries 0 and 1 only; a shorter list switches what it has.
void switchHeadlights(const std::vector<Ref<Light>>& lights, bool on) {
    const std::size_t n = std::min<std::size_t>(lights.size(), ONOFFTruckCrane::kHeadlights);
    for (std::size_t i = 0; i < n; ++i)
        if (Light* l = lights[i].get()) l->setEnabled(on);
}

// Takes the whole list, unlike switchHeadlights: turn indicators have no fixed count, so the
// warnings in describe do not cover them.
void switchAll(const std::vector<Ref<Light>>& lights, bool on) {
    for (const Ref<Light>& r : lights)
        if (Light* l = r.get()) l->setEnabled(on);
}

void emission(const Ref<MaterialAsset>& material, bool on) {
    if (MaterialAsset* m = material.get()) m->setEmissionOn(on);
}

void setCraneKeys(const Ref<CraneController>& crane, bool on) {
    if (CraneController* c = crane.get()) c->onOffCrane_Bool = on;
}

} // namespace

void ONOFFTruckCrane::describe(TypeBuilder<ONOFFTruckCrane>& t) {
    using C = ONOFFTruckCrane;
    // `optional()` applies to the field named just before it, so a new field must not be slipped
    // in between. Here it marks `trailerTruck`, whose absence OnTrailer2 reads as "nothing
    // coupled".
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("startEngine", &C::startEngine)
        .field("stopEngine", &C::stopEngine)
        .field("startEngineIE_Bool", &C::startEngineIE_Bool)
        .field("cameraCranTruck", &C::cameraCranTruck)
        .field("camCabine", &C::camCabine)
        .field("cameraOrbitCarScript", &C::cameraOrbitCarScript)
        .field("materialTruck", &C::materialTruck)
        .field("headlights_Truck", &C::headlights_Truck)
        .field("turnIndicatorTruck", &C::turnIndicatorTruck)
        .field("carControllerTruck", &C::carControllerTruck)
        .field("sound_Truck", &C::sound_Truck)
        .field("startEngineIE_Sound_Truck", &C::startEngineIE_Sound_Truck)
        .field("startTruck_Bool", &C::startTruck_Bool)
        .field("onBlockTruck_Bool", &C::onBlockTruck_Bool)
        .field("com1", &C::com1)
        .field("dop1", &C::dop1)
        .field("dop2", &C::dop2)
        .field("trailer2", &C::trailer2)
        .field("OnTrailer2_Bool", &C::OnTrailer2_Bool)
        .field("trailerTruck", &C::trailerTruck)
        .optional()
        .field("trailer2Image", &C::trailer2Image)
        .field("iconFrame", &C::iconFrame)
        .field("OnImageOnTraile2", &C::OnImageOnTraile2)
        .field("materialCrane", &C::materialCrane)
        .field("headlights_Crane", &C::headlights_Crane)
        .field("turnIndicatorCrane", &C::turnIndicatorCrane)
        .field("carControllerCrane", &C::carControllerCrane)
        .field("sound_Crane", &C::sound_Crane)
        .field("startEngineIE_Sound_Crane", &C::startEngineIE_Sound_Crane)
        .field("startCrane_Bool", &C::startCrane_Bool)
        .field("onBlockCrane_Bool", &C::onBlockCrane_Bool)
        .field("keyOnCrane_Bool", &C::keyOnCrane_Bool)
        .field("craneControllerScript", &C::craneControllerScript)
        .field("onCameraCabine_Bool", &C::onCameraCabine_Bool)
        .field("checkOoOffCraneTruck", &C::checkOoOffCraneTruck)
        .field("headlightsImage", &C::headlightsImage)
        .field("turnIndicatorImage", &C::turnIndicatorImage)
        .field("keyHeadlights_Bool", &C::keyHeadlights_Bool)
        .field("keyTurnIndicator_Bool", &C::keyTurnIndicator_Bool)
        .field("turnIndicatorSound", &C::turnIndicatorSound)
        .field("turnIndicatorIE_Bool", &C::turnIndicatorIE_Bool)
        .field("turnIndicatorIE_Start_Bool", &C::turnIndicatorIE_Start_Bool)
        .field("craneController", &C::craneController)
        .field("InfoPanelCraneScript", &C::InfoPanelCraneScript)
        .handler("StartTruck", &C::StartTruck)
        .handler("StartCrane", &C::StartCrane)
        .handler("vincaktif", &C::vincaktif)
        .handler("vinckapali", &C::vinckapali)
        .handler("OnTrailer2", &C::OnTrailer2)
        .handler("OnImageOnTraile", &C::OnImageOnTraile)
        .warnings([](const ONOFFTruckCrane& p, std::vector<std::string>& out) {
            // Reports only lists that are too short, since switchHeadlights ignores extra entries.
            // One light in the truck's list gives "headlights_Truck has 1 of the 2 headlights it
            // switches".
            auto check = [&out](const char* name, std::size_t n) {
                if (n >= kHeadlights) return;
                out.push_back(std::string(name) + " has " + std::to_string(n) + " of the " +
                              std::to_string(kHeadlights) + " headlights it switches; the missing ones stay dark");
            };
            check("headlights_Truck", p.headlights_Truck.size());
            check("headlights_Crane", p.headlights_Crane.size());
        });
}

// The source sits on the main camera's object and is shared by the engine start and stop sounds
// and the turn indicator clip. Callers must expect null, either for no camera or for a camera
// without a source.
AudioSource* ONOFFTruckCrane::cameraAudio() const {
    Camera* cam = cameraCranTruck.get();
    return cam ? cam->object().getComponent<AudioSource>() : nullptr;
}

// Toggles the truck's engine. The first half starts it and the second stops it; `startTruck_Bool`
// and `onBlockTruck_Bool` change together in both, the first choosing the half here and the second
// being what StartCrane checks. Setting one without the other would break the interlock.
void ONOFFTruckCrane::StartTruck() {
    if (startTruck_Bool) {
        // The crane's engine still runs. Returning before any flag changes makes the refused call
        // harmless: the next one tries to start again.
        if (!onBlockCrane_Bool) return;
        // The routine reads the running flag only after its wait, so setting that flag on the next
        // line is early enough.
        startRoutine("StartEngineIE", StartEngineIE());
        startEngineIE_Sound_Truck = true;
        onBlockTruck_Bool = false;
        CarControllerTruck* drive = carControllerTruck.get();
        if (drive) drive->setEnabled(true);
        if (SceneObject* o = com1.get())
            if (BoxCollider* box = o->getComponent<BoxCollider>()) box->setEnabled(true);
        if (drive) drive->keyHorn_Bool = true;
        startTruck_Bool = false;
        if (CameraOrbitCar* orbit = cameraOrbitCarScript.get()) orbit->cameraCraneTruck = true;
        turnIndicatorIE_Start_Bool = true;
        return;
    }
    CarControllerTruck* drive = carControllerTruck.get();
    if (drive) {
        drive->setEnabled(false);
        // A switched-off drive keeps what its wheels were last given: cut the throttle now.
        drive->releaseThrottle();
    }
    startEngineIE_Sound_Truck = false;
    // Arms the starter routine again; it clears this flag when it finishes, and without the reset
    // the next start would play neither the starter nor the engine sound.
    startEngineIE_Bool = true;
    if (SceneObject* o = com1.get())
        if (BoxCollider* box = o->getComponent<BoxCollider>()) box->setEnabled(false);
    if (AudioSource* s = sound_Truck.get()) s->stop();
    if (AudioSource* a = cameraAudio()) a->playOneShot(stopEngine, 1);
    onBlockTruck_Bool = true;
    if (drive) drive->keyHorn_Bool = false;
    startTruck_Bool = true;
    // Blocks only a new blinking run. One already going keeps its routine until the key ends it,
    // but its lit half finds no running engine and lights no lamps.
    turnIndicatorIE_Start_Bool = false;
}

// The crane's counterpart of StartTruck, with the same pairing of `startCrane_Bool` and
// `onBlockCrane_Bool`. It also tells the info panel about each change, and stopping takes the
// crane keys away from `craneController`.
void ONOFFTruckCrane::StartCrane() {
    if (startCrane_Bool) {
        if (!onBlockTruck_Bool) return;
        startRoutine("StartEngineIE", StartEngineIE());
        startEngineIE_Sound_Crane = true;
        onBlockCrane_Bool = false;
        CarControllerCrane* drive = carControllerCrane.get();
        if (drive) {
            drive->setEnabled(true);
            drive->keyHorn_Bool = true;
        }
        startCrane_Bool = false;
        if (CameraOrbitCar* orbit = cameraOrbitCarScript.get()) orbit->cameraCraneTruck = false;
        turnIndicatorIE_Start_Bool = true;
        // The stop half makes the same two calls, without an argument to tell them apart. A
        // refused start returns earlier, so the panel is called once for each real change of the
        // engine.
        if (InfoPanelCrane* panel = InfoPanelCraneScript.get()) {
            panel->PanelCrane();
            panel->IconPanelCrane();
        }
        CheckONHook();
        return;
    }
    CarControllerCrane* drive = carControllerCrane.get();
    if (drive) {
        drive->setEnabled(false);
        drive->releaseThrottle();
    }
    startEngineIE_Sound_Crane = false;
    startEngineIE_Bool = true;
    if (AudioSource* s = sound_Crane.get()) s->stop();
    if (AudioSource* a = cameraAudio()) a->playOneShot(stopEngine, 1);
    onBlockCrane_Bool = true;
    if (drive) drive->keyHorn_Bool = false;
    startCrane_Bool = true;
    turnIndicatorIE_Start_Bool = false;
    // Only the second reference is cleared; the first keeps what crane mode gave it.
    setCraneKeys(craneController, false);
    if (InfoPanelCrane* panel = InfoPanelCraneScript.get()) {
        panel->PanelCrane();
        panel->IconPanelCrane();
    }
}

// Gives `craneControllerScript` its keys as the engine starts, without waiting for crane mode,
// unless `onHook_Bool` is set. It never takes keys away: with the hook flag set, `onOffCrane_Bool`
// stays as it was.
void ONOFFTruckCrane::CheckONHook() {
    if (CraneController* c = craneControllerScript.get(); c && !c->onHook_Bool) c->onOffCrane_Bool = true;
}

Routine ONOFFTruckCrane::StartEngineIE() {
    // Works as an `if`: the body clears the flag at its end, so it runs at most once per start.
    // The flag is already false if no stop has set it since the last run, and then nothing plays.
    while (startEngineIE_Bool) {
        if (AudioSource* a = cameraAudio()) a->playOneShot(startEngine, 1);
        co_await seconds(kStartWait);
        // An engine stopped during the wait has cleared its running flag: it stays silent,
        // and the flag below leaves the next start silent too.
        if (startEngineIE_Sound_Truck)
            if (AudioSource* s = sound_Truck.get()) s->play();
        if (startEngineIE_Sound_Crane)
            if (AudioSource* s = sound_Crane.get()) s->play();
        startEngineIE_Bool = false;
    }
}

// Hands control from driving to the crane: both controller references get their keys and the drive
// is idled. `keyOnCrane_Bool` becomes false, which makes the next key press leave the mode.
void ONOFFTruckCrane::enterCraneMode() {
    setCraneKeys(craneControllerScript, true);
    if (CarControllerCrane* drive = carControllerCrane.get()) {
        // Reads backwards: false holds the drive while the crane works, and leaveCraneMode sets it
        // to true to let the carrier drive again.
        drive->blockCarController = false;
        drive->minPitch = 0.75f;
        // The idle physics step writes nothing more: cut the throttle it last gave.
        drive->releaseThrottle();
    }
    setCraneKeys(craneController, true);
    if (InfoPanelCrane* panel = InfoPanelCraneScript.get()) panel->StartCraneText();
    keyOnCrane_Bool = false;
}

// Undoes enterCraneMode step by step, so a setting added there needs its opposite here. No
// throttle is cut, because the drive is being released, not idled.
void ONOFFTruckCrane::leaveCraneMode() {
    setCraneKeys(craneControllerScript, false);
    if (CarControllerCrane* drive = carControllerCrane.get()) {
        drive->blockCarController = true;
        drive->minPitch = 1;
    }
    setCraneKeys(craneController, false);
    if (InfoPanelCrane* panel = InfoPanelCraneScript.get()) panel->StartCraneText();
    keyOnCrane_Bool = true;
}

// Enters the mode directly. The checks for a running engine and `checkOoOffCraneTruck` belong to
// the key in onFrame and do not apply to this handler or to vinckapali.
void ONOFFTruckCrane::vincaktif() {
    enterCraneMode();
}

void ONOFFTruckCrane::vinckapali() {
    leaveCraneMode();
}

// Lights only the vehicle whose engine runs, and the icon with it; with both engines off nothing
// changes, the icon included.
void ONOFFTruckCrane::HeadlightsON() {
    if (!startTruck_Bool) {
        switchHeadlights(headlights_Truck, true);
        emission(materialTruck, true);
        paint(headlightsImage, kLit);
    }
    if (!startCrane_Bool) {
        switchHeadlights(headlights_Crane, true);
        emission(materialCrane, true);
        paint(headlightsImage, kLit);
    }
}

// Clears both vehicles without asking which one runs: the engine may have been stopped or swapped
// since the lights came on, and stopping an engine leaves its lights alone.
void ONOFFTruckCrane::HeadlightsOFF() {
    switchHeadlights(headlights_Truck, false);
    switchHeadlights(headlights_Crane, false);
    emission(materialTruck, false);
    emission(materialCrane, false);
    paint(headlightsImage, kDimmed);
}

// One half of a blink; `turnIndicatorIE_Bool` is true when the lit half comes next. The lit half
// checks the engines afresh each time, so blinking follows a change of vehicle, and the dark half
// clears both lists so that no lamp of the earlier vehicle stays on.
void ONOFFTruckCrane::TurnIndicatorIEOn() {
    if (turnIndicatorIE_Bool) {
        paint(turnIndicatorImage, kDimmed);
        if (!startTruck_Bool) switchAll(turnIndicatorTruck, true);
        if (!startCrane_Bool) switchAll(turnIndicatorCrane, true);
        turnIndicatorIE_Bool = false;
    } else {
        paint(turnIndicatorImage, kLit);
        switchAll(turnIndicatorTruck, false);
        switchAll(turnIndicatorCrane, false);
        turnIndicatorIE_Bool = true;
    }
}

// Has no end of its own: it runs until stopRoutine is called with the name it was started under.
Routine ONOFFTruckCrane::TurnIndicatorIE() {
    for (;;) {
        TurnIndicatorIEOn();
        co_await seconds(kBlinkHalf);
    }
}

// Swaps the `dop1` and `dop2` objects for `trailer2` and back. Only the swap to the trailer has
// conditions, a running truck and nothing coupled; the way back is open at any time.
void ONOFFTruckCrane::OnTrailer2() {
    if (OnTrailer2_Bool) {
        const Trailer* t = trailerTruck.get();
        // `key_joinTrailer_Bool` is true while the trailer is free to be joined, and having no
        // trailer at all counts as uncoupled too.
        const bool uncoupled = !t || t->key_joinTrailer_Bool;
        if (startTruck_Bool || !uncoupled) return;
        activate(dop1, false);
        activate(dop2, false);
        activate(trailer2, true);
        OnTrailer2_Bool = false;
        Log::info("acti");
        return;
    }
    activate(dop1, true);
    activate(dop2, true);
    activate(trailer2, false);
    OnTrailer2_Bool = true;
    Log::info("kapatti");
}

// Showing the two images needs the truck's engine running; hiding them does not, so they can still
// be put away after it stops.
void ONOFFTruckCrane::OnImageOnTraile() {
    if (OnImageOnTraile2) {
        if (startTruck_Bool) return;
        show(trailer2Image, true);
        show(iconFrame, true);
        OnImageOnTraile2 = false;
        return;
    }
    show(trailer2Image, false);
    show(iconFrame, false);
    OnImageOnTraile2 = true;
}

void ONOFFTruckCrane::onFrame() {
    const KeyController* keys = keyControllerScript.get();
    if (!keys) return;

    if (Input::getKeyDown(keys->cameraCraneA_B)) {
        // The cabin view opens only while the truck's engine is off, but the way back has no such
        // condition, so starting the truck cannot trap the player in the cabin.
        // `onCameraCabine_Bool` is true while the outside camera is the active one.
        if (onCameraCabine_Bool && onBlockTruck_Bool) {
            if (Camera* c = cameraCranTruck.get()) c->setEnabled(false);
            if (Camera* c = camCabine.get()) c->setEnabled(true);
            onCameraCabine_Bool = false;
        } else if (!onCameraCabine_Bool) {
            if (Camera* c = cameraCranTruck.get()) c->setEnabled(true);
            if (Camera* c = camCabine.get()) c->setEnabled(false);
            onCameraCabine_Bool = true;
        }
    }

    if (Input::getKeyDown(keys->headlinghts)) {
        if (keyHeadlights_Bool) {
            HeadlightsON();
            keyHeadlights_Bool = false;
        } else {
            HeadlightsOFF();
            keyHeadlights_Bool = true;
        }
    }

    if (Input::getKeyDown(keys->turning)) {
        // Starting needs an engine that has been switched on; stopping does not, so indicators
        // left blinking after the engine stops can still be turned off.
        if (keyTurnIndicator_Bool && turnIndicatorIE_Start_Bool) {
            startRoutine("TurnIndicatorIE", TurnIndicatorIE());
            if (AudioSource* a = cameraAudio()) {
                a->setClip(turnIndicatorSound);
                a->play();
            }
            keyTurnIndicator_Bool = false;
        } else if (!keyTurnIndicator_Bool) {
            // The routine may be halted in its lit half, so the lamps are put out by hand below.
            // `turnIndicatorIE_Bool` keeps its value, and the next run carries on with the half
            // that was due.
            stopRoutine("TurnIndicatorIE");
            paint(turnIndicatorImage, kDimmed);
            if (AudioSource* a = cameraAudio()) a->stop();
            switchAll(turnIndicatorTruck, false);
            switchAll(turnIndicatorCrane, false);
            keyTurnIndicator_Bool = true;
        }
    }

    if (Input::getKeyDown(keys->onOffCrane)) {
        // The `else` matters: enterCraneMode flips `keyOnCrane_Bool`, and a separate second `if`
        // would leave the mode again on the same press.
        if (keyOnCrane_Bool && !startCrane_Bool && checkOoOffCraneTruck)
            enterCraneMode();
        else if (!keyOnCrane_Bool && !startCrane_Bool && checkOoOffCraneTruck)
            leaveCraneMode();
    }
}

SW_REGISTER_COMPONENT(ONOFFTruckCrane)

} // namespace sw
