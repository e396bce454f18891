#include "engine/physics/WheelModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sw::wheelmodel {

namespace {

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

} // namespace

float curveValue(const FrictionCurve& c, float slip) {
    const float s = std::fabs(finiteOr(slip, 0.0f));
    const float sE = std::max(0.0f, c.extremumSlip);
    const float sA = std::max(sE, c.asymptoteSlip);
    float f;
    if (s < sE) {
        // Ease out to a flat peak: steepest at zero slip, no kink at the extremum.
        const float t = s / sE;
        f = c.extremumValue * t * (2.0f - t);
    } else if (s < sA) {
        const float u = (s - sE) / (sA - sE);
        f = c.extremumValue + (c.asymptoteValue - c.extremumValue) * u * u * (3.0f - 2.0f * u);
    } else {
        f = c.asymptoteValue;
    }
    return std::max(0.0f, finiteOr(f * c.stiffness, 0.0f));
}

float gripLimit(const FrictionCurve& c, float slip) {
    if (std::fabs(finiteOr(slip, 0.0f)) <= std::max(0.0f, c.extremumSlip))
        return std::max(0.0f, finiteOr(c.extremumValue * c.stiffness, 0.0f));
    return curveValue(c, slip);
}

float sidewaysSoftness(const FrictionCurve& c, float load, float groundSpeed, float dt) {
    // Steepest at zero slip: 2 · extremumValue / extremumSlip for the eased rise.
    const float sE = std::max(0.0f, finiteOr(c.extremumSlip, 0));
    const float rise = std::max(0.0f, finiteOr(c.extremumValue * c.stiffness, 0));
    const float moving = std::max(0.0f, std::fabs(finiteOr(groundSpeed, 0)) - kRigidBelow);
    if (moving == 0 || sE == 0) return 0.0f; // standing still, or a curve with no give at all
    const double perSpeed = static_cast<double>(std::max(0.0f, finiteOr(load, 0))) * 2.0 * rise / sE / moving;
    if (!(perSpeed * dt > 0)) return std::numeric_limits<float>::infinity();
    return static_cast<float>(1.0 / (perSpeed * dt));
}

float forwardSlip(float groundSpeed, float surfaceSpeed) {
    return (surfaceSpeed - groundSpeed) / std::max(std::fabs(groundSpeed), kSlipSpeedFloor);
}

float sidewaysSlip(float lateralSpeed, float groundSpeed) {
    return lateralSpeed / std::max(std::fabs(groundSpeed), kSlipSpeedFloor);
}

SuspensionRow suspensionRow(const SuspensionState& s) {
    const double k = std::max(0.0f, finiteOr(s.spring, 0)), c = std::max(0.0f, finiteOr(s.damper, 0));
    const double dt = std::max(0.0f, finiteOr(s.dt, 0));
    SuspensionRow row;
    const double stiffness = dt * (k * dt + c);
    if (!(stiffness > 0)) return row;
    row.softness = static_cast<float>(1.0 / stiffness);
    const double y = static_cast<double>(s.compression) - s.targetCompression;
    row.restImpulse = static_cast<float>(dt * (std::max(0.0f, finiteOr(s.staticLoad, 0)) + k * y));
    return row;
}

float suspensionImpulse(const SuspensionRow& row, float accumulated, float separatingSpeed, float invMass) {
    if (!(row.softness > 0)) return 0.0f;
    const double delta = (static_cast<double>(row.softness) * (row.restImpulse - accumulated) - separatingSpeed) /
                         (static_cast<double>(invMass) + row.softness);
    const double next = std::max(0.0, accumulated + delta);
    return std::isfinite(next) ? static_cast<float>(next) : 0.0f;
}

Box2Solution solveBox2(const Box2& p) {
    const double a00 = p.a00, a01 = p.a01, a11 = p.a11, c0 = p.c0, c1 = p.c1;
    const double lo[2] = {p.lo0, p.lo1}, hi[2] = {p.hi0, p.hi1};
    const double scaleL0 = std::fabs(lo[0]) + std::fabs(hi[0]), scaleL1 = std::fabs(lo[1]) + std::fabs(hi[1]);
    const double tolL[2] = {1e-9 * scaleL0 + 1e-12, 1e-9 * scaleL1 + 1e-12};
    // Each impulse is free (0), at its lower bound (1) or at its upper bound (2). The problem is
    // strictly convex, so the one combination that meets every condition is the answer.
    for (int s0 = 0; s0 < 3; ++s0) {
        if (s0 == 2 && lo[0] == hi[0]) continue;
        for (int s1 = 0; s1 < 3; ++s1) {
            if (s1 == 2 && lo[1] == hi[1]) continue;
            double l0 = s0 == 1 ? lo[0] : hi[0];
            double l1 = s1 == 1 ? lo[1] : hi[1];
            if (s0 == 0 && s1 == 0) {
                const double det = a00 * a11 - a01 * a01;
                if (!(std::fabs(det) > 0)) continue;
                l0 = (-c0 * a11 + c1 * a01) / det;
                l1 = (-c1 * a00 + c0 * a01) / det;
            } else if (s0 == 0) {
                if (!(a00 > 0)) continue;
                l0 = -(c0 + a01 * l1) / a00;
            } else if (s1 == 0) {
                if (!(a11 > 0)) continue;
                l1 = -(c1 + a01 * l0) / a11;
            }
            if (s0 == 0 && (l0 < lo[0] - tolL[0] || l0 > hi[0] + tolL[0])) continue;
            if (s1 == 0 && (l1 < lo[1] - tolL[1] || l1 > hi[1] + tolL[1])) continue;
            const double w0 = a00 * l0 + a01 * l1 + c0;
            const double w1 = a01 * l0 + a11 * l1 + c1;
            // Sign checks at the scale of this candidate's own terms: a bound far out of reach
            // (an "unlimited" brake) must not loosen them.
            const double tolW0 = 1e-9 * (std::fabs(a00 * l0) + std::fabs(a01 * l1) + std::fabs(c0)) + 1e-12;
            const double tolW1 = 1e-9 * (std::fabs(a01 * l0) + std::fabs(a11 * l1) + std::fabs(c1)) + 1e-12;
            if (lo[0] != hi[0]) {
                if (s0 == 1 && w0 < -tolW0) continue;
                if (s0 == 2 && w0 > tolW0) continue;
            }
            if (lo[1] != hi[1]) {
                if (s1 == 1 && w1 < -tolW1) continue;
                if (s1 == 2 && w1 > tolW1) continue;
            }
            return {static_cast<float>(std::clamp(l0, lo[0], hi[0])), static_cast<float>(std::clamp(l1, lo[1], hi[1]))};
        }
    }
    // Only reachable through rounding at a corner: settle it by projected Gauss-Seidel.
    double l0 = 0, l1 = 0;
    for (int i = 0; i < 64; ++i) {
        if (a00 > 0) l0 = std::clamp(-(c0 + a01 * l1) / a00, lo[0], hi[0]);
        if (a11 > 0) l1 = std::clamp(-(c1 + a01 * l0) / a11, lo[1], hi[1]);
    }
    return {static_cast<float>(l0), static_cast<float>(l1)};
}

RollingResult solveRolling(const RollingState& s) {
    // Rows: slip velocity u = v − ω·r and spin ω. Impulses: tyre J (on the body along forward,
    // −J·r on the wheel) and brake K (on the wheel).
    const double r = s.radius;
    const double b = 1.0 / std::max(1e-6f, s.inertia);
    const double a = std::max(1e-12, static_cast<double>(s.invBodyMass));
    const double tyre = std::max(0.0f, finiteOr(s.tyreLimit, 0.0f));
    const double brake = std::max(0.0f, finiteOr(s.brakeLimit, 0.0f));
    Box2 p;
    p.a00 = static_cast<float>(a + r * r * b);
    p.a01 = static_cast<float>(-r * b);
    p.a11 = static_cast<float>(b);
    p.c0 = static_cast<float>(s.groundSpeed - r * s.spin);
    p.c1 = s.spin;
    p.lo0 = static_cast<float>(-tyre);
    p.hi0 = static_cast<float>(tyre);
    p.lo1 = static_cast<float>(-brake);
    p.hi1 = static_cast<float>(brake);
    const Box2Solution x = solveBox2(p);
    RollingResult out;
    out.tyreImpulse = x.lambda0;
    out.brakeImpulse = x.lambda1;
    out.spin = static_cast<float>(s.spin + (x.lambda1 - r * x.lambda0) * b);
    return out;
}

void loadShares(const float* x, const float* z, int n, float* shares) {
    if (n <= 0) return;
    if (n == 1) {
        shares[0] = 1;
        return;
    }
    // Smallest shares w with Σw = 1, Σw·x = 0, Σw·z = 0: w = Aᵀ(AAᵀ)⁻¹e₁ with A's rows 1, x, z.
    double m[3][3] = {};
    for (int i = 0; i < n; ++i) {
        const double row[3] = {1.0, x[i], z[i]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] += row[r] * row[c];
    }
    auto det3 = [](const double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const double trace = m[0][0] + m[1][1] + m[2][2];
    double d = det3(m);
    if (!(std::fabs(d) > 1e-9 * trace * trace * trace)) {
        // Wheels in a line cannot balance both axes: a light ridge keeps the closest balance.
        const double ridge = 1e-3 * trace / 3.0;
        for (int i = 0; i < 3; ++i)
            m[i][i] += ridge;
        d = det3(m);
    }
    // First column of the inverse (Cramer), i.e. (AAᵀ)⁻¹e₁.
    const double mu0 = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    const double mu1 = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / d;
    const double mu2 = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        double w = mu0 + mu1 * x[i] + mu2 * z[i];
        if (!std::isfinite(w) || w < 0) w = 0;
        shares[i] = static_cast<float>(w);
        sum += w;
    }
    if (!(sum > 1e-9)) {
        for (int i = 0; i < n; ++i)
            shares[i] = 1.0f / static_cast<float>(n);
        return;
    }
    for (int i = 0; i < n; ++i)
        shares[i] = static_cast<float>(shares[i] / sum);
}

} // namespace sw::wheelmodel
