/*
 * Turns hinged parts in two stages: a swing changes only the target, and easing then moves the
 * part towards it.
 */
#include "game/carrier/HingedPart.h"

#include "engine/scene/SceneObject.h"

namespace sw::hinge {

void swing(Quaternion& target, float degrees, const Vector3& axis) {
    target = target * Quaternion::angleAxis(degrees, axis);
}

void ease(const Ref<SceneObject>& part, const Quaternion& target, float smooth, float dt) {
    SceneObject* o = part.get();
    if (!o) return;
    Transform& t = o->transform();
    // With smooth 0.5 and dt 0.02 the fraction is 0.1 of what remains, so the part slows as it
    // nears the target.
    t.setLocalRotation(Quaternion::lerp(t.localRotation(), target, smooth * 10.0f * dt));
}

Quaternion localRotation(const Ref<SceneObject>& part) {
    const SceneObject* o = part.get();
    return o ? o->transform().localRotation() : Quaternion::identity();
}

} // namespace sw::hinge
