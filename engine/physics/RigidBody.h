#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace sw {

namespace physics_detail {
struct BodySlot;
}

/// How addForce and friends interpret their vector.
enum class ForceMode {
    Force,          ///< newtons, applied over the step (mass matters)
    Acceleration,   ///< m/s², applied over the step (mass ignored)
    Impulse,        ///< N·s, applied at once (mass matters)
    VelocityChange, ///< m/s, applied at once (mass ignored)
};

/// Axes a body may not move or turn along (world axes), combined as bits in `constraints`.
enum RigidBodyConstraint : int {
    FreezeNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

/// A simulated body. Its colliders are those on its object and on descendants up to the next
/// body. Fields may be written directly (level data, `set`, game code): changes take effect
/// at the next physics step. Dynamic bodies write their pose to the transform every step;
/// moving the transform from code teleports them. Kinematic bodies follow their transform
/// and push (and carry by friction) what they touch.
class RigidBody : public Component {
    SW_COMPONENT(RigidBody)
  public:
    RigidBody() { joinKind(listKind()); }
    /// Found on an object by its tag, without a cast (game code asks every frame).
    using ListedType = RigidBody;
    static int listKind();
    /// A copy has the source's fields but no simulation state.
    RigidBody(const RigidBody& o);
    ~RigidBody() override;

    /// kg, > 0 (other values are rejected with a log line and the last valid mass is kept).
    float mass = 1;
    /// Linear damping, 1/s: velocity shrinks by the factor 1 / (1 + drag · dt) each step.
    float drag = 0;
    /// Angular damping, 1/s, same law as drag.
    float angularDrag = 0.05f;
    /// Follows its transform instead of being simulated.
    bool isKinematic = false;
    bool useGravity = true;
    /// Metres along the body object's local axes (not scaled by the object's scale). Computed
    /// from the colliders until it is written (level data, `set`, setCenterOfMass), then kept.
    Vector3 centerOfMass{};
    /// World space, m/s. Read every step; writing it sets the body's velocity.
    Vector3 velocity{};
    /// World space, radians per second.
    Vector3 angularVelocity{};
    /// RigidBodyConstraint bits.
    int constraints = FreezeNone;
    /// Cap on the angular speed, radians per second.
    float maxAngularVelocity = 50;

    // ---- setters the game may call (same effect as writing the field) --------------------
    /// See `mass`.
    void setMass(float kg) { mass = kg; }
    /// See `isKinematic`. Turning it off keeps the body where it is, at rest.
    void setKinematic(bool on) { isKinematic = on; }
    /// Metres in the object's local axes (unscaled); stops the automatic centre.
    void setCenterOfMass(const Vector3& local);
    /// Back to the centre computed from the colliders.
    void resetCenterOfMass();
    /// World space, m/s; non-finite values are rejected with a log line.
    void setVelocity(const Vector3& v);
    /// World space, radians per second.
    void setAngularVelocity(const Vector3& w);

    // ---- forces ----------------------------------------------------------------------------
    /// World-space force (see ForceMode) through the centre of mass. Non-finite values are
    /// rejected with a log line. Forces last for the next physics step.
    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// As addForce, in the body's local axes.
    void addRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// World-space torque, N·m (or the ForceMode equivalent).
    void addTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// As addTorque, in the body's local axes.
    void addRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// World-space force at a world point: adds the matching torque about the centre of mass.
    void addForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

    // ---- motion ----------------------------------------------------------------------------
    /// Moves to a world position over the next step: kinematic bodies sweep there (pushing
    /// what is in the way), dynamic bodies are placed there. Non-finite values are rejected.
    void movePosition(const Vector3& worldPosition);
    /// As movePosition, for the world rotation.
    void moveRotation(const Quaternion& worldRotation);
    /// The next move of this kinematic body (by code, or carried by its parent) is a jump, not
    /// a sweep: it hands no speed to what it touches or what is jointed to it. Code that moves
    /// a dynamic body always jumps it.
    void jumpNextMove();
    /// World position of the body's object as the solver last left it (or the transform's).
    Vector3 position() const;
    /// World rotation of the body's object.
    Quaternion rotation() const;
    /// World-space centre of mass, metres.
    Vector3 worldCenterOfMass() const;
    /// Velocity of a world point moving with the body, m/s.
    Vector3 pointVelocity(const Vector3& worldPoint) const;
    /// Pose between the last two steps for rendering: `alpha` 0 is the previous step's pose,
    /// 1 the latest.
    Vector3 interpolatedPosition(float alpha) const;
    Quaternion interpolatedRotation(float alpha) const;

    // ---- sleeping -----------------------------------------------------------------------------
    /// True while the solver has put the body to rest.
    bool isSleeping() const { return sleeping_; }
    void sleep();
    void wakeUp();

    /// Engine internals (engine/physics sources only).
    physics_detail::BodySlot* slot() const { return slot_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct PhysicsWorldAccess;

    physics_detail::BodySlot* slot_ = nullptr;
    bool sleeping_ = false;
};

} // namespace sw
