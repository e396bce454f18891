/*
 * Runs the shared orbit step on one of two targets, chosen afresh each late frame, so flipping the
 * flag moves the view at once while yaw, pitch and radius carry over.
 */
#include "game/cameras/CameraOrbitCar.h"

namespace sw {

void CameraOrbitCar::describe(TypeBuilder<CameraOrbitCar>& t) {
    t.field("keyControllerScript", &CameraOrbitCar::keyControllerScript)
        .field("truckCam", &CameraOrbitCar::truckCam)
        .field("craneCam", &CameraOrbitCar::craneCam);
    describeOrbit(t, DistanceField::First);
    t.field("cameraCraneTruck", &CameraOrbitCar::cameraCraneTruck);
}

void CameraOrbitCar::onFirstFrame() {
    orbit::lockCursor();
}

void CameraOrbitCar::onLateFrame() {
    const KeyController* keys = keyControllerScript.get();
    orbitStep(cameraCraneTruck ? truckCam.get() : craneCam.get(), true, keys ? keys->cameraOnMouse : Key::None, true);
}

SW_REGISTER_COMPONENT(CameraOrbitCar)

} // namespace sw
