#pragma once
// Private to the scene module (its loader and field kinds): a small JSON tree that remembers
// the line of every value and key, which nlohmann's own tree does not.
#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

enum class JsonType : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };

/// One value, 14 bytes: a level file may be millions of them. Objects own `count` members
/// from `first` in the member table; arrays own `count` elements, either the nodes right
/// after them (`dense`: every element a scalar) or `count` entries from `first` in the
/// element table; strings own `count` bytes from `first` in the text pool.
#pragma pack(push, 2)
struct JsonNode {
    std::uint32_t line = 0;
    union {
        struct {
            std::uint32_t first;
            std::uint32_t count;
        };
        bool b;
        std::int64_t i;
        std::uint64_t u;
        double d;
    };
    JsonType type = JsonType::Null;
    bool dense = false;
    JsonNode() : i(0) {}

    bool isNumber() const { return type == JsonType::Int || type == JsonType::UInt || type == JsonType::Float; }
    /// Int, UInt or Float as a double.
    double number() const {
        return type == JsonType::Int ? static_cast<double>(i) : type == JsonType::UInt ? static_cast<double>(u) : d;
    }
};
#pragma pack(pop)

/// An object member or array element (array elements have an empty key).
struct JsonMember {
    std::uint32_t keyFirst = 0;
    std::uint32_t keyLength = 0;
    std::uint32_t keyLine = 0;
    std::uint32_t value = 0;
};

class JsonDoc;

/// The members of an object or the elements of an array, by value (array elements are not
/// stored as members): keep no pointer to one past its loop (objectMembers() for that);
/// empty for scalars.
class JsonMembers {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JsonMember;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = JsonMember;
        iterator() = default;
        iterator(const JsonMembers* r, std::uint32_t i) : r_(r), i_(i) {}
        JsonMember operator*() const { return (*r_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }

      private:
        const JsonMembers* r_ = nullptr;
        std::uint32_t i_ = 0;
    };

    JsonMembers() = default;
    JsonMembers(const JsonDoc* doc, const JsonNode* n, std::uint32_t count) : doc_(doc), node_(n), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    JsonMember operator[](std::size_t i) const;
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count_}; }

  private:
    const JsonDoc* doc_ = nullptr;
    const JsonNode* node_ = nullptr;
    std::uint32_t count_ = 0;
};

class JsonDoc {
  public:
    const JsonNode& root() const { return nodes_[root_]; }
    const JsonNode& node(std::uint32_t index) const { return nodes_[index]; }
    std::uint32_t rootIndex() const { return root_; }
    /// Members of an object or elements of an array; empty for scalars.
    JsonMembers members(const JsonNode& n) const {
        if (n.type != JsonType::Array && n.type != JsonType::Object) return {};
        return {this, &n, n.count};
    }
    /// The members of an object as stored (empty for anything else): pointers into it stay
    /// valid as long as the document.
    std::span<const JsonMember> objectMembers(const JsonNode& n) const {
        if (n.type != JsonType::Object) return {};
        return {members_.data() + n.first, n.count};
    }
    /// Member or element `i` of an object or array.
    JsonMember member(const JsonNode& n, std::size_t i) const {
        const auto at = static_cast<std::uint32_t>(i);
        if (n.type == JsonType::Object) return members_[n.first + at];
        JsonMember m;
        m.value = n.dense ? n.first + at : elements_[n.first + at];
        m.keyLine = nodes_[m.value].line;
        return m;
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
    std::vector<JsonMember> members_;     ///< object members
    std::vector<std::uint32_t> elements_; ///< elements of arrays that hold containers
    std::string pool_;
    std::uint32_t root_ = 0;
};

inline JsonMember JsonMembers::operator[](std::size_t i) const {
    return doc_->member(*node_, i);
}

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

/// Longest list a field takes from level data: each item is a script-visible value (tens of
/// bytes), so a long enough list would cost many times its text.
constexpr std::size_t kMaxListItems = 65536;
/// "takes at most 65536 items, not N", for a field's message.
inline std::string listTooLongText(std::size_t items) {
    return "takes at most " + std::to_string(kMaxListItems) + " items, not " + std::to_string(items);
}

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
