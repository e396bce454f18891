#pragma once
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"

namespace sw {

namespace physics_detail {
struct JointSlot;
class JointSystem;
} // namespace physics_detail

/// What GenericJoint and FixedJoint share: the body on the joint's own object is held to
/// `connectedBody`, or to the world while that is unset. Fields may be written at any time;
/// the joint is (re)built from them at the next physics step. Adding and removing the
/// component at run time is how joints come and go; removing one wakes both bodies.
class Joint : public Component {
  public:
    /// Held to the world until `connectedBody` is set.
    Joint() = default;
    /// A copy has the source's fields but no simulation state.
    Joint(const Joint& o);
    /// Leaves the solver if still in it.
    ~Joint() override;

    /// The other body; unset (or destroyed): held to the world.
    Ref<RigidBody> connectedBody;
    /// Newtons: the joint breaks (and its component is destroyed) once the force it carries
    /// exceeds this; 0 or less never breaks.
    float breakForce = 0;
    /// Whether the two bodies still collide with each other.
    bool enableCollision = false;

    /// The body on this object, or nullptr (the joint then does nothing).
    RigidBody* body() const;
    /// True once the joint is in the solver.
    bool isBuilt() const;
    /// Newtons: the force the joint carried in the last step (0 when not built).
    float currentForce() const;
    /// Newtons, world axes: the force the joint put on this object's body in the last step
    /// (zero when not built).
    Vector3 currentForceOnBody() const;

    /// Joins the world's joints; built at the next physics step.
    void onEnable() override;
    /// Leaves the solver and wakes both bodies, so what it held falls.
    void onDisable() override;

  protected:
    /// The shared fields, for the describe() of each joint type.
    template <class T> static void describeCommon(TypeBuilder<T>& t);

  private:
    physics_detail::JointSlot* slot_ = nullptr;
    physics_detail::JointSystem* system_ = nullptr;
};

template <class T> void Joint::describeCommon(TypeBuilder<T>& t) {
    t.field("connectedBody", &Joint::connectedBody).optional();
    t.field("breakForce", &Joint::breakForce);
    t.field("enableCollision", &Joint::enableCollision);
}

} // namespace sw
