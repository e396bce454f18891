#pragma once
// The showroom view: a drag across its screen area (or Q / E) turns the shown object by
// quarter turns about the vertical, and the camera swings round behind it.
#include "engine/math/Vector3.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"

namespace sw {

/// Turns `targetObject` in quarter turns by `rotationAmount` degrees a frame and keeps
/// `_camera` behind it, `distance` back and `height` up, with smoothing. A negative queue
/// turns the object by positive yaw (clockwise seen from above), a positive one back. A drag
/// to the left queues −90 more; any other drag sets the queue to +90, also mid-turn. Q and E
/// queue −90 and +90 only while idle. The turning runs every frame, also while paused.
class Rotate90Degrees : public PointerWidget {
    SW_COMPONENT(Rotate90Degrees)
  public:
    /// Metres behind the target.
    float distance = 20;
    /// Metres above the target.
    float height = 5;
    /// Height easing rate, 1/s.
    float heightDamping = 2;
    /// Metres above the target the camera looks at.
    float lookAtHeight = 1;
    /// Seconds of smoothing on the camera's heading.
    float rotationSnapTime = 0.3f;
    /// Seconds of smoothing on the follow distance.
    float distanceSnapTime = 0.3f;
    /// The look-at offset, (0, lookAtHeight, 0) once created.
    Vector3 lookAtVector{};
    float usedDistance = 0;
    float wantedRotationAngle = 0;
    float wantedHeight = 0;
    float currentRotationAngle = 0;
    float currentHeight = 0;
    Vector3 wantedPosition{};
    float yVelocity = 0;
    float zVelocity = 0;
    /// The object turned and followed.
    Ref<SceneObject> targetObject;
    /// The camera that follows.
    Ref<SceneObject> _camera;
    /// Degrees still to turn; positive turns the object by −rotationAmount a frame.
    float targetAngle = 0;
    /// A turn is in progress.
    bool _swipe = false;
    /// Degrees a frame, > 0.
    float rotationAmount = 1;

    /// One frame of turning: rotationAmount, or what is left of the queue if less.
    void Rotate();
    /// The drag began with this horizontal movement (canvas units).
    void beginDrag(float dx);

    void onCreate() override;
    /// Q / E while idle, then one frame of turning.
    void onFrame() override;
    /// The camera follows the target.
    void onLateFrame() override;

    bool pointerDown() override;
    bool pointerUp() override;
    bool drag(float dx, float dy) override;
    void onDisable() override;

  private:
    bool dragging_ = false;
};

} // namespace sw
