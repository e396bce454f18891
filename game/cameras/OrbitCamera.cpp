#include "game/cameras/OrbitCamera.h"

#include "engine/input/Cursor.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"

namespace sw::orbit {

float clampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return mathf::clamp(angle, min, max);
}

void look(Transform& camera, const SceneObject& target, Angles a) {
    a.x += Input::getAxis("Mouse X") * a.xSpeed * kMouseFactor;
    a.y -= Input::getAxis("Mouse Y") * a.ySpeed * kMouseFactor;
    a.y = clampAngle(a.y, a.yMin, a.yMax);
    const Quaternion rotation = Quaternion::euler(a.y, a.x, 0);
    const Vector3 position = target.transform().position() + rotation * Vector3{0, 0, -a.distance};
    camera.setRotation(rotation);
    camera.setPosition(position);
}

void zoom(float& distance) {
    const float scroll = Input::getAxis("Mouse ScrollWheel");
    if (scroll > 0)
        distance -= 1;
    else if (scroll < 0)
        distance += 1;
}

void pause(Key key, float& xSpeed, float& ySpeed, bool drivesCursor) {
    if (Input::getKeyDown(key)) {
        xSpeed = 0;
        ySpeed = 0;
        if (drivesCursor) {
            Cursor::setLocked(false);
            Cursor::setVisible(true);
        }
    } else if (Input::getKeyUp(key)) {
        xSpeed = kXSpeed;
        ySpeed = kYSpeed;
        if (drivesCursor) lockCursor();
    }
}

void lockCursor() {
    Cursor::setLocked(true);
    Cursor::setVisible(false);
}

} // namespace sw::orbit
