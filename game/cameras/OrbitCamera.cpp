#include "game/cameras/OrbitCamera.h"

#include "engine/input/Cursor.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "game/cameras/ViewClearance.h"

#include <algorithm>

namespace sw {

namespace {

// The drawn camera keeps this far from whatever it would otherwise sit in or behind, so
// its near plane (0.3 m by default) stays clear too. Metres.
constexpr float kClearance = 0.35f;
// A zooming camera is drawn at least this far out: zooming past 0 would flip it to the far
// side of the target, looking away. Metres.
constexpr float kMinZoomRadius = 2.0f;
// Never pulled closer than this to the target, metres.
constexpr float kMinPulledRadius = 0.2f;
// Stepping the view back out of the followed machine: metres a step, and at most this many.
constexpr float kStepOut = 0.5f;
constexpr int kMaxStepsOut = 60;

} // namespace

namespace orbit {

float clampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return mathf::clamp(angle, min, max);
}

void lockCursor() {
    Cursor::setLocked(true);
    Cursor::setVisible(false);
}

} // namespace orbit

void OrbitCamera::orbitStep(const SceneObject* target, bool zooms, Key pauseKey, bool drivesCursor) {
    if (target) {
        look(*target);
        pullIn(*target, zooms);
    } else if (Camera* view = view_.get(&object())) {
        view->setDrawnOffset({});
    }
    if (zooms) {
        const float scroll = Input::getAxis("Mouse ScrollWheel");
        if (scroll > 0)
            distance -= 1;
        else if (scroll < 0)
            distance += 1;
    }
    if (pauseKey == Key::None) return;
    if (Input::getKeyDown(pauseKey)) {
        xSpeed = 0;
        ySpeed = 0;
        if (drivesCursor) {
            Cursor::setLocked(false);
            Cursor::setVisible(true);
        }
    } else if (Input::getKeyUp(pauseKey)) {
        xSpeed = orbit::kXSpeed;
        ySpeed = orbit::kYSpeed;
        if (drivesCursor) orbit::lockCursor();
    }
}

void OrbitCamera::look(const SceneObject& target) {
    x += Input::getAxis("Mouse X") * xSpeed * orbit::kMouseFactor;
    y -= Input::getAxis("Mouse Y") * ySpeed * orbit::kMouseFactor;
    y = ClampAngle(y, yMinLi, yMaxLi);
    const Quaternion rotation = Quaternion::euler(y, x, 0);
    const Vector3 position = target.transform().position() + rotation * Vector3{0, 0, -distance};
    transform().setRotation(rotation);
    transform().setPosition(position);
}

// The orbit pose above stays exactly as the step gives it (scripts and the power controller
// read it); only where the view is drawn from moves. A zooming (follow) camera's view first
// steps back out of the followed machine; then it is lifted clear of the ground below it;
// then it is pulled toward the target until the line of sight, and a line just below it,
// are clear of everything but the machine itself.
void OrbitCamera::pullIn(const SceneObject& target, bool zooms) {
    Camera* view = view_.get(&object());
    if (!view) return;
    const Vector3 centre = target.transform().position();
    const Vector3 back = transform().rotation() * Vector3{0, 0, -1};
    float radius = zooms ? std::max(distance, kMinZoomRadius) : distance;
    Vector3 drawn = centre + back * radius;
    if (radius > kMinPulledRadius) {
        const SceneObject& machine = view_clearance::machineOf(target);
        auto own = [&](const Collider* c) { return view_clearance::onMachine(c, machine); };
        auto inMachine = [&](const Vector3& p) {
            Physics::overlapSphere(p, kClearance, overlaps_);
            return std::any_of(overlaps_.begin(), overlaps_.end(), own);
        };
        for (int step = 0; zooms && step < kMaxStepsOut && inMachine(drawn); ++step) {
            radius += kStepOut;
            drawn = centre + back * radius;
        }
        const Vector3 above{drawn.x, std::max(centre.y, drawn.y) + kClearance, drawn.z};
        Physics::raycastAll(above, Vector3{0, -1, 0}, above.y - drawn.y + kClearance, hits_);
        if (const RaycastHit* h = view_clearance::firstPastMachine(hits_, machine))
            drawn.y = std::max(drawn.y, h->point.y + kClearance);
        const Vector3 line = drawn - centre;
        const float length = line.magnitude();
        float reach = length;
        for (const Vector3& ray : {line, line + Vector3{0, -kClearance, 0}}) {
            Physics::raycastAll(centre, ray, ray.magnitude() + kClearance, hits_);
            // Along the lower line the hit distance scales back onto the line of sight.
            if (const RaycastHit* h = view_clearance::firstPastMachine(hits_, machine))
                reach =
                    std::min(reach, std::max(kMinPulledRadius, h->distance * length / ray.magnitude() - kClearance));
        }
        if (length > 0) drawn = centre + line * (reach / length);
    }
    view->setDrawnOffset(drawn - transform().position());
}

} // namespace sw
