#pragma once
// The Bullet side of PhysicsWorld, for engine/physics/*.cpp only (never a public header).
//
// Joints and wheels may rely on:
//  - dynamicsWorld(): the btDiscreteDynamicsWorld; add/remove constraints there yourself.
//  - bulletBody()/ensureBulletBody(): a RigidBody's btRigidBody (nullptr until it is in the
//    solver). Its frame is the body's centre of mass; localPointToBody() maps object-local
//    points into it. The btRigidBody stays the same object while the RigidBody is enabled:
//    collider, mass, kinematic and centre-of-mass changes keep the pointer but may move the
//    frame, which bodyChanged() reports.
//  - BodyListener: bodyChanged() after a body enters the solver or its shape, centre of mass
//    or kinematic flag changes (rebuild constraint frames), bodyRemoving() before it leaves
//    (remove constraints on it then), and worldClearing() before the world drops everything
//    (scene unload, world teardown). After worldClearing the world removes any constraint
//    still in it and then deletes every body: forget yours, never touch them again.
//  - StepListener: beforeSolve() runs every step after all onPhysicsStep hooks and the world's
//    own sync of fields and transforms, right before stepSimulation (apply wheel forces
//    there); afterSolve() right after stepSimulation and the pose write-back, before trigger
//    dispatch (update wheel poses there).
//  - raycastIgnoring(): closest non-trigger hit, skipping one body's colliders.
//  - Vector and rotation conversions are plain component copies (same axes, same handedness
//    of the formulas).
// Listeners are called in the order they were added; adding or removing one from inside a
// callback is safe. Nothing here allocates per step.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sw {
class RigidBody;
class Collider;
class SceneObject;
} // namespace sw

namespace sw::physics_detail {

inline btVector3 toBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 fromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion fromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}

/// The solver's world.
btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& world);

/// The body in the solver, or nullptr while the component is disabled or not yet built.
btRigidBody* bulletBody(const RigidBody& rb);
/// Builds the body now when the component is enabled and active but not yet in the solver
/// (the world is installed if needed). Nullptr when it cannot be built.
btRigidBody* ensureBulletBody(RigidBody& rb);
/// An object-local point of the body's object (local units, so scaled by its world scale)
/// in the btRigidBody's centre-of-mass frame, metres.
btVector3 localPointToBody(const RigidBody& rb, const Vector3& objectLocalPoint);
/// The btRigidBody's frame relative to the body's object frame (unscaled): a shift to the
/// centre of mass.
btTransform bodyFrameInObject(const RigidBody& rb);

/// The frame at `localPoint` of `object` (its axes, unscaled) in the frame of `ancestor`, from
/// the local transforms between them (exact and steady however the two move in the world);
/// positions in metres along the ancestor's axes.
btTransform poseInAncestor(const SceneObject& object, const Vector3& localPoint, const SceneObject& ancestor);
/// The dynamic body a kinematic part rides on: the nearest body in the solver above the part's
/// object that is not kinematic (kinematic ones between are passed). Nullptr when none is.
RigidBody* carryingBody(const RigidBody& part);

/// The collider a collision object (and, for compound bodies, child index) stands for.
Collider* colliderOf(const btCollisionObject* object, int childIndex);
/// The RigidBody a collision object belongs to, or nullptr for statics and unknown objects.
RigidBody* rigidBodyOf(const btCollisionObject* object);

/// Told about bodies entering, changing and leaving the solver.
class BodyListener {
  public:
    virtual ~BodyListener() = default;
    /// The body entered the solver, or its shape, centre of mass or kinematic flag changed.
    virtual void bodyChanged(RigidBody&, btRigidBody&) {}
    /// The body is about to leave the solver (disabled, destroyed): drop constraints on it now.
    virtual void bodyRemoving(RigidBody&, btRigidBody&) {}
    /// Every body is about to be dropped: drop every constraint now.
    virtual void worldClearing() {}
};
void addBodyListener(PhysicsWorld& world, BodyListener* listener);
void removeBodyListener(PhysicsWorld& world, BodyListener* listener);

/// Called around the solver in every fixed step; `dt` is the step, seconds.
class StepListener {
  public:
    virtual ~StepListener() = default;
    /// After onPhysicsStep hooks and the world's sync, before stepSimulation.
    virtual void beforeSolve(float) {}
    /// After stepSimulation and the pose write-back, before trigger dispatch.
    virtual void afterSolve(float) {}
};
void addStepListener(PhysicsWorld& world, StepListener* listener);
void removeStepListener(PhysicsWorld& world, StepListener* listener);

/// Bodies in registration order (index < bodyCount; an entry may be nullptr while it leaves).
std::size_t bodyCount(const PhysicsWorld& world);
RigidBody* bodyAt(const PhysicsWorld& world, std::size_t i);
/// The world-space box around every solid static collider in the world (false: none).
bool staticColliderBounds(const PhysicsWorld& world, Vector3& min, Vector3& max);
/// The static solids, which sit in the broadphase but not in the dynamics world's object list.
void sceneryObjects(const PhysicsWorld& world, std::vector<const btCollisionObject*>& out);
/// Changes whenever a collider or body joins or leaves the world.
std::uint64_t colliderVersion(const PhysicsWorld& world);
/// The world's keeper of WorldBounds (see engine/physics/WorldBounds.h), a step listener.
std::unique_ptr<StepListener> makeBoundsKeeper(PhysicsWorld& world);

/// True when code (or a moving parent) moved the object before this step's solve: a static
/// collider set somewhere else, a body teleported, a kinematic part carried along. Valid in
/// beforeSolve; everything woken by the move through contacts and joints is awake by then.
bool movedThisStep(const btCollisionObject* object);

/// The collision object a collider is simulated as (its body's for a part), or nullptr
/// when it is not in the world.
const btCollisionObject* collisionObjectOf(const Collider& collider);

/// A ray hit with the Bullet objects behind it.
struct BulletHit {
    Vector3 point;      ///< world space
    Vector3 normal;     ///< world space, unit
    float distance = 0; ///< metres from the ray's start
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;
    const btCollisionObject* object = nullptr;
    /// The struck body when it is dynamic (push back on it), else nullptr.
    btRigidBody* dynamicBody = nullptr;
};
/// Closest hit from `from` to `to` (world space) that is not a trigger, not on `ignore`'s
/// colliders and on `layerMask`. False when nothing is hit.
bool raycastIgnoring(PhysicsWorld& world, const Vector3& from, const Vector3& to, const RigidBody* ignore,
                     BulletHit& out, std::uint32_t layerMask = kAllLayers);

/// One shared instance of a per-world system (joints, vehicles) for as long as some
/// component uses it: acquire() counts a user in, release() counts one out and the last
/// one out deletes it. Derive as `class X : public PerWorld<X>` with a constructor taking
/// the PhysicsWorld&.
template <class T> class PerWorld {
  public:
    static T& acquire(PhysicsWorld& world) {
        for (auto& [w, s] : systems())
            if (w == &world) {
                ++s->users_;
                return *s;
            }
        T* s = new T(world);
        systems().emplace_back(&world, s);
        s->users_ = 1;
        return *s;
    }
    void release() {
        if (--users_ > 0) return;
        auto& all = systems();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->second == this) {
                all.erase(it);
                break;
            }
        delete static_cast<T*>(this);
    }

  protected:
    PerWorld() = default;
    ~PerWorld() = default;

  private:
    static std::vector<std::pair<PhysicsWorld*, T*>>& systems() {
        static std::vector<std::pair<PhysicsWorld*, T*>> all;
        return all;
    }
    int users_ = 0;
};

} // namespace sw::physics_detail
