#pragma once
// The truck crane level's orbit camera: circles the truck or the crane with mouse-look.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/KeyController.h"

namespace sw {

/// Orbits the truck target while cameraCraneTruck is true, else the crane target.
class CameraOrbitCar : public Component {
    SW_COMPONENT(CameraOrbitCar)
  public:
    /// Source of the cameraOnMouse binding (pause mouse-look while held).
    Ref<KeyController> keyControllerScript;
    /// Target while cameraCraneTruck is true.
    Ref<SceneObject> truckCam;
    /// Target while cameraCraneTruck is false.
    Ref<SceneObject> craneCam;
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
    /// Target choice; the power controller writes it when an engine starts.
    bool cameraCraneTruck = false;

    /// Degrees: adds 360 below −360, then subtracts 360 above 360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    /// Locks and hides the cursor for mouse-look.
    void onFirstFrame() override;
    /// Orbits the chosen target (when set), then zoom and the pause key.
    void onLateFrame() override;
};

} // namespace sw
