#pragma once
// Drivetrain of the truck crane's carrier; the power controller locks it in crane mode.
#include "game/carrier/KeyController.h"
#include "game/carrier/WheelDrivetrain.h"

namespace sw {

/// Crane carrier drive: physics step only while blockCarController is true.
class CarControllerCrane : public WheelDrivetrain {
    SW_COMPONENT(CarControllerCrane)
  public:
    /// Source of the beepSound and handBrake bindings.
    Ref<KeyController> keyControllerScript;
    /// Holds the audio source used for the horn.
    Ref<SceneObject> SoundSus;
    /// Horn clip (asset name).
    std::string horn;
    /// Horn allowed; set while the engine runs.
    bool keyHorn_Bool = false;
    /// Drive enabled: when false the physics step does nothing.
    bool blockCarController = true;

    /// Pitch, speed report, horn.
    void onFrame() override;
    /// One drive step from the driver's input, while blockCarController is true.
    void onPhysicsStep() override;

  protected:
    Key handBrakeKey() const override;
};

} // namespace sw
