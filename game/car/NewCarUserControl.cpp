/*
 * Turns pedals, axes or a driver into calls of the car's Move. The pedal buttons count their holds
 * in PedalAxis, whose apply writes the shared axis, and onPhysicsStep reads the input and passes
 * it on.
 */
#include "game/car/NewCarUserControl.h"

#include "engine/core/Log.h"

#include <cstdio>

namespace sw {

void NewCarUserControl::describe(TypeBuilder<NewCarUserControl>& t) {
    t.state("m_Car", &NewCarUserControl::m_Car)
        .field("handBrake", &NewCarUserControl::handBrake)
        .field("driver", &NewCarUserControl::driver)
        .optional();
}
SW_REGISTER_COMPONENT(NewCarUserControl)

void NewCarUserControl::onCreate() {
    m_Car = getComponent<NewCarController>();
}

void NewCarUserControl::onPhysicsStep() {
    NewCarController* car = m_Car.get();
    if (!car) return;
    DriveInput in;
    // A driver that was set but is now gone or inactive does not fall back to the axes: in keeps
    // its default values.
    if (driver.isUnset()) {
        in = DriveInput::fromAxes(handBrake);
    } else if (DriveInputSource* d = driver.get(); d && d->isActiveAndEnabled()) {
        in = d->driveInput().clamped();
    }
    // Goes to Move as both accel and footbrake, which clamps each to its own half. Full throttle
    // with full brake gives 0, so neither acts.
    const float v = in.throttle - in.brake;
    car->Move(in.steer, v, v, in.handbrake ? 1.0f : 0.0f);
}

void PedalAxis::apply() {
    if (brakeHeld > 0) {
        Input::setVirtualAxis(kAxis, -1);
        written = true;
    } else if (accelHeld > 0) {
        Input::setVirtualAxis(kAxis, 1);
        written = true;
    } else if (written) {
        // Done only after a pedal wrote the axis, so later calls leave a key's or stick's value
        // alone.
        Input::clearVirtualAxis(kAxis);
        written = false;
    }
}

void AccelBtn::describe(TypeBuilder<AccelBtn>& t) {
    describeLayout(t);
    t.field("onClick", &AccelBtn::onClick).state("pressed", &AccelBtn::pressed_).state("accel", &AccelBtn::accel);
}
SW_REGISTER_COMPONENT(AccelBtn)

void AccelBtn::holdStarted() {
    accel = true;
    ++PedalAxis::accelHeld;
    PedalAxis::apply();
    // accelInput holds what the last Move stored, so the log shows the throttle from before this
    // press.
    if (const NewCarController* car = NewCarController::Instance.get()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(car->accelInput()));
        Log::info(buf);
    }
    Log::info("GasDown");
}

void AccelBtn::holdEnded() {
    accel = false;
    // A count lets two accelerator buttons overlap: letting go of one leaves 1 and the axis stays
    // written. The test keeps an unmatched end from making it negative.
    if (PedalAxis::accelHeld > 0) --PedalAxis::accelHeld;
    PedalAxis::apply();
    Log::info("GasUp");
}

void AccelBtn::onFrame() {
    if (accel) PedalAxis::apply();
}

void Brake_btn::describe(TypeBuilder<Brake_btn>& t) {
    describeLayout(t);
    t.field("onClick", &Brake_btn::onClick).state("pressed", &Brake_btn::pressed_).state("brake", &Brake_btn::brake);
}
SW_REGISTER_COMPONENT(Brake_btn)

void Brake_btn::holdStarted() {
    brake = true;
    ++PedalAxis::brakeHeld;
    PedalAxis::apply();
    Log::info("brake");
}

void Brake_btn::holdEnded() {
    brake = false;
    if (PedalAxis::brakeHeld > 0) --PedalAxis::brakeHeld;
    PedalAxis::apply();
}

void Brake_btn::onFrame() {
    if (brake) PedalAxis::apply();
}

} // namespace sw
