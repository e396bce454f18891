#include "game/cameras/CameraOrbitEx.h"

#include "game/cameras/OrbitCamera.h"

namespace sw {

void CameraOrbitEx::describe(TypeBuilder<CameraOrbitEx>& t) {
    t.field("target_Car", &CameraOrbitEx::target_Car)
        .field("distance", &CameraOrbitEx::distance)
        .field("x", &CameraOrbitEx::x)
        .field("y", &CameraOrbitEx::y)
        .field("xSpeed", &CameraOrbitEx::xSpeed)
        .field("ySpeed", &CameraOrbitEx::ySpeed)
        .field("yMinLi", &CameraOrbitEx::yMinLi)
        .field("yMaxLi", &CameraOrbitEx::yMaxLi);
}

float CameraOrbitEx::ClampAngle(float angle, float min, float max) {
    return orbit::clampAngle(angle, min, max);
}

void CameraOrbitEx::onLateFrame() {
    if (const SceneObject* target = target_Car.get())
        orbit::look(transform(), *target, {x, y, xSpeed, ySpeed, yMinLi, yMaxLi, distance});
    orbit::zoom(distance);
    orbit::pause(Key::RightShift, xSpeed, ySpeed, false);
}

SW_REGISTER_COMPONENT(CameraOrbitEx)

} // namespace sw
