#include "engine/math/Vector3.h"

#include "engine/math/Mathf.h"

#include <algorithm>

namespace sw {

namespace {

// Below this length a direction is noise, not a direction.
constexpr double kNearZero = 1e-6;

// Length in double so huge components (1e20 and up) do not overflow to infinity when squared.
double length(const Vector3& v) {
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

Vector3 Vector3::normalized() const {
    const double len = length(*this);
    if (!(len > kNearZero) || !std::isfinite(len)) return zero();
    return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

Vector3 Vector3::lerp(const Vector3& a, const Vector3& b, float t) {
    t = mathf::clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 diff = target - current;
    const double dist = length(diff);
    // A negative step would walk away from the target; treat it as standing still.
    const double step = std::max(0.0, static_cast<double>(maxDelta));
    if (dist <= step) return target;
    if (step == 0.0) return current;
    const double k = step / dist;
    return {static_cast<float>(current.x + diff.x * k), static_cast<float>(current.y + diff.y * k),
            static_cast<float>(current.z + diff.z * k)};
}

Vector3 Vector3::smoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    const Vector3 originalTo = target;

    // Cap the distance the spring pulls over, which caps its speed at maxSpeed.
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const float sqrLen = change.sqrMagnitude();
    if (sqrLen > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrLen));
    const Vector3 pulledTarget = current - change;

    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = pulledTarget + (change + temp) * decay;

    // Never step past the real target: stop on it instead.
    if (dot(originalTo - current, output - originalTo) > 0) {
        output = originalTo;
        velocity = zero();
    }
    return output;
}

float Vector3::angle(const Vector3& from, const Vector3& to) {
    if (!(length(from) > kNearZero) || !(length(to) > kNearZero)) return 0.0f;
    // atan2 stays accurate for tiny and near-180° angles, where acos of the dot product does not.
    const double ax = from.x, ay = from.y, az = from.z;
    const double bx = to.x, by = to.y, bz = to.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double sinPart = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double cosPart = ax * bx + ay * by + az * bz;
    return static_cast<float>(std::atan2(sinPart, cosPart) * (180.0 / 3.14159265358979323846));
}

} // namespace sw
