#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Engine.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace sw {

class Collider;
class RigidBody;
namespace physics_detail {
class StepListener;
}

/// Every layer bit set: queries that see all 32 collider layers.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

/// One ray hit. `collider` is the collider struck; `rigidBody` the body it belongs to
/// (nullptr for a static collider).
struct RaycastHit {
    Vector3 point;      ///< world space
    Vector3 normal;     ///< world space, unit, facing the ray's origin side
    float distance = 0; ///< metres from the ray's origin
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;
};

/// What one scene may put in the physics world. Dynamic bodies cost solver time each, so a
/// scene with more is refused at load (`validate` says so); 1,000 awake boxes already take
/// several milliseconds a step. Static colliders cost little and are not capped (a city of
/// 10,000 loads).
inline constexpr std::size_t kMaxDynamicBodies = 1000;
/// Overlapping pairs (bounding boxes that meet, something simulated on one side) the world
/// tracks at once. Each costs Bullet about 2.6 KB (its contact manifold and the solver's
/// rows for up to four points), and bodies heaped on one spot make pairs by the square of
/// their number: past this, new pairs are ignored (objects pass through) with one log line,
/// which keeps a pile to about 100 MB. A neat stack of 1,000 boxes makes about 13,000.
inline constexpr std::size_t kMaxContactPairs = 32768;

/// The rigid-body world of one engine: gravity, the fixed-step solver, trigger dispatch and
/// queries. Installed on the current engine the first time a body or collider is enabled;
/// level code never creates one. Main thread only.
class PhysicsWorld : public PhysicsBackend {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world installed on Engine::current(), or nullptr when there is none yet.
    static PhysicsWorld* current();
    /// The world on Engine::current(), installing one first when the engine has another
    /// backend or none. Nullptr only when no engine exists.
    static PhysicsWorld* ensure();

    /// One fixed step of `dt` seconds: syncs changed fields and moved transforms into the
    /// solver, advances it, writes poses back and dispatches trigger enter/stay/leave.
    void step(Scene& scene, float dt) override;
    /// Drops every body, collider and trigger pair of the scene (joints first).
    void sceneUnloading(Scene& scene) override;

    /// Gravity, m/s² in world space; (0, −9.81, 0) by default. Non-finite values are rejected.
    Vector3 gravity() const;
    void setGravity(const Vector3& g);
    /// Fixed steps taken since the world was made.
    std::uint64_t stepCount() const;
    /// Overlapping pairs the world tracks now (at most kMaxContactPairs).
    std::size_t overlappingPairs() const;

    /// Closest hit along the ray within `maxDistance` metres, colliders on `layerMask` only;
    /// triggers only with `hitTriggers`. A zero direction hits nothing.
    std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
    /// Every hit along the ray (one per collider), nearest first, into `out` (cleared first);
    /// returns the count. Reuses `out`'s storage, so a kept vector allocates nothing.
    std::size_t raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                           std::vector<RaycastHit>& out, std::uint32_t layerMask = kAllLayers,
                           bool hitTriggers = false) const;
    /// Every collider a sphere of `radius` metres meets when swept from `origin` along
    /// `direction` for `maxDistance` metres (one hit per collider, the first contact, nearest
    /// first) into `out` (cleared first); returns the count. `distance` is how far the
    /// sphere's centre travelled, `point` the contact. A collider the sphere already overlaps
    /// at `origin` may go unreported. Reuses `out`'s storage.
    std::size_t sphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                              std::vector<RaycastHit>& out, std::uint32_t layerMask = kAllLayers,
                              bool hitTriggers = false) const;
    /// Colliders overlapping the sphere (world centre, radius in metres), into `out` (cleared
    /// first) in registration order; returns the count.
    std::size_t overlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                              std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
    /// Colliders overlapping the box (world centre, half extents in metres, world rotation).
    std::size_t overlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                           std::vector<Collider*>& out, std::uint32_t layerMask = kAllLayers,
                           bool hitTriggers = false) const;

    /// Bullet state; defined in PhysicsWorld.cpp, reached by engine/physics sources only.
    struct Impl;
    Impl& impl() const { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
    // After impl_, so it leaves the world's listeners before the world goes.
    std::unique_ptr<physics_detail::StepListener> bounds_;
};

/// Queries on the current engine's world; without a world they find nothing.
namespace Physics {
/// See PhysicsWorld::raycast.
std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction,
                                  float maxDistance = std::numeric_limits<float>::infinity(),
                                  std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
/// See PhysicsWorld::raycastAll.
std::size_t raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::vector<RaycastHit>& out,
                       std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
/// See PhysicsWorld::sphereCastAll.
std::size_t sphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                          std::vector<RaycastHit>& out, std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
/// See PhysicsWorld::overlapSphere.
std::size_t overlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                          std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
/// See PhysicsWorld::overlapBox.
std::size_t overlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                       std::vector<Collider*>& out, std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);
} // namespace Physics

} // namespace sw
