#pragma once
// A plain orbit camera around one target, with scroll-wheel zoom and right Shift to pause.
#include "engine/scene/SceneObject.h"
#include "game/cameras/OrbitCamera.h"

namespace sw {

/// Orbits `target_Car` after every frame update; right Shift held pauses mouse-look
/// (the cursor is left as it is).
class CameraOrbitEx : public OrbitCamera {
    SW_COMPONENT(CameraOrbitEx)
  public:
    /// The object the camera circles.
    Ref<SceneObject> target_Car;

    /// Orbits the target (when set), then zoom and the pause key.
    void onLateFrame() override;
};

} // namespace sw
