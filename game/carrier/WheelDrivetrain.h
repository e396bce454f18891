#pragma once
// The wheel-collider drivetrain shared by the tow truck, the crane carrier and the plain
// variant: throttle and steering into wheel torques and steer angles, wheel models kept on
// their colliders, engine pitch following the throttle. Every wheeled machine drives
// through it; its input comes from its `driver`, or from the keys and named axes.
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/DriveInput.h"

#include <string>
#include <vector>

namespace sw {

/// Base of the wheeled drivetrains; not a component type of its own.
class WheelDrivetrain : public Component {
  public:
    /// One visible wheel model and the physics wheel it follows.
    struct WheelData {
        /// The visible wheel model.
        Ref<SceneObject> wheelTransform;
        /// The physics wheel it follows.
        Ref<Wheel> col;
        /// The model's local position when the record was made; only y is used.
        Vector3 wheelStartPos{};
        /// Accumulated spin, degrees in [0, 360).
        float rotation = 0;
    };

    /// Speed range the drivetrain reports to the needle, units per second.
    static constexpr float kSpeedRangeMax = 29;

    /// The vehicle body.
    Ref<RigidBody> rg;
    /// Front wheels: steered, never driven or braked.
    std::vector<Ref<Wheel>> WColForward;
    /// Rear wheels: driven and braked.
    std::vector<Ref<Wheel>> WColBack;
    /// Models of the front wheels, paired by index with WColForward.
    std::vector<Ref<SceneObject>> wheelsF;
    /// Models of the rear wheels, paired by index with WColBack.
    std::vector<Ref<SceneObject>> wheelsB;
    /// How far below its start height an airborne wheel model hangs, units.
    float wheelOffset = 0.1f;
    /// Radius used to seat a grounded wheel model on its contact point, units.
    float wheelRadius = 0.13f;
    /// Steer angle at full steering input, degrees.
    float maxSteer = 30;
    /// Motor torque per rear wheel at full throttle, N·m.
    float maxAccel = 25;
    /// Handbrake torque per rear wheel, N·m.
    float maxBrake = 50;
    /// Brake torque per rear wheel while the throttle is exactly 0, N·m.
    float braking_on_the_go = 980;
    /// Marker whose local position becomes the body's centre of mass.
    Ref<SceneObject> COM;
    /// Engine-sound pitch set before the first frame.
    float startPitch = 1;
    /// Idle pitch target.
    float minPitch = 0;
    /// Pitch target while throttle is given.
    float maxPitch = 0;
    /// The engine sound.
    Ref<AudioSource> audioSourceCar;
    /// Last throttle passed to CarMove, in [-1, 1]; drives the pitch.
    float starSCar = 0;
    /// Who drives: asked for the input once per physics step. Unset: the keys and named
    /// axes with this machine's handbrake binding. Set but gone or switched off: no input
    /// (the coasting brake holds the machine), never the keyboard by surprise.
    Ref<DriveInputSource> driver;

    /// All wheels, front first then rear; built before the first frame, never rebuilt.
    const std::vector<WheelData>& wheels() const { return wheels_; }

    /// A record for `model` following `collider`, spin 0, start position = model's local one.
    static WheelData SetupWheels(const Ref<SceneObject>& model, const Ref<Wheel>& collider);
    /// One physics step of steering, drive and braking from a driver's input (clamped).
    void CarMove(const DriveInput& in);
    /// CarMove with accel and steer in [-1, 1] and the handbrake from this machine's key.
    void CarMove(float accel, float steer);
    /// This physics step's input: the driver's, or the keys and named axes when unset.
    DriveInput driveInput();
    /// One physics step of driving: CarMove with `in`, then UpdateWheels.
    void drive(const DriveInput& in);
    /// Seats and spins every wheel model, then reports the speed.
    void UpdateWheels();
    /// Moves the engine pitch one frame toward its target.
    void SoundCar();
    /// Reports the body's speed to the needle over 0..kSpeedRangeMax; skipped without a body.
    void reportSpeed() const;
    /// Once, when the drive is cut: driven wheels get motor torque 0 and the coasting brake
    /// (braking_on_the_go, N·m), so a carrier left with its throttle held rolls to a stop.
    void releaseThrottle();

    /// Level-data check: a model list shorter than its wheel list (only common indices pair).
    static void checkWheelLists(const WheelDrivetrain& d, std::vector<std::string>& out);

    /// Sets the start pitch and centre of mass and builds the wheel records.
    void onFirstFrame() override;

  protected:
    /// The key held for the handbrake (Key::None when unbound).
    virtual Key handBrakeKey() const = 0;
    /// Whether UpdateWheels ends with the speed report.
    virtual bool reportsSpeed() const { return true; }
    /// Plays `clip` once at volume 1 on the audio source of `soundObject`, if both are there.
    static void playOnce(const Ref<SceneObject>& soundObject, const std::string& clip);

    /// Lists the shared fields on a derived type, in declaration order up to `starSCar`.
    template <class T> static void describeDrive(TypeBuilder<T>& t);

    std::vector<WheelData> wheels_;
};

template <class T> void WheelDrivetrain::describeDrive(TypeBuilder<T>& t) {
    t.field("rg", &WheelDrivetrain::rg)
        .field("WColForward", &WheelDrivetrain::WColForward)
        .field("WColBack", &WheelDrivetrain::WColBack)
        .field("wheelsF", &WheelDrivetrain::wheelsF)
        .field("wheelsB", &WheelDrivetrain::wheelsB)
        .field("wheelOffset", &WheelDrivetrain::wheelOffset)
        .field("wheelRadius", &WheelDrivetrain::wheelRadius)
        .field("maxSteer", &WheelDrivetrain::maxSteer)
        .field("maxAccel", &WheelDrivetrain::maxAccel)
        .field("maxBrake", &WheelDrivetrain::maxBrake)
        .field("braking_on_the_go", &WheelDrivetrain::braking_on_the_go)
        .field("COM", &WheelDrivetrain::COM)
        .field("startPitch", &WheelDrivetrain::startPitch)
        .field("minPitch", &WheelDrivetrain::minPitch)
        .field("maxPitch", &WheelDrivetrain::maxPitch)
        .field("audioSourceCar", &WheelDrivetrain::audioSourceCar)
        .state("starSCar", &WheelDrivetrain::starSCar)
        .field("driver", &WheelDrivetrain::driver)
        .optional()
        .warnings([](const T& d, std::vector<std::string>& out) { checkWheelLists(d, out); });
}

} // namespace sw
