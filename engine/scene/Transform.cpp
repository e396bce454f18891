/*
 * Stores a pose relative to the parent and derives world values by recursing up the parent chain
 * on each call, with nothing cached. World setters convert their argument into the parent's space
 * and hand it to the local setters. Those are the one place where the stored pose changes: they
 * reject non-finite input and then notify the pose watchers at and below the object.
 */
#include "engine/scene/Transform.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace sw {
namespace {
bool finiteQ(const Quaternion& q) {
    return q.isFinite();
}
void rejected(const SceneObject& o, const char* what) {
    Log::error("'" + o.path() + "': non-finite " + what + " rejected; the transform keeps its pose");
}
// Used to undo a scale: an axis flattened to zero cannot be recovered, so it yields 0 and the
// result stays finite.
float safeDiv(float a, float b) {
    return b == 0 ? 0 : a / b;
}
} // namespace

Transform* Transform::parent() const {
    return owner_->parent() ? &owner_->parent()->transform() : nullptr;
}

void Transform::setLocalPosition(const Vector3& p) {
    if (!p.isFinite()) return rejected(*owner_, "position");
    localPosition_ = p;
    owner_->notifyPose();
}
void Transform::setLocalRotation(const Quaternion& q) {
    if (!finiteQ(q)) return rejected(*owner_, "rotation");
    // Normalized on each store, so rounding from repeated rotate calls does not build up in the
    // length.
    localRotation_ = q.normalized();
    owner_->notifyPose();
}
void Transform::setLocalScale(const Vector3& s) {
    if (!s.isFinite()) return rejected(*owner_, "scale");
    localScale_ = s;
    owner_->notifyPose();
}

// The local position is a point in the parent's space, so the parent's transformPoint carries it
// the rest of the way.
Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}
void Transform::setPosition(const Vector3& pos) {
    const Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(pos) : pos);
}
Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}
void Transform::setRotation(const Quaternion& q) {
    const Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left to solve for
    // local.
    setLocalRotation(p ? p->rotation().inverse() * q : q);
}
Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vector3::scale(p->lossyScale(), localScale_) : localScale_;
}

// Scale, then rotation, then translation at each level, from this object up to the root.
Vector3 Transform::transformPoint(const Vector3& pt) const {
    Vector3 local = localPosition_ + localRotation_ * Vector3::scale(localScale_, pt);
    const Transform* p = parent();
    return p ? p->transformPoint(local) : local;
}
// Undoes transformPoint in reverse, outermost level first. With no parent, position (10, 0, 0),
// scale 2 and no rotation, world (14, 0, 0) becomes 4 and then 2 on x.
Vector3 Transform::inverseTransformPoint(const Vector3& pt) const {
    const Transform* p = parent();
    Vector3 q = p ? p->inverseTransformPoint(pt) : pt;
    q = localRotation_.inverse() * (q - localPosition_);
    return {safeDiv(q.x, localScale_.x), safeDiv(q.y, localScale_.y), safeDiv(q.z, localScale_.z)};
}
// Rotation and scale only, level by level: differencing two transformed points would cancel a
// small vector against a large position.
Vector3 Transform::transformVector(const Vector3& v) const {
    Vector3 w = localRotation_ * Vector3::scale(localScale_, v);
    const Transform* p = parent();
    return p ? p->transformVector(w) : w;
}

// Self turns the delta but does not scale it, so the distance moved in world units does not depend
// on the object's scale.
void Transform::translate(const Vector3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}
void Transform::rotate(const Vector3& eulers, Space space) {
    Quaternion e = Quaternion::euler(eulers);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * e);
    else
        setRotation(e * rotation());
}
void Transform::rotate(const Vector3& axis, float degrees, Space space) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}
// The offset from the pivot is turned, then the object by the same amount. Half a turn about y
// through the origin takes (1, 0, 0) to (-1, 0, 0).
void Transform::rotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}
void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // The limit is on the squared length, so targets closer than 1e-6 units are ignored.
    if (dir.sqrMagnitude() < 1e-12f) return;
    // Scaled by the squared length of dir, so that the parallel test depends on the angle and not
    // on the distance to the target.
    if (Vector3::cross(worldUp, dir).sqrMagnitude() < 1e-12f * dir.sqrMagnitude()) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = owner_->find(path);
    return o ? &o->transform() : nullptr;
}
int Transform::childCount() const {
    return static_cast<int>(owner_->children().size());
}
Transform* Transform::child(int index) const {
    const auto& ch = owner_->children();
    if (index < 0 || static_cast<std::size_t>(index) >= ch.size()) return nullptr;
    return &ch[index]->transform();
}

float Transform::tilt() const {
    // Rounding can push the dot product just past 1, where acos returns NaN. A dot of 0 gives 90
    // degrees.
    const float c = mathf::clamp(Vector3::dot(up(), Vector3::up()), -1.0f, 1.0f);
    return std::acos(c) * mathf::kRad2Deg;
}

} // namespace sw
