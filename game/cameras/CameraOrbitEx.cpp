/*
 * Passes the shared orbit step a fixed pause key, so pausing mouse-look here needs no key
 * controller.
 */
#include "game/cameras/CameraOrbitEx.h"

namespace sw {

void CameraOrbitEx::describe(TypeBuilder<CameraOrbitEx>& t) {
    t.field("target_Car", &CameraOrbitEx::target_Car);
    describeOrbit(t, DistanceField::First);
}

void CameraOrbitEx::onLateFrame() {
    orbitStep(target_Car.get(), true, Key::RightShift, false);
}

SW_REGISTER_COMPONENT(CameraOrbitEx)

} // namespace sw
