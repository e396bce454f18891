#pragma once
// Private to the scene module (its loader and field kinds): a small JSON tree that remembers
// the line of every value and key, which nlohmann's own tree does not.
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// Control bytes (and, with escapeNonAscii, every byte past ASCII) as "\xNN", so a message
/// stays one printable line whatever the file held.
std::string escapeBytes(std::string_view s, bool escapeNonAscii);

enum class JsonType : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };

/// One value. Arrays and objects own `count` members from `first` in the member table;
/// strings own `count` bytes from `first` in the text pool.
struct JsonNode {
    JsonType type = JsonType::Null;
    std::uint32_t line = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    union {
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double d;
    };
    JsonNode() : i(0) {}

    bool isNumber() const { return type == JsonType::Int || type == JsonType::UInt || type == JsonType::Float; }
    /// Int, UInt or Float as a double.
    double number() const {
        return type == JsonType::Int ? static_cast<double>(i) : type == JsonType::UInt ? static_cast<double>(u) : d;
    }
};

/// An object member or array element (array elements have an empty key).
struct JsonMember {
    std::uint32_t keyFirst = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t keyLine = 0;
    std::uint32_t value = 0;
};

class JsonDoc {
  public:
    const JsonNode& root() const { return nodes_[root_]; }
    const JsonNode& node(std::uint32_t index) const { return nodes_[index]; }
    std::uint32_t rootIndex() const { return root_; }
    /// Members of an object or elements of an array; empty for scalars.
    std::span<const JsonMember> members(const JsonNode& n) const {
        if (n.type != JsonType::Array && n.type != JsonType::Object) return {};
        return {members_.data() + n.first, n.count};
    }
    const JsonNode& value(const JsonMember& m) const { return nodes_[m.value]; }
    std::string_view key(const JsonMember& m) const { return {pool_.data() + m.keyFirst, m.keyLength}; }
    std::string_view str(const JsonNode& n) const {
        return n.type == JsonType::String ? std::string_view(pool_.data() + n.first, n.count) : std::string_view();
    }
    /// The member of an object named `k`, or nullptr.
    const JsonMember* find(const JsonNode& object, std::string_view k) const;

  private:
    friend class JsonDocBuilder;
    std::vector<JsonNode> nodes_;
    std::vector<JsonMember> members_;
    std::string pool_;
    std::uint32_t root_ = 0;
};

struct JsonError {
    int line = 0;
    std::string message;
};

/// Parses `text` into `doc`. Syntax errors stop the parse (one error); duplicate keys are
/// reported and parsing goes on. Nesting deeper than `maxDepth` is a syntax error.
/// Returns true when the tree is complete (duplicate keys may still have been reported).
bool parseJsonLines(std::string_view text, int maxDepth, JsonDoc& doc, std::vector<JsonError>& errors);

/// "a string", "an array", … for messages.
const char* jsonTypeName(const JsonNode& n);
/// `s` quoted for a message: control bytes escaped, long text cut.
std::string quoteForMessage(std::string_view s);

// Level values read with the loader's guards: false for a value of another JSON type or one
// out of range (every number finite and within float range; ints whole and within int range).

/// A number's text as the file wrote it, for messages.
std::string numberText(const JsonNode& n);
bool jsonFloat(const JsonNode& n, float& out);
/// 3.0 is an integer written with a point; 3.5 is not.
bool jsonInt(const JsonNode& n, int& out);
/// [x, y, z], three finite floats.
bool jsonVector3(const JsonDoc& doc, const JsonNode& n, Vector3& out);
/// [r, g, b], [r, g, b, a], "#RRGGBB" or "#RRGGBBAA".
bool jsonColor(const JsonDoc& doc, const JsonNode& n, Color& out);

} // namespace sw
