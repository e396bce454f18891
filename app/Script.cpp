/*
 * Turns scenario script text into a list of checked commands, and writes engine values back out in
 * much the same notation. parse() goes line by line: tokenize() cuts a line into words, quoted
 * texts, vectors and lists, the usage table settles the command and its argument count, and a
 * LineParser fills one Command from the arguments. A vector or list token keeps its raw text, and
 * parseValue() takes it apart later, tokenizing list items again, so the two sides recurse through
 * each other. Most helpers report failure through Result or an empty optional, while LineParser
 * throws ParseError, which parse() catches. The first bad line ends the parse, and its number goes
 * into the error.
 */
#include "app/Script.h"

#include "engine/math/Color.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace sw::script {
namespace {

// '\r' has to count as a blank: parse() cuts lines at '\n' only, so a file with CRLF endings
// leaves a '\r' at the end of each line. The fixed set also keeps the result independent of the
// locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Returns a view into the caller's buffer, so it is valid only as long as that buffer; a text of
// nothing but blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts only the two lengths #RRGGBB (7) and #RRGGBBAA (9). The tokenizer uses it to tell a
// colour from a comment and parseValueAt() to tell one from a string, so both agree on what a
// colour is.
bool isColourWord(std::string_view w) {
    if (w.size() != 7 && w.size() != 9) return false;
    if (w[0] != '#') return false;
    for (std::size_t i = 1; i < w.size(); ++i)
        if (!isHex(w[i])) return false;
    return true;
}

// Expects exactly two characters already checked by isColourWord(): it reads two regardless of the
// view's size and ignores the conversion's status. "80" gives 128.
int hexByte(std::string_view two) {
    int v = 0;
    std::from_chars(two.data(), two.data() + 2, v, 16);
    return v;
}

/// How deep `( … )` and `[ … ]` groups may nest in one word, as deep as a level file may nest:
/// each level of a list is parsed by recursion, so a hostile line must not choose the depth.
constexpr int kMaxGroupNesting = kMaxSceneNesting;

/// End of a bracketed group starting at `i` (the opening character), or npos when it is
/// never closed. Quotes inside a group may hold brackets. `tooDeep` is set (and npos
/// returned) when the group nests deeper than kMaxGroupNesting.
std::size_t groupEnd(std::string_view s, std::size_t i, bool& tooDeep) {
    // `s[i]` must be the opening character, since the depth returns to 0 only at its partner. In
    // "[(1, 2, 3), 4]" the depth goes 1, 2, back to 1 at ')' and to 0 at the last ']', whose index
    // is returned.
    tooDeep = false;
    int depth = 0;
    bool inQuote = false;
    for (std::size_t j = i; j < s.size(); ++j) {
        const char c = s[j];
        if (inQuote) {
            // A backslash inside quotes skips the next character whatever it is, so an escaped
            // quote does not end the quoted part and expose the brackets after it.
            if (c == '\\' && j + 1 < s.size())
                ++j;
            else if (c == '"')
                inQuote = false;
            continue;
        }
        if (c == '"')
            inQuote = true;
        else if (c == '(' || c == '[') {
            // The limit is tested as each bracket opens, so an overly deep group is refused here,
            // before any recursion over its levels starts.
            if (++depth > kMaxGroupNesting) {
                tooDeep = true;
                return std::string_view::npos;
            }
        } else if (c == ')' || c == ']') {
            // Round and square brackets share one counter, so "(1, 2]" ends at the ']'. split()
            // compares the two ends afterwards and reports the mismatch.
            if (--depth == 0) return j;
        }
    }
    return std::string_view::npos;
}

// Gives the fewest digits that read back as the same float: 0.1f becomes "0.1". The status can be
// ignored because the longest such text is well under 32 characters.
std::string shortest(float f) {
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), f);
    (void)ec;
    return std::string(buf.data(), end);
}

// Same for a double, whose shortest text needs at most 24 characters. A float widened to double
// must not come here directly, or 0.1f would print as 0.10000000149011612; formatNumberValue()
// picks the overload.
std::string shortest(double d) {
    std::array<char, 40> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    (void)ec;
    return std::string(buf.data(), end);
}

// A double that is exactly some float is printed with float digits, since it most likely came from
// a float field: 0.1f held as a double prints "0.1". Any other double keeps all the digits it
// needs.
std::string formatNumberValue(double d) {
    const auto f = static_cast<float>(d);
    if (std::isfinite(d) && static_cast<double>(f) == d) return shortest(f);
    return shortest(d);
}

// Escapes just the quote and the backslash, the same two escapes split() undoes, so a one-line
// string printed here can be pasted into a script and read back unchanged.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

/// Splits the inside of a list at its top-level commas.
std::vector<std::string_view> splitList(std::string_view inner) {
    // The parts are views into `inner` and keep their surrounding blanks. From `1, (2, 3, 4),
    // "a,b"` come three parts, because commas inside brackets or quotes do not separate items.
    std::vector<std::string_view> parts;
    int depth = 0;
    bool inQuote = false;
    std::size_t start = 0;
    for (std::size_t j = 0; j < inner.size(); ++j) {
        const char c = inner[j];
        if (inQuote) {
            // Must skip escapes the way groupEnd() does; if the two disagreed about where a quoted
            // text ends, a comma inside it could split an item.
            if (c == '\\' && j + 1 < inner.size())
                ++j;
            else if (c == '"')
                inQuote = false;
            continue;
        }
        if (c == '"')
            inQuote = true;
        else if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        else if (c == ',' && depth == 0) {
            parts.push_back(inner.substr(start, j - start));
            start = j + 1;
        }
    }
    // The last part is pushed even when empty, so "1," gives a second, empty part, which
    // parseValueAt() refuses as an item without a value. For the same reason an empty list has to
    // be handled before calling this.
    parts.push_back(inner.substr(start));
    return parts;
}

} // namespace

namespace {
/// `commandLine`: a '#' first word makes the whole line a comment (list items may start
/// with a colour instead).
Result<TokenizedLine> split(std::string_view line, bool commandLine) {
    TokenizedLine out;
    // npos in `textBegin` means no token has been kept yet; it separates a blank or comment-only
    // line from one whose text starts at index 0.
    std::size_t i = 0, textBegin = std::string_view::npos, textEnd = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        Token tok;
        const char c = line[i];
        if (c == '"') {
            tok.kind = Token::Kind::Quoted;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    tok.text += line[i++];
                } else if (q == '"') {
                    closed = true;
                    break;
                } else {
                    tok.text += q;
                }
            }
            if (!closed) return Error{"unterminated quote"};
            // A token must be followed by a blank or the end of the line. Without this, `"a"b`
            // would silently become two arguments.
            if (i < line.size() && !isSpace(line[i])) return Error{"text right after a closing quote"};
        } else if (c == '(' || c == '[') {
            bool tooDeep = false;
            const std::size_t end = groupEnd(line, i, tooDeep);
            if (tooDeep)
                return Error{"lists and vectors nest deeper than " + std::to_string(kMaxGroupNesting) + " levels"};
            if (end == std::string_view::npos) return Error{std::string("unclosed ") + c};
            // groupEnd() counts both bracket kinds together, so the outer pair is compared here.
            // Pairs further inside are checked when the list items are split in turn.
            if ((c == '(') != (line[end] == ')')) return Error{std::string("mismatched ") + c + " … " + line[end]};
            tok.kind = c == '(' ? Token::Kind::Vector : Token::Kind::List;
            // The raw text is kept with its brackets: parseValueAt() strips them itself and quotes
            // the whole group in its messages.
            tok.text = std::string(line.substr(i, end + 1 - i));
            i = end + 1;
            if (i < line.size() && !isSpace(line[i])) return Error{std::string("text right after ") + line[end]};
        } else {
            // A word runs to the next blank, whatever it contains: quotes, brackets and '#' after
            // its first character are ordinary, so Door(1) and a#b are one word each.
            while (i < line.size() && !isSpace(line[i]))
                ++i;
            tok.text = std::string(line.substr(start, i - start));
            // '#' starts a comment unless the word is a colour (#RRGGBB, #RRGGBBAA).
            if (c == '#' && ((commandLine && out.tokens.empty()) || !isColourWord(tok.text))) break;
        }
        // A comment leaves the loop before this point, so the range covers kept tokens only. For `
        // dt 0.5  # slow` the text becomes `dt 0.5`.
        if (textBegin == std::string_view::npos) textBegin = start;
        textEnd = i;
        out.tokens.push_back(std::move(tok));
    }
    if (textBegin != std::string_view::npos) out.text = std::string(line.substr(textBegin, textEnd - textBegin));
    return out;
}
} // namespace

Result<TokenizedLine> tokenize(std::string_view line) {
    return split(line, true);
}

// Reads a finite decimal number that fills the whole text, or gives nullopt. from_chars does not
// depend on the locale but takes no leading '+', so one is removed first.
std::optional<double> parseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::general);
    // Comparing `end` refuses leftovers such as "1.5x" and "0x10", where reading stops early. The
    // finite test is needed because from_chars accepts "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

namespace {
// Looks at the form only and leaves the range to the caller: "5" and "-5" pass, while "5.0" and
// "5e0" do not and so become floating-point values.
bool isWholeNumberText(std::string_view t) {
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// Turns one token into a value, calling itself for each list item. `depth` is the nesting level of
// this token, 1 for the outermost, and bounds the recursion independently of the check in
// groupEnd().
Result<Value> parseValueAt(const Token& token, int depth) {
    if (depth > kMaxGroupNesting && (token.kind == Token::Kind::List || token.kind == Token::Kind::Vector))
        return Error{"lists and vectors nest deeper than " + std::to_string(kMaxGroupNesting) + " levels"};
    switch (token.kind) {
    case Token::Kind::Quoted:
        return Value(token.text);
    case Token::Kind::Vector: {
        std::string_view inner(token.text);
        // Relies on the token text holding both brackets, as split() stores it; a text shorter
        // than two characters would make the length wrap around.
        inner = inner.substr(1, inner.size() - 2);
        std::vector<float> xyz;
        std::size_t i = 0;
        while (i < inner.size()) {
            // Blanks and commas both separate numbers, so (1 2 3) and (1, 2, 3) read the same.
            while (i < inner.size() && (isSpace(inner[i]) || inner[i] == ','))
                ++i;
            if (i >= inner.size()) break;
            const std::size_t s = i;
            while (i < inner.size() && !isSpace(inner[i]) && inner[i] != ',')
                ++i;
            const auto n = parseNumber(inner.substr(s, i - s));
            if (!n || !std::isfinite(static_cast<float>(*n)))
                return Error{"bad vector " + token.text + ": \"" + std::string(inner.substr(s, i - s)) +
                             "\" is not a number"};
            xyz.push_back(static_cast<float>(*n));
        }
        // Counted after the whole group is read, so the message can say how many numbers there
        // were.
        if (xyz.size() != 3)
            return Error{"bad vector " + token.text + ": expected 3 numbers, got " + std::to_string(xyz.size())};
        return Value(Vector3{xyz[0], xyz[1], xyz[2]});
    }
    case Token::Kind::List: {
        std::string_view inner(token.text);
        // Trimming lets "[ ]" count as an empty list instead of a list with one blank item.
        inner = trim(inner.substr(1, inner.size() - 2));
        std::vector<Value> items;
        if (inner.empty()) return Value::list(std::move(items));
        for (std::string_view part : splitList(inner)) {
            // Items are split with `commandLine` off, so a colour may come first: [#FF0000,
            // #00FF00] holds two colours, where a command line starting with #FF0000 would be a
            // comment.
            auto line = split(part, false);
            if (!line.ok()) return Error{"bad list " + token.text + ": " + line.error()};
            // Catches both a missing and a doubled item: "[1,]" leaves a part with no token, and
            // "[a b]" one with two.
            if (line.value().tokens.size() != 1)
                return Error{"bad list " + token.text + ": each item is one value, separated by commas"};
            auto item = parseValueAt(line.value().tokens[0], depth + 1);
            if (!item.ok()) return Error{item.error()};
            items.push_back(std::move(item.value()));
        }
        return Value::list(std::move(items));
    }
    case Token::Kind::Word:
        break;
    }
    // Only bare words get here. Quoted text has already returned as a string, so "true" or "5" in
    // quotes stays text while the bare word becomes a Bool or an Int.
    const std::string& w = token.text;
    if (w == "true") return Value(true);
    if (w == "false") return Value(false);
    if (w == "none") return Value();
    if (isColourWord(w)) {
        const std::string_view h(w);
        // Without the last two digits a colour is opaque: #FF8000 gives channels 255, 128, 0 and
        // alpha 255.
        const int a = h.size() == 9 ? hexByte(h.substr(7, 2)) : 255;
        return Value(toColor(Color32{
            static_cast<std::uint8_t>(hexByte(h.substr(1, 2))), static_cast<std::uint8_t>(hexByte(h.substr(3, 2))),
            static_cast<std::uint8_t>(hexByte(h.substr(5, 2))), static_cast<std::uint8_t>(a)}));
    }
    if (isWholeNumberText(w)) {
        std::string_view t(w);
        // The integer from_chars accepts a leading '-' but not '+'. The view cannot be empty here,
        // since isWholeNumberText() demands at least one digit.
        if (t.front() == '+') t.remove_prefix(1);
        std::int64_t i = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        if (ec == std::errc() && end == t.data() + t.size()) return Value(i);
        // A whole number beyond 64 bits is an error. It must not fall through to the
        // floating-point branch, which would round it without notice.
        return Error{"number out of range: " + w};
    }
    if (auto d = parseNumber(w)) {
        // Every value a script sets is a float: one past the float range would store inf.
        if (std::fabs(*d) > std::numeric_limits<float>::max()) return Error{"number out of range: " + w};
        return Value(*d);
    }
    // Whatever matches none of the forms above is a string, which lets simple names and paths be
    // written without quotes.
    return Value(w);
}
} // namespace

// Starts at level 1, the same count groupEnd() gives to the outermost bracket, so both apply the
// nesting limit at the same depth.
Result<Value> parseValue(const Token& token) {
    return parseValueAt(token, 1);
}

// The '@' prefix marks an object whose scene() is null, so its path cannot be mistaken for that of
// an object in a scene.
std::string referenceText(const SceneObject* o) {
    if (!o) return "none";
    return o->scene() ? o->path() : "@" + o->path();
}

// Replaces a widened float by the double nearest to its short decimal text: 0.10000000149011612
// becomes 0.1. A double that no float equals, and an infinity or NaN, comes back unchanged.
double tidyFloat(double d) {
    const auto f = static_cast<float>(d);
    if (!std::isfinite(d) || static_cast<double>(f) != d) return d;
    const std::string s = shortest(f);
    double out = d;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return out;
}

// Writes a value in script notation, calling itself for list items. Strings are quoted, so the
// string "5" and the number 5 look different in a message.
std::string formatValue(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::None:
        return "none";
    case Value::Kind::Bool:
        return v.asBool() ? "true" : "false";
    case Value::Kind::Int:
        return std::to_string(v.asInt());
    case Value::Kind::Float:
        return formatNumberValue(v.asNumber());
    case Value::Kind::String:
        return quote(v.asString());
    case Value::Kind::Vector3: {
        const Vector3& p = v.asVector3();
        return "(" + shortest(p.x) + ", " + shortest(p.y) + ", " + shortest(p.z) + ")";
    }
    case Value::Kind::Color: {
        const Color& c = v.asColor();
        const Color32 c32 = toColor32(c);
        std::array<char, 16> hex{};
        // Alpha is written even when opaque, so #FF8000 read from a script prints as #FF8000FF.
        // That is 9 characters plus the terminator, which fits the buffer.
        std::snprintf(hex.data(), hex.size(), "#%02X%02X%02X%02X", c32.r, c32.g, c32.b, c32.a);
        std::string out(hex.data());
        // A colour the hex text cannot hold exactly also shows its channels, so an exact
        // comparison that fails says why.
        if (toColor(c32) != c)
            out += " (" + shortest(c.r) + ", " + shortest(c.g) + ", " + shortest(c.b) + ", " + shortest(c.a) + ")";
        return out;
    }
    case Value::Kind::Object: {
        // A reference is quoted only when it contains a blank, since a script would otherwise read
        // it as several words.
        const std::string ref = referenceText(v.asObject());
        for (char c : ref)
            if (isSpace(c)) return quote(ref);
        return ref;
    }
    case Value::Kind::List: {
        std::string out = "[";
        const auto& items = v.asList();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out += ", ";
            out += formatValue(items[i]);
        }
        return out + "]";
    }
    }
    return "?";
}

const char* opText(Op op) {
    switch (op) {
    case Op::Eq:
        return "==";
    case Op::Ne:
        return "!=";
    case Op::Lt:
        return "<";
    case Op::Le:
        return "<=";
    case Op::Gt:
        return ">";
    case Op::Ge:
        return ">=";
    case Op::Near:
        return "~";
    }
    return "?";
}

// Matches the whole text and gives nullopt for anything else, empty text included. The "expect"
// command also uses this to tell its two forms apart.
std::optional<Op> parseOp(std::string_view t) {
    if (t == "==") return Op::Eq;
    if (t == "!=") return Op::Ne;
    if (t == "<") return Op::Lt;
    if (t == "<=") return Op::Le;
    if (t == ">") return Op::Gt;
    if (t == ">=") return Op::Ge;
    if (t == "~") return Op::Near;
    return std::nullopt;
}

Result<Property> parseProperty(std::string_view text) {
    // The text is split at each dot first. Empty segments, as in "position." or ".x", are refused
    // next, so the code below may use segs[0] and any segment it has counted.
    std::vector<std::string> segs;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        segs.emplace_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    for (const auto& s : segs)
        if (s.empty()) return Error{"bad property \"" + std::string(text) + "\""};

    auto isXyz = [](const std::string& p) { return p == "x" || p == "y" || p == "z"; };
    auto isRgba = [](const std::string& p) { return p == "r" || p == "g" || p == "b" || p == "a"; };
    Property p;
    const std::string& head = segs[0];
    using K = Property::Kind;
    // These names, and the ones tested below, are recognised before component names, so a
    // component with one of them cannot be addressed as the first segment.
    static const std::pair<const char*, K> kTransform[] = {{"position", K::Position},
                                                           {"localPosition", K::LocalPosition},
                                                           {"euler", K::Euler},
                                                           {"localEuler", K::LocalEuler}};
    for (const auto& [name, kind] : kTransform) {
        if (head != name) continue;
        if (segs.size() > 2 || (segs.size() == 2 && !isXyz(segs[1])))
            return Error{"bad property \"" + std::string(text) + "\": " + name + " takes .x, .y or .z"};
        p.kind = kind;
        if (segs.size() == 2) p.part = segs[1];
        return p;
    }
    // The last branch of the selection below stands for activeInHierarchy; a name added to this
    // condition needs its own case there or it will be taken for that one.
    if (head == "active" || head == "activeInHierarchy" || head == "text" || head == "exists" || head == "tilt") {
        if (segs.size() != 1) return Error{"bad property \"" + std::string(text) + "\""};
        p.kind = head == "active"   ? K::Active
                 : head == "text"   ? K::Text
                 : head == "exists" ? K::Exists
                 : head == "tilt"   ? K::Tilt
                                    : K::ActiveInHierarchy;
        return p;
    }
    if (head == "color") {
        if (segs.size() > 2 || (segs.size() == 2 && !isRgba(segs[1])))
            return Error{"bad property \"" + std::string(text) + "\": color takes .r, .g, .b or .a"};
        p.kind = K::Color;
        if (segs.size() == 2) p.part = segs[1];
        return p;
    }
    if (segs.size() == 1)
        return Error{"unknown property \"" + std::string(text) +
                     "\" (position, localPosition, euler, localEuler, tilt, active, activeInHierarchy, exists, text, "
                     "color, Component.enabled or Component.field)"};
    // From here the first segment is a component. "Mover.speed.x" gives component Mover, field
    // speed, part x; whether they exist is not checked, because no object is known while parsing.
    p.component = segs[0];
    if (segs[1] == "enabled" && segs.size() == 2) {
        p.kind = K::Enabled;
        return p;
    }
    if (segs.size() > 3) return Error{"bad property \"" + std::string(text) + "\""};
    p.kind = K::Field;
    p.field = segs[1];
    if (segs.size() == 3) {
        // Only the spelling of the part is checked. Whether it suits the field's type, such as
        // .count on a list, cannot be decided without the object.
        if (!isXyz(segs[2]) && !isRgba(segs[2]) && segs[2] != "count")
            return Error{"bad property \"" + std::string(text) + "\": a field takes .x/.y/.z, .r/.g/.b/.a or .count"};
        p.part = segs[2];
    }
    return p;
}

namespace {

// The argument limits leave out the command word itself, and `usage` is shown to the user when the
// count is wrong.
struct Usage {
    std::string_view name;
    std::string_view usage;
    std::size_t minArgs, maxArgs;
};

// Every command needs a row here and a branch in LineParser::run(). A row without a branch would
// pass the count check and yield a command whose `kind` was never set. The limits for "expect" and
// "prefs" span several forms, so run() narrows them.
constexpr Usage kUsages[] = {
    {"scene", "scene NAME|FILE", 1, 1},
    {"dt", "dt SECONDS", 1, 1},
    {"frames", "frames N", 1, 1},
    {"run", "run SECONDS", 1, 1},
    {"timescale", "timescale V", 1, 1},
    {"key", "key down|up|tap KEY", 2, 2},
    {"axis", "axis NAME VALUE", 2, 2},
    {"mouse", "mouse DX DY [SCROLL]", 2, 3},
    {"press", "press PATH", 1, 1},
    {"release", "release PATH", 1, 1},
    {"click", "click PATH", 1, 1},
    {"toggle", "toggle PATH on|off", 2, 2},
    {"slider", "slider PATH VALUE", 2, 2},
    {"drag", "drag PATH DX DY", 3, 3},
    {"call", "call PATH Component.handler [ARG]", 2, 64},
    {"set", "set PATH PROPERTY VALUE", 3, 3},
    {"expect",
     "expect PATH PROPERTY OP VALUE [TOLERANCE] | expect scene|timeScale|quality|prefs.KEY|ads.KEY|audio.playing OP "
     "VALUE "
     "[TOLERANCE]",
     3, 5},
    {"mark", "mark PATH PROPERTY", 2, 2},
    {"expect-log", "expect-log \"TEXT\"", 1, 1},
    {"dump", "dump FILE", 1, 1},
    {"prefs", "prefs clear | prefs set KEY VALUE", 1, 3},
    {"screenshot", "screenshot FILE", 1, 1},
    {"ads", "ads close", 1, 1},
    {"seed", "seed N", 1, 1},
    {"gamepad", "gamepad LeftX|LeftY|RightX|RightY|LeftTrigger|RightTrigger VALUE", 2, 2},
};

/// A bound that keeps frame counts exact in a double and a run finite.
constexpr std::int64_t kMaxFrames = 1'000'000'000;

// Checks the arguments of one line and fills `cmd`. It holds references to the command and tokens
// of its caller, so it must not outlive them, and it relies on parse() having checked the argument
// count: the helpers index `args` without a bounds test.
struct LineParser {
    Command& cmd;
    const std::vector<Token>& args;
    std::string_view name;

    // Never returns, so code after a failed check may assume that the check held. The exception is
    // caught in parse().
    [[noreturn]] void fail(std::string message) const { throw ParseError{cmd.line, std::move(message)}; }

    // Accepts quoted text as well as a word, because a path or name with blanks has to be quoted
    // to stay one argument.
    std::string text(std::size_t i, std::string_view what) const {
        const Token& t = args[i];
        if (t.kind != Token::Kind::Word && t.kind != Token::Kind::Quoted)
            fail(std::string(name) + ": " + std::string(what) + " must be a word or \"text\", got " + t.text);
        return t.text;
    }

    // Takes bare words only, so "5" in quotes is refused. The result is the unrounded double: the
    // cast below tests the range and nothing more, which lets a frame count such as 16777217,
    // which no float can hold, stay exact.
    double number(std::size_t i, std::string_view what) const {
        const Token& t = args[i];
        std::optional<double> n;
        if (t.kind == Token::Kind::Word) n = parseNumber(t.text);
        if (!n) fail(std::string(name) + ": " + std::string(what) + " must be a number, got \"" + t.text + "\"");
        // Everything a number feeds (deltas, axes, positions) is a float.
        if (!std::isfinite(static_cast<float>(*n)))
            fail(std::string(name) + ": " + std::string(what) + " is out of range");
        return *n;
    }

    // Keeps the token next to the parsed value, since the value alone no longer tells whether it
    // was written in quotes.
    Arg value(std::size_t i) const {
        auto v = parseValue(args[i]);
        if (!v.ok()) fail(std::string(name) + ": " + v.error());
        return Arg{args[i], std::move(v.value())};
    }

    // A quoted operator is passed on as empty text, which parseOp() does not know, so "==" in
    // quotes is refused like any unknown operator.
    Op op(std::size_t i) const {
        auto o = parseOp(args[i].kind == Token::Kind::Word ? std::string_view(args[i].text) : std::string_view());
        if (!o) fail("expect: unknown operator \"" + args[i].text + "\" (==, !=, <, <=, >, >=, ~)");
        return *o;
    }

    // Must run after `cmd.op` is set. The value follows the operator and the tolerance follows the
    // value: in `expect Door position.x ~ 1 0.1` the operator is argument 2 and the tolerance
    // argument 4.
    void tolerance(std::size_t opIndex) const {
        const std::size_t tolIndex = opIndex + 2;
        if (args.size() > tolIndex) {
            if (cmd.op != Op::Near) fail("expect: a TOLERANCE only goes with ~");
            const double t = number(tolIndex, "TOLERANCE");
            if (t < 0) fail("expect: TOLERANCE must be >= 0");
            cmd.tolerance = t;
        } else if (cmd.op == Op::Near) {
            fail("expect: ~ needs a TOLERANCE (expect … ~ VALUE TOLERANCE)");
        }
    }

    // Fills the command from its arguments and throws on the first one that is wrong. Checks that
    // need no engine belong here, so that they fail with a line number before anything runs;
    // whether a path or scene exists is not among them.
    void run() {
        using CK = CommandKind;
        if (name == "scene") {
            cmd.kind = CK::Scene;
            cmd.target = text(0, "NAME|FILE");
        } else if (name == "dt") {
            cmd.kind = CK::Dt;
            cmd.numbers = {number(0, "SECONDS")};
            if (!(cmd.numbers[0] > 0)) fail("dt must be greater than 0");
        } else if (name == "frames") {
            cmd.kind = CK::Frames;
            cmd.numbers = {number(0, "N")};
            // The count is read as a double, so "1e3" is accepted as 1000 while 2.5 is refused for
            // its fraction.
            if (cmd.numbers[0] < 0 || std::floor(cmd.numbers[0]) != cmd.numbers[0])
                fail("frames: N must be a whole number >= 0");
            if (cmd.numbers[0] > kMaxFrames) fail("frames: N is more than " + std::to_string(kMaxFrames));
        } else if (name == "run") {
            cmd.kind = CK::Run;
            cmd.numbers = {number(0, "SECONDS")};
            if (cmd.numbers[0] < 0) fail("run: SECONDS must be >= 0");
        } else if (name == "timescale") {
            cmd.kind = CK::TimeScale;
            cmd.numbers = {number(0, "V")};
            if (cmd.numbers[0] < 0) fail("timescale: V must be >= 0");
        } else if (name == "key") {
            cmd.kind = CK::Key;
            const std::string action = text(0, "down|up|tap");
            if (action == "down")
                cmd.keyAction = KeyAction::Down;
            else if (action == "up")
                cmd.keyAction = KeyAction::Up;
            else if (action == "tap")
                cmd.keyAction = KeyAction::Tap;
            else
                fail("key: expected down, up or tap, got \"" + action + "\"");
            cmd.target = text(1, "KEY");
            const auto k = keyFromName(cmd.target);
            if (!k) fail("key: unknown key \"" + cmd.target + "\"");
            cmd.key = *k;
        } else if (name == "axis") {
            cmd.kind = CK::Axis;
            cmd.target = text(0, "NAME");
            cmd.numbers = {number(1, "VALUE")};
        } else if (name == "mouse") {
            cmd.kind = CK::Mouse;
            // SCROLL may be left out and is then 0, so `numbers` has three entries in either case.
            cmd.numbers = {number(0, "DX"), number(1, "DY"), args.size() > 2 ? number(2, "SCROLL") : 0.0};
        } else if (name == "gamepad") {
            cmd.kind = CK::Gamepad;
            cmd.target = text(0, "AXIS");
            const auto a = gamepadAxisFromName(cmd.target);
            if (!a)
                fail("gamepad: unknown axis \"" + cmd.target +
                     "\" (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)");
            cmd.gamepadAxis = *a;
            cmd.numbers = {number(1, "VALUE")};
            // Triggers rest at 0 and go up to 1, while stick axes run from -1 to 1, so -0.5 is
            // valid for LeftX and refused for LeftTrigger.
            const bool trigger = *a == GamepadAxis::LeftTrigger || *a == GamepadAxis::RightTrigger;
            if (cmd.numbers[0] < (trigger ? 0 : -1) || cmd.numbers[0] > 1)
                fail("gamepad: " + cmd.target + " takes a VALUE from " + (trigger ? "0" : "-1") + " to 1");
        } else if (name == "press" || name == "release" || name == "click") {
            cmd.kind = name == "press" ? CK::Press : name == "release" ? CK::Release : CK::Click;
            cmd.target = text(0, "PATH");
        } else if (name == "toggle") {
            cmd.kind = CK::Toggle;
            cmd.target = text(0, "PATH");
            const std::string state = text(1, "on|off");
            if (state != "on" && state != "off") fail("toggle: expected on or off, got \"" + state + "\"");
            cmd.on = state == "on";
        } else if (name == "slider") {
            cmd.kind = CK::Slider;
            cmd.target = text(0, "PATH");
            cmd.numbers = {number(1, "VALUE")};
        } else if (name == "drag") {
            cmd.kind = CK::Drag;
            cmd.target = text(0, "PATH");
            cmd.numbers = {number(1, "DX"), number(2, "DY")};
        } else if (name == "call") {
            cmd.kind = CK::Call;
            cmd.target = text(0, "PATH");
            cmd.member = text(1, "Component.handler");
            // Exactly one dot is allowed, with text on both sides: "Door.Open" passes, while
            // "Door", ".Open", "Door." and "A.B.C" fail.
            const std::size_t dot = cmd.member.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == cmd.member.size() ||
                cmd.member.find('.', dot + 1) != std::string::npos)
                fail("call: expected Component.handler, got \"" + cmd.member + "\"");
            for (std::size_t i = 2; i < args.size(); ++i)
                cmd.args.push_back(value(i));
        } else if (name == "set") {
            cmd.kind = CK::Set;
            cmd.target = text(0, "PATH");
            cmd.member = text(1, "PROPERTY");
            auto prop = parseProperty(cmd.member);
            // Properties that can only be read are refused here, although parseProperty() accepts
            // them, because "expect" shares that function and may read them.
            if (!prop.ok()) fail("set: " + prop.error());
            if (prop.value().kind == Property::Kind::ActiveInHierarchy)
                fail("set: activeInHierarchy follows the parents; set active instead");
            if (prop.value().kind == Property::Kind::Exists) fail("set: exists can only be read");
            if (prop.value().kind == Property::Kind::Tilt) fail("set: tilt can only be read");
            cmd.property = prop.value();
            cmd.args.push_back(value(2));
        } else if (name == "expect") {
            cmd.kind = CK::Expect;
            const Token& first = args[0];
            // The global form is recognised by an operator in second place. `expect scene ==
            // Level1` asks for the scene name, while `expect scene active == true` means an object
            // called scene, since "active" is no operator. Quoting the first word also forces the
            // object form.
            const bool global = first.kind == Token::Kind::Word && args.size() >= 2 &&
                                args[1].kind == Token::Kind::Word && parseOp(args[1].text) &&
                                (first.text == "scene" || first.text == "timeScale" || first.text == "quality" ||
                                 first.text.starts_with("prefs.") || first.text.starts_with("ads.") ||
                                 first.text.starts_with("audio."));
            if (global) {
                // The usage row allows 5 arguments for the object form; this form has one fewer
                // because it has no separate PROPERTY.
                if (args.size() > 4) fail("expect: expected 3 or 4 arguments, got " + std::to_string(args.size()));
                cmd.subject = first.text == "scene"              ? Subject::Scene
                              : first.text == "timeScale"        ? Subject::TimeScale
                              : first.text == "quality"          ? Subject::Quality
                              : first.text.starts_with("prefs.") ? Subject::Prefs
                              : first.text.starts_with("audio.") ? Subject::Audio
                                                                 : Subject::Ads;
                if (cmd.subject == Subject::Prefs) {
                    // Drops the 6 characters of "prefs." and keeps the rest as the key, further
                    // dots included: prefs.a.b asks for the key a.b.
                    cmd.target = first.text.substr(6);
                    if (cmd.target.empty()) fail("expect: prefs.KEY needs a KEY");
                }
                if (cmd.subject == Subject::Ads) {
                    cmd.target = first.text.substr(4);
                    if (cmd.target != "showing" && cmd.target != "banner" && cmd.target != "shown")
                        fail("expect: ads." + cmd.target + " is not known (ads.showing, ads.banner, ads.shown)");
                }
                if (cmd.subject == Subject::Audio) {
                    cmd.target = first.text.substr(6);
                    if (cmd.target != "playing") fail("expect: " + first.text + " is not known (audio.playing)");
                }
                // The operator comes before tolerance(), which reads it, and the value before the
                // type checks below, which look at cmd.args[0].
                cmd.op = op(1);
                cmd.args.push_back(value(2));
                tolerance(1);
                if (cmd.subject == Subject::Scene && cmd.op != Op::Eq && cmd.op != Op::Ne)
                    fail("expect scene: only == and != compare scene names");
                if (cmd.subject == Subject::TimeScale && !cmd.args[0].value.isNumber())
                    fail("expect timeScale: VALUE must be a number");
                if ((cmd.subject == Subject::Quality || cmd.subject == Subject::Audio ||
                     (cmd.subject == Subject::Ads && cmd.target == "shown")) &&
                    !cmd.args[0].value.isNumber())
                    fail("expect " + first.text + ": VALUE must be a number");
                // ads.showing and ads.banner compare as booleans, so ordering and ~ make no sense
                // for them; ads.shown is a count and was required to be a number above.
                if (cmd.subject == Subject::Ads && cmd.target != "shown") {
                    if (cmd.args[0].value.kind() != Value::Kind::Bool)
                        fail("expect " + first.text + ": VALUE is true or false");
                    if (cmd.op != Op::Eq && cmd.op != Op::Ne)
                        fail("expect " + first.text + ": only == and != compare true and false");
                }
            } else {
                // The shared usage row lets 3 arguments through for the global form, so the
                // fourth, needed as VALUE, has to be checked before value(3) reads it.
                if (args.size() < 4) fail("expect: expected PATH PROPERTY OP VALUE [TOLERANCE]");
                cmd.subject = Subject::Object;
                cmd.target = text(0, "PATH");
                cmd.member = text(1, "PROPERTY");
                auto prop = parseProperty(cmd.member);
                if (!prop.ok()) fail("expect: " + prop.error());
                cmd.property = prop.value();
                cmd.op = op(2);
                cmd.args.push_back(value(3));
                tolerance(2);
            }
        } else if (name == "mark") {
            cmd.kind = CK::Mark;
            cmd.target = text(0, "PATH");
            cmd.member = text(1, "PROPERTY");
            // Unlike "set", this accepts tilt and activeInHierarchy, because marking only reads a
            // property.
            auto prop = parseProperty(cmd.member);
            if (!prop.ok()) fail("mark: " + prop.error());
            if (prop.value().kind == Property::Kind::Exists) fail("mark: exists is not a value to remember");
            cmd.property = prop.value();
        } else if (name == "expect-log") {
            cmd.kind = CK::ExpectLog;
            cmd.target = text(0, "\"TEXT\"");
        } else if (name == "dump") {
            cmd.kind = CK::Dump;
            cmd.target = text(0, "FILE");
        } else if (name == "prefs") {
            const std::string sub = text(0, "clear|set");
            if (sub == "clear") {
                if (args.size() != 1) fail("prefs clear takes no arguments");
                cmd.kind = CK::PrefsClear;
            } else if (sub == "set") {
                if (args.size() != 3) fail("usage: prefs set KEY VALUE");
                cmd.kind = CK::PrefsSet;
                cmd.target = text(1, "KEY");
                cmd.args.push_back(value(2));
                // The store holds 32-bit integers and strings, and a script says which.
                const Arg& v = cmd.args.back();
                // The quotes decide the stored type: 5 is an integer and "5" a string. A bare word
                // such as Bob, or 5.0, is refused instead of being converted.
                const bool quoted = v.token.kind == Token::Kind::Quoted;
                if (!quoted && v.value.kind() != Value::Kind::Int)
                    fail("prefs set: VALUE is a whole number or \"text\", got " + v.token.text);
                if (!quoted && (v.value.asInt() < std::numeric_limits<std::int32_t>::min() ||
                                v.value.asInt() > std::numeric_limits<std::int32_t>::max()))
                    fail("prefs set: " + v.token.text + " does not fit a 32-bit integer");
            } else {
                fail("prefs: expected clear or set, got \"" + sub + "\"");
            }
        } else if (name == "screenshot") {
            cmd.kind = CK::Screenshot;
            cmd.target = text(0, "FILE");
        } else if (name == "ads") {
            const std::string sub = text(0, "close");
            if (sub != "close") fail("ads: expected close, got \"" + sub + "\"");
            cmd.kind = CK::AdsClose;
            cmd.target = sub;
        } else if (name == "seed") {
            cmd.kind = CK::Seed;
            // Any 64-bit seed, written as a plain whole number (no sign, no exponent).
            const Token& t = args[0];
            // number() is avoided here because a double holds whole numbers exactly only up to
            // 2^53, so large seeds would be rounded.
            const char* begin = t.text.data();
            const char* end = begin + t.text.size();
            auto [ptr, ec] = std::from_chars(begin, end, cmd.seed);
            if (t.kind != Token::Kind::Word || ec != std::errc() || ptr != end)
                fail("seed: N must be a whole number from 0 to 18446744073709551615, got \"" + t.text + "\"");
        }
    }
};

} // namespace

// Parses a whole script and stops at the first error. Commands from earlier lines are then still
// in the result, so a caller has to look at `error` before using them.
ParseResult parse(std::string_view text) {
    ParseResult result;
    int lineNo = 0;
    std::size_t pos = 0;
    // After the last line `pos` is set to one past the size, which ends the loop. Text ending in
    // '\n' therefore has one more, empty line, and empty text has one; both are skipped below.
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before any line can be skipped, so blank and comment lines count too and the
        // numbers match those in an editor.
        ++lineNo;

        auto tokenized = tokenize(raw);
        if (!tokenized.ok()) {
            result.error = ParseError{lineNo, tokenized.error()};
            return result;
        }
        TokenizedLine& line = tokenized.value();
        if (line.tokens.empty()) continue;

        const Token& head = line.tokens.front();
        const Usage* usage = nullptr;
        // Only a bare word can name a command; "dt" in quotes is reported as unknown.
        if (head.kind == Token::Kind::Word)
            for (const Usage& u : kUsages)
                if (u.name == head.text) usage = &u;
        if (!usage) {
            result.error = ParseError{lineNo, "unknown command \"" + head.text + "\""};
            return result;
        }
        // A copy without the command word, so argument 0 is the first one after it. It has to stay
        // alive while LineParser runs, which keeps a reference to it.
        const std::vector<Token> args(line.tokens.begin() + 1, line.tokens.end());
        // This check is what allows LineParser to read its required arguments by index.
        if (args.size() < usage->minArgs || args.size() > usage->maxArgs) {
            std::string expected = std::to_string(usage->minArgs);
            if (usage->maxArgs != usage->minArgs) expected += " to " + std::to_string(usage->maxArgs);
            result.error =
                ParseError{lineNo, std::string(usage->name) + ": expected " + expected + " argument" +
                                       (usage->maxArgs == 1 ? "" : "s") + ", got " + std::to_string(args.size()) +
                                       " (usage: " + std::string(usage->usage) + ")"};
            return result;
        }

        Command cmd;
        cmd.line = lineNo;
        // The line as written, without surrounding blanks or a trailing comment.
        cmd.text = line.text;
        try {
            // `cmd` is filled in place and stored only when run() returns, so a half-filled
            // command from a bad line never reaches the script.
            LineParser{cmd, args, usage->name}.run();
        } catch (const ParseError& e) {
            result.error = e;
            return result;
        }
        result.script.commands.push_back(std::move(cmd));
    }
    return result;
}

} // namespace sw::script
