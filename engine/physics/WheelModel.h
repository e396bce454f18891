#pragma once
// The raycast wheel's tyre and suspension maths as plain functions, so the model can be
// checked without a physics world. Everything here is SI: metres, seconds, kilograms,
// newtons, radians.

namespace sw {

/// Grip of a tyre against slip: rises from 0 to `extremumValue` at `extremumSlip`, eases to
/// `asymptoteValue` at `asymptoteSlip` and stays there; the whole curve is scaled by `stiffness`.
/// Values are friction coefficients (force per unit of normal load).
struct FrictionCurve {
    float extremumSlip = 0.4f;   ///< slip where grip peaks
    float extremumValue = 1.0f;  ///< friction coefficient at the peak
    float asymptoteSlip = 0.8f;  ///< slip from which grip stays at the asymptote
    float asymptoteValue = 0.5f; ///< friction coefficient of a sliding tyre
    float stiffness = 1.0f;      ///< scales every value
};

namespace wheelmodel {

/// Below this ground speed (m/s) slip is measured against this speed instead, so a car at
/// rest reads no slip from tiny velocities.
inline constexpr float kSlipSpeedFloor = 1.0f;

/// The curve's friction coefficient at `slip` (either sign; the curve is symmetric), ≥ 0.
float curveValue(const FrictionCurve& c, float slip);

/// Most friction the tyre can give (a coefficient) when its last slip was `slip`: the curve's
/// peak while the tyre still grips (|slip| ≤ extremumSlip), the falling curve once it slides.
float gripLimit(const FrictionCurve& c, float slip);

/// Sideways grip of a rolling tyre as a soft constraint: the sideways impulse L (N·s) and the
/// speed across the wheel u at the end of the step obey u = −softness · L, which is the curve's
/// initial slope (force per unit of slip) turned into a damper at this ground speed. Below
/// kRigidBelow m/s the tyre holds rigidly (softness 0), so a parked car does not creep sideways.
/// `load` in newtons, `groundSpeed` along the wheel in m/s; infinite without load.
float sidewaysSoftness(const FrictionCurve& c, float load, float groundSpeed, float dt);
inline constexpr float kRigidBelow = 0.1f;

/// Forward slip: (tyre surface speed − ground speed along the wheel) / max(|ground speed|,
/// kSlipSpeedFloor). Positive while the wheel spins faster than it rolls (wheelspin).
float forwardSlip(float groundSpeed, float surfaceSpeed);

/// Sideways slip: speed across the wheel / max(|ground speed along it|, kSlipSpeedFloor).
float sidewaysSlip(float lateralSpeed, float groundSpeed);

/// One suspension's state for a step.
struct SuspensionState {
    float spring = 0;            ///< N/m
    float damper = 0;            ///< N·s/m
    float compression = 0;       ///< m, 0 at full extension
    float targetCompression = 0; ///< m, where the spring rests under its static load
    float staticLoad = 0;        ///< N, the sprung weight along the suspension
    float dt = 0;                ///< s
};

/// The suspension as a soft contact over one step: the push impulse P (N·s, ≥ 0) and the
/// separating speed u at the end of the step (m/s) obey u = softness · (restImpulse − P).
/// That is the spring and damper integrated implicitly, so stiff springs on light bodies stay
/// stable, and solving the wheels of one body together keeps them from fighting.
struct SuspensionRow {
    float softness = 0;    ///< m/s per N·s; 0 with neither spring nor damper (no push at all)
    float restImpulse = 0; ///< N·s: the static load plus the spring's push over the step
};
SuspensionRow suspensionRow(const SuspensionState& s);

/// One solver update of a suspension row: the new accumulated push (≥ 0) given the one so
/// far, the contact's separating speed now (m/s) and the inverse effective mass there (1/kg).
float suspensionImpulse(const SuspensionRow& row, float accumulated, float separatingSpeed, float invMass);

/// A box-bounded two-impulse contact problem: find impulses λ with lo ≤ λ ≤ hi and velocities
/// w = A·λ + c where each λ strictly inside its bounds has w = 0, λ at hi has w ≤ 0 and λ at
/// lo has w ≥ 0. A must be symmetric positive definite; the answer is then unique.
struct Box2 {
    float a00 = 1, a01 = 0, a11 = 1;          ///< A, symmetric
    float c0 = 0, c1 = 0;                     ///< velocities before any impulse
    float lo0 = 0, hi0 = 0, lo1 = 0, hi1 = 0; ///< bounds on each impulse
};
/// The impulses that solve a Box2.
struct Box2Solution {
    float lambda0 = 0, lambda1 = 0;
};
Box2Solution solveBox2(const Box2& p);

/// Rolling of one driven, braked wheel on the ground for one step.
struct RollingState {
    float groundSpeed = 0; ///< m/s, contact point of the body along the wheel's forward, relative to the ground
    float spin = 0;        ///< rad/s, wheel spin after this step's motor torque
    float invBodyMass = 0; ///< 1/kg, body (and ground) inverse effective mass at the contact along forward
    float inertia = 1;     ///< kg·m², wheel spin inertia
    float radius = 0.5f;   ///< m
    float tyreLimit = 0;   ///< N·s, most forward friction impulse the tyre can give (≥ 0)
    float brakeLimit = 0;  ///< N·m·s, most brake impulse this step (≥ 0)
};
/// What solveRolling settles on.
struct RollingResult {
    float tyreImpulse = 0;  ///< N·s along forward, applied to the body (the wheel gets −impulse · radius)
    float brakeImpulse = 0; ///< N·m·s on the wheel's spin
    float spin = 0;         ///< rad/s after the step
};

/// Tyre friction and brake solved together, exactly: a brake that can hold the wheel locks it,
/// a tyre that can hold the ground rolls without slip, otherwise each gives its limit.
RollingResult solveRolling(const RollingState& s);

/// Static load shares of `n` wheels at body-space horizontal offsets (x[i], z[i]) from the centre
/// of mass: the smallest shares that sum to 1 and balance the weight about both axes, never
/// negative. Wheels in a line, or a centre of mass outside them, get the nearest fair split.
void loadShares(const float* x, const float* z, int n, float* shares);

} // namespace wheelmodel
} // namespace sw
