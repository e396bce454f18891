#pragma once
// The truck crane level's orbit camera: circles the truck or the crane with mouse-look.
#include "engine/scene/SceneObject.h"
#include "game/cameras/OrbitCamera.h"
#include "game/carrier/KeyController.h"

namespace sw {

/// Orbits the truck target while cameraCraneTruck is true, else the crane target.
class CameraOrbitCar : public OrbitCamera {
    SW_COMPONENT(CameraOrbitCar)
  public:
    /// Source of the cameraOnMouse binding (pause mouse-look while held).
    Ref<KeyController> keyControllerScript;
    /// Target while cameraCraneTruck is true.
    Ref<SceneObject> truckCam;
    /// Target while cameraCraneTruck is false.
    Ref<SceneObject> craneCam;
    /// Target choice; the power controller writes it when an engine starts.
    bool cameraCraneTruck = false;

    /// Locks and hides the cursor for mouse-look.
    void onFirstFrame() override;
    /// Orbits the chosen target (when set), then zoom and the pause key.
    void onLateFrame() override;
};

} // namespace sw
