#include "engine/math/Color.h"

#include "engine/math/Mathf.h"

namespace sw {

namespace {

std::uint8_t toByte(float channel) {
    if (std::isnan(channel)) return 0;
    // The product stays in float, as the channel is stored, so ties such as 2.5 round to even.
    return static_cast<std::uint8_t>(mathf::roundHalfEven(mathf::clamp01(channel) * 255.0f));
}

} // namespace

Color32 toColor32(const Color& c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

} // namespace sw
