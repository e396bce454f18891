#include "game/carrier/CarControllerEX.h"

#include "engine/input/Input.h"

namespace sw {

void CarControllerEX::describe(TypeBuilder<CarControllerEX>& t) {
    describeDrive(t);
}

void CarControllerEX::onPhysicsStep() {
    CarMove(Input::getAxis("Vertical"), Input::getAxis("Horizontal"));
    UpdateWheels();
}

SW_REGISTER_COMPONENT(CarControllerEX)

} // namespace sw
