/*
 * Hands the driver's input to the inherited drivetrain once per physics step.
 */
#include "game/carrier/CarControllerEX.h"

namespace sw {

void CarControllerEX::describe(TypeBuilder<CarControllerEX>& t) {
    describeDrive(t);
}

void CarControllerEX::onPhysicsStep() {
    drive(driveInput());
}

SW_REGISTER_COMPONENT(CarControllerEX)

} // namespace sw
