/*
 * Gives the shared orbit step the cab point every late frame, without zoom; with no key controller
 * set there is no pause key.
 */
#include "game/cameras/CamCabine.h"

namespace sw {

void CamCabine::describe(TypeBuilder<CamCabine>& t) {
    t.field("keyControllerScript", &CamCabine::keyControllerScript).field("cabina", &CamCabine::cabina);
    describeOrbit(t, DistanceField::Last);
}

void CamCabine::onLateFrame() {
    const KeyController* keys = keyControllerScript.get();
    orbitStep(cabina.get(), false, keys ? keys->cameraOnMouse : Key::None, true);
}

SW_REGISTER_COMPONENT(CamCabine)

} // namespace sw
