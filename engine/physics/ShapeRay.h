#pragma once
// Closed-form ray tests for the convex shapes the engine builds (boxes, spheres, capsules),
// matching what Bullet's iterative convex cast reports for them on flat faces, on the exact
// surface where the cast stops short. The ray queries use them in place of the cast. Included
// only by engine/physics sources and their tests.

#include <btBulletCollisionCommon.h>

namespace sw::physics_detail {

/// Within this many metres of a shape's surface, a ray's start counts as touching it (Bullet's
/// convex cast stops at the same distance).
inline constexpr btScalar kRayTouch = btScalar(0.001);

/// True for the shapes rayConvex answers: boxes, spheres and capsules (any axis).
bool rayConvexKnown(const btCollisionShape& shape);

/// The ray from `from` to `to` (world space) against `shape` at `pose`, as Bullet's convex cast
/// reports it: each shape is its core (a point, a segment or a smaller box) grown by its margin,
/// so a box's edges are rounded by its margin. A ray starting within kRayTouch of the surface,
/// or inside the margin, and heading inwards hits at fraction 0; one starting inside the core or
/// heading away finds nothing. On a hit, `fraction` (0..1 of the ray) and the unit world
/// `normal`. Only for shapes rayConvexKnown accepts.
bool rayConvex(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
               btScalar& fraction, btVector3& normal);

} // namespace sw::physics_detail
