/*
 * Turns dynamically typed values into message text and names their kinds. toString switches on the
 * kind, formats numbers and colour channels through the two local helpers, and calls itself for
 * list items.
 */
#include "engine/scene/Value.h"

#include "engine/scene/SceneObject.h"

#include <cmath>
#include <cstdio>

namespace sw {
namespace {
// Whole values below 1e15 print without a fraction, so 3.0 gives "3". Others get nine significant
// digits, which shows 0.1f as 0.100000001.
std::string num(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", d);
        return b;
    }
    char b[48];
    std::snprintf(b, sizeof b, "%.9g", d);
    return b;
}
// Clamps to 0..1 so that each channel fits two hex digits; 0.5 becomes 127.5, rounds to 128 and
// prints as 80.
int channel(float f) {
    float c = f < 0 ? 0 : (f > 1 ? 1 : f);
    return static_cast<int>(std::lround(c * 255.0f));
}
} // namespace

std::string Value::toString() const {
    // kind() is the variant's index cast to Kind, so the enum and the variant's alternatives must
    // keep the same order.
    switch (kind()) {
    case Kind::None: return "none";
    case Kind::Bool: return asBool() ? "true" : "false";
    case Kind::Int: return std::to_string(asInt());
    case Kind::Float: return num(std::get<double>(v_));
    case Kind::String: return "\"" + asString() + "\"";
    case Kind::Vector3: {
        const Vector3& v = asVector3();
        return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")";
    }
    case Kind::Color: {
        const Color& c = asColor();
        char b[16];
        std::snprintf(b, sizeof b, "#%02X%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b), channel(c.a));
        return b;
    }
    case Kind::Object: return asObject() ? asObject()->path() : "none";
    case Kind::List: {
        std::string s = "[";
        const auto& l = asList();
        // Nested strings keep their quotes; an empty list gives "[]".
        for (std::size_t i = 0; i < l.size(); ++i) s += (i ? ", " : "") + l[i].toString();
        return s + "]";
    }
    }
    return "?";
}

const char* Value::kindName(Kind k) {
    switch (k) {
    case Kind::None: return "none";
    case Kind::Bool: return "bool";
    case Kind::Int: return "integer";
    case Kind::Float: return "number";
    case Kind::String: return "string";
    case Kind::Vector3: return "vector";
    case Kind::Color: return "colour";
    case Kind::Object: return "reference";
    case Kind::List: return "list";
    }
    return "?";
}

} // namespace sw
