#pragma once
// Bookkeeping shared by the physics sources (not part of the joint/wheel contract, which is
// BulletBridge.h). Included only by engine/physics/*.cpp.

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sw::physics_detail {

struct BodySlot;

/// What a collision object's user index says it is.
enum ObjectKind : int { kUnknownObject = 0, kBodyObject = 1, kColliderObject = 2 };

/// A collider's shape parameters as last applied; compared field by field every step.
struct ShapeParams {
    int kind = 0; // 0 box, 1 sphere, 2 capsule, 3 mesh
    Vector3 center{};
    Vector3 size{};    // box size
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule
    int direction = 1; // capsule axis
    std::string mesh;  // mesh name
    Vector3 scale{1, 1, 1};
};

struct ColliderSlot final : PoseWatcher {
    /// Queues the slot for the next sync (a static collider is synced only when queued).
    void poseChanged(SceneObject&) override;

    PhysicsWorld* world = nullptr; // the world it lives in (outlives the slot)
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    ShapeParams params;
    bool isTrigger = false;
    float friction = 0.6f, bounciness = 0;
    int layer = 0;
    bool hasShape = false;
    bool loggedBadShape = false;
    float volume = 0;
    std::unique_ptr<btConvexShape> shape;

    // Ownership: the nearest enabled RigidBody above (or on) the object.
    BodySlot* owner = nullptr;
    bool ownerResolved = false;
    SceneObject* parentSeen = nullptr;
    std::uint32_t epochSeen = 0;

    // Part of a body's compound (non-trigger with an owner), or an object of its own.
    int childIndex = -1;
    btTransform childPose = btTransform::getIdentity(); // collider centre in the body object frame
    std::unique_ptr<btCollisionObject> object;          // static collider or trigger
    bool objectInWorld = false;
    // A static solid lives in the broadphase only, not in Bullet's object list, so Bullet's
    // per-step walks over every object (AABBs, islands, sleep states) never see scenery.
    // Pairs, rays, sweeps and contact tests all start from the broadphase and still find it.
    bool sceneryOnly = false;
    bool movedThisStep = false;
    bool poseMoved = false; // a body's trigger: its pose changed in this step's sync

    // Static colliders (no owner) are quiet: synced only when queued, by a pose change of
    // their object (watched), a written field or a change of bodies around them.
    bool quiet = false;
    bool queued = false;
    SceneObject* watching = nullptr;
};

struct BodySlot {
    PhysicsWorld* world = nullptr; // the world it lives in (outlives the slot)
    RigidBody* rb = nullptr;
    std::uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape; // compound, or empty shape without colliders
    bool direct = false;                     // the single part's own shape is the body's
    std::vector<ColliderSlot*> parts;        // compound children in order
    bool inWorld = false;
    bool dirty = true; // shape, mass or frame to rebuild

    // Values as last applied, so changed fields are noticed cheaply.
    float mass = 1, drag = 0, angularDrag = 0.05f, maxAngularVelocity = 50;
    bool kinematic = false, useGravity = true;
    int constraints = 0;
    Vector3 com{};
    bool comExplicit = false;
    Vector3 lastVelocity{}, lastAngularVelocity{};
    btVector3 inertia{1, 1, 1};

    // Pose as last written to (or taken from) the transform.
    Vector3 lastLocalPosition{};
    Quaternion lastLocalRotation{};
    bool poseKnown = false;
    Vector3 prevPosition{}, curPosition{};
    Quaternion prevRotation{}, curRotation{};
    btTransform lastGood = btTransform::getIdentity();

    // Requests made before the body is in the solver, or for the next step.
    bool movePositionPending = false, moveRotationPending = false;
    bool jumpPending = false; // a kinematic body's next move is a jump, not a sweep
    Vector3 movePositionTarget{};
    Quaternion moveRotationTarget{};
    btVector3 pendingForce{0, 0, 0}, pendingTorque{0, 0, 0};
    btVector3 pendingImpulse{0, 0, 0}, pendingTorqueImpulse{0, 0, 0};
    btVector3 pendingDv{0, 0, 0}, pendingDw{0, 0, 0};
    bool wantSleep = false, wantWake = false;
    bool loggedNonFinite = false;
    bool movedThisStep = false; // code or its kinematic parent moved it before this step's solve
};

/// One overlap of a trigger with another collider, keyed by the two serials (low first).
struct TriggerPair {
    ColliderSlot* a = nullptr;
    ColliderSlot* b = nullptr;
    std::uint64_t sa = 0, sb = 0;
    bool announced = false; // enter was dispatched
    bool dead = false;      // one side left the world
    bool operator<(const TriggerPair& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    bool sameKey(const TriggerPair& o) const { return sa == o.sa && sb == o.sb; }
};

struct TriggerEvent {
    std::size_t pair;
    TriggerPhase phase;
};

} // namespace sw::physics_detail

namespace sw {
/// Reaches the components' private simulation state.
struct PhysicsWorldAccess {
    static physics_detail::BodySlot*& slot(RigidBody& rb) { return rb.slot_; }
    static bool& sleeping(RigidBody& rb) { return rb.sleeping_; }
    static physics_detail::ColliderSlot*& slot(Collider& c) { return c.slot_; }
};
} // namespace sw

namespace sw::physics_detail {

/// Registration calls made by the components.
void registerBody(RigidBody& rb);
void unregisterBody(RigidBody& rb);
void registerCollider(Collider& c);
void unregisterCollider(Collider& c);

/// The collider's fields were written: the next sync re-reads them.
void colliderChanged(ColliderSlot& c);

/// Shape parameters read from a collider's fields, with `scale` its object's world scale.
void readShapeParams(const Collider& c, const Vector3& scale, ShapeParams& out);
/// True when the collider's fields or `scale` differ from `p` (no copies, no allocation).
bool shapeParamsChanged(const Collider& c, const Vector3& scale, const ShapeParams& p);
/// Builds the convex shape for `p`; false (with `why`) when the parameters are unusable.
bool buildShape(const ShapeParams& p, std::unique_ptr<btConvexShape>& out, float& volume, std::string& why);

} // namespace sw::physics_detail
