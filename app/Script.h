#pragma once
#include "engine/core/Result.h"
#include "engine/input/Input.h"
#include "engine/scene/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Scenario scripts: one command a line, `#` comments, `"…"` for words with spaces,
/// `( … )` vectors and `[ … ]` lists as single words. Parsing checks everything that can be
/// checked without a scene (commands, argument counts, numbers, keys, operators, values);
/// paths, components and fields are checked by the runner.
namespace sw {
class SceneObject;
}

namespace sw::script {

/// One word of a script line.
struct Token {
    enum class Kind {
        Word,   ///< bare text: a number, a path, a name, true/false/none, a colour
        Quoted, ///< "…": `text` is the unescaped contents
        Vector, ///< ( … ): `text` is the group as written, parentheses included
        List,   ///< [ … ]: `text` is the group as written, brackets included
    };
    Kind kind = Kind::Word;
    std::string text;
    bool operator==(const Token&) const = default;
};

/// A line split into tokens; `text` is the command as written, trimmed, without its comment.
struct TokenizedLine {
    std::vector<Token> tokens;
    std::string text;
};

/// Splits one line. A line whose first word starts with '#' is all comment; later, a word
/// starting with '#' that is not a colour (#RRGGBB or #RRGGBBAA) starts a trailing comment.
/// Unterminated quotes or groups are errors.
Result<TokenizedLine> tokenize(std::string_view line);

/// A strict, finite decimal number ("12", "-0.5", "1e3"; not "inf", "nan", "0x10" or "5m").
std::optional<double> parseNumber(std::string_view text);

/// Reads a token as a value: Quoted → String, Vector → Vector3 (three numbers separated by
/// commas and/or spaces), List → List, `true`/`false` → Bool, `none` → None, `#RRGGBB[AA]` →
/// Color, whole numbers → Int, other numbers → Float, any other word → String.
Result<Value> parseValue(const Token& token);

/// Writes a value as a script spells it, so a failed expect's "actual" can be pasted back:
/// floats in their shortest round-trip form, vectors "(x, y, z)", colours "#RRGGBBAA",
/// strings quoted, objects by path or `none`, lists "[a, b]".
std::string formatValue(const Value& v);
/// How a script names a referenced object: its path, "@Name" for a level template (an
/// object outside the scene tree), or "none".
std::string referenceText(const SceneObject* o);
/// A float field's value as the shortest decimal that reads back as the same float (so a
/// field holding 0.1f reports 0.1, not 0.100000001490116).
double tidyFloat(double d);

enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Near };
const char* opText(Op op);
std::optional<Op> parseOp(std::string_view text);

/// What an object-side `expect`/`set` reads or writes.
struct Property {
    enum class Kind {
        Position,
        LocalPosition,
        Euler,
        LocalEuler,
        Active,
        ActiveInHierarchy,
        Enabled, ///< Component.enabled
        Text,    ///< the `text` field of the first component that has one
        Color,   ///< the `color` field of the first component that has one
        Field,   ///< Component.field
        Exists,  ///< whether the path names an object (the one property a missing path can read)
        Tilt,    ///< degrees between the object's up axis and the world's (0 level, 90 on its side)
    };
    Kind kind = Kind::Field;
    std::string component; ///< Enabled, Field
    std::string field;     ///< Field
    /// "x"/"y"/"z" (vectors), "r"/"g"/"b"/"a" (colours), "count" (lists), or "" for the whole value.
    std::string part;
};
Result<Property> parseProperty(std::string_view text);

/// A value argument: the token as written and what it reads as.
struct Arg {
    Token token;
    Value value;
};

enum class CommandKind {
    Scene,
    Dt,
    Frames,
    Run,
    TimeScale,
    Key,
    Axis,
    Mouse,
    Press,
    Release,
    Click,
    Toggle,
    Slider,
    Drag,
    Call,
    Set,
    Expect,
    Mark, ///< remembers an object property for a later `expect … marked`
    ExpectLog,
    Dump,
    PrefsClear,
    PrefsSet,
    Screenshot,
    AdsClose,
    Seed,
    Gamepad,
};
enum class KeyAction { Down, Up, Tap };
/// What a global `expect` reads: the scene name, the time scale, a preference, the quality
/// level index, the advertising state (`ads.showing`, `ads.banner`, `ads.shown`), or the
/// sound output (`audio.playing`: sources playing now).
enum class Subject { Object, Scene, TimeScale, Prefs, Quality, Ads, Audio };

/// One decoded script command. Which members are meaningful depends on `kind`.
struct Command {
    CommandKind kind = CommandKind::Frames;
    int line = 0;                ///< 1-based line in the script
    std::string text;            ///< the command as written, without its comment
    std::string target;          ///< object path, scene name/file, file, axis name, prefs or ads key, log text
    std::string member;          ///< Component.handler for call, the property text for set/expect
    Property property;           ///< set, and expect on an object
    std::vector<double> numbers; ///< dt, frames, run, timescale, axis, mouse, slider, drag, gamepad
    GamepadAxis gamepadAxis = GamepadAxis::LeftX; ///< gamepad
    KeyAction keyAction = KeyAction::Down;
    Key key = Key::None;
    bool on = false;       ///< toggle
    std::vector<Arg> args; ///< call arguments; the value of set, expect and prefs set
    Subject subject = Subject::Object;
    Op op = Op::Eq;
    std::optional<double> tolerance; ///< only with ~
    std::uint64_t seed = 0;          ///< seed: what the game's random numbers restart from
};

struct Script {
    std::vector<Command> commands;
};

struct ParseError {
    int line = 0;
    std::string message;
};

/// Scenario scripts are read under the same file-type checks as level files; the longest
/// shipped one is a few KiB, so a bigger file is not a script of ours.
inline constexpr std::size_t kMaxScriptFileBytes = 1024u * 1024u;

/// A whole script, or the first error in it.
struct ParseResult {
    Script script;
    std::optional<ParseError> error;
    bool ok() const { return !error; }
};
ParseResult parse(std::string_view text);

} // namespace sw::script
