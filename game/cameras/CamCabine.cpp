#include "game/cameras/CamCabine.h"

#include "game/cameras/OrbitCamera.h"

namespace sw {

void CamCabine::describe(TypeBuilder<CamCabine>& t) {
    t.field("keyControllerScript", &CamCabine::keyControllerScript)
        .field("cabina", &CamCabine::cabina)
        .field("x", &CamCabine::x)
        .field("y", &CamCabine::y)
        .field("xSpeed", &CamCabine::xSpeed)
        .field("ySpeed", &CamCabine::ySpeed)
        .field("yMinLi", &CamCabine::yMinLi)
        .field("yMaxLi", &CamCabine::yMaxLi)
        .field("distance", &CamCabine::distance);
}

float CamCabine::ClampAngle(float angle, float min, float max) {
    return orbit::clampAngle(angle, min, max);
}

void CamCabine::onLateFrame() {
    if (const SceneObject* target = cabina.get())
        orbit::look(transform(), *target, {x, y, xSpeed, ySpeed, yMinLi, yMaxLi, distance});
    if (const KeyController* keys = keyControllerScript.get()) orbit::pause(keys->cameraOnMouse, xSpeed, ySpeed, true);
}

SW_REGISTER_COMPONENT(CamCabine)

} // namespace sw
