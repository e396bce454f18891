#pragma once
// A plain orbit camera around one target, with scroll-wheel zoom and right Shift to pause.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace sw {

/// Orbits `target_Car` after every frame update; right Shift held pauses mouse-look
/// (the cursor is left as it is).
class CameraOrbitEx : public Component {
    SW_COMPONENT(CameraOrbitEx)
  public:
    /// The object the camera circles.
    Ref<SceneObject> target_Car;
    /// Orbit radius, units.
    float distance = 6;
    /// Yaw, degrees.
    float x = 0;
    /// Pitch, degrees.
    float y = 0;
    /// Yaw gain.
    float xSpeed = 250;
    /// Pitch gain.
    float ySpeed = 120;
    /// Lowest pitch, degrees.
    float yMinLi = -30;
    /// Highest pitch, degrees.
    float yMaxLi = 85;

    /// Degrees: adds 360 below −360, then subtracts 360 above 360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    /// Orbits the target (when set), then zoom and the pause key.
    void onLateFrame() override;
};

} // namespace sw
