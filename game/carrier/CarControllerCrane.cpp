/*
 * Runs the carrier's sounds and speed report every frame and its drive in the physics step,
 * leaving the drive itself to the base class.
 */
#include "game/carrier/CarControllerCrane.h"

#include "engine/input/Input.h"

namespace sw {

void CarControllerCrane::describe(TypeBuilder<CarControllerCrane>& t) {
    t.field("keyControllerScript", &CarControllerCrane::keyControllerScript);
    describeDrive(t);
    t.field("SoundSus", &CarControllerCrane::SoundSus)
        .field("horn", &CarControllerCrane::horn)
        .field("keyHorn_Bool", &CarControllerCrane::keyHorn_Bool)
        .field("blockCarController", &CarControllerCrane::blockCarController);
}

Key CarControllerCrane::handBrakeKey() const {
    const KeyController* keys = keyControllerScript.get();
    return keys ? keys->handBrake : Key::None;
}

void CarControllerCrane::onFrame() {
    // Not tied to blockCarController, so the sound, the speed report and the horn go on while the
    // drive is locked.
    SoundCar();
    reportSpeed();
    const KeyController* keys = keyControllerScript.get();
    // The horn sounds once per press, and only with a key controller set.
    if (keys && Input::getKeyDown(keys->beepSound) && keyHorn_Bool) playOnce(SoundSus, horn);
}

void CarControllerCrane::onPhysicsStep() {
    // Crane mode: the carrier stands still and keeps its last torques and throttle.
    if (!blockCarController) return;
    drive(driveInput());
}

SW_REGISTER_COMPONENT(CarControllerCrane)

} // namespace sw
