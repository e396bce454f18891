#pragma once
// The cab camera: mouse-look around a point in the operator's cab at a fixed radius.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/KeyController.h"

namespace sw {

/// Orbits `cabina` after every frame update; pauses mouse-look while cameraOnMouse is held.
class CamCabine : public Component {
    SW_COMPONENT(CamCabine)
  public:
    /// Source of the cameraOnMouse binding (pause mouse-look while held).
    Ref<KeyController> keyControllerScript;
    /// The point in the cab the camera circles.
    Ref<SceneObject> cabina;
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
    /// Orbit radius, units.
    float distance = 6;

    /// Degrees: adds 360 below −360, then subtracts 360 above 360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    /// Orbits the cab point (when set), then the pause key; no zoom.
    void onLateFrame() override;
};

} // namespace sw
