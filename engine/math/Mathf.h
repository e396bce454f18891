#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

namespace sw::mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

/// lo if v < lo, else hi if v > hi, else v.
constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
/// a + (b − a) · t with t clamped to [0, 1].
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
/// Inverse of lerp: where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float inverseLerp(float a, float b, float v);
/// Lerp of angles in degrees along the shorter way.
float lerpAngle(float a, float b, float t);
/// Moves current toward target by at most maxDelta, landing exactly on it when closer.
float moveTowards(float current, float target, float maxDelta);
/// Shortest signed difference from `current` to `target` in degrees, in (−180, 180].
float deltaAngle(float current, float target);
/// Critically damped spring toward target; `velocity` is the caller's state (units/s).
/// Smooth time is clamped to at least 1e-4 s; speed is capped at maxSpeed.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
/// smoothDamp over the shorter way round, degrees.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime);
/// Round half to even (2.5 → 2, 3.5 → 4, −2.5 → −2).
float roundHalfEven(float v);
int roundToInt(float v);
/// t wrapped into [0, length).
float repeat(float t, float length);
/// Bounces t between 0 and length.
float pingPong(float t, float length);
constexpr float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
inline bool isFinite(float v) { return std::isfinite(v); }
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-30f);
}

} // namespace sw::mathf

namespace sw {

/// Fixed-point text with `decimals` places (rounded half-even), ',' grouping thousands,
/// '.' before the decimals, whatever the machine's locale ("n2": 1234.5 → "1,234.50").
std::string formatNumber(double value, int decimals);
/// Fixed-point without grouping ("f1": 1234.56 → "1234.6").
std::string formatFixed(double value, int decimals);
/// Writes `value` as printf's "%W.Df" does (with `plusSign`, "%+W.Df"; C locale: '.' before
/// the decimals, right-aligned in `width`, "-0.0" for a small negative), allocation-free, for
/// per-frame readouts. Returns the characters written (no terminator), or -1 leaving `out`
/// unspecified when it cannot say it the same way: `decimals` outside [0, 3], a non-finite or
/// very large value (1e15 and more once scaled), or too little room.
int printFixed(std::span<char> out, float value, int decimals, int width, bool plusSign = false);

} // namespace sw
