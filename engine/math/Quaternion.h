#pragma once
#include "engine/math/Vector3.h"

namespace sw {

/// A unit rotation (x, y, z, w). Left-handed, y up: a positive turn about +y turns +z toward +x.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    /// Rotation from Euler degrees, applied z, then x, then y (q = qy · qx · qz).
    static Quaternion euler(const Vector3& degrees);
    static Quaternion euler(float x, float y, float z) { return euler(Vector3{x, y, z}); }
    /// Euler degrees of this rotation, each in [0, 360); values within 1e-4° of 0 or 360 read 0.
    Vector3 eulerAngles() const;
    /// Rotation of `degrees` about `axis` (any length; a zero axis gives identity).
    static Quaternion angleAxis(float degrees, const Vector3& axis);
    /// Rotation whose +z is `forward` and whose +y is as close to `up` as possible
    /// (right = cross(up, forward)). A zero forward gives identity; forward parallel to up
    /// picks a stable perpendicular.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    /// Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
    /// Rotation taking direction `from` to direction `to`.
    static Quaternion fromToRotation(const Vector3& from, const Vector3& to);
    /// Angle in degrees between two rotations, [0, 180].
    static float angle(const Quaternion& a, const Quaternion& b);
    static float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    Quaternion inverse() const;
    /// Unit quaternion; a zero quaternion gives identity.
    Quaternion normalized() const;
    bool isFinite() const;

    /// Composition: (a * b) applies b first, then a.
    Quaternion operator*(const Quaternion& o) const;
    /// Rotates a vector.
    Vector3 operator*(const Vector3& v) const;
    /// Exact equality of the four components.
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

/// True when both rotate every vector the same within `degrees` (q and −q are equal).
bool approxEqual(const Quaternion& a, const Quaternion& b, float degrees = 1e-3f);

// Inline: every world pose is a chain of these. Worked in double like the rest of the maths.
inline Quaternion Quaternion::operator*(const Quaternion& o) const {
    const double ax = x, ay = y, az = z, aw = w, bx = o.x, by = o.y, bz = o.z, bw = o.w;
    return {static_cast<float>(aw * bx + ax * bw + ay * bz - az * by),
            static_cast<float>(aw * by - ax * bz + ay * bw + az * bx),
            static_cast<float>(aw * bz + ax * by - ay * bx + az * bw),
            static_cast<float>(aw * bw - ax * bx - ay * by - az * bz)};
}

inline Vector3 Quaternion::operator*(const Vector3& v) const {
    // v' = v + 2w(u × v) + 2u × (u × v), u = (x, y, z).
    const double ux = x, uy = y, uz = z, px = v.x, py = v.y, pz = v.z;
    const double tx = (uy * pz - uz * py) * 2.0, ty = (uz * px - ux * pz) * 2.0, tz = (ux * py - uy * px) * 2.0;
    const double cx = uy * tz - uz * ty, cy = uz * tx - ux * tz, cz = ux * ty - uy * tx;
    return {static_cast<float>(px + w * tx + cx), static_cast<float>(py + w * ty + cy),
            static_cast<float>(pz + w * tz + cz)};
}

} // namespace sw
