/*
 * Runs the shared drivetrain and lets the player raise or lower the body by shifting the wheel
 * centres. The physics step only drives; engine sound, horn and ride height are handled once per
 * frame. A held lift key must pass its gate flag, then moves the front and back wheels one step,
 * stores the direction for the next step and checks the tracked height, which sets both gates
 * again.
 */
#include "game/carrier/CarControllerTruck.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"

namespace sw {

void CarControllerTruck::describe(TypeBuilder<CarControllerTruck>& t) {
    t.field("keyControllerScript", &CarControllerTruck::keyControllerScript);
    describeDrive(t);
    t.field("maxWheelCol", &CarControllerTruck::maxWheelCol)
        .field("minWheelCol", &CarControllerTruck::minWheelCol)
        .field("speedWheelCol", &CarControllerTruck::speedWheelCol)
        .state("maxminWheel", &CarControllerTruck::maxminWheel)
        .state("min_Bool", &CarControllerTruck::min_Bool)
        .state("max_Bool", &CarControllerTruck::max_Bool)
        .state("liftTruck_Bool", &CarControllerTruck::liftTruck_Bool)
        .field("suspension", &CarControllerTruck::suspension)
        .field("suspensionStop", &CarControllerTruck::suspensionStop)
        .field("SoundSus", &CarControllerTruck::SoundSus)
        .field("horn", &CarControllerTruck::horn)
        .field("keyHorn_Bool", &CarControllerTruck::keyHorn_Bool)
        .field("storUpTruck", &CarControllerTruck::storUpTruck);
}

Key CarControllerTruck::handBrakeKey() const {
    const KeyController* keys = keyControllerScript.get();
    // Without a key controller the handbrake has no key, and Key::None never counts as held.
    return keys ? keys->handBrake : Key::None;
}

void CarControllerTruck::LiftTruck() {
    // Lowering the wheel centres raises the body.
    const float s = (liftTruck_Bool ? -1.0f : 1.0f) * speedWheelCol * Time::delta();
    for (const Ref<Wheel>& w : WColForward)
        if (Wheel* c = w.get()) {
            c->center.y += s;
            // Each live front wheel overwrites this, so the last one is the height the limits
            // judge; the back wheels move by the same step but are not tracked.
            maxminWheel = c->center.y;
        }
    for (const Ref<Wheel>& w : WColBack)
        if (Wheel* c = w.get()) c->center.y += s;
}

void CarControllerTruck::CheckLiftTruck() {
    maxminWheel = mathf::clamp(maxminWheel, minWheelCol, maxWheelCol);
    // Exact comparison works because the clamp returns the limit itself. With minWheelCol 0.1, a
    // tracked 0.098 becomes 0.1 and min_Bool turns false, which blocks raising until a lowering
    // step moves the height off the limit.
    min_Bool = maxminWheel != minWheelCol;
    max_Bool = maxminWheel != maxWheelCol;
}

void CarControllerTruck::onFrame() {
    SoundCar();
    reportSpeed();
    const KeyController* keys = keyControllerScript.get();
    // Engine sound and the speed report above need no bindings; everything below does.
    if (!keys) return;
    if (Input::getKeyDown(keys->beepSound) && keyHorn_Bool) playOnce(SoundSus, horn);

    // The step runs before the flag changes: the first frame after switching keys still
    // moves once the old way.
    if (Input::getKey(keys->uPTruckLift) && storUpTruck && min_Bool) {
        LiftTruck();
        liftTruck_Bool = true;
        CheckLiftTruck();
    }
    if (Input::getKey(keys->downTruckLift) && storUpTruck && max_Bool) {
        LiftTruck();
        liftTruck_Bool = false;
        CheckLiftTruck();
    }
    AudioSource* sus = SoundSus.get() ? SoundSus->getComponent<AudioSource>() : nullptr;
    if (!sus) return;
    if (Input::getKeyDown(keys->uPTruckLift)) {
        sus->setClip(suspension);
        sus->play();
        // The raising clip repeats for as long as the key is held, while the lowering clip plays
        // once. Both share one source, so each press sets the loop flag anew.
        sus->setLoop(true);
    } else if (Input::getKeyUp(keys->uPTruckLift)) {
        sus->stop();
        sus->playOneShot(suspensionStop, 1);
    }
    if (Input::getKeyDown(keys->downTruckLift)) {
        sus->setClip(suspension);
        sus->play();
        sus->setLoop(false);
    } else if (Input::getKeyUp(keys->downTruckLift)) {
        sus->stop();
        sus->playOneShot(suspensionStop, 1);
    }
}

void CarControllerTruck::onPhysicsStep() {
    drive(driveInput());
}

SW_REGISTER_COMPONENT(CarControllerTruck)

} // namespace sw
