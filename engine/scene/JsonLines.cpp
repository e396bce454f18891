/*
 * Turns JSON text into a flat tree whose nodes, members and elements refer to each other by index,
 * each value keeping its source line for error messages. parseJsonLines first refuses text that is
 * too large, blank or binary, then runs nlohmann's SAX parser over it. The parser pulls characters
 * through CountingIterator, which keeps the shared LineState current, and hands each token to
 * JsonDocBuilder, which reads that state and fills the JsonDoc. The functions at the end convert
 * finished nodes into numbers, vectors, colours and message text, returning false for a value that
 * does not fit.
 */
#include "engine/scene/JsonLines.h"

#include "engine/core/TextFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace sw {

// Scans in file order, so the first of several equal keys wins. A node that is not an object gives
// nullptr, the same as a missing key. The pointer refers into the document's own member table.
const JsonMember* JsonDoc::find(const JsonNode& object, std::string_view k) const {
    if (object.type != JsonType::Object) return nullptr;
    for (std::uint32_t i = 0; i < object.count; ++i)
        if (key(members_[object.first + i]) == k) return &members_[object.first + i];
    return nullptr;
}

namespace {

// One instance is shared by every copy of the iterator and by the builder, so the iterators hold a
// pointer to it instead of counts of their own.
struct LineState {
    std::uint32_t line = 1;
    /// Line of the last non-blank byte the lexer took. The lexer reads one byte past a number,
    /// so the line of a value is this one, not `line`.
    std::uint32_t lastLine = 1;
};

/// Walks the text for nlohmann's lexer and counts lines as it goes.
class CountingIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* p, LineState* s) : p_(p), s_(s) {}
    reference operator*() const { return *p_; }
    // Judges the byte being left, not the one arrived at. For "7" followed by a newline, the lexer
    // takes the newline to see that the number ended: `line` becomes 2 while `lastLine` stays 1,
    // the line the 7 is on.
    CountingIterator& operator++() {
        const char c = *p_;
        if (c == '\n')
            ++s_->line;
        else if (c != ' ' && c != '\t' && c != '\r')
            s_->lastLine = s_->line;
        ++p_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    // Position alone decides equality, as the end iterator is just a place to stop.
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

  private:
    const char* p_ = nullptr;
    LineState* s_ = nullptr;
};

// Strips nlohmann's "[json.exception…] " tag, then its position. A prefix that is not found leaves
// the text as it was, so a differently worded message still comes through.
std::string cleanParseMessage(const char* what) {
    std::string_view m(what);
    if (m.size() > 0 && m[0] == '[') {
        std::size_t close = m.find("] ");
        if (close != std::string_view::npos) m.remove_prefix(close + 2);
    }
    // "parse error at line 2, column 1: …": the line is reported by us, the rest is the news.
    if (m.starts_with("parse error")) {
        std::size_t colon = m.find(": ");
        if (colon != std::string_view::npos) m.remove_prefix(colon + 2);
    }
    // nlohmann's messages quote the bytes they stopped at, which may be anything.
    return escapeBytes(m, true);
}

} // namespace

// The SAX handler: nlohmann calls one method per token, in text order, and stops parsing as soon
// as one returns false. It keeps references to the document, line state and error list, which must
// outlive it.
class JsonDocBuilder {
  public:
    JsonDocBuilder(JsonDoc& doc, const LineState& lines, int maxDepth, std::vector<JsonError>& errors)
        : doc_(doc), lines_(lines), maxDepth_(maxDepth), errors_(errors) {}

    /// Counts what the text can hold at most (values: commas and openings; members: colons,
    /// outside strings) so the tables are sized once: growing by doubling would hold the old
    /// and the new table at once, twice the memory of the tree at its peak.
    void reserveFor(std::string_view text) {
        // Starts at 1 for the root; a comma announces one more value and an opening at most a
        // first child. `{"a":[1,2]}` gives 1 + 2 openings + 1 comma = 4, its exact node count,
        // while `[]` gives 2 for one node.
        std::size_t values = 1, members = 0;
        bool inString = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                // Skips the escaped byte, so that an escaped quote does not end the string and a
                // comma after it is not counted.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"') inString = true;
            values += c == ',' || c == '[' || c == '{';
            members += c == ':';
        }
        doc_.nodes_.reserve(values);
        doc_.members_.reserve(members);
        // Bounds, not sizes: pages never written cost no memory.
        scratch_.reserve(members);
        elementScratch_.reserve(values);
        doc_.elements_.reserve(values);
    }

    bool null() { return scalar(JsonType::Null); }
    bool boolean(bool v) {
        JsonNode& n = add(JsonType::Bool);
        n.b = v;
        return !tooMany_;
    }
    bool number_integer(std::int64_t v) {
        JsonNode& n = add(JsonType::Int);
        n.i = v;
        return !tooMany_;
    }
    // nlohmann reports non-negative integers here. Those that fit a signed 64-bit value become
    // Int, so UInt always means a value above that range, and jsonInt can refuse it unseen.
    bool number_unsigned(std::uint64_t v) {
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return number_integer(static_cast<std::int64_t>(v));
        JsonNode& n = add(JsonType::UInt);
        n.u = v;
        return !tooMany_;
    }
    bool number_float(double v, const std::string&) {
        JsonNode& n = add(JsonType::Float);
        n.d = v;
        return !tooMany_;
    }
    bool string(std::string& s) {
        JsonNode& n = add(JsonType::String);
        // The offset has to be taken before the append. Offsets, unlike pointers, stay valid when
        // the pool grows.
        n.first = static_cast<std::uint32_t>(doc_.pool_.size());
        n.count = static_cast<std::uint32_t>(s.size());
        doc_.pool_.append(s);
        return !tooMany_;
    }
    bool binary(nlohmann::json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(JsonType::Object); }
    // Parks the key until add() meets its value. One slot is enough even with nesting: in
    // `{"a":{"b":1}}` the inner object's node takes "a" before "b" overwrites it.
    bool key(std::string& s) {
        keyFirst_ = static_cast<std::uint32_t>(doc_.pool_.size());
        keyLength_ = static_cast<std::uint32_t>(s.size());
        keyLine_ = lines_.lastLine;
        doc_.pool_.append(s);
        return true;
    }
    // The check reads the member table, so close() must move the members there first. A duplicate
    // is reported without stopping the parse, so parseJsonLines can return true with new errors in
    // the list.
    bool end_object() {
        close();
        checkDuplicateKeys(doc_.nodes_[lastClosed_]);
        return true;
    }
    bool start_array(std::size_t) { return open(JsonType::Array); }
    bool end_array() {
        close();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        errors_.push_back({static_cast<int>(lines_.lastLine), cleanParseMessage(ex.what())});
        return false;
    }

  private:
    // One open container. The stack of frames mirrors the nesting at the current token, and its
    // size is the depth.
    struct Frame {
        std::uint32_t node;
        std::uint32_t scratchStart; ///< in scratch_ (objects) or elementScratch_ (arrays)
        std::uint32_t count;
        bool isObject;
        bool dense; ///< an array whose elements so far are all scalars: they follow it in nodes_
    };

    bool fail(std::string message) {
        errors_.push_back({static_cast<int>(lines_.lastLine), std::move(message)});
        return false;
    }

    // Appends a node and links it to the innermost open container. The reference holds until the
    // next node is added. Past the limit it reports once and still returns a node for the caller
    // to fill; the caller's false result then ends the parse.
    JsonNode& add(JsonType t) {
        const auto index = static_cast<std::uint32_t>(doc_.nodes_.size());
        if (index >= kMaxJsonValues && !tooMany_) {
            tooMany_ = true;
            fail("more than " + std::to_string(kMaxJsonValues) + " values in one file");
        }
        JsonNode& n = doc_.nodes_.emplace_back();
        n.type = t;
        n.line = lines_.lastLine;
        if (stack_.empty()) {
            doc_.root_ = index;
            return n;
        }
        Frame& f = stack_.back();
        // Counted before the branch below, which relies on `count` already including the new
        // value.
        ++f.count;
        if (f.isObject) {
            JsonMember m;
            m.keyFirst = keyFirst_;
            m.keyLength = keyLength_;
            m.keyLine = keyLine_;
            m.value = index;
            scratch_.push_back(m);
        } else {
            const bool container = t == JsonType::Array || t == JsonType::Object;
            if (f.dense && container) {
                // The scalars so far sit right after the array; from here on they are listed.
                f.dense = false;
                // Once a container is an element, its own children take the following nodes and
                // siblings are no longer adjacent. With the array at node 10 holding `[5,6,{}`,
                // count is 3: this lists 11 and 12, and the line after the block adds 13.
                for (std::uint32_t i = 1; i < f.count; ++i)
                    elementScratch_.push_back(f.node + i);
            }
            if (!f.dense) elementScratch_.push_back(index);
        }
        return n;
    }
    bool scalar(JsonType t) {
        add(t);
        return !tooMany_;
    }
    bool open(JsonType t) {
        // Tested before pushing, so a limit of 2 accepts `[[1]]` and refuses `[[[1]]]`.
        if (static_cast<int>(stack_.size()) >= maxDepth_)
            return fail("nesting deeper than " + std::to_string(maxDepth_));
        // The node is added before the frame records its scratch start, so the entry for the
        // parent lies below this container's own run.
        add(t);
        if (tooMany_) return false;
        const bool object = t == JsonType::Object;
        stack_.push_back({static_cast<std::uint32_t>(doc_.nodes_.size() - 1),
                          static_cast<std::uint32_t>(object ? scratch_.size() : elementScratch_.size()), 0, object,
                          !object});
        return true;
    }
    // Members gather in one scratch stack; a container's run is contiguous once its inner
    // containers have closed, so it moves to the member table in one piece.
    void close() {
        const Frame f = stack_.back();
        stack_.pop_back();
        JsonNode& n = doc_.nodes_[f.node];
        n.count = f.count;
        if (f.isObject) {
            // For `{"a":{"b":1},"c":2}` the inner object closes first and moves b to member 0; the
            // scratch stack is back to a alone, c joins it, and the outer object gets members 1
            // and 2.
            n.first = static_cast<std::uint32_t>(doc_.members_.size());
            doc_.members_.insert(doc_.members_.end(), scratch_.begin() + f.scratchStart, scratch_.end());
            scratch_.resize(f.scratchStart);
        } else if (f.dense) {
            // No element list is needed: the elements are the `count` nodes right after the array.
            // An empty array also ends here, with count 0.
            n.dense = true;
            n.first = f.node + 1;
        } else {
            n.first = static_cast<std::uint32_t>(doc_.elements_.size());
            // A run starting at 0 is the whole scratch table, and with no elements stored yet
            // `first` is 0, so swapping the tables yields the same result as copying. The resize
            // below then acts on the empty table swapped in.
            if (f.scratchStart == 0 && doc_.elements_.empty()) {
                // The outermost run (one huge list): hand it over instead of holding two copies.
                std::swap(doc_.elements_, elementScratch_);
            } else {
                doc_.elements_.insert(doc_.elements_.end(), elementScratch_.begin() + f.scratchStart,
                                      elementScratch_.end());
            }
            elementScratch_.resize(f.scratchStart);
        }
        lastClosed_ = f.node;
    }
    // Reports each repeat at its own line and never the first occurrence: three equal keys give
    // two errors.
    void checkDuplicateKeys(const JsonNode& n) {
        const std::span<const JsonMember> ms(doc_.members_.data() + n.first, n.count);
        auto report = [&](const JsonMember& m) {
            // Past a screenful the rest say nothing new, and a file of repeats would otherwise
            // cost more in messages than in text.
            if (duplicatesReported_++ >= kMaxDuplicateReports) return;
            errors_.push_back({static_cast<int>(m.keyLine), "duplicate key " + quoteForMessage(doc_.key(m))});
        };
        // Small objects are compared pairwise, at most 120 comparisons for 16 keys, which spares
        // them the allocation and sort below.
        if (ms.size() <= 16) {
            for (std::size_t i = 1; i < ms.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (doc_.key(ms[i]) == doc_.key(ms[j])) {
                        report(ms[i]);
                        break;
                    }
            return;
        }
        std::vector<std::uint32_t> order(ms.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorting indexes brings equal keys together, and stability keeps them in file order, so
        // the first occurrence stays the unreported one. Errors from this path come out in key
        // order, not line order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return doc_.key(ms[a]) < doc_.key(ms[b]); });
        for (std::size_t i = 1; i < order.size(); ++i)
            if (doc_.key(ms[order[i]]) == doc_.key(ms[order[i - 1]])) report(ms[order[i]]);
    }

    JsonDoc& doc_;
    const LineState& lines_;
    int maxDepth_;
    std::vector<JsonError>& errors_;
    std::vector<Frame> stack_;
    static constexpr int kMaxDuplicateReports = 50;
    std::vector<JsonMember> scratch_;
    std::vector<std::uint32_t> elementScratch_;
    // Counts over the whole file, not per object, as one builder serves one parse.
    int duplicatesReported_ = 0;
    bool tooMany_ = false;
    std::uint32_t keyFirst_ = 0, keyLength_ = 0, keyLine_ = 0;
    std::uint32_t lastClosed_ = 0;
};

// Replaces whatever `doc` held and appends to `errors` without clearing it. Each false return
// comes with at least one new error; after a syntax error `doc` may hold a partial tree.
bool parseJsonLines(std::string_view text, int maxDepth, JsonDoc& doc, std::vector<JsonError>& errors) {
    doc = JsonDoc();
    // Indexes, pool offsets and lines are stored in 32 bits, and lines are reported as int. Below
    // this size even a text of nothing but newlines has a line count that fits an int.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() / 2) {
        errors.push_back({0, "file too large"});
        return false;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        errors.push_back({1, "empty file"});
        return false;
    }
    // nlohmann would call a NUL byte an invalid literal; say what the file most likely is.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        int line =
            1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
        errors.push_back({line, "binary data (NUL byte) in a text file"});
        return false;
    }
    LineState lines;
    JsonDocBuilder builder(doc, lines, maxDepth, errors);
    // Both share `lines`, but only `first` and its copies advance and so count.
    CountingIterator first(text.data(), &lines), last(text.data() + text.size(), &lines);
    builder.reserveFor(text);
    const std::size_t before = errors.size();
    const bool ok = nlohmann::json::sax_parse(first, last, &builder);
    // Makes sure a failed parse never goes unexplained.
    if (!ok && errors.size() == before) errors.push_back({static_cast<int>(lines.lastLine), "syntax error"});
    return ok;
}

const char* jsonTypeName(const JsonNode& n) {
    switch (n.type) {
    case JsonType::Null:
        return "null";
    case JsonType::Bool:
        return "a bool";
    case JsonType::Int:
    case JsonType::UInt:
        return "an integer";
    case JsonType::Float:
        return "a number";
    case JsonType::String:
        return "a string";
    case JsonType::Array:
        return "an array";
    case JsonType::Object:
        return "an object";
    }
    return "?";
}

// Cuts by bytes before escaping, so the quoted result can still be longer than the limit when
// bytes are escaped.
std::string quoteForMessage(std::string_view s) {
    constexpr std::size_t kMax = 60;
    bool cut = false;
    if (s.size() > kMax) {
        // s[n] is the first byte dropped, and it exists because s is longer than n. If a
        // three-byte character starts at byte 59, byte 60 is a continuation byte, so n backs up to
        // 59 and the whole character goes.
        std::size_t n = kMax;
        // Never split a UTF-8 sequence.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        s = s.substr(0, n);
        cut = true;
    }
    std::string out = "'" + escapeBytes(s, false);
    out += cut ? "…'" : "'";
    return out;
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

// Expects a number node: anything but the two integer types is printed from its double. Nine
// significant digits are enough to tell any two floats apart, and 3.0 prints as "3".
std::string numberText(const JsonNode& n) {
    if (n.type == JsonType::Int) return std::to_string(n.i);
    if (n.type == JsonType::UInt) return std::to_string(n.u);
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", n.d);
    return b;
}

// The range is checked before narrowing, since converting a double beyond float's range is
// undefined: 1e39 is refused. `out` is untouched on failure.
bool jsonFloat(const JsonNode& n, float& out) {
    if (!n.isNumber()) return false;
    const double d = n.number();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

bool jsonInt(const JsonNode& n, int& out) {
    constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (n.type == JsonType::Int) {
        if (n.i < lo || n.i > hi) return false;
        out = static_cast<int>(n.i);
        return true;
    }
    // The range test also guards the cast, as converting an out-of-range double to int is
    // undefined. 2147483648.0 is whole but one too large, so it is refused.
    if (n.type == JsonType::Float) {
        // 3.0 is an integer written with a point; 3.5 is not.
        if (!std::isfinite(n.d) || n.d != std::floor(n.d) || n.d < lo || n.d > hi) return false;
        out = static_cast<int>(n.d);
        return true;
    }
    // UInt lands here with the non-numbers: its values are far beyond int.
    return false;
}

// The count is checked before indexing. Components are written as they are read, so after a false
// result `out` may hold the leading ones: `[1,2,"x"]` has set x and y.
bool jsonVector3(const JsonDoc& doc, const JsonNode& n, Vector3& out) {
    if (n.type != JsonType::Array || n.count != 3) return false;
    auto m = doc.members(n);
    return jsonFloat(doc.value(m[0]), out.x) && jsonFloat(doc.value(m[1]), out.y) && jsonFloat(doc.value(m[2]), out.z);
}

// Takes "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers; alpha is 1 when left out.
// `out` is written once every channel has been read, so a failure leaves it unchanged.
bool jsonColor(const JsonDoc& doc, const JsonNode& n, Color& out) {
    if (n.type == JsonType::String) {
        std::string_view s = doc.str(n);
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float ch[4] = {1, 1, 1, 1};
        // Seven characters give three rounds, nine give four. "#FF8000" becomes 1, 128/255 (about
        // 0.502) and 0, with alpha left at 1.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = hexDigit(s[1 + i * 2]), lo = hexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = Color(ch[0], ch[1], ch[2], ch[3]);
        return true;
    }
    if (n.type != JsonType::Array || (n.count != 3 && n.count != 4)) return false;
    float ch[4] = {1, 1, 1, 1};
    auto m = doc.members(n);
    // Array channels are taken as written, neither divided by 255 nor clamped to 0..1.
    for (std::size_t i = 0; i < m.size(); ++i)
        if (!jsonFloat(doc.value(m[i]), ch[i])) return false;
    out = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
}

} // namespace sw
