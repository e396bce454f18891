#pragma once
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sw {

class SceneObject;

/// A dynamically typed value: what level files, scenario scripts and the inspector pass
/// to and read from described fields and handlers.
class Value {
  public:
    enum class Kind { None, Bool, Int, Float, String, Vector3, Color, Object, List };

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const Vector3& v) : v_(v) {}
    Value(const Color& c) : v_(c) {}
    /// A reference to a scene object (nullptr: an unset reference, reads "none").
    static Value object(SceneObject* o) {
        Value v;
        v.v_ = o;
        return v;
    }
    static Value list(std::vector<Value> items) {
        Value v;
        v.v_ = std::move(items);
        return v;
    }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }

    bool asBool() const { return std::get<bool>(v_); }
    std::int64_t asInt() const { return std::get<std::int64_t>(v_); }
    /// Int or Float as a double.
    double asNumber() const {
        return kind() == Kind::Int ? static_cast<double>(std::get<std::int64_t>(v_)) : std::get<double>(v_);
    }
    const std::string& asString() const { return std::get<std::string>(v_); }
    const Vector3& asVector3() const { return std::get<Vector3>(v_); }
    const Color& asColor() const { return std::get<Color>(v_); }
    SceneObject* asObject() const { return std::get<SceneObject*>(v_); }
    const std::vector<Value>& asList() const { return std::get<std::vector<Value>>(v_); }

    /// Text for messages: numbers as written, strings quoted, vectors "(x, y, z)",
    /// colours "#RRGGBBAA", objects by path or "none", lists "[a, b]".
    std::string toString() const;
    static const char* kindName(Kind k);

    bool operator==(const Value& o) const { return v_ == o.v_; }

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector3, Color, SceneObject*,
                 std::vector<Value>>
        v_;
};

} // namespace sw
