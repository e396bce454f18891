#pragma once
// The kinematic steps the machines' hydraulic parts share: sliding a part between end
// positions, turning a joint kept as a stored Euler triple between limits, and aiming the two
// pieces of a cylinder at each other. The crane and the backhoe loader use the same ones, so a
// part behaves alike on every machine.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace sw {

class SceneObject;

namespace parts {

/// Moves `part`'s local position straight toward `end` by `step` (distance units), landing
/// exactly on `end` when it is no farther, never passing it; a step of 0 or less stays put.
/// An unset part is skipped.
void slide(const Ref<SceneObject>& part, const Vector3& end, float step);

/// The stored triple's reading: `joint`'s local Euler angles (each in [0, 360)), or `stored`
/// unchanged when the joint is unset.
Vector3 readTriple(const Ref<SceneObject>& joint, const Vector3& stored);

/// Clamped axis step: component `axis` of `stored` (0 x, 1 y, 2 z; any other value changes
/// none) becomes clamp(value + `delta`, `min`, `max`) without wrapping and without ordering the
/// limits (below min gives min, otherwise above max gives max); then `joint`'s local rotation is
/// set from the whole triple (degrees). An unset joint keeps the stored triple moving alone.
void clampedAxisStep(Vector3& stored, int axis, float delta, float min, float max, const Ref<SceneObject>& joint);

/// Cylinder pair aiming: `first` turns its forward axis at `second`'s world position with its
/// own current up as the hint, then `second` at `first`'s. Skipped when either is unset or gone.
void aimPair(const Ref<SceneObject>& first, const Ref<SceneObject>& second);

/// Component `axis` of `v` (0 x, 1 y, 2 z), or nullptr for any other value.
float* axisOf(Vector3& v, int axis);

/// For `siteworks validate`: when `joint` is set and its authored reading on `axis` lies
/// outside [min, max] (taken in that order), appends "`field` reads R, outside its limits
/// [min, max]: `consequence`".
void warnReadingOutside(const Ref<SceneObject>& joint, int axis, float min, float max, std::string_view field,
                        std::string_view consequence, std::vector<std::string>& out);
/// The consequence for a clamped axis step.
inline constexpr std::string_view kJumpsToLimit = "its first step jumps straight to a limit";

} // namespace parts
} // namespace sw
