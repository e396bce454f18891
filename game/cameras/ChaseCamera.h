#pragma once
// The driving view: a camera that rides behind and above a machine, swinging round after its
// heading with a little lag, and that never sits in the ground or behind a wall.
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <vector>

namespace sw {

/// Follows `target` after every frame update: `distance` metres behind it along its smoothed
/// heading and `height` metres above it, looking at the point `lookAtHeight` up the target's
/// own vertical axis. The heading follows the target's forward axis seen from above. While the
/// target is on its side, upside down or pointing steeply up or down (a loop, a roll) the
/// camera keeps the heading it had and rides behind and above the target in the target's own
/// frame instead, its view turning over with it. A sphere swept from the look-at point to that
/// spot stops the camera short of whatever is in the way (the target's own colliders aside),
/// and it stays `clearance` above the ground. When it is enabled it starts right behind the
/// target.
class ChaseCamera : public Component {
    SW_COMPONENT(ChaseCamera)
  public:
    /// The machine followed.
    Ref<SceneObject> target;
    /// Metres behind the target.
    float distance = 6.5f;
    /// Metres above the target.
    float height = 2.2f;
    /// Metres above the target the camera looks at.
    float lookAtHeight = 1;
    /// Seconds of smoothing on the heading.
    float yawSmoothTime = 0.3f;
    /// Seconds of smoothing on the height the camera rides at (jumps, bumps).
    float heightSmoothTime = 0.2f;
    /// Metres kept between the camera and anything solid.
    float clearance = 0.4f;

    /// The heading the camera rides at, degrees.
    float yaw = 0;
    /// The target height the camera rides at, metres (smoothed).
    float followHeight = 0;

    /// Starts right behind the target at the next frame.
    void onEnable() override;
    /// One frame of following.
    void onLateFrame() override;

  private:
    /// Where the camera wants to be this frame, before anything gets in the way: behind along
    /// the held heading and above in the world's frame (`worldShare` 1), or behind and above
    /// the machine as it sits (0), or a blend.
    Vector3 wantedSpot(const SceneObject& t, float worldShare) const;
    bool snap_ = true;
    float wantedYaw_ = 0;
    float yawVelocity_ = 0;
    float heightVelocity_ = 0;
    std::vector<RaycastHit> hits_;
};

} // namespace sw
