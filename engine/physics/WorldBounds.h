#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <vector>

namespace sw {

class RigidBody;

/// The box a level's bodies must stay in, world space, metres: `min.y` is the level's floor.
/// After every physics step a dynamic body outside it is dealt with: a machine (an object
/// with `Respawn` on it or above it) is put back at its start, anything else is removed.
/// One per scene (the first enabled one counts). A level without one gets the box around its
/// static colliders (its ground), widened by `kDefaultMargin` on each side, with the floor
/// `kDefaultDrop` below the lowest of them and the top `kDefaultCeiling` above the highest;
/// a level without static colliders gets the floor y = −`kDefaultDrop` and no sides.
class WorldBounds : public Component {
    SW_COMPONENT(WorldBounds)
  public:
    static constexpr float kDefaultMargin = 20;
    static constexpr float kDefaultDrop = 10;
    static constexpr float kDefaultCeiling = 1000;

    /// World-space corner with the smallest coordinates; `min.y` is the floor.
    Vector3 min{-1000, -10, -1000};
    /// World-space corner with the largest coordinates; below `min` on any axis is a level-data
    /// error that validate reports, and the level's default box applies instead.
    Vector3 max{1000, 1000, 1000};

    /// The box that holds in the current scene, from its enabled WorldBounds or the default.
    struct Box {
        Vector3 min, max;
        /// True when it came from a WorldBounds component.
        bool declared = false;
        bool contains(const Vector3& p) const;
    };
    static Box current();
    /// True when min lies below max on every axis.
    bool valid() const;

    void onEnable() override;
    void onDisable() override;

  private:
    bool warned_ = false;
};

/// Marks its object as a machine: when a body of it (this object's or a descendant's) leaves
/// the level's WorldBounds, every body of the machine goes back to where it was before its
/// first frame, at rest, with one log line. Machines joined to it by a joint (a coupled
/// trailer) go back with it. Place it on the machine's root object.
class Respawn : public Component {
    SW_COMPONENT(Respawn)
  public:
    /// Times the machine was put back (read only).
    int respawns = 0;
    /// Degrees the machine may lean (its root's up from the world's) before it counts as
    /// tipped over, in (0, 180]; other values read as 35.
    float tippedAngle = 35;

    /// Puts the machine (and the machines joined to it) back at its start.
    void putBack(const Vector3& where);
    /// Degrees between the machine's up (its root object's +y) and the world's, [0, 180].
    float tilt() const;
    /// Leaning past `tippedAngle`: on its side, on its roof, or about to be.
    bool tipped() const;
    /// Sets the machine upright at its start, at rest, with one log line. It moves as one
    /// piece with what hangs on it by a joint (the hook block, the load on the hook, a coupled
    /// trailer), so no joint is stretched and none is rebuilt.
    void setUpright();
    /// The first enabled machine of the scene that has tipped over, or nullptr.
    static Respawn* firstTipped();
    /// The start pose of the object this is on, world space.
    const Vector3& startPosition() const { return startPosition_; }

    void onFirstFrame() override;
    void onEnable() override;
    void onDisable() override;

  private:
    struct BodyStart {
        Ref<RigidBody> body;
        Vector3 position;
        Quaternion rotation;
    };
    void putBackOne();
    bool joinedTo(const Respawn& other) const;

    Vector3 startPosition_{};
    Quaternion startRotation_{};
    bool started_ = false;
    std::vector<BodyStart> bodies_;
    std::uint64_t lastPutBackStep_ = ~std::uint64_t{0};
};

} // namespace sw
