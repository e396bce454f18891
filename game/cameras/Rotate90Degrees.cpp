/*
 * Turns an object through a signed queue of degrees and trails a camera behind it. Drags and keys
 * only change the queue; the frame update spends it one step at a time on the object's yaw. The
 * late update then eases the camera toward the yaw the object has reached, so the camera never
 * reads the queue itself.
 */
#include "game/cameras/Rotate90Degrees.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sw {

void Rotate90Degrees::describe(TypeBuilder<Rotate90Degrees>& t) {
    describeLayout(t);
    t.field("distance", &Rotate90Degrees::distance)
        .field("height", &Rotate90Degrees::height)
        .field("heightDamping", &Rotate90Degrees::heightDamping)
        .check(ui_rules::atLeast(0))
        .field("lookAtHeight", &Rotate90Degrees::lookAtHeight)
        .field("rotationSnapTime", &Rotate90Degrees::rotationSnapTime)
        .check(ui_rules::atLeast(0))
        .field("distanceSnapTime", &Rotate90Degrees::distanceSnapTime)
        .check(ui_rules::atLeast(0))
        .state("lookAtVector", &Rotate90Degrees::lookAtVector)
        .state("usedDistance", &Rotate90Degrees::usedDistance)
        .state("wantedRotationAngle", &Rotate90Degrees::wantedRotationAngle)
        .state("wantedHeight", &Rotate90Degrees::wantedHeight)
        .state("currentRotationAngle", &Rotate90Degrees::currentRotationAngle)
        .state("currentHeight", &Rotate90Degrees::currentHeight)
        .state("wantedPosition", &Rotate90Degrees::wantedPosition)
        .state("yVelocity", &Rotate90Degrees::yVelocity)
        .state("zVelocity", &Rotate90Degrees::zVelocity)
        .field("targetObject", &Rotate90Degrees::targetObject)
        .field("_camera", &Rotate90Degrees::_camera)
        .field("targetAngle", &Rotate90Degrees::targetAngle)
        .state("_swipe", &Rotate90Degrees::_swipe)
        .field("rotationAmount", &Rotate90Degrees::rotationAmount)
        .check(ui_rules::atLeast(0, true))
        .handler("Rotate", &Rotate90Degrees::Rotate);
}
SW_REGISTER_COMPONENT(Rotate90Degrees)

void Rotate90Degrees::onCreate() {
    // Worked out once, so a later change to lookAtHeight does not move the point looked at.
    lookAtVector = Vector3{0, lookAtHeight, 0};
}

void Rotate90Degrees::Rotate() {
    _swipe = true;
    // A step that does not divide the queue would overshoot 0 and turn for ever: the last
    // step is what is left.
    const float amount = rotationAmount > 0 && mathf::isFinite(rotationAmount) ? rotationAmount : 1.0f;
    SceneObject* target = targetObject.get();
    if (targetAngle > 0) {
        // With steps of 40 a queue of 90 runs 40, 40, 10 and lands on exactly 0, which onFrame
        // tests for. The queue runs down even without a target.
        const float step = std::min(amount, targetAngle);
        if (target) target->transform().rotateAround(target->transform().position(), Vector3::up(), -step);
        targetAngle -= step;
    } else if (targetAngle < 0) {
        const float step = std::min(amount, -targetAngle);
        if (target) target->transform().rotateAround(target->transform().position(), Vector3::up(), step);
        targetAngle += step;
    }
}

void Rotate90Degrees::beginDrag(float dx) {
    // With 30 still to turn, a left drag leaves −60 and reverses the turn; a right drag starts
    // again from 90.
    if (dx < 0)
        targetAngle -= 90;
    else
        targetAngle = 90;
}

void Rotate90Degrees::onFrame() {
    // The flag clears only on a frame that begins with an empty queue, so keys are read again from
    // the frame after that.
    if (!_swipe) {
        if (Input::getKeyDown(Key::Q))
            targetAngle -= 90;
        else if (Input::getKeyDown(Key::E))
            targetAngle += 90;
    }
    // NaN is neither above nor below 0 and infinity never shrinks, so either would keep the turn
    // going without end.
    if (!mathf::isFinite(targetAngle)) targetAngle = 0;
    if (targetAngle != 0)
        Rotate();
    else
        _swipe = false;
}

void Rotate90Degrees::onLateFrame() {
    SceneObject* target = targetObject.get();
    SceneObject* cam = _camera.get();
    if (!target || !cam) return;
    Transform& tt = target->transform();
    Transform& ct = cam->transform();
    const float dt = Time::delta();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 tp = tt.position();

    wantedHeight = tp.y + height;
    currentHeight = ct.position().y;
    wantedRotationAngle = tt.eulerAngles().y;
    currentRotationAngle = ct.eulerAngles().y;
    currentRotationAngle =
        mathf::smoothDampAngle(currentRotationAngle, wantedRotationAngle, yVelocity, rotationSnapTime, inf, dt);
    // At a rate of 2 and a 0.02 s frame this closes 4% of the height gap.
    currentHeight = mathf::lerp(currentHeight, wantedHeight, heightDamping * dt);
    wantedPosition = Vector3{tp.x, currentHeight, tp.z};
    usedDistance = mathf::smoothDampAngle(usedDistance, distance, zVelocity, distanceSnapTime, inf, dt);
    wantedPosition = wantedPosition + Quaternion::euler(0, currentRotationAngle, 0) * Vector3{0, 0, -usedDistance};
    ct.setPosition(wantedPosition);
    // Comes after the move because the aim depends on where the camera stands; the next frame
    // reads the resulting yaw back as its starting angle.
    ct.lookAt(tp + lookAtVector);
}

// The press alone queues nothing: the drag's first movement does.
bool Rotate90Degrees::pointerDown() {
    dragging_ = false;
    return true;
}

bool Rotate90Degrees::pointerUp() {
    dragging_ = false;
    return true;
}

bool Rotate90Degrees::drag(float dx, float) {
    // Rejected before the drag is marked as begun, so the next finite movement can still queue the
    // turn.
    if (!mathf::isFinite(dx)) return true;
    // One drag queues one quarter turn, however many movements it reports.
    if (!dragging_) {
        dragging_ = true;
        beginDrag(dx);
    }
    return true;
}

void Rotate90Degrees::onDisable() {
    // A drag cut off by disabling must not swallow the first movement of the next one.
    dragging_ = false;
}

} // namespace sw
