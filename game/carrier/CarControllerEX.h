#pragma once
// The plain drivetrain: no bindings component, horn, ride height or speed report.
#include "game/carrier/WheelDrivetrain.h"

namespace sw {

/// Drive from the named axes; the handbrake is left Shift.
class CarControllerEX : public WheelDrivetrain {
    SW_COMPONENT(CarControllerEX)
  public:
    /// CarMove from the named axes, then UpdateWheels (which skips the speed report).
    void onPhysicsStep() override;

  protected:
    Key handBrakeKey() const override { return Key::LeftShift; }
    bool reportsSpeed() const override { return false; }
};

} // namespace sw
