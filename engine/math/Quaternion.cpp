#include "engine/math/Quaternion.h"

#include "engine/math/Mathf.h"

#include <algorithm>

namespace sw {

namespace {

// Intermediate work is done in double: float inputs, but no precision lost in between, so Euler
// readback and angle tests stay well inside a thousandth of a degree.
constexpr double kPiD = 3.14159265358979323846;
constexpr double kDegToRadD = kPiD / 180.0;
constexpr double kRadToDegD = 180.0 / kPiD;

struct DVec {
    double x, y, z;
};

struct DQuat {
    double x, y, z, w;
};

DVec toD(const Vector3& v) {
    return {v.x, v.y, v.z};
}
DQuat toD(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion toF(const DQuat& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

double dotD(const DVec& a, const DVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
DVec crossD(const DVec& a, const DVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const DVec& v) {
    return std::sqrt(dotD(v, v));
}
DVec scaled(const DVec& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

DQuat mul(const DQuat& a, const DQuat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

DQuat normalizedD(const DQuat& q) {
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(n > 1e-30) || !std::isfinite(n)) return {0, 0, 0, 1};
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// `axis` must be unit length.
DQuat angleAxisD(double degrees, const DVec& axis) {
    const double half = degrees * kDegToRadD * 0.5;
    const double s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// Columns are the images of +x, +y, +z; they must be orthonormal and right-handed in component terms.
DQuat fromBasis(const DVec& r, const DVec& u, const DVec& f) {
    const double m00 = r.x, m10 = r.y, m20 = r.z;
    const double m01 = u.x, m11 = u.y, m21 = u.z;
    const double m02 = f.x, m12 = f.y, m22 = f.z;
    const double trace = m00 + m11 + m22;
    DQuat q;
    // Pick the largest diagonal term to divide by, so no branch divides by something small.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return normalizedD(q);
}

// Angle in [0, 360); readings within 1e-4° of either end are exactly 0 so authored zeros stay zeros.
float wrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    if (d < 1e-4 || d > 360.0 - 1e-4) return 0.0f;
    return static_cast<float>(d);
}

} // namespace

Quaternion Quaternion::angleAxis(float degrees, const Vector3& axis) {
    const DVec a = toD(axis);
    const double len = length(a);
    if (!(len > 0) || !std::isfinite(len)) return identity();
    return toF(angleAxisD(degrees, scaled(a, 1.0 / len)));
}

Quaternion Quaternion::euler(const Vector3& degrees) {
    const DQuat qy = angleAxisD(degrees.y, {0, 1, 0});
    const DQuat qx = angleAxisD(degrees.x, {1, 0, 0});
    const DQuat qz = angleAxisD(degrees.z, {0, 0, 1});
    return toF(mul(mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
    const DQuat q = normalizedD(toD(*this));
    // The rotation matrix is Ry · Rx · Rz; the entries used are:
    //   m01 = -cy·sz + sy·sx·cz   m02 = sy·cx
    //   m10 = cx·sz   m11 = cx·cz   m12 = -sx
    const double m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const double m01 = 2 * (q.x * q.y - q.w * q.z);
    const double m02 = 2 * (q.x * q.z + q.w * q.y);
    const double m10 = 2 * (q.x * q.y + q.w * q.z);
    const double m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const double m12 = 2 * (q.y * q.z - q.w * q.x);

    // cos(x) taken as a length (>= 0) keeps x in [-90, 90]; atan2 needs no clamping and stays
    // accurate near ±90, where asin loses half the digits of m12.
    const double cx = std::sqrt(m10 * m10 + m11 * m11);
    const double ax = std::atan2(-m12, cx);
    const double sx = std::sin(ax), cosx = std::cos(ax);

    // At x = ±90 only y ∓ z is defined: all of it goes into y.
    const double az = cx > 1e-5 ? std::atan2(m10, m11) : 0.0;
    const double sz = std::sin(az), cz = std::cos(az);

    // Peel z and x off the top row to leave Ry alone; this works for every x, gimbal lock included.
    const double cy = m00 * cz - m01 * sz;
    const double sy = (m00 * sz + m01 * cz) * sx + m02 * cosx;
    const double ay = std::atan2(sy, cy);

    return {wrapDegrees(ax * kRadToDegD), wrapDegrees(ay * kRadToDegD), wrapDegrees(az * kRadToDegD)};
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
    DVec f = toD(forward);
    const double flen = length(f);
    if (!(flen > 0) || !std::isfinite(flen)) return identity();
    f = scaled(f, 1.0 / flen);

    DVec u = toD(up);
    const double ulen = length(u);
    if (ulen > 0 && std::isfinite(ulen)) u = scaled(u, 1.0 / ulen);

    DVec r = crossD(u, f);
    double rlen = length(r);
    if (!(rlen > 1e-6) || !std::isfinite(rlen)) {
        // No usable up. Try world up, and for straight up/down views pick the up a pitch would
        // have arrived with: looking down the top faces +z, looking up it faces −z.
        u = {0, 1, 0};
        if (std::fabs(f.y) > 0.9999) u = f.y > 0 ? DVec{0, 0, -1} : DVec{0, 0, 1};
        r = crossD(u, f);
        rlen = length(r);
    }
    r = scaled(r, 1.0 / rlen);
    const DVec newUp = crossD(f, r);
    return toF(fromBasis(r, newUp, f));
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
    const double tt = mathf::clamp01(t);
    const DQuat qa = toD(a);
    DQuat qb = toD(b);
    double d = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    // q and −q are the same rotation; flipping b keeps to the shorter arc.
    if (d < 0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa = 1.0 - tt, wb = tt;
    // Nearly equal: sin(theta) is too small to divide by, and a straight line is as good.
    if (d < 1.0 - 1e-6) {
        const double theta = std::acos(std::min(d, 1.0));
        const double s = std::sin(theta);
        wa = std::sin((1.0 - tt) * theta) / s;
        wb = std::sin(tt * theta) / s;
    }
    return toF(
        normalizedD({wa * qa.x + wb * qb.x, wa * qa.y + wb * qb.y, wa * qa.z + wb * qb.z, wa * qa.w + wb * qb.w}));
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t) {
    const double tt = mathf::clamp01(t);
    const DQuat qa = toD(a);
    DQuat qb = toD(b);
    if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0) qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    return toF(normalizedD(
        {qa.x + (qb.x - qa.x) * tt, qa.y + (qb.y - qa.y) * tt, qa.z + (qb.z - qa.z) * tt, qa.w + (qb.w - qa.w) * tt}));
}

Quaternion Quaternion::fromToRotation(const Vector3& from, const Vector3& to) {
    DVec a = toD(from), b = toD(to);
    const double la = length(a), lb = length(b);
    if (!(la > 0) || !(lb > 0) || !std::isfinite(la) || !std::isfinite(lb)) return identity();
    a = scaled(a, 1.0 / la);
    b = scaled(b, 1.0 / lb);
    const double d = dotD(a, b);
    if (d < -0.999999) {
        // Opposite directions: half a turn about any perpendicular axis.
        DVec axis = crossD(a, {1, 0, 0});
        if (length(axis) < 1e-3) axis = crossD(a, {0, 1, 0});
        axis = scaled(axis, 1.0 / length(axis));
        return toF({axis.x, axis.y, axis.z, 0});
    }
    // Half-way quaternion: (a × b, 1 + a·b) normalised is the turn by the angle between them.
    const DVec c = crossD(a, b);
    return toF(normalizedD({c.x, c.y, c.z, 1.0 + d}));
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
    // The relative turn a⁻¹·b, read through atan2 rather than acos of the dot product, which would
    // lose small angles entirely in float.
    const DQuat qa = normalizedD(toD(a)), qb = normalizedD(toD(b));
    const DQuat r = mul({-qa.x, -qa.y, -qa.z, qa.w}, qb);
    const double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return static_cast<float>(2.0 * std::atan2(v, std::fabs(r.w)) * kRadToDegD);
}

Quaternion Quaternion::inverse() const {
    const double n2 = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z +
                      static_cast<double>(w) * w;
    if (!(n2 > 0) || !std::isfinite(n2)) return identity();
    return toF({-x / n2, -y / n2, -z / n2, w / n2});
}

Quaternion Quaternion::normalized() const {
    return toF(normalizedD(toD(*this)));
}

bool Quaternion::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

bool approxEqual(const Quaternion& a, const Quaternion& b, float degrees) {
    return Quaternion::angle(a, b) <= degrees;
}

} // namespace sw
