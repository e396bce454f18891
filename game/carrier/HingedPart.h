#pragma once
// Doors, windows and covers that swing on a hinge: each press composes its swing onto a
// target rotation, and the part eases toward that target every frame.
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"

namespace sw {

class SceneObject;

namespace hinge {

/// target × rotation of `degrees` about `axis` in the part's own (local) axes.
void swing(Quaternion& target, float degrees, const Vector3& axis);
/// Moves the part's local rotation toward `target` by normalised lerp with fraction
/// smooth × 10 × `dt` (clamped to [0, 1]); an unset part is skipped.
void ease(const Ref<SceneObject>& part, const Quaternion& target, float smooth, float dt);
/// The part's local rotation, identity when unset (the targets start from it).
Quaternion localRotation(const Ref<SceneObject>& part);

} // namespace hinge
} // namespace sw
