#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <string>

namespace sw {

class RigidBody;

namespace physics_detail {
struct ColliderSlot;
}

/// A shape that takes part in physics. On an object with a RigidBody, or below one, it is part
/// of that body (the nearest above); otherwise it is static. Sizes are in the object's local
/// units and scale with its world scale. Fields take effect at the next physics step; a
/// static collider (no body) is re-read only when told: its pose changes, a script or the
/// loader writes a field, or code that wrote its fields after the first step calls
/// fieldsWritten(). Static scenery so costs nothing per step.
/// A trigger (`isTrigger`) pushes nothing; overlaps with it are reported to both objects
/// (one of them must belong to a body). A body of several colliders has one material: that
/// of its first solid collider.
class Collider : public Component {
  public:
    /// The name component-reference fields of any collider kind report.
    static constexpr std::string_view kTypeName = "Collider";

    Collider() = default;
    /// A copy has the source's fields but no simulation state.
    Collider(const Collider& o);
    ~Collider() override;

    /// Offset of the shape's centre in the object's local space (local units, scaled with it).
    Vector3 center{};
    /// Reports overlaps instead of colliding.
    bool isTrigger = false;
    /// Coulomb friction coefficient, ≥ 0 (combined by multiplying both sides').
    float friction = 0.6f;
    /// Restitution in [0, 1] (combined by taking the larger of both sides').
    float bounciness = 0;
    /// Query layer, 0–31; queries select layers by a bit mask.
    int layer = 0;

    /// The body this collider is part of, or nullptr when static (or not in physics).
    RigidBody* attachedRigidBody() const;
    /// World-space centre of the shape.
    Vector3 worldCenter() const;

    /// Engine internals (engine/physics sources only).
    physics_detail::ColliderSlot* slot() const { return slot_; }

    void onEnable() override;
    void onDisable() override;
    /// Has the next step re-read the fields (a static collider does not poll them).
    void fieldsWritten() override;

  protected:
    template <class T> static void describeCommon(TypeBuilder<T>& t);

  private:
    friend struct PhysicsWorldAccess;
    physics_detail::ColliderSlot* slot_ = nullptr;
};

/// A box: `size` is the full edge lengths, local units.
class BoxCollider : public Collider {
    SW_COMPONENT(BoxCollider)
  public:
    Vector3 size{1, 1, 1};
};

/// A sphere; `radius` in local units, scaled by the largest world scale axis.
class SphereCollider : public Collider {
    SW_COMPONENT(SphereCollider)
  public:
    float radius = 0.5f;
};

/// Axis of a capsule in its object's local space.
enum class CapsuleDirection : int { X, Y, Z };

/// A capsule along `direction`: `height` is the full length including both caps.
class CapsuleCollider : public Collider {
    SW_COMPONENT(CapsuleCollider)
  public:
    float radius = 0.5f;
    float height = 2;
    CapsuleDirection direction = CapsuleDirection::Y;
};

/// The convex hull of a primitive mesh: "box" (1 m cube), "sphere" (1 m across), "cylinder"
/// (radius 0.5, height 2, along y), "capsule" (radius 0.5, height 2), "cone" (base radius 0.5
/// at y −0.5, apex at y 0.5), "plane" (10 × 10 m in x–z, no thickness). `convex` false is kept
/// for level data but the hull is used either way. Unknown names are logged and take no part.
class MeshCollider : public Collider {
    SW_COMPONENT(MeshCollider)
  public:
    std::string mesh = "box";
    bool convex = true;
};

template <class T> void Collider::describeCommon(TypeBuilder<T>& t) {
    t.field("center", &Collider::center);
    t.field("isTrigger", &Collider::isTrigger);
    t.field("friction", &Collider::friction);
    t.field("bounciness", &Collider::bounciness);
    t.field("layer", &Collider::layer);
}

} // namespace sw
