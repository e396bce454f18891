/*
 * Checks how script text becomes commands, from the smallest piece up. Hand-built tokens stand for
 * the expected output of `tokenize`, whose tokens `parseValue` turns into typed values;
 * `formatValue` goes the other way, and the two are run as a round trip. `parseProperty` splits
 * dotted names such as `RigidBody.velocity.y`, and `parse` is given whole scripts, yielding either
 * a list of commands or one error with a line number. Rejected input is listed in tables that pair
 * it with a fragment of the message, so the wording around the fragment can change without
 * breaking a case.
 */
#include "app/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw::script {
namespace {

using K = Token::Kind;

// The kind counts as much as the text when tokens are compared: the word 12 later reads as a
// number, while the quoted "12" stays text.
Token W(std::string t) {
    return {K::Word, std::move(t)};
}
// The text is what remains after the outer quotes are dropped and escapes resolved, so `\"` in a
// script line is a bare quote here.
Token Q(std::string t) {
    return {K::Quoted, std::move(t)};
}
// A vector token keeps its parentheses and inner spacing untouched, as in `(1, 2,   3)`. Splitting
// it into numbers is left to `parseValue`.
Token V(std::string t) {
    return {K::Vector, std::move(t)};
}
// A list is likewise one raw token, brackets included. Quotes and nested groups inside it stay
// unresolved until `parseValue` reads the items.
Token L(std::string t) {
    return {K::List, std::move(t)};
}

// ---- tokenizing ----------------------------------------------------------------------------

struct TokenCase {
    // A case pairs the raw line with both results of `tokenize`: the tokens and the cleaned-up
    // command text.
    const char* line;
    std::vector<Token> tokens;
    const char* text; // the command without its comment
};

// The hard part is `#`. At the start of a word it opens a comment, unless the word is a hex
// colour: `#FF8000` and `#ff800080` survive, while `#note` and a lone `#` cut the line. Inside a
// word (`x#y`) or inside quotes it is an ordinary character. A bracket inside quotes does not
// close a list either, as `"b ] c"` shows.
TEST(ScriptTokenize, SplitsWordsQuotesGroupsAndComments) {
    const std::vector<TokenCase> cases = {
        {"frames 10", {W("frames"), W("10")}, "frames 10"},
        {"  \tkey  down\tW  \r", {W("key"), W("down"), W("W")}, "key  down\tW"},
        {"expect-log \"two words\"", {W("expect-log"), Q("two words")}, "expect-log \"two words\""},
        {R"(expect-log "say \"hi\" \\ ok")",
         {W("expect-log"), Q(R"(say "hi" \ ok)")},
         R"(expect-log "say \"hi\" \\ ok")"},
        {"expect-log \"\"", {W("expect-log"), Q("")}, "expect-log \"\""},
        {"set A/B M.v (1, 2,   3)", {W("set"), W("A/B"), W("M.v"), V("(1, 2,   3)")}, "set A/B M.v (1, 2,   3)"},
        {"set A M.l [a, \"b ] c\", (1, 2, 3)]",
         {W("set"), W("A"), W("M.l"), L("[a, \"b ] c\", (1, 2, 3)]")},
         "set A M.l [a, \"b ] c\", (1, 2, 3)]"},
        {"# a whole-line comment", {}, ""},
        {"   # indented comment", {}, ""},
        {"", {}, ""},
        {"frames 3 # trailing comment", {W("frames"), W("3")}, "frames 3"},
        {"frames 3 #note", {W("frames"), W("3")}, "frames 3"},
        {"frames 3 #", {W("frames"), W("3")}, "frames 3"},
        {"set X M.color #FF8000 # orange", {W("set"), W("X"), W("M.color"), W("#FF8000")}, "set X M.color #FF8000"},
        {"set X M.color #ff800080", {W("set"), W("X"), W("M.color"), W("#ff800080")}, "set X M.color #ff800080"},
        {"expect-log \"a # b\" # c", {W("expect-log"), Q("a # b")}, "expect-log \"a # b\""},
        {"expect X A.b == x#y", {W("expect"), W("X"), W("A.b"), W("=="), W("x#y")}, "expect X A.b == x#y"},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A blank or comment-only line is a success with no tokens and empty text, not an error.
        auto r = tokenize(c.line);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r.value().tokens, c.tokens);
        // The text is trimmed at both ends, including a trailing carriage return, but the spacing
        // between words is kept: `key  down\tW` still has its two spaces and its tab.
        EXPECT_EQ(r.value().text, c.text);
    }
}

// Quotes and brackets have to close with their own partner, and a closed group must be followed by
// a space or the end of the line. That is why `(1, 2, 3)# no space` fails instead of starting a
// comment. In the second case the last quote is escaped, so it does not end the string.
TEST(ScriptTokenize, RejectsUnbalancedText) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"expect-log \"abc", "unterminated quote"},
        {"expect-log \"abc\\\"", "unterminated quote"},
        {"set X M.v (1, 2", "unclosed ("},
        {"set X M.l [1, (2", "unclosed ["},
        {"set X M.v (1, 2, 3]", "mismatched"},
        {"expect-log \"a\"b", "after a closing quote"},
        {"set X M.v (1, 2, 3)x", "text right after )"},
        {"set X M.v (1, 2, 3)# no space, no comment", "text right after )"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        auto r = tokenize(line);
        ASSERT_FALSE(r.ok());
        // Looking for a fragment leaves room for details around it; the full error is printed when
        // the fragment is absent.
        EXPECT_NE(r.error().find(message), std::string::npos) << r.error();
    }
}

// A hostile script line: lists nest as deep as a level file may (64), and a line nested
// 20,000 deep (40 KB) is one error, not a stack overflow.
TEST(ScriptTokenize, CapsHowDeepListsAndVectorsNest) {
    // Wraps a single 1 in repeated brackets: a depth of 2 with "[" and "]" gives `[[1]]`. An
    // opener of two characters such as "[(" adds two levels per step, and an empty closer leaves
    // the brackets open.
    auto nested = [](int depth, const char* open, const char* close) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        s += "1";
        for (int i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    // 64 is the last depth accepted and 65, below, the first refused, so the two together fix the
    // limit exactly.
    const std::string deepest = nested(64, "[", "]");
    auto ok = tokenize("set X M.l " + deepest);
    ASSERT_TRUE(ok.ok()) << ok.error();
    // The value is the last token on the line, after `set`, `X` and `M.l`.
    auto read = parseValue(ok.value().tokens.back());
    ASSERT_TRUE(read.ok()) << read.error();
    Value v = read.value();
    // Peels off one list per pass and requires a single item in it. After 64 passes just the
    // innermost 1 is left, which shows that no level was dropped or merged.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(v.kind(), Value::Kind::List) << "level " << i;
        ASSERT_EQ(v.asList().size(), 1u);
        // The item is copied out first because it may live inside the list that `v` holds, and
        // assigning to `v` replaces that list.
        const Value inner = v.asList().front();
        v = inner;
    }
    EXPECT_EQ(v, Value(1));

    // The shapes are one level too many, far too many, lists and vectors alternating (40,000
    // levels), and 20,001 opening brackets with no closing one. The last must report the depth
    // too, so the limit has to act before the end of the line shows the brackets unclosed.
    for (const std::string& word :
         {nested(65, "[", "]"), nested(20000, "[", "]"), nested(20000, "[(", ")]"), "[" + nested(20000, "[", "")}) {
        // Traces the length rather than the word itself, which can run to tens of thousands of
        // characters.
        SCOPED_TRACE(word.size());
        auto line = tokenize("set X M.l " + word);
        ASSERT_FALSE(line.ok());
        EXPECT_EQ(line.error(), "lists and vectors nest deeper than 64 levels");
        auto script = parse("scene a\nset X M.l " + word + "\n");
        ASSERT_FALSE(script.ok());
        EXPECT_EQ(script.error->line, 2);
        // A token handed straight to the value reader is held to the same depth.
        auto value = parseValue(L(word));
        ASSERT_FALSE(value.ok());
        // The message is matched by fragment here, and a failure prints at most 200 characters of
        // it, which keeps the output readable should it quote the word.
        EXPECT_NE(value.error().find("nest deeper than 64"), std::string::npos) << value.error().substr(0, 200);
    }
}

// ---- values ----------------------------------------------------------------------------------

struct ValueCase {
    // The token's kind is part of the input, since the same characters give different values as a
    // word and as a quoted string.
    Token token;
    Value expected;
};

// A word becomes a boolean, none, a number or a colour when it spells one completely, and text
// otherwise: `5m`, `0x10`, `inf` and `nan` stay text. A colour without alpha digits is opaque, and
// 80 in hex is 128, hence an alpha of 128/255. Vector numbers may be parted by commas or by
// spaces, but list items need commas.
TEST(ScriptValue, ReadsEachKindOfValue) {
    const std::vector<ValueCase> cases = {
        {W("12"), Value(12)},
        {W("-3"), Value(-3)},
        {W("+4"), Value(4)},
        {W("0.5"), Value(0.5)},
        {W("-2.25"), Value(-2.25)},
        {W("1e3"), Value(1000.0)},
        {W("3.0"), Value(3.0)},
        {W("true"), Value(true)},
        {W("false"), Value(false)},
        {W("none"), Value()},
        {W("Crane/Super/Tip"), Value("Crane/Super/Tip")},
        {W("inf"), Value("inf")},
        {W("nan"), Value("nan")},
        {W("0x10"), Value("0x10")},
        {W("5m"), Value("5m")},
        {Q("12"), Value("12")},
        {Q("true"), Value("true")},
        {W("#FF000080"), Value(Color{1, 0, 0, 128 / 255.0f})},
        {W("#00ff00"), Value(Color{0, 1, 0, 1})},
        {V("(1, 2, 3)"), Value(Vector3{1, 2, 3})},
        {V("(1 2 3)"), Value(Vector3{1, 2, 3})},
        {V("( -1.5 ,0, 2e1 )"), Value(Vector3{-1.5f, 0, 20})},
        {L("[]"), Value::list({})},
        {L("[ ]"), Value::list({})},
        {L("[a, \"b, c\", 3, (1, 2, 3), none]"),
         Value::list({Value("a"), Value("b, c"), Value(3), Value(Vector3{1, 2, 3}), Value()})},
        {L("[[1], 2]"), Value::list({Value::list({Value(1)}), Value(2)})},
        {L("[#FF0000, #00FF00FF]"), Value::list({Value(Color{1, 0, 0, 1}), Value(Color{0, 1, 0, 1})})},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.token.text);
        auto r = parseValue(c.token);
        ASSERT_TRUE(r.ok()) << r.error();
        // The kind is compared on its own, so `12` and `3.0` must come back as the same kinds as
        // `Value(12)` and `Value(3.0)`, whatever equality makes of mixed numbers.
        EXPECT_EQ(r.value().kind(), c.expected.kind());
        EXPECT_EQ(r.value(), c.expected) << formatValue(r.value());
    }
}

TEST(ScriptValue, RejectsMalformedVectorsListsAndNumbers) {
    const std::vector<std::pair<Token, const char*>> cases = {
        {V("(1, 2)"), "expected 3 numbers, got 2"}, {V("(1, 2, 3, 4)"), "expected 3 numbers, got 4"},
        {V("()"), "expected 3 numbers, got 0"},     {V("(1, a, 3)"), "\"a\" is not a number"},
        {V("(1e39, 0, 0)"), "not a number"},        {V("(nan, 0, 0)"), "not a number"},
        {L("[a b]"), "each item is one value"},     {L("[1, (1, 2)]"), "expected 3 numbers"},
        {L("[1, \"a]"), "unterminated quote"},      {W("99999999999999999999"), "out of range"},
    };
    for (const auto& [token, message] : cases) {
        SCOPED_TRACE(token.text);
        auto r = parseValue(token);
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().find(message), std::string::npos) << r.error();
    }
}

// Text is written back with quotes and escapes so that it cannot be taken for a word, and a null
// object prints like no value at all. Colours print as eight hex digits: 255, 128, 0, 128 become
// FF, 80, 00, 80.
TEST(ScriptValue, FormatsAsScriptsSpellValuesAndReadsBack) {
    const std::vector<std::pair<Value, const char*>> cases = {
        {Value(0.1f), "0.1"},
        {Value(-2.5f), "-2.5"},
        {Value(1.0 / 3.0), "0.3333333333333333"},
        {Value(7), "7"},
        {Value(true), "true"},
        {Value(), "none"},
        {Value::object(nullptr), "none"},
        {Value(Vector3{0.1f, -2, 3.5f}), "(0.1, -2, 3.5)"},
        {Value(toColor(Color32{255, 128, 0, 128})), "#FF800080"},
        {Value(R"(a "b" \c)"), R"("a \"b\" \\c")"},
        {Value::list({Value(1), Value("x"), Value()}), "[1, \"x\", none]"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(formatValue(value), text);
        if (value.kind() == Value::Kind::Object) continue; // paths read back as text
        // The text goes through `tokenize` to get its proper token kind. The leading `set` puts
        // the value at index 1, and a count of 2 proves that spaces inside a vector, list or
        // string did not split it.
        auto tokens = tokenize("set " + formatValue(value));
        ASSERT_TRUE(tokens.ok());
        ASSERT_EQ(tokens.value().tokens.size(), 2u);
        auto back = parseValue(tokens.value().tokens[1]);
        ASSERT_TRUE(back.ok()) << back.error();
        // 0.1f widened to double is about 0.100000001, while the text `0.1` reads back as the
        // double 0.1. Narrowed to float the two are equal, so floats are compared that way.
        if (value.kind() == Value::Kind::Float)
            EXPECT_EQ(static_cast<float>(back.value().asNumber()), static_cast<float>(value.asNumber()));
        else
            EXPECT_EQ(back.value(), value);
    }
    // A colour the hex cannot hold exactly also shows its channels.
    EXPECT_EQ(formatValue(Value(Color{0.5f, 0.5f, 0.5f, 1})), "#808080FF (0.5, 0.5, 0.5, 1)");
}

// A float stored as a double shows stray digits, such as 0.10000000149 for 0.1f. The result is the
// double nearest to the short decimal that still names the same float.
TEST(ScriptValue, TidyFloatGivesTheShortestDecimalOfAFloat) {
    EXPECT_EQ(tidyFloat(static_cast<double>(0.1f)), 0.1);
    EXPECT_EQ(tidyFloat(static_cast<double>(-1234.5677f)), -1234.5677);
    // Not a float: left alone.
    EXPECT_EQ(tidyFloat(1.0 / 3.0), 1.0 / 3.0);
}

// ---- properties ------------------------------------------------------------------------------

TEST(ScriptProperty, ReadsTransformFlagsAndFields) {
    using PK = Property::Kind;
    // Names that do not occur in the text are expected as empty strings. An empty component means
    // that the property belongs to the object itself.
    struct Case {
        const char* text;
        PK kind;
        const char *component, *field, *part;
    };
    // The last piece becomes `part` when it selects an axis, a colour channel or a list's count:
    // `RigidBody.velocity.y` gives component RigidBody, field velocity, part y. `Camera.enabled`
    // has a kind of its own, so its field stays empty.
    const std::vector<Case> cases = {
        {"position", PK::Position, "", "", ""},
        {"position.y", PK::Position, "", "", "y"},
        {"localPosition.z", PK::LocalPosition, "", "", "z"},
        {"euler", PK::Euler, "", "", ""},
        {"localEuler.x", PK::LocalEuler, "", "", "x"},
        {"active", PK::Active, "", "", ""},
        {"activeInHierarchy", PK::ActiveInHierarchy, "", "", ""},
        {"exists", PK::Exists, "", "", ""},
        {"text", PK::Text, "", "", ""},
        {"color", PK::Color, "", "", ""},
        {"color.a", PK::Color, "", "", "a"},
        {"Camera.enabled", PK::Enabled, "Camera", "", ""},
        {"RigidBody.velocity", PK::Field, "RigidBody", "velocity", ""},
        {"RigidBody.velocity.y", PK::Field, "RigidBody", "velocity", "y"},
        {"MeshRenderer.color.g", PK::Field, "MeshRenderer", "color", "g"},
        {"TestMover.waypoints.count", PK::Field, "TestMover", "waypoints", "count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = parseProperty(c.text);
        ASSERT_TRUE(p.ok()) << p.error();
        EXPECT_EQ(p.value().kind, c.kind);
        EXPECT_EQ(p.value().component, c.component);
        EXPECT_EQ(p.value().field, c.field);
        EXPECT_EQ(p.value().part, c.part);
    }
    // These fail for different reasons: a part the property does not have (`position.w`,
    // `color.x`), a part on something that has none (`active.x`), one piece too many, an empty
    // piece between or beside dots, and a lone name that is not built in (`speed`).
    for (const char* bad : {"position.w", "position.x.y", "active.x", "exists.x", "color.x", "speed", "A..b", ".x",
                            "A.b.c.d", "A.b.w", "A."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseProperty(bad).ok());
    }
}

// ---- whole scripts ---------------------------------------------------------------------------

struct ErrorCase {
    // Lines count from 1, and the message is a fragment to look for in the real one.
    const char* script;
    int line;
    const char* message;
};

// Parses each script and compares its error with the table. The ASSERT comes before `r.error` is
// read, as there is no error to read after a success. A failing ASSERT leaves this helper, so the
// rest of that table is skipped while the calling test carries on.
void expectErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        const ParseResult r = parse(c.script);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->message;
    }
}

TEST(ScriptParse, ReportsTheFirstErrorWithItsLine) {
    // The number of arguments is judged before their values. `expect` takes 3 to 5 in general
    // because `timeScale == 1` needs just three, so `A position ==` passes that count and gets the
    // more exact PATH PROPERTY OP VALUE message instead. Likewise `prefs clear now` is within the
    // 1 to 3 of `prefs` and is refused by the subcommand.
    const std::vector<ErrorCase> cases = {
        {"jump 3", 1, "unknown command \"jump\""},
        {"\"frames\" 3", 1, "unknown command"},
        {"Frames 3", 1, "unknown command"},
        {"# comment\n\nframes 1\njump", 4, "unknown command"},
        {"frames 1\r\nframes x\r\n", 2, "frames: N must be a number, got \"x\""},
        {"frames 1\nexpect-log \"open", 2, "unterminated quote"},
        // argument counts
        {"scene", 1, "scene: expected 1 argument, got 0 (usage: scene NAME|FILE)"},
        {"scene a b", 1, "scene: expected 1 argument, got 2"},
        {"dt", 1, "dt: expected 1 argument, got 0"},
        {"frames", 1, "frames: expected 1 argument"},
        {"frames 1 2", 1, "frames: expected 1 argument, got 2"},
        {"run", 1, "run: expected 1 argument"},
        {"timescale", 1, "timescale: expected 1 argument"},
        {"key down", 1, "key: expected 2 arguments, got 1"},
        {"key down W S", 1, "key: expected 2 arguments, got 3"},
        {"axis Horizontal", 1, "axis: expected 2 arguments"},
        {"mouse 1", 1, "mouse: expected 2 to 3 arguments, got 1"},
        {"mouse 1 2 3 4", 1, "mouse: expected 2 to 3 arguments, got 4"},
        {"press", 1, "press: expected 1 argument"},
        {"press A B", 1, "press: expected 1 argument, got 2"},
        {"release", 1, "release: expected 1 argument"},
        {"click A B", 1, "click: expected 1 argument, got 2"},
        {"toggle A", 1, "toggle: expected 2 arguments"},
        {"slider A", 1, "slider: expected 2 arguments"},
        {"drag A 1", 1, "drag: expected 3 arguments, got 2"},
        {"call A", 1, "call: expected 2 to 64 arguments, got 1"},
        {"set A B.c", 1, "set: expected 3 arguments, got 2"},
        {"set A B.c 1 2", 1, "set: expected 3 arguments, got 4"},
        {"expect A position ==", 1, "expect: expected PATH PROPERTY OP VALUE"},
        {"expect A position == (0, 0, 0) 1 2", 1, "expect: expected 3 to 5 arguments, got 6"},
        {"expect timeScale == 1 2 3", 1, "expect: expected 3 or 4 arguments, got 5"},
        {"expect-log", 1, "expect-log: expected 1 argument, got 0"},
        {"expect-log a b", 1, "expect-log: expected 1 argument, got 2"},
        {"dump", 1, "dump: expected 1 argument"},
        {"prefs", 1, "prefs: expected 1 to 3 arguments, got 0"},
        {"prefs clear now", 1, "prefs clear takes no arguments"},
        {"prefs set k", 1, "usage: prefs set KEY VALUE"},
        {"screenshot", 1, "screenshot: expected 1 argument"},
        // argument values
        {"dt 0", 1, "dt must be greater than 0"},
        {"dt -0.1", 1, "dt must be greater than 0"},
        {"dt fast", 1, "dt: SECONDS must be a number"},
        {"dt \"0.1\"", 1, "dt: SECONDS must be a number"},
        {"frames 1.5", 1, "whole number"},
        {"frames -1", 1, "whole number"},
        {"frames 1e12", 1, "frames: N is more than 1000000000"},
        {"dt 1e39", 1, "dt: SECONDS is out of range"},
        {"mouse 1e39 0", 1, "mouse: DX is out of range"},
        {"set A B.c 1e39", 1, "set: number out of range: 1e39"},
        {"expect A B.c == -4e38", 1, "expect: number out of range: -4e38"},
        {"run -1", 1, "run: SECONDS must be >= 0"},
        {"timescale -0.5", 1, "timescale: V must be >= 0"},
        {"timescale inf", 1, "must be a number"},
        {"key press W", 1, "key: expected down, up or tap, got \"press\""},
        {"key down Foo", 1, "key: unknown key \"Foo\""},
        {"key down space", 1, "unknown key"},
        {"axis Horizontal fast", 1, "axis: VALUE must be a number"},
        {"axis (1, 2, 3) 1", 1, "axis: NAME must be a word"},
        {"mouse 1 up", 1, "mouse: DY must be a number"},
        {"toggle A maybe", 1, "toggle: expected on or off"},
        {"slider A high", 1, "slider: VALUE must be a number"},
        {"drag A 1 y", 1, "drag: DY must be a number"},
        {"press (1, 2, 3)", 1, "press: PATH must be a word"},
        {"call A handler", 1, "expected Component.handler"},
        {"call A A.b.c", 1, "expected Component.handler"},
        {"call A .b", 1, "expected Component.handler"},
        {"call A B.h (1, 2)", 1, "bad vector"},
        {"set A bogus 1", 1, "set: unknown property \"bogus\""},
        {"set A activeInHierarchy false", 1, "set active instead"},
        {"set A exists false", 1, "exists can only be read"},
        {"set A B.v (1, 2)", 1, "set: bad vector"},
        {"expect A position = (0, 0, 0)", 1, "unknown operator \"=\""},
        {"expect A position ~ (0, 0, 0)", 1, "~ needs a TOLERANCE"},
        {"expect A position == (0, 0, 0) 0.1", 1, "a TOLERANCE only goes with ~"},
        {"expect A position ~ (0, 0, 0) -1", 1, "TOLERANCE must be >= 0"},
        {"expect A position ~ (0, 0, 0) wide", 1, "TOLERANCE must be a number"},
        {"expect A position.w == 1", 1, "takes .x, .y or .z"},
        {"expect A B.c == [1, 2", 1, "unclosed ["},
        {"expect scene < serbest", 1, "only == and != compare scene names"},
        {"expect timeScale == fast", 1, "VALUE must be a number"},
        {"expect timeScale ~ 1", 1, "~ needs a TOLERANCE"},
        {"expect prefs. == 1", 1, "prefs.KEY needs a KEY"},
        {"expect audio.volume == 1", 1, "audio.volume is not known (audio.playing)"},
        {"expect audio.playing == loud", 1, "expect audio.playing: VALUE must be a number"},
        {"prefs reset", 1, "prefs: expected clear or set, got \"reset\""},
        {"prefs set k (1, 2)", 1, "bad vector"},
    };
    expectErrors(cases);
}

// One script runs through the commands and their argument forms; `seed` and `gamepad` have their
// own tests further down. The indexes below follow the order of the script, so inserting a command
// in the middle shifts the checks after it.
TEST(ScriptParse, DecodesEveryCommand) {
    const char* text = R"(# expect-exit: 0
scene serbest
dt 0.02
frames 30
run 1.5   # seconds
timescale 0.5
key down LeftShift
key up W
key tap Space
axis "Mouse X" -0.25
mouse 3 -4
mouse 1 2 -1
press Canvas/Go
release Canvas/Go
click "Canvas/Big Button"
toggle Canvas/Sound off
slider Canvas/Volume 0.75
drag Canvas/Pad 10 -5
call Crane CraneController.kolukaldir
call Crane TestMover.setSpeed 2.5
set Crane/Boom GenericJoint.connectedBody none
set Crane localPosition.y 3
expect Crane position ~ (1, 2, 3) 0.01
expect Crane RigidBody.velocity.y < 0
expect scene == serbest
expect timeScale ~ 0.5 1e-6
expect prefs.sound == 1
expect-log "Level completed"
dump out/state.json
prefs clear
prefs set music "off"
screenshot shots/a.png
)";
    const ParseResult r = parse(text);
    ASSERT_TRUE(r.ok()) << r.error->line << ": " << r.error->message;
    const auto& c = r.script.commands;
    // Stops the test on a wrong count, since the lines below index up to 30 without checking.
    ASSERT_EQ(c.size(), 31u);
    using CK = CommandKind;

    EXPECT_EQ(c[0].kind, CK::Scene);
    EXPECT_EQ(c[0].target, "serbest");
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].kind, CK::Dt);
    // Numbers are kept as doubles: 0.02 passed through a float would not equal this literal.
    EXPECT_EQ(c[1].numbers, std::vector<double>{0.02});
    EXPECT_EQ(c[2].kind, CK::Frames);
    EXPECT_EQ(c[2].numbers, std::vector<double>{30});
    EXPECT_EQ(c[3].kind, CK::Run);
    EXPECT_EQ(c[3].numbers, std::vector<double>{1.5});
    // The stored text has lost the trailing comment and the spaces before it.
    EXPECT_EQ(c[3].text, "run 1.5");
    EXPECT_EQ(c[4].kind, CK::TimeScale);
    EXPECT_EQ(c[4].numbers, std::vector<double>{0.5});

    EXPECT_EQ(c[5].kind, CK::Key);
    EXPECT_EQ(c[5].keyAction, KeyAction::Down);
    EXPECT_EQ(c[5].key, Key::LeftShift);
    EXPECT_EQ(c[6].keyAction, KeyAction::Up);
    EXPECT_EQ(c[6].key, Key::W);
    EXPECT_EQ(c[7].keyAction, KeyAction::Tap);
    EXPECT_EQ(c[7].key, Key::Space);

    EXPECT_EQ(c[8].kind, CK::Axis);
    EXPECT_EQ(c[8].target, "Mouse X");
    EXPECT_EQ(c[8].numbers, std::vector<double>{-0.25});
    EXPECT_EQ(c[9].kind, CK::Mouse);
    // The third number is optional and filled in as 0, so a mouse command has three numbers either
    // way. The outer parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(c[9].numbers, (std::vector<double>{3, -4, 0}));
    EXPECT_EQ(c[10].numbers, (std::vector<double>{1, 2, -1}));

    EXPECT_EQ(c[11].kind, CK::Press);
    EXPECT_EQ(c[11].target, "Canvas/Go");
    EXPECT_EQ(c[12].kind, CK::Release);
    EXPECT_EQ(c[13].kind, CK::Click);
    EXPECT_EQ(c[13].target, "Canvas/Big Button");
    EXPECT_EQ(c[14].kind, CK::Toggle);
    EXPECT_FALSE(c[14].on);
    EXPECT_EQ(c[15].kind, CK::Slider);
    EXPECT_EQ(c[15].numbers, std::vector<double>{0.75});
    EXPECT_EQ(c[16].kind, CK::Drag);
    EXPECT_EQ(c[16].numbers, (std::vector<double>{10, -5}));

    EXPECT_EQ(c[17].kind, CK::Call);
    // A call keeps component and handler as one string, whereas `set` and `expect` split theirs
    // into a property.
    EXPECT_EQ(c[17].member, "CraneController.kolukaldir");
    EXPECT_TRUE(c[17].args.empty());
    ASSERT_EQ(c[18].args.size(), 1u);
    // Arguments after the handler arrive as parsed values; without them, as in the command before,
    // the list is empty.
    EXPECT_EQ(c[18].args[0].value, Value(2.5));

    EXPECT_EQ(c[19].kind, CK::Set);
    EXPECT_EQ(c[19].property.kind, Property::Kind::Field);
    EXPECT_EQ(c[19].property.component, "GenericJoint");
    EXPECT_EQ(c[19].property.field, "connectedBody");
    ASSERT_EQ(c[19].args.size(), 1u);
    // `none` still counts as an argument: there is one entry and its value is empty, which differs
    // from having no entry.
    EXPECT_TRUE(c[19].args[0].value.isNone());
    EXPECT_EQ(c[20].property.kind, Property::Kind::LocalPosition);
    EXPECT_EQ(c[20].property.part, "y");

    EXPECT_EQ(c[21].kind, CK::Expect);
    EXPECT_EQ(c[21].subject, Subject::Object);
    EXPECT_EQ(c[21].target, "Crane");
    EXPECT_EQ(c[21].op, Op::Near);
    // The tolerance is optional and present here because `~` requires one; the `<` comparison that
    // follows must leave it unset rather than 0.
    EXPECT_EQ(c[21].tolerance, 0.01);
    EXPECT_EQ(c[21].args[0].value, Value(Vector3{1, 2, 3}));
    EXPECT_EQ(c[22].op, Op::Lt);
    EXPECT_FALSE(c[22].tolerance.has_value());
    EXPECT_EQ(c[22].property.part, "y");
    EXPECT_EQ(c[23].subject, Subject::Scene);
    // An argument holds its token beside the parsed value. This one is a word because the script
    // gives the scene name without quotes.
    EXPECT_EQ(c[23].args[0].token, W("serbest"));
    EXPECT_EQ(c[24].subject, Subject::TimeScale);
    EXPECT_EQ(c[24].tolerance, 1e-6);
    EXPECT_EQ(c[25].subject, Subject::Prefs);
    // The `prefs.` prefix picks the subject and is then removed, leaving just the key as the
    // target.
    EXPECT_EQ(c[25].target, "sound");

    EXPECT_EQ(c[26].kind, CK::ExpectLog);
    EXPECT_EQ(c[26].target, "Level completed");
    EXPECT_EQ(c[27].kind, CK::Dump);
    EXPECT_EQ(c[27].target, "out/state.json");
    EXPECT_EQ(c[28].kind, CK::PrefsClear);
    EXPECT_EQ(c[29].kind, CK::PrefsSet);
    EXPECT_EQ(c[29].target, "music");
    // The quotes keep `off` as text, and the value is stored as that string, not as a switch.
    EXPECT_EQ(c[29].args[0].value, Value("off"));
    EXPECT_EQ(c[30].kind, CK::Screenshot);
    EXPECT_EQ(c[30].target, "shots/a.png");
}

// The second word decides: after `expect scene`, an operator makes it the global scene, and a
// property name makes it an object with that path.
TEST(ScriptParse, ObjectsNamedLikeGlobalSubjectsStayObjects) {
    // `scene`, `timeScale` and `prefs.x` are global only when an operator follows.
    const ParseResult r = parse("expect scene position == (0, 0, 0)\n"
                                "expect timeScale active == true\n"
                                "expect prefs.x Light.enabled == false\n"
                                "expect scene == \"two words\"\n");
    ASSERT_TRUE(r.ok()) << r.error->message;
    const auto& c = r.script.commands;
    EXPECT_EQ(c[0].subject, Subject::Object);
    EXPECT_EQ(c[0].target, "scene");
    EXPECT_EQ(c[1].subject, Subject::Object);
    EXPECT_EQ(c[1].property.kind, Property::Kind::Active);
    EXPECT_EQ(c[2].subject, Subject::Object);
    // As an object path the name stays whole; the prefix is cut off just for the global form.
    EXPECT_EQ(c[2].target, "prefs.x");
    EXPECT_EQ(c[3].subject, Subject::Scene);
    EXPECT_EQ(c[3].args[0].token, Q("two words"));
}

// The seed has a field of its own instead of going into `numbers`. A double holds whole numbers
// exactly up to 2^53, so the largest seed, 2^64 - 1, would be rounded to 2^64 there.
TEST(ScriptParse, SeedTakesAnyWhole64BitNumber) {
    const ParseResult r = parse("seed 0\nseed 16\nseed 18446744073709551615\n");
    ASSERT_TRUE(r.ok()) << r.error->message;
    const auto& c = r.script.commands;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].kind, CommandKind::Seed);
    EXPECT_EQ(c[0].seed, 0u);
    EXPECT_EQ(c[1].seed, 16u);
    EXPECT_EQ(c[2].seed, 18446744073709551615u);

    // One message covers a sign, a fraction, an exponent, a quoted number, trailing letters and a
    // value one past the maximum. Digits are required, so `1e3` is refused although it is a whole
    // number.
    const char* whole = "seed: N must be a whole number from 0 to 18446744073709551615";
    expectErrors({
        {"seed", 1, "seed: expected 1 argument, got 0 (usage: seed N)"},
        {"seed -1", 1, whole},
        {"seed 1.5", 1, whole},
        {"seed 1e3", 1, whole},
        {"seed 18446744073709551616", 1, whole},
        {"seed \"7\"", 1, whole},
        {"seed 7x", 1, whole},
        {"seed (1, 2, 3)", 1, whole},
    });
}

// Both ends of a range are allowed: -1 for a stick, 0 and 1 for triggers. Values outside are
// errors and are not clamped, so even -1.01 on a stick stops the script from parsing.
TEST(ScriptParse, GamepadMovesOneStickOrTriggerWithinItsRange) {
    const ParseResult r = parse("gamepad LeftX -1\ngamepad LeftY 0.5\ngamepad RightTrigger 1\ngamepad LeftTrigger 0\n");
    ASSERT_TRUE(r.ok()) << r.error->message;
    const auto& c = r.script.commands;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, CommandKind::Gamepad);
    EXPECT_EQ(c[0].gamepadAxis, GamepadAxis::LeftX);
    EXPECT_EQ(c[0].numbers, std::vector<double>{-1});
    EXPECT_EQ(c[1].gamepadAxis, GamepadAxis::LeftY);
    EXPECT_EQ(c[2].gamepadAxis, GamepadAxis::RightTrigger);
    EXPECT_EQ(c[3].gamepadAxis, GamepadAxis::LeftTrigger);

    const std::vector<ErrorCase> cases = {
        {"gamepad LeftX", 1, "gamepad: expected 2 arguments, got 1"},
        {"gamepad Throttle 1", 1, "gamepad: unknown axis \"Throttle\""},
        {"gamepad leftx 1", 1, "unknown axis"},
        {"gamepad LeftX fast", 1, "gamepad: VALUE must be a number"},
        {"gamepad LeftX 1.5", 1, "gamepad: LeftX takes a VALUE from -1 to 1"},
        {"gamepad RightY -1.01", 1, "from -1 to 1"},
        // triggers rest at 0: a pulled-back trigger is not a thing
        {"gamepad LeftTrigger -0.5", 1, "gamepad: LeftTrigger takes a VALUE from 0 to 1"},
        {"gamepad RightTrigger 2", 1, "from 0 to 1"},
    };
    expectErrors(cases);
}

} // namespace
} // namespace sw::script
