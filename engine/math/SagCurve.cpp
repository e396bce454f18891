#include "engine/math/SagCurve.h"

#include <algorithm>
#include <cmath>

namespace sw {

namespace {

// Arc length of the parabola of span L and middle sag h (both > 0).
double parabolaLength(double L, double h) {
    const double k = 4 * h / L;
    if (k < 1e-4) return L * (1 + 8.0 / 3.0 * (h / L) * (h / L));
    return L * L / (8 * h) * (k * std::sqrt(1 + k * k) + std::asinh(k));
}

// Part of v across the unit direction u.
Vector3 across(const Vector3& v, const Vector3& u) {
    return v - u * Vector3::dot(v, u);
}

// A unit vector across u from `down`, blending in `side` as u turns toward `down` so the
// bow never flips from one frame to the next.
Vector3 sagDirection(const Vector3& u, const Vector3& down, const Vector3& side) {
    constexpr float kBlend = 0.5f; // below this much of `down` across the chord, `side` joins in
    const Vector3 d = down.normalized();
    const Vector3 pd = across(d, u);
    const float w = pd.magnitude();
    Vector3 ps = across(side, u).normalized();
    if (ps.sqrMagnitude() == 0) {
        // No usable side hint: any direction across the chord.
        ps = across(Vector3(1, 0, 0), u);
        if (ps.sqrMagnitude() < 1e-4f) ps = across(Vector3(0, 0, 1), u);
        ps = ps.normalized();
    }
    const Vector3 dir = w >= kBlend ? pd : pd + ps * (kBlend - w);
    const Vector3 n = dir.normalized();
    return n.sqrMagnitude() > 0 ? n : ps;
}

} // namespace

float sagDepth(float chord, float slack) {
    if (!(slack > 0) || !std::isfinite(slack) || !std::isfinite(chord)) return 0;
    const double L = chord > 0 ? chord : 0;
    const double S = L + slack;
    if (L < 1e-6) return static_cast<float>(S / 2);
    // Newton on the length, which grows with the sag (dS/dh = (L·sqrt(1 + k²) − S(h)) / h),
    // kept inside a bracket that halves whenever a step would leave it: the sag never
    // exceeds half the rope. A few steps from the shallow-sag guess, every frame.
    double lo = 0, hi = S / 2;
    double h = std::min(std::sqrt(3 * L * slack / 8), hi / 2);
    for (int i = 0; i < 40; ++i) {
        const double f = parabolaLength(L, h) - S;
        (f < 0 ? lo : hi) = h;
        const double k = 4 * h / L;
        const double slope = k < 1e-4 ? 16 * h / (3 * L) : (L * std::sqrt(1 + k * k) - (f + S)) / h;
        double next = slope > 0 ? h - f / slope : lo - 1;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        if (std::fabs(next - h) <= 1e-9 * hi) return static_cast<float>(next);
        h = next;
    }
    return static_cast<float>(h);
}

void sagCurve(const Vector3& a, const Vector3& b, float slack, const Vector3& down, const Vector3& side,
              std::span<Vector3> out) {
    const std::size_t n = out.size();
    if (n == 0) return;
    if (n == 1) {
        out[0] = a;
        return;
    }
    const Vector3 chord = b - a;
    const float L = chord.magnitude();
    const float h = sagDepth(L, slack);
    Vector3 dir{};
    if (h > 0) {
        if (L > 1e-6f) {
            dir = sagDirection(chord / L, down, side);
        } else {
            dir = down.normalized();
            if (dir.sqrMagnitude() == 0) dir = side.normalized();
            if (dir.sqrMagnitude() == 0) dir = Vector3(0, -1, 0);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        out[i] = a + chord * t + dir * (h * (4 * t * (1 - t)));
    }
    out[0] = a;
    out[n - 1] = b;
}

} // namespace sw
