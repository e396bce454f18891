/*
 * Moves machine parts without physics forces, by writing their local position or rotation
 * directly. Joints are turned through an Euler triple the caller keeps: it is read from the joint
 * once, stepped and clamped as plain numbers, and written back whole.
 */
#include "game/carrier/PartSteps.h"

#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <cstdio>

namespace sw::parts {

float* axisOf(Vector3& v, int axis) {
    switch (axis) {
    case 0:
        return &v.x;
    case 1:
        return &v.y;
    case 2:
        return &v.z;
    default:
        return nullptr;
    }
}

void slide(const Ref<SceneObject>& part, const Vector3& end, float step) {
    SceneObject* o = part.get();
    if (!o) return;
    Transform& tr = o->transform();
    tr.setLocalPosition(Vector3::moveTowards(tr.localPosition(), end, step));
}

Vector3 readTriple(const Ref<SceneObject>& joint, const Vector3& stored) {
    const SceneObject* o = joint.get();
    return o ? o->transform().localEulerAngles() : stored;
}

void clampedAxisStep(Vector3& stored, int axis, float delta, float min, float max, const Ref<SceneObject>& joint) {
    // The stored value is stepped, not the joint's own reading, which would jump from 0 to just
    // under 360. A stored 44 with delta 3 and limits [0, 45] gives 45.
    if (float* v = axisOf(stored, axis)) *v = mathf::clamp(*v + delta, min, max);
    if (SceneObject* o = joint.get()) o->transform().setLocalEulerAngles(stored);
}

void aimPair(const Ref<SceneObject>& first, const Ref<SceneObject>& second) {
    SceneObject* a = first.get();
    SceneObject* b = second.get();
    if (!a || !b) return;
    Transform& ta = a->transform();
    Transform& tb = b->transform();
    ta.lookAt(tb.position(), ta.up());
    tb.lookAt(ta.position(), tb.up());
}

void warnReadingOutside(const Ref<SceneObject>& joint, int axis, float min, float max, std::string_view field,
                        std::string_view consequence, std::vector<std::string>& out) {
    const SceneObject* o = joint.get();
    if (!o) return;
    Vector3 e = o->transform().localEulerAngles();
    const float* v = axisOf(e, axis);
    // Readings lie in [0, 360), so a joint authored at -10 degrees reads 350. Limits of [-20, 20]
    // therefore report it, and a step clamped from that reading would land on 20.
    if (!v || (*v >= min && *v <= max)) return;
    char buf[128];
    std::snprintf(buf, sizeof buf, " reads %.6g, outside its limits [%.6g, %.6g]: ", static_cast<double>(*v),
                  static_cast<double>(min), static_cast<double>(max));
    out.push_back(std::string(field) + buf + std::string(consequence));
}

} // namespace sw::parts
