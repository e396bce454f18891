#pragma once
// The plain drivetrain: no bindings component, horn, ride height or speed report.
#include "game/carrier/WheelDrivetrain.h"

namespace sw {

/// Drive from its driver or the named axes; the keyboard handbrake is left Shift.
class CarControllerEX : public WheelDrivetrain {
    SW_COMPONENT(CarControllerEX)
  public:
    /// One drive step from the driver's input (UpdateWheels skips the speed report).
    void onPhysicsStep() override;

  protected:
    Key handBrakeKey() const override { return Key::LeftShift; }
    bool reportsSpeed() const override { return false; }
};

} // namespace sw
