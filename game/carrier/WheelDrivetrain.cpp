/*
 * Turns throttle, steering and brake input into motor torque, brake torque and steer angle on the
 * physics wheels, then seats and spins the visible wheel models to match. One physics step is
 * drive: CarMove writes the wheels first, so UpdateWheels shows the steer angle just set. The
 * model records it walks are built in onFirstFrame. CarMove also keeps the clamped throttle in
 * starSCar, which SoundCar reads on the frame clock to choose a pitch target.
 */
#include "game/carrier/WheelDrivetrain.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Transform.h"
#include "game/carrier/UISpeedTractor.h"

#include <algorithm>
#include <cmath>

namespace sw {

WheelDrivetrain::WheelData WheelDrivetrain::SetupWheels(const Ref<SceneObject>& model, const Ref<Wheel>& collider) {
    WheelData d;
    d.wheelTransform = model;
    d.col = collider;
    d.rotation = 0;
    if (SceneObject* m = model.get()) d.wheelStartPos = m->transform().localPosition();
    return d;
}

void WheelDrivetrain::checkWheelLists(const WheelDrivetrain& d, std::vector<std::string>& out) {
    auto check = [&out](const char* models, std::size_t nModels, const char* wheels, std::size_t nWheels) {
        // Surplus models pass without a warning: 5 models for 4 wheels is accepted, 3 for 4 is
        // reported.
        if (nModels >= nWheels) return;
        out.push_back(std::string(models) + " has " + std::to_string(nModels) + " of the " + std::to_string(nWheels) +
                      " models " + wheels + " needs; wheels past it get no model");
    };
    check("wheelsF", d.wheelsF.size(), "WColForward", d.WColForward.size());
    check("wheelsB", d.wheelsB.size(), "WColBack", d.WColBack.size());
}

void WheelDrivetrain::onFirstFrame() {
    if (AudioSource* a = audioSourceCar.get()) a->setPitch(startPitch);
    if (RigidBody* body = rg.get(); body && COM.get()) body->setCenterOfMass(COM->transform().localPosition());
    // A model list shorter than its wheel list is a level-data error (validate names it):
    // only the common indices are paired, so no record points past a list.
    const std::size_t front = std::min(WColForward.size(), wheelsF.size());
    const std::size_t back = std::min(WColBack.size(), wheelsB.size());
    wheels_.clear();
    wheels_.reserve(front + back);
    for (std::size_t i = 0; i < front; ++i)
        wheels_.push_back(SetupWheels(wheelsF[i], WColForward[i]));
    for (std::size_t i = 0; i < back; ++i)
        wheels_.push_back(SetupWheels(wheelsB[i], WColBack[i]));
}

void WheelDrivetrain::CarMove(const DriveInput& input) {
    const DriveInput in = input.clamped();
    const float accel = in.throttle;
    for (const Ref<Wheel>& w : WColForward)
        if (Wheel* c = w.get()) c->steerAngle = maxSteer * in.steer;
    for (const Ref<Wheel>& w : WColBack) {
        Wheel* c = w.get();
        if (!c) continue;
        // The test is for exact zero: a throttle of 0.01 already lifts the brake and, with
        // maxAccel at 25, gives 0.25 N·m per rear wheel.
        if (accel == 0) {
            // Coasting brakes hard and leaves the last motor torque on the axle.
            c->brakeTorque = braking_on_the_go;
        } else {
            c->brakeTorque = 0;
            c->motorTorque = maxAccel * accel;
        }
    }
    if (in.handbrake) {
        for (const Ref<Wheel>& w : WColBack)
            if (Wheel* c = w.get()) c->brakeTorque = maxBrake;
    } else if (in.handbrakeReleased) {
        for (const Ref<Wheel>& w : WColBack)
            if (Wheel* c = w.get()) {
                c->brakeTorque = 0;
                c->motorTorque = maxAccel * accel;
            }
    }
    // A foot brake at full travel brakes as hard as coasting does; it never weakens a brake
    // already on the wheel.
    if (in.brake > 0)
        for (const Ref<Wheel>& w : WColBack)
            if (Wheel* c = w.get()) c->brakeTorque = std::max(c->brakeTorque, braking_on_the_go * in.brake);
    starSCar = accel;
}

void WheelDrivetrain::CarMove(float accel, float steer) {
    DriveInput in = DriveInput::fromAxes(handBrakeKey());
    in.throttle = accel;
    in.steer = steer;
    CarMove(in);
}

DriveInput WheelDrivetrain::driveInput() {
    if (driver.isUnset()) return DriveInput::fromAxes(handBrakeKey());
    DriveInputSource* d = driver.get();
    if (!d || !d->isActiveAndEnabled()) return {};
    return d->driveInput();
}

void WheelDrivetrain::drive(const DriveInput& in) {
    CarMove(in);
    UpdateWheels();
}

void WheelDrivetrain::UpdateWheels() {
    const Vector3 up = transform().up();
    const float step = Time::fixedDelta();
    for (WheelData& d : wheels_) {
        SceneObject* model = d.wheelTransform.get();
        Wheel* col = d.col.get();
        if (!model || !col) continue;
        Transform& tr = model->transform();
        Vector3 p = tr.localPosition();
        WheelHit hit;
        if (col->getGroundHit(hit)) {
            // dist is the model's height above the contact point along the vehicle's up. With dist
            // 0.20 and wheelRadius 0.13 the model drops by 0.07; with dist 0.10 it rises by 0.03.
            // The correction goes on local y, so it relies on the parent's y axis following the
            // vehicle's up at unit scale.
            const float dist = Vector3::dot(tr.position() - hit.point, up);
            p.y = p.y - (dist - wheelRadius);
        } else {
            // Taken from the recorded start height, not the current one, so a long jump does not
            // lower the model further with each step.
            p.y = d.wheelStartPos.y - wheelOffset;
        }
        tr.setLocalPosition(p);
        // rpm × 360 / 60 is degrees per second, so 60 rpm over a 0.02 s step adds 7.2 degrees.
        float r = std::fmod(d.rotation + step * col->rpm() * 360.0f / 60.0f, 360.0f);
        // fmod keeps the sign of its input, so rolling backwards can leave −10, which becomes 350
        // here.
        if (r < 0) r += 360.0f;
        if (r >= 360.0f) r -= 360.0f; // -tiny + 360 rounds to 360
        d.rotation = r;
        tr.setLocalEulerAngles(Vector3{d.rotation, col->steerAngle, 90.0f});
    }
    if (reportsSpeed()) reportSpeed();
}

void WheelDrivetrain::SoundCar() {
    AudioSource* a = audioSourceCar.get();
    if (!a) return;
    const float dt = Time::delta();
    // Reverse throttle counts as well, since only zero means idle. Each frame closes a share of
    // the remaining gap: at 0.02 s that is 1.6 percent toward maxPitch or 3 percent toward
    // minPitch.
    if (starSCar != 0)
        a->setPitch(mathf::lerp(a->pitch(), maxPitch, dt * 0.8f));
    else
        a->setPitch(mathf::lerp(a->pitch(), minPitch, dt * 1.5f));
}

void WheelDrivetrain::reportSpeed() const {
    // The magnitude has no sign, so reversing and sliding also read as speed. At 14.5 the needle
    // stands halfway, at 17.2 degrees with the default needle limits.
    if (RigidBody* body = rg.get()) UISpeedTractor::ShowSpeed(body->velocity.magnitude(), 0, kSpeedRangeMax);
}

void WheelDrivetrain::releaseThrottle() {
    for (const Ref<Wheel>& w : WColBack)
        if (Wheel* c = w.get()) {
            // The coasting branch of CarMove keeps the old motor torque, so it is cleared here;
            // otherwise it would go on working against the brake.
            c->motorTorque = 0;
            c->brakeTorque = braking_on_the_go;
        }
}

void WheelDrivetrain::playOnce(const Ref<SceneObject>& soundObject, const std::string& clip) {
    if (SceneObject* o = soundObject.get())
        if (AudioSource* a = o->getComponent<AudioSource>()) a->playOneShot(clip, 1);
}

} // namespace sw
