#pragma once
// The cab camera: mouse-look around a point in the operator's cab at a fixed radius.
#include "engine/scene/SceneObject.h"
#include "game/cameras/OrbitCamera.h"
#include "game/carrier/KeyController.h"

namespace sw {

/// Orbits `cabina` after every frame update; pauses mouse-look while cameraOnMouse is held.
class CamCabine : public OrbitCamera {
    SW_COMPONENT(CamCabine)
  public:
    /// Source of the cameraOnMouse binding (pause mouse-look while held).
    Ref<KeyController> keyControllerScript;
    /// The point in the cab the camera circles.
    Ref<SceneObject> cabina;

    /// Orbits the cab point (when set), then the pause key; no zoom.
    void onLateFrame() override;
};

} // namespace sw
