#pragma once
// The orbit step the truck, cab and free cameras share: mouse-look around a target at a
// fixed radius, scroll-wheel zoom and a pause key that stops mouse-look.
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"
#include "game/carrier/ComponentCache.h"

#include <vector>

namespace sw {

class Camera;
class Collider;
class SceneObject;

namespace orbit {

/// Yaw gain the pause key's release restores.
inline constexpr float kXSpeed = 250;
/// Pitch gain the pause key's release restores.
inline constexpr float kYSpeed = 120;
/// Mouse axis units to degrees per unit of gain: fixed, not the frame delta.
inline constexpr float kMouseFactor = 0.02f;

/// Degrees: adds 360 below −360, then subtracts 360 above 360, then clamps to [min, max].
float clampAngle(float angle, float min, float max);
/// Locks and hides the mouse cursor for mouse-look.
void lockCursor();

} // namespace orbit

/// The fields and the step every orbit camera has; each camera type names its own target,
/// whether it zooms and which key pauses it.
class OrbitCamera : public Component {
  public:
    /// Orbit radius, units.
    float distance = 6;
    /// Yaw, degrees.
    float x = 0;
    /// Pitch, degrees.
    float y = 0;
    /// Yaw gain.
    float xSpeed = orbit::kXSpeed;
    /// Pitch gain.
    float ySpeed = orbit::kYSpeed;
    /// Lowest pitch, degrees.
    float yMinLi = -30;
    /// Highest pitch, degrees.
    float yMaxLi = 85;

    /// Degrees: adds 360 below −360, then subtracts 360 above 360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max) { return orbit::clampAngle(angle, min, max); }

  protected:
    /// Where a camera type lists `distance` among its described fields.
    enum class DistanceField { First, Last };
    /// The orbit fields in the order the camera type describes them.
    template <class T> static void describeOrbit(TypeBuilder<T>& t, DistanceField where);

    /// One frame's step: orbit `target` (skipped when null), zoom when `zooms`, then the
    /// pause key (`Key::None`: none), freeing and locking the cursor when `drivesCursor`.
    void orbitStep(const SceneObject* target, bool zooms, Key pauseKey, bool drivesCursor);

  private:
    void look(const SceneObject& target);
    void pullIn(const SceneObject& target, bool zooms);

    ComponentCache<Camera> view_;
    std::vector<RaycastHit> hits_;
    std::vector<Collider*> overlaps_;
};

template <class T> void OrbitCamera::describeOrbit(TypeBuilder<T>& t, DistanceField where) {
    if (where == DistanceField::First) t.field("distance", &OrbitCamera::distance);
    t.field("x", &OrbitCamera::x)
        .field("y", &OrbitCamera::y)
        .field("xSpeed", &OrbitCamera::xSpeed)
        .field("ySpeed", &OrbitCamera::ySpeed)
        .field("yMinLi", &OrbitCamera::yMinLi)
        .field("yMaxLi", &OrbitCamera::yMaxLi);
    if (where == DistanceField::Last) t.field("distance", &OrbitCamera::distance);
}

} // namespace sw
