#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <string_view>

namespace sw {

class SceneObject;

enum class Space { Self, World };

/// Position, rotation and scale of a scene object relative to its parent. World values are
/// derived through the parent chain. Positions in scene units, angles in degrees.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }
    /// The parent's transform, or nullptr at the root.
    Transform* parent() const;

    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    /// Non-finite values are rejected with a log line; the transform keeps its pose.
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);
    /// Local Euler angles read back in [0, 360) (the engine convention: z, then x, then y).
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::euler(e)); }

    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
    /// Product of the scales up the chain (exact without rotated non-uniform scales).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    /// Degrees between this object's up axis and the world's: 0 upright, 180 on its roof.
    float tilt() const;

    /// Local point → world point.
    Vector3 transformPoint(const Vector3& p) const;
    /// World point → local point.
    Vector3 inverseTransformPoint(const Vector3& p) const;
    /// Local direction → world direction (rotation only).
    Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(const Vector3& d) const { return rotation().inverse() * d; }
    /// Local vector → world vector (rotation and scale).
    Vector3 transformVector(const Vector3& v) const;

    /// Moves by `delta`, in local axes (Self) or world axes.
    void translate(const Vector3& delta, Space space = Space::Self);
    /// Turns by Euler degrees: about local axes (Self: rotation · e) or world axes (e · rotation).
    void rotate(const Vector3& eulers, Space space = Space::Self);
    /// Turns `degrees` about `axis` given in local (Self) or world axes.
    void rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    /// Turns position and rotation `degrees` about the world `axis` through world `point`.
    void rotateAround(const Vector3& point, const Vector3& axis, float degrees);
    /// Points +z at the world point `target` with +y toward `worldUp`. A zero or
    /// up-parallel direction keeps the current rotation.
    void lookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());

    /// Child by relative path ("Super/Boom"), or nullptr.
    Transform* find(std::string_view path) const;
    int childCount() const;
    Transform* child(int index) const;

  private:
    SceneObject* owner_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

} // namespace sw
