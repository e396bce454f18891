#pragma once
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace sw {

class Scene;

/// A view from its object's transform along +z. While enabled (and its object active) it
/// renders; of all such cameras the one with the highest depth is the view shown.
class Camera : public Component {
    SW_COMPONENT(Camera)
  public:
    /// Vertical field of view, degrees in [1, 179].
    float fieldOfView() const { return fieldOfView_; }
    /// Clamped to [1, 179]; non-finite values are refused with a log line.
    void setFieldOfView(float degrees);
    /// Draw order: a higher depth draws later, on top.
    float depth() const { return depth_; }
    /// Non-finite values are refused with a log line.
    void setDepth(float depth);
    /// Near clip distance, scene units.
    float nearClip() const { return near_; }
    /// Far clip distance, scene units.
    float farClip() const { return far_; }
    /// Needs 0 < near < far, both finite; otherwise refused with a log line.
    void setClipPlanes(float nearClip, float farClip);
    /// What the view is cleared to before drawing.
    const Color& clearColor() const { return clearColor_; }
    void setClearColor(const Color& c) { clearColor_ = c; }

    /// World-space offset from the object's position to where the view is drawn from: a
    /// follow camera keeps its own pose and moves only its view out of walls and the ground.
    const Vector3& drawnOffset() const { return drawnOffset_; }
    /// Non-finite offsets are taken as zero.
    void setDrawnOffset(const Vector3& offset);
    /// Where the view was drawn from when the offset was last set (the object's position
    /// then plus the offset).
    const Vector3& drawnPosition() const { return drawnPosition_; }

    /// The camera shown: enabled on an active object with the highest depth; on equal depths
    /// the first in scene order. nullptr when none renders.
    static Camera* current(const Scene& scene);

    /// Brings out-of-range level values into range, with a log line.
    void onCreate() override;
    /// Enters and leaves the scene's views, where current() finds it.
    void onEnable() override;
    void onDisable() override;

  private:
    float fieldOfView_ = 60;
    float depth_ = 0;
    float near_ = 0.3f;
    float far_ = 1000;
    Color clearColor_{0.19f, 0.30f, 0.47f, 1};
    Vector3 drawnOffset_;
    Vector3 drawnPosition_;
};

} // namespace sw
