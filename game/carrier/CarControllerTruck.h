#pragma once
// Drivetrain of the tow truck, with a ride height that moves the wheel centres.
#include "game/carrier/KeyController.h"
#include "game/carrier/WheelDrivetrain.h"

namespace sw {

/// Tow-truck drive: the shared drivetrain plus horn and ride-height keys.
class CarControllerTruck : public WheelDrivetrain {
    SW_COMPONENT(CarControllerTruck)
  public:
    /// Source of the beepSound, handBrake, uPTruckLift and downTruckLift bindings.
    Ref<KeyController> keyControllerScript;
    /// Highest allowed y of the tracked wheel centre (body lowest), units.
    float maxWheelCol = 0;
    /// Lowest allowed y of the tracked wheel centre (body highest), units.
    float minWheelCol = 0;
    /// Ride-height change speed, units per second.
    float speedWheelCol = 0;
    /// Tracked wheel-centre y (the last front wheel's), units.
    float maxminWheel = 0;
    /// Raising still allowed.
    bool min_Bool = true;
    /// Lowering still allowed.
    bool max_Bool = true;
    /// Direction of the next ride-height step: true raises the body.
    bool liftTruck_Bool = true;
    /// Clip (asset name) while a ride-height key is held.
    std::string suspension;
    /// Clip (asset name) when a ride-height key is released.
    std::string suspensionStop;
    /// Holds the audio source for horn and ride-height sounds.
    Ref<SceneObject> SoundSus;
    /// Horn clip (asset name).
    std::string horn;
    /// Horn allowed; set while the engine runs.
    bool keyHorn_Bool = false;
    /// Ride-height adjustment available.
    bool storUpTruck = true;

    /// One ride-height step of speedWheelCol × frame delta in the direction of liftTruck_Bool.
    void LiftTruck();
    /// Clamps the tracked centre to [minWheelCol, maxWheelCol] and updates min_Bool / max_Bool.
    void CheckLiftTruck();

    /// Pitch, speed report, horn, ride height.
    void onFrame() override;
    /// One drive step (CarMove, then UpdateWheels) from the driver's input.
    void onPhysicsStep() override;

  protected:
    Key handBrakeKey() const override;
};

} // namespace sw
