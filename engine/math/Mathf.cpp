#include "engine/math/Mathf.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <string_view>

namespace sw::mathf {

float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
    // A negative step would walk away from the target; treat it as standing still.
    maxDelta = std::max(0.0f, maxDelta);
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTo = target;
    // Cap the distance the spring pulls over, which caps its speed at maxSpeed.
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Never step past the real target: stop on it instead.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = 0.0f;
    }
    return output;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float roundHalfEven(float v) {
    if (!std::isfinite(v)) return v;
    // Done by hand rather than nearbyint so the result does not depend on the FPU rounding mode.
    // v - floor(v) is exact outside (-1, 0); inside it, rounding only pushes the fraction up
    // toward 1, and the answer there is 0 either way.
    const float lower = std::floor(v);
    const float frac = v - lower;
    float r = lower;
    if (frac > 0.5f || (frac == 0.5f && std::fmod(lower, 2.0f) != 0.0f)) r = lower + 1.0f;
    // Keep the sign of a negative value that rounds to zero, as nearbyint does.
    return r == 0.0f ? std::copysign(0.0f, v) : r;
}

int roundToInt(float v) {
    const float r = roundHalfEven(v);
    if (std::isnan(r)) return 0;
    // Saturate: converting an out-of-range float to int is undefined.
    if (r >= 2147483648.0f) return INT_MAX;
    if (r < -2147483648.0f) return INT_MIN;
    return static_cast<int>(r);
}

float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = std::fmod(t, length);
    if (r < 0.0f) r += length;
    // A tiny negative t rounds up to exactly `length` above; that is the start of the next lap.
    if (r >= length) r = 0.0f;
    return r;
}

float pingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const float r = repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

} // namespace sw::mathf

namespace sw {

namespace {

// Decimal places beyond this are noise for a double and only grow the buffer.
constexpr int kMaxDecimals = 99;

std::string fixedDigits(double value, int decimals, bool group) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    decimals = mathf::clamp(decimals, 0, kMaxDecimals);

    // to_chars ignores the locale and the rounding mode, and rounds exact ties to even.
    char buf[DBL_MAX_10_EXP + kMaxDecimals + 8];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    const std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));

    const std::size_t dot = digits.find('.');
    const std::string_view whole = digits.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : digits.substr(dot + 1);

    // "-0.00" reads as a sign on nothing; only show the sign when a digit survived rounding.
    const bool negative = std::signbit(value) && digits.find_first_not_of("0.") != std::string_view::npos;

    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 2);
    if (negative) out += '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (group && i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

} // namespace

std::string formatNumber(double value, int decimals) {
    return fixedDigits(value, decimals, true);
}

std::string formatFixed(double value, int decimals) {
    return fixedDigits(value, decimals, false);
}

int printFixed(std::span<char> out, float value, int decimals, int width, bool plusSign) {
    if (decimals < 0 || decimals > 3) return -1;
    // A float times 10^decimals (at most 1000) is exact in double, so rounding it to the
    // nearest integer, ties to even, is exactly the rounding printf does on the decimal value.
    constexpr double kScale[] = {1, 10, 100, 1000};
    const double scaled = std::rint(static_cast<double>(value) * kScale[decimals]);
    if (!(std::fabs(scaled) < 1e15)) return -1;
    char digits[24]; // least significant first
    int count = 0;
    auto u = static_cast<std::uint64_t>(std::fabs(scaled));
    do {
        digits[count++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0 || count <= decimals);
    const bool sign = std::signbit(scaled) || plusSign;
    const int length = count + (decimals > 0 ? 1 : 0) + (sign ? 1 : 0);
    const int pad = width > length ? width - length : 0;
    if (static_cast<std::size_t>(pad + length) > out.size()) return -1;
    int n = 0;
    for (int i = 0; i < pad; ++i)
        out[n++] = ' ';
    if (sign) out[n++] = std::signbit(scaled) ? '-' : '+';
    for (int i = count - 1; i >= 0; --i) {
        out[n++] = digits[i];
        if (i == decimals && decimals > 0) out[n++] = '.';
    }
    return n;
}

} // namespace sw
