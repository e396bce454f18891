#pragma once
// A slack rope or cable between two points, drawn as the curve it hangs in.
#include "engine/math/Vector3.h"

#include <span>

namespace sw {

/// Metres the middle of a rope sags off its chord when it is `slack` metres longer than the
/// chord of `chord` metres, hung as a parabola of that arc length. 0 for slack ≤ 0 or not
/// finite; slack / 2 for coincident ends (the rope hangs in a loop).
float sagDepth(float chord, float slack);

/// Fills `out` (at least 2 points) with the rope from `a` to `b` that is `slack` metres
/// longer than the straight line: a parabola sagging `sagDepth` toward `down`, or toward `side`
/// where the chord runs along `down` (a slack rope hanging straight down bows out sideways).
/// The first point is exactly `a`, the last exactly `b`, points evenly spaced along the chord;
/// slack ≤ 0 or not finite gives the straight line. Never allocates; never NaN for finite ends.
void sagCurve(const Vector3& a, const Vector3& b, float slack, const Vector3& down, const Vector3& side,
              std::span<Vector3> out);

} // namespace sw
