#include "game/cameras/CameraOrbitCar.h"

#include "game/cameras/OrbitCamera.h"

namespace sw {

void CameraOrbitCar::describe(TypeBuilder<CameraOrbitCar>& t) {
    t.field("keyControllerScript", &CameraOrbitCar::keyControllerScript)
        .field("truckCam", &CameraOrbitCar::truckCam)
        .field("craneCam", &CameraOrbitCar::craneCam)
        .field("distance", &CameraOrbitCar::distance)
        .field("x", &CameraOrbitCar::x)
        .field("y", &CameraOrbitCar::y)
        .field("xSpeed", &CameraOrbitCar::xSpeed)
        .field("ySpeed", &CameraOrbitCar::ySpeed)
        .field("yMinLi", &CameraOrbitCar::yMinLi)
        .field("yMaxLi", &CameraOrbitCar::yMaxLi)
        .field("cameraCraneTruck", &CameraOrbitCar::cameraCraneTruck);
}

float CameraOrbitCar::ClampAngle(float angle, float min, float max) {
    return orbit::clampAngle(angle, min, max);
}

void CameraOrbitCar::onFirstFrame() {
    orbit::lockCursor();
}

void CameraOrbitCar::onLateFrame() {
    const SceneObject* target = cameraCraneTruck ? truckCam.get() : craneCam.get();
    if (target) orbit::look(transform(), *target, {x, y, xSpeed, ySpeed, yMinLi, yMaxLi, distance});
    orbit::zoom(distance);
    if (const KeyController* keys = keyControllerScript.get()) orbit::pause(keys->cameraOnMouse, xSpeed, ySpeed, true);
}

SW_REGISTER_COMPONENT(CameraOrbitCar)

} // namespace sw
