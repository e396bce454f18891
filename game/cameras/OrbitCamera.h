#pragma once
// The orbit step the truck, cab and free cameras share: mouse-look around a target at a
// fixed radius, scroll-wheel zoom and a pause key that stops mouse-look.
#include "engine/input/Input.h"

namespace sw {

class SceneObject;
class Transform;

namespace orbit {

/// Yaw gain the pause key's release restores.
inline constexpr float kXSpeed = 250;
/// Pitch gain the pause key's release restores.
inline constexpr float kYSpeed = 120;
/// Mouse axis units to degrees per unit of gain: fixed, not the frame delta.
inline constexpr float kMouseFactor = 0.02f;

/// Degrees: adds 360 below −360, then subtracts 360 above 360, then clamps to [min, max].
float clampAngle(float angle, float min, float max);

/// What one camera keeps between frames (the component's own fields).
struct Angles {
    float& x;       ///< yaw, degrees, unbounded
    float& y;       ///< pitch, degrees, held in [yMin, yMax]
    float xSpeed;   ///< yaw gain
    float ySpeed;   ///< pitch gain
    float yMin;     ///< lowest pitch, degrees
    float yMax;     ///< highest pitch, degrees
    float distance; ///< radius, scene units (negative puts the camera on the far side)
};

/// Turns the mouse axes into yaw and pitch, then places `camera` `distance` behind the
/// target along its view direction: world rotation first, then world position.
void look(Transform& camera, const SceneObject& target, Angles a);
/// Scroll wheel up shortens `distance` by exactly 1, down lengthens it by 1; no bounds.
void zoom(float& distance);
/// Pause key pressed this frame: gains 0 (and the cursor freed when `drivesCursor`);
/// released this frame: default gains (and the cursor locked and hidden).
void pause(Key key, float& xSpeed, float& ySpeed, bool drivesCursor);
/// Locks and hides the mouse cursor for mouse-look.
void lockCursor();

} // namespace orbit
} // namespace sw
