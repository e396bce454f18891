/*
 * Runs a text script of commands against the engine and returns its output, counts and an exit
 * code. The whole script is parsed first, then a Session carries out the commands in order,
 * finding objects, components and properties by name before it reads, writes, calls or compares
 * them. Pointer commands are only queued: a later frame runs them, the engine's observer records
 * the outcome by tag, and the session judges it once that frame is over. A command that cannot be
 * carried out throws Abort and a quit request throws Quit, while an expect that does not hold is
 * counted and the script goes on.
 */
#include "app/ScenarioRunner.h"

#include "app/Dump.h"
#include "app/Script.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/AssetName.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TextFile.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/DebugLines.h"
#include "engine/render/GlContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/Adverts.h"
#include "engine/services/OpenAddress.h"
#include "engine/services/Quality.h"
#include "engine/store/Prefs.h"
#include "engine/ui/UiDraw.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace sw {

using script::Arg;
using script::Command;
using script::CommandKind;
using script::Op;
using script::Property;
using script::Token;

namespace {

/// Thrown once the error lines are printed: the run ends with exit code 2.
struct Abort {};
/// Thrown after the frame (or command) in which the game asked to quit: the run ends there
/// with its summary.
struct Quit {};

// A pointer command waiting for its frame. It keeps copies of the texts and no pointer to the
// component, so a message can still be written when the control is gone. The tag links it to the
// queued UiCall.
struct PendingPointer {
    int line;
    std::string action, path, type;
    std::uint32_t tag;
    /// Empty until the engine ran the call.
    std::optional<UiCallResult> result;
};

// The script's pointer commands as queued calls; CommandKind is the action.
UiCallResult runScriptedPointer(Component& c, const UiCall& call) {
    auto* target = dynamic_cast<PointerTarget*>(&c);
    // pointer() checked this when it queued the call, but later commands or the frame itself may
    // have switched the control off since. That gives Ignored, which is logged, and not Refused,
    // which ends the run.
    if (!target || !c.isActiveAndEnabled()) return UiCallResult::Ignored;
    bool took = false;
    switch (static_cast<CommandKind>(call.action)) {
    case CommandKind::Press:
        took = target->pointerDown();
        break;
    case CommandKind::Release:
        took = target->pointerUp();
        break;
    case CommandKind::Click:
        took = target->click();
        break;
    case CommandKind::Toggle:
        // The call carries numbers only, so pointer() packs on as 1 and off as 0.
        took = target->setToggle(call.a != 0);
        break;
    case CommandKind::Slider:
        took = target->setSlider(call.a);
        break;
    case CommandKind::Drag:
        took = target->drag(call.a, call.b);
        break;
    default:
        break;
    }
    return took ? UiCallResult::Done : UiCallResult::Refused;
}

// These words appear in messages only. The "?" would need a command kind that exec() does not send
// to pointer().
const char* actionName(CommandKind k) {
    switch (k) {
    case CommandKind::Press:
        return "press";
    case CommandKind::Release:
        return "release";
    case CommandKind::Click:
        return "click";
    case CommandKind::Toggle:
        return "toggle";
    case CommandKind::Slider:
        return "slider";
    case CommandKind::Drag:
        return "drag";
    default:
        return "?";
    }
}

// Quoted text is shown as a formatted text value, so a message tells it apart from a bare word.
std::string displayToken(const Token& t) {
    if (t.kind == Token::Kind::Quoted) return script::formatValue(Value(t.text));
    return t.text;
}

/// "an event list", "a float list": a kind's name as a message says it.
std::string withArticle(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("aeiouAEIOU").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

// The article is part of the phrase because callers put it straight into a sentence, as in "it is
// a vector". Int and Float share one wording, since comparisons treat both as numbers.
std::string kindWord(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::None:
        return "none";
    case Value::Kind::Bool:
        return "a boolean";
    case Value::Kind::Int:
    case Value::Kind::Float:
        return "a number";
    case Value::Kind::String:
        return "text";
    case Value::Kind::Vector3:
        return "a vector";
    case Value::Kind::Color:
        return "a colour";
    case Value::Kind::Object:
        return "a reference";
    case Value::Kind::List:
        return "a list";
    }
    return "a value";
}

/// Numbers read from float fields compare at float precision (0.1f equals 0.1), so an
/// exact == on a float field and a ~ at the edge of its tolerance read as written.
double numberOf(const Value& v) {
    // Widened as it stands, 0.1f becomes about 0.1000000015 and would not equal the 0.1 written in
    // a script.
    return v.kind() == Value::Kind::Float ? script::tidyFloat(v.asNumber()) : v.asNumber();
}

// Removes every leading slash, so "/Yard/Crane" and "Yard/Crane" name the same object. A lone "/"
// becomes the empty path.
std::string stripSlash(std::string p) {
    while (!p.empty() && p.front() == '/')
        p.erase(0, 1);
    return p;
}

/// Equality of an actual value with an expected one; nullopt when the kinds cannot be
/// compared. `word` is the bare word the expected value was written as, if any (so text
/// fields compare with `5` or `Space` as written).
std::optional<bool> sameValue(const Value& a, const Value& e, const std::string* word) {
    // The kind of the actual value picks the rule. The difference between false and nullopt
    // matters to callers: false is an ordinary mismatch, nullopt ends the run with a script error,
    // even for !=.
    switch (a.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Float:
        if (!e.isNumber()) return std::nullopt;
        return numberOf(a) == e.asNumber();
    case Value::Kind::Bool:
        if (e.kind() != Value::Kind::Bool) return std::nullopt;
        return a.asBool() == e.asBool();
    case Value::Kind::String:
        if (e.kind() == Value::Kind::String) return a.asString() == e.asString();
        if (word) return a.asString() == *word;
        return std::nullopt;
    case Value::Kind::Vector3:
        if (e.kind() != Value::Kind::Vector3) return std::nullopt;
        return a.asVector3() == e.asVector3();
    case Value::Kind::Color:
        if (e.kind() != Value::Kind::Color) return std::nullopt;
        return a.asColor() == e.asColor();
    case Value::Kind::Object:
    case Value::Kind::None: {
        // A None value is handled as an unset reference. Compared with a path it is unequal, not
        // incomparable, so an expect on an unset field fails normally instead of stopping the
        // script.
        const SceneObject* o = a.kind() == Value::Kind::Object ? a.asObject() : nullptr;
        if (e.isNone()) return o == nullptr;
        if (e.kind() != Value::Kind::String) return std::nullopt;
        const std::string& text = e.asString();
        // Text starting with '@' is compared as written, any other path loses its leading slashes
        // first.
        return o != nullptr && script::referenceText(o) == (text.starts_with('@') ? text : stripSlash(text));
    }
    case Value::Kind::List: {
        if (e.kind() != Value::Kind::List) return std::nullopt;
        const auto& as = a.asList();
        const auto& es = e.asList();
        // Lists of different length are unequal, not incomparable.
        if (as.size() != es.size()) return false;
        for (std::size_t i = 0; i < as.size(); ++i) {
            // Inside a list an incomparable pair also counts as a mismatch: [1, 2] against [1, x]
            // is false, where 2 against x alone would be an error.
            auto same = sameValue(as[i], es[i], nullptr);
            if (!same || !*same) return false;
        }
        return true;
    }
    }
    return std::nullopt;
}

/// Sound for a scripted run. Falling back to the silent loopback device is the normal case on
/// a machine with no sound card, so that notice stays out of the run's output; a failure to
/// open any output is still said.
void startAudio(Engine& engine) {
    bool open = false;
    {
        // The inner braces end this capture before the warning below is logged. Without them the
        // warning would be swallowed too.
        LogCapture quiet(false);
        open = engine.service<OpenAlBackend>().isOpen();
    }
    if (!open) Log::warning("no sound output: expect audio.playing cannot be read in this run");
}

} // namespace

/// Offscreen drawing for `screenshot`, started on the first one taken in this process and
/// kept for the process: runs share it (EGL start-up is a fifth of a second), and shutting
/// the driver down leaks inside Mesa, which the sanitizer builds would report.
struct OffscreenView {
    // get() applies this size on each call, so the pictures of all runs in a process have the same
    // dimensions.
    static constexpr int kWidth = 1280, kHeight = 720;
    std::string error;
    std::unique_ptr<GlContext> context;
    std::unique_ptr<SceneRenderer> renderer;
    /// The UI over the scene, as the window shows it; null when ImGui did not start (the
    /// pictures then show the scene alone).
    std::unique_ptr<UiDraw> ui;

    /// The renderer, or nullptr (with `error`) when this machine cannot draw offscreen.
    static OffscreenView& get() {
        // The lambda runs once per process, and its failure is kept as well: without a renderer,
        // later calls return the same view with the same error and do not try again.
        static OffscreenView* view = [] {
            auto* v = new OffscreenView;
            v->context = createSurfacelessContext(&v->error);
            if (v->context) {
                v->renderer = std::make_unique<SceneRenderer>(*v->context);
                if (!v->renderer->ok()) {
                    // The text is copied out before the reset destroys the renderer that supplied
                    // it.
                    v->error = v->renderer->error();
                    v->renderer.reset();
                } else {
                    v->ui = std::make_unique<UiDraw>(*v->context);
                    if (!v->ui->ok()) {
                        Log::warning("headless screenshots show no UI: the UI drawing did not start");
                        v->ui.reset();
                    }
                }
            }
            // Said once: every later screenshot here fails the same way.
            if (!v->renderer) Log::warning("no offscreen rendering: " + v->error);
            return v;
        }();
        if (view->renderer) view->renderer->resize(kWidth, kHeight);
        return *view;
    }
};

// Everything that belongs to one run. It lives on the stack of run() and refers to the engine and
// options without owning them. run() fills the members by position, so adding or reordering one
// means changing that initialiser too.
struct ScenarioRunner::Session {
    Engine& engine;
    const RunOptions& options;
    std::string file;
    RunResult result;
    // Starts from the options and is changed by the `dt` command for the frames that follow. It
    // also divides in `run` and in the overlay's frame rate, so it must not be zero.
    double dt;
    // In script order. An entry leaves when its result is settled or when a new scene is loaded;
    // what remains at the end of the script is reported as a note.
    std::vector<PendingPointer> pending;
    // `mark PATH PROPERTY` values, by "PATH PROPERTY" as written.
    std::map<std::string, Value> marks;

    // A line goes to the result with a newline and to the sink without one. The error flag reaches
    // the sink only; the collected output does not keep it.
    void out(const std::string& line, bool isError = false) {
        result.output += line;
        result.output += '\n';
        if (options.sink) options.sink(line, isError);
    }

    [[noreturn]] void fail(int line, const std::string& message) {
        out(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": error: " + message, true);
        throw Abort{};
    }

    // ---- scenes ----------------------------------------------------------------------------

    void loadScene(const std::string& arg, int line) {
        SceneManager& scenes = engine.service<SceneManager>();
        // "yard.json" and "levels/yard" are taken as files, plain "Yard" as a scene name to look
        // up.
        const bool looksLikeFile = arg.ends_with(".json") || arg.find('/') != std::string::npos;
        SceneBuild built = looksLikeFile ? scenes.buildFile(arg) : scenes.build(arg);
        if (!built.ok()) {
            // The details must be printed first, because fail() throws.
            for (const std::string& d : built.details)
                out(d, true);
            fail(line, "scene: " + built.error);
        }
        // The engine drops UI events queued for the old scene; so do we.
        for (const PendingPointer& p : pending)
            Log::info("line " + std::to_string(p.line) + ": " + p.action + " " + p.path +
                      " dropped: a new scene was loaded before it ran");
        pending.clear();
        // Between frames the swap is immediate.
        scenes.activate(std::move(built.scene));
    }

    // ---- objects, components, properties ---------------------------------------------------

    SceneObject& object(const Command& cmd) {
        // Finds the object a command names, or ends the run; callers never have to test for a
        // missing one.
        const std::string path = stripSlash(cmd.target);
        if (SceneObject* o = engine.scene().find(path)) return *o;
        // Name the deepest part that exists and what is there, so typos are quick to fix.
        std::string prefix;
        const SceneObject* parent = nullptr;
        // Tries ever longer prefixes until one is missing. For "Yard/Crane/Hok" it looks up "Yard"
        // and then "Yard/Crane"; the full path is known to be missing. If both exist, the message
        // lists the children of "Yard/Crane".
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            const SceneObject* p = engine.scene().find(path.substr(0, slash));
            if (!p) break;
            parent = p;
            prefix = path.substr(0, slash);
        }
        std::string names;
        auto addName = [&names](const std::unique_ptr<SceneObject>& o) {
            names += names.empty() ? "" : ", ";
            names += o->name();
        };
        if (parent)
            for (const auto& c : parent->children())
                addName(c);
        else
            for (const auto& r : engine.scene().roots())
                addName(r);
        fail(cmd.line, "no object \"" + path + "\" (" + (parent ? prefix + " holds: " : "the scene root holds: ") +
                           (names.empty() ? "nothing" : names) + ")");
    }

    // The registry is asked only after the lookup failed, to tell a misspelt type from a component
    // this object does not have.
    Component& component(SceneObject& o, const std::string& type, const Command& cmd) {
        if (Component* c = o.getComponent(type)) return *c;
        if (!TypeRegistry::find(type)) fail(cmd.line, "unknown component type \"" + type + "\"");
        fail(cmd.line, o.path() + " has no " + type + " component");
    }

    // Holds plain pointers into the scene, so it is good for the current command only. A frame or
    // a scene change may destroy the component.
    struct FieldRef {
        Component* comp;
        const FieldDesc* field;
        std::string label; ///< Type.field
    };

    // Resolves a property to a component and its field, or ends the run. The short forms `text`
    // and `color` name no component: the first one on the object with a field of that name is
    // taken, and the label records which one it was.
    FieldRef field(SceneObject& o, const Property& p, const Command& cmd) {
        if (p.kind == Property::Kind::Text || p.kind == Property::Kind::Color) {
            const char* name = p.kind == Property::Kind::Text ? "text" : "color";
            for (const auto& c : o.components())
                if (const FieldDesc* f = c->typeInfo().field(name))
                    return {c.get(), f, c->typeInfo().name + "." + name};
            fail(cmd.line, o.path() + " has no component with a " + name + " field");
        }
        Component& c = component(o, p.component, cmd);
        const TypeInfo& info = c.typeInfo();
        const FieldDesc* f = info.field(p.field);
        if (!f) {
            std::string names;
            for (const FieldDesc& d : info.fields)
                names += (names.empty() ? "" : ", ") + d.name;
            fail(cmd.line,
                 info.name + " has no field \"" + p.field + "\" (fields: " + (names.empty() ? "none" : names) + ")");
        }
        return {&c, f, info.name + "." + p.field};
    }

    // Vector and colour letters share the indices 0 to 2, and anything unknown falls through to 3.
    // Callers must therefore deal with an empty part and "count" beforehand and match the letter
    // to the kind of value.
    static int partIndex(const std::string& part) {
        if (part == "x" || part == "r") return 0;
        if (part == "y" || part == "g") return 1;
        if (part == "z" || part == "b") return 2;
        return 3; // "a"
    }

    // Narrows a value to the part a script asked for, and an empty part returns it whole. With
    // part "g", the colour (0.2, 0.6, 0.1, 1) gives index 1 and so 0.6. A part that does not suit
    // the value's kind ends the run.
    Value selectPart(const Value& v, const std::string& part, const std::string& label, const Command& cmd) {
        if (part.empty()) return v;
        if (part == "count") {
            if (v.kind() != Value::Kind::List) fail(cmd.line, label + " is not a list");
            return Value(static_cast<std::int64_t>(v.asList().size()));
        }
        const int i = partIndex(part);
        if (part == "x" || part == "y" || part == "z") {
            if (v.kind() != Value::Kind::Vector3)
                fail(cmd.line, label + " is not a vector (it is " + kindWord(v) + ")");
            return Value(v.asVector3()[i]);
        }
        if (v.kind() != Value::Kind::Color) fail(cmd.line, label + " is not a colour (it is " + kindWord(v) + ")");
        const Color& c = v.asColor();
        // The order must match partIndex().
        const float ch[] = {c.r, c.g, c.b, c.a};
        return Value(ch[i]);
    }

    Value read(SceneObject& o, const Property& p, const Command& cmd) {
        using K = Property::Kind;
        const Transform& t = o.transform();
        switch (p.kind) {
        case K::Position:
            return selectPart(Value(t.position()), p.part, "position", cmd);
        case K::LocalPosition:
            return selectPart(Value(t.localPosition()), p.part, "localPosition", cmd);
        case K::Euler:
            return selectPart(Value(t.eulerAngles()), p.part, "euler", cmd);
        case K::LocalEuler:
            return selectPart(Value(t.localEulerAngles()), p.part, "localEuler", cmd);
        case K::Exists:
            // True without a test, because the caller already holds the object. expect() answers
            // `exists` itself and does not come here for it.
            return Value(true);
        case K::Tilt:
            return Value(t.tilt());
        case K::Active:
            return Value(o.activeSelf());
        case K::ActiveInHierarchy:
            return Value(o.activeInHierarchy());
        case K::Enabled:
            return Value(component(o, p.component, cmd).enabled());
        case K::Text:
        case K::Color:
        case K::Field: {
            FieldRef f = field(o, p, cmd);
            return selectPart(getField(*f.field, *f.comp), p.part, f.label, cmd);
        }
        }
        return {};
    }

    // Turns a script argument into an object: `none` gives null, "@name" a template of the current
    // scene, other text an object path. The first test must come before the token test, since
    // `none` is a valid answer and not a path to look up.
    SceneObject* referenced(const Arg& arg, const Command& cmd) {
        if (arg.value.isNone()) return nullptr;
        if (arg.token.kind != Token::Kind::Word && arg.token.kind != Token::Kind::Quoted)
            fail(cmd.line, "expected a path or none, got " + arg.token.text);
        const std::string& text = arg.token.text;
        if (text.starts_with('@')) {
            if (SceneObject* t = engine.scene().findTemplate(std::string_view(text).substr(1))) return t;
            fail(cmd.line, "no template \"" + text.substr(1) + "\" in scene " + engine.scene().name());
        }
        // object() reads the path from the command, so a copy with another target reuses its
        // lookup and its error message, and keeps the right line number.
        Command lookup = cmd;
        lookup.target = text;
        return &object(lookup);
    }

    /// The value a script argument stands for when written into a field of this kind.
    Value fieldValue(const FieldDesc& f, const Arg& arg, const std::string& label, const Command& cmd) {
        // The field's kind decides how the argument is read: as one reference, as a list of
        // references, as text, or as the value the parser made of it.
        const FieldKindOps& kind = fieldKind(f.kind);
        if (kind.refs == RefShape::One) return Value::object(referenced(arg, cmd));
        if (kind.refs == RefShape::List) {
            if (arg.value.kind() != Value::Kind::List) fail(cmd.line, label + " takes a list of paths [a, b]");
            std::vector<Value> items;
            for (const Value& item : arg.value.asList()) {
                if (item.isNone()) {
                    items.push_back(Value::object(nullptr));
                    continue;
                }
                if (item.kind() != Value::Kind::String) fail(cmd.line, label + " takes a list of paths [a, b]");
                // Each item is dressed up as a bare word argument, so list entries follow the same
                // '@' and path rules as a single reference.
                items.push_back(Value::object(referenced(Arg{Token{Token::Kind::Word, item.asString()}, item}, cmd)));
            }
            return Value::list(std::move(items));
        }
        // A text field takes the word as it was written. Without this, 5 would arrive as a number
        // instead of the text "5".
        if (kind.wordIsText && (arg.token.kind == Token::Kind::Word || arg.token.kind == Token::Kind::Quoted))
            return Value(arg.token.text);
        return arg.value;
    }

    // Writes one property from a script argument. Transform, active and enabled have their own
    // setters; other fields go through reflection, which is where the read-only and scriptSets
    // rules are checked.
    void write(SceneObject& o, const Property& p, const Arg& arg, const Command& cmd) {
        using K = Property::Kind;
        Transform& t = o.transform();
        auto vectorArg = [&](const Vector3& current, const char* label) {
            // With a part, the current vector is read and one component replaced: position (1, 2,
            // 3) with .y set to 5 is written back as (1, 5, 3).
            if (!p.part.empty()) {
                if (!arg.value.isNumber()) fail(cmd.line, std::string(label) + "." + p.part + " takes a number");
                Vector3 v = current;
                v[partIndex(p.part)] = static_cast<float>(arg.value.asNumber());
                return v;
            }
            if (arg.value.kind() != Value::Kind::Vector3)
                fail(cmd.line, std::string(label) + " takes a vector (x, y, z)");
            return arg.value.asVector3();
        };
        // Stricter than the Bool case in handlerArg(): a number is not accepted here.
        auto boolArg = [&](const std::string& label) {
            if (arg.value.kind() != Value::Kind::Bool) fail(cmd.line, label + " takes true or false");
            return arg.value.asBool();
        };
        switch (p.kind) {
        case K::Position:
            t.setPosition(vectorArg(t.position(), "position"));
            return;
        case K::LocalPosition:
            t.setLocalPosition(vectorArg(t.localPosition(), "localPosition"));
            return;
        case K::Euler:
            t.setEulerAngles(vectorArg(t.eulerAngles(), "euler"));
            return;
        case K::LocalEuler:
            t.setLocalEulerAngles(vectorArg(t.localEulerAngles(), "localEuler"));
            return;
        case K::Active:
            o.setActive(boolArg("active"));
            return;
        case K::ActiveInHierarchy:
        case K::Exists:
        case K::Tilt:
            // fail() throws, so control does not run on into the Enabled case.
            fail(cmd.line, "this property can only be read");
        case K::Enabled: {
            Component& c = component(o, p.component, cmd);
            c.setEnabled(boolArg(p.component + ".enabled"));
            return;
        }
        case K::Text:
        case K::Color:
        case K::Field:
            break;
        }
        FieldRef f = field(o, p, cmd);
        // Read-only fields can still be read by `expect` and `mark`; the refusal applies to
        // setting alone.
        if (f.field->readOnly) fail(cmd.line, f.label + " is read-only");
        if (!fieldKind(f.field->kind).scriptSets)
            fail(cmd.line, f.label + " is " + withArticle(fieldKind(f.field->kind).name) + "; scripts cannot set it");
        Value v;
        if (p.part.empty()) {
            v = fieldValue(*f.field, arg, f.label, cmd);
        } else {
            if (p.part == "count") fail(cmd.line, f.label + ".count cannot be set");
            if (!arg.value.isNumber()) fail(cmd.line, f.label + "." + p.part + " takes a number");
            const auto n = static_cast<float>(arg.value.asNumber());
            Value current = getField(*f.field, *f.comp);
            const int i = partIndex(p.part);
            // The letters are checked against the kind because partIndex() alone would let .r pass
            // for .x. An "a" would even give index 3, beyond a vector's three components.
            if (current.kind() == Value::Kind::Vector3 && p.part != "r" && p.part != "g" && p.part != "b" &&
                p.part != "a") {
                Vector3 vec = current.asVector3();
                vec[i] = n;
                v = Value(vec);
            } else if (current.kind() == Value::Kind::Color &&
                       (p.part == "r" || p.part == "g" || p.part == "b" || p.part == "a")) {
                Color c = current.asColor();
                // These point into the local copy c; the component sees the change only through
                // setField() below. The order must match partIndex().
                float* ch[] = {&c.r, &c.g, &c.b, &c.a};
                *ch[i] = n;
                v = Value(c);
            } else {
                fail(cmd.line, f.label + " has no ." + p.part + " (it is " + kindWord(current) + ")");
            }
        }
        // An empty string means success. Any other text is the reason for the refusal and ends the
        // run.
        const std::string err = setField(*f.field, *f.comp, v);
        if (!err.empty()) fail(cmd.line, "set " + f.label + ": " + err);
    }

    // ---- commands --------------------------------------------------------------------------

    void runFrames(std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) {
            engine.frame(static_cast<float>(dt));
            ++result.frames;
            // F3 shows the debug view as in the window, so scripts can picture its guides.
            if (Input::getKeyDown(Key::F3)) DebugLines::setVisible(!DebugLines::visible());
            // Settled before the quit test, so a pointer action refused in the very frame that
            // quits still ends the run as an error.
            settlePointerEvents();
            if (engine.quitRequested()) throw Quit{};
        }
    }

    // Judges the queued pointer commands that have a result and leaves the others for a later
    // frame. A refusal is a script error, reported with the line that queued the command and not
    // the line that ran the frame.
    void settlePointerEvents() {
        for (std::size_t i = 0; i < pending.size();) {
            const PendingPointer& p = pending[i];
            if (!p.result) {
                ++i;
                continue;
            }
            switch (*p.result) {
            case UiCallResult::Refused:
                fail(p.line, p.action + " " + p.path + ": " + p.type + " does not take " + p.action);
            case UiCallResult::Ignored:
                Log::info("line " + std::to_string(p.line) + ": " + p.action + " " + p.path +
                          " ignored: the control became inactive or disabled");
                break;
            case UiCallResult::Done:
                break;
            }
            // This ends the life of the entry p refers to, so p must not be used after it. The
            // index stays put because the next entry moves into this place.
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Checks the command now and queues it for the next frame; nothing is pressed before a frame
    // runs. A missing object or control is an error at once.
    void pointer(const Command& cmd) {
        SceneObject& o = object(cmd);
        Component* comp = nullptr;
        // The first component that is a PointerTarget gets the action, even if it is disabled and
        // a later one is not.
        for (const auto& c : o.components())
            if (dynamic_cast<PointerTarget*>(c.get())) {
                comp = c.get();
                break;
            }
        const std::string action = actionName(cmd.kind);
        if (!comp) fail(cmd.line, action + ": " + o.path() + " has no control that takes pointer actions");
        // An inactive control is no error. The command is logged and dropped, with nothing queued
        // and no pending entry left behind.
        if (!comp->isActiveAndEnabled()) {
            Log::info("line " + std::to_string(cmd.line) + ": " + action + " " + o.path() +
                      " ignored: " + comp->typeInfo().name + " is inactive or disabled");
            return;
        }
        UiCall call;
        call.target = comp;
        call.run = runScriptedPointer;
        call.action = static_cast<int>(cmd.kind);
        // a holds the toggle state or the first number, b the second number if there is one.
        // Press, release and click without numbers carry zeros.
        call.a = cmd.kind == CommandKind::Toggle ? (cmd.on ? 1.0f : 0.0f)
                 : cmd.numbers.empty()           ? 0.0f
                                                 : static_cast<float>(cmd.numbers[0]);
        call.b = cmd.numbers.size() > 1 ? static_cast<float>(cmd.numbers[1]) : 0.0f;
        // Unique across runs: a call an earlier run left queued on a shared engine must not
        // answer for one of this run's.
        static std::uint32_t lastTag = 0;
        // After 4294967295 the counter wraps, and the second increment makes the next tag 1, so 0
        // is never handed out.
        if (++lastTag == 0) ++lastTag;
        call.tag = lastTag;
        engine.queueUiCall(call);
        // The full path and the type name are stored now, for messages written after the frame.
        pending.push_back({cmd.line, action, o.path(), comp->typeInfo().name, call.tag, std::nullopt});
    }

    /// The engine ran the queued call tagged `tag`.
    void pointerDone(std::uint32_t tag, UiCallResult r) {
        // Only records the result. Failing here would throw through the engine while it runs the
        // call, so settlePointerEvents() judges it afterwards. A tag that matches no entry, such
        // as one dropped by a scene load, is ignored.
        for (PendingPointer& p : pending)
            if (p.tag == tag) p.result = r;
    }

    // Checks the argument against what the handler declares and passes it on, mostly unconverted:
    // a Bool handler also accepts a number, and Int and Float handlers also accept true or false.
    Value handlerArg(const HandlerDesc& h, const std::string& label, const Arg& arg, const Command& cmd) {
        using A = HandlerDesc::Arg;
        const Value& v = arg.value;
        switch (h.arg) {
        case A::Bool:
            if (v.kind() != Value::Kind::Bool && !v.isNumber()) fail(cmd.line, label + " takes true or false");
            return v;
        case A::Int:
            if (v.kind() == Value::Kind::Bool) return v;
            // The value counts, not the spelling: 2.0 passes as a whole number and 2.5 does not.
            if (!v.isNumber() || std::floor(v.asNumber()) != v.asNumber())
                fail(cmd.line, label + " takes a whole number, got " + displayToken(arg.token));
            return v;
        case A::Float:
            if (!v.isNumber() && v.kind() != Value::Kind::Bool)
                fail(cmd.line, label + " takes a number, got " + displayToken(arg.token));
            return v;
        case A::String:
            if (arg.token.kind != Token::Kind::Word && arg.token.kind != Token::Kind::Quoted)
                fail(cmd.line, label + " takes text, got " + arg.token.text);
            // Taken from the token, so a bare 12 reaches the handler as the text "12".
            return Value(arg.token.text);
        case A::Vector3:
            if (v.kind() != Value::Kind::Vector3)
                fail(cmd.line, label + " takes a vector (x, y, z), got " + displayToken(arg.token));
            return v;
        case A::Object:
            return Value::object(referenced(arg, cmd));
        case A::None:
            break;
        }
        return {};
    }

    void call(const Command& cmd) {
        SceneObject& o = object(cmd);
        // Split at the first dot: "Door.open" gives type "Door" and name "open".
        const std::size_t dot = cmd.member.find('.');
        const std::string type = cmd.member.substr(0, dot), name = cmd.member.substr(dot + 1);
        Component& c = component(o, type, cmd);
        const TypeInfo& info = c.typeInfo();
        const HandlerDesc* h = info.handler(name);
        // A handler wins over a message of the same name.
        if (!h) h = info.message(name);
        if (!h) {
            std::string names;
            for (const HandlerDesc& d : info.handlers)
                names += (names.empty() ? "" : ", ") + d.name;
            fail(cmd.line,
                 type + " has no handler \"" + name + "\" (handlers: " + (names.empty() ? "none" : names) + ")");
        }
        Value arg;
        if (h->arg == HandlerDesc::Arg::None) {
            if (!cmd.args.empty()) fail(cmd.line, cmd.member + " takes no argument");
        } else {
            if (cmd.args.size() != 1)
                fail(cmd.line, cmd.member + " takes one argument (" + handlerArgName(h->arg) + "), got " +
                                   std::to_string(cmd.args.size()));
            arg = handlerArg(*h, cmd.member, cmd.args[0], cmd);
        }
        // Runs at once, between frames, unlike the pointer commands. If it makes the game ask to
        // quit, run() notices right after this command.
        h->invoke(c, arg);
    }

    // Answers whether the comparison holds. It returns only when the two kinds can be compared by
    // the operator; otherwise the run ends with an error, so a mistyped expect does not pass as a
    // plain failure.
    bool compare(const Value& actual, const Arg& expected, const Command& cmd) {
        const Value& e = expected.value;
        // Set for bare words only. It lets a text field equal a word that the parser read as a
        // number or something else.
        const std::string* word = expected.token.kind == Token::Kind::Word ? &expected.token.text : nullptr;
        auto incomparable = [&]() {
            fail(cmd.line, "cannot compare " + kindWord(actual) + " with " + displayToken(expected.token) +
                               " (actual " + script::formatValue(actual) + ")");
        };
        const Op op = cmd.op;
        // A command with this operator must carry a tolerance, as it is read below without a test.
        if (op == Op::Near) {
            // Inclusive, with room for the rounding of the subtraction itself: 0.4 ~ 0.3 within 0.1 holds.
            auto within = [tol = *cmd.tolerance](double a, double b) {
                // 0.4 - 0.3 comes out near 0.10000000000000003, just above 0.1. The slack here is
                // 1e-12 * (0.4 + 0.3 + 0.1) = 8e-13, which covers that, while 0.401 against 0.3
                // still fails.
                return std::fabs(a - b) <= tol + 1e-12 * (std::fabs(a) + std::fabs(b) + tol);
            };
            if (actual.isNumber() && e.isNumber()) return within(numberOf(actual), e.asNumber());
            if (actual.kind() == Value::Kind::Vector3 && e.kind() == Value::Kind::Vector3) {
                const Vector3 &a = actual.asVector3(), &b = e.asVector3();
                // Tested per component, not by distance: being off by 0.1 on all three axes passes
                // within 0.1, though the points lie about 0.17 apart.
                for (int i = 0; i < 3; ++i)
                    if (!within(script::tidyFloat(a[i]), script::tidyFloat(b[i]))) return false;
                return true;
            }
            if (actual.kind() == Value::Kind::Color && e.kind() == Value::Kind::Color) {
                const Color &a = actual.asColor(), &b = e.asColor();
                const float as[] = {a.r, a.g, a.b, a.a}, bs[] = {b.r, b.g, b.b, b.a};
                for (int i = 0; i < 4; ++i)
                    if (!within(script::tidyFloat(as[i]), script::tidyFloat(bs[i]))) return false;
                return true;
            }
            // Two different complaints: either the kinds do not go together at all, or they do,
            // like two texts, but have no notion of being near.
            if (!sameValue(actual, e, word)) incomparable();
            fail(cmd.line, "~ compares numbers, vectors and colours, not " + kindWord(actual));
        }
        if (op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge) {
            if (!actual.isNumber() || !e.isNumber()) {
                // The same split as for ~: first kinds that do not match, then kinds that match
                // but have no order.
                if (!sameValue(actual, e, word)) incomparable();
                fail(cmd.line, std::string(script::opText(op)) + " compares numbers, not " + kindWord(actual));
            }
            const double a = numberOf(actual), b = e.asNumber();
            switch (op) {
            case Op::Lt:
                return a < b;
            case Op::Le:
                return a <= b;
            case Op::Gt:
                return a > b;
            default:
                return a >= b;
            }
        }
        const auto same = sameValue(actual, e, word);
        // This covers != too: values that cannot be compared are an error, not a difference.
        if (!same) incomparable();
        return op == Op::Eq ? *same : !*same;
    }

    /// A preference key is there or not: a missing one equals only `none` and fails every
    /// other comparison; `none` is unequal to a key of either kind.
    bool expectHolds(const Value& actual, const Command& cmd) {
        if (cmd.subject == script::Subject::Prefs) {
            const bool expectNone = cmd.args[0].value.isNone();
            if (cmd.op == Op::Eq || cmd.op == Op::Ne) {
                // Decided here when either side is none. For a missing key, == none holds, == 5
                // does not and != 5 does; for a key that exists, != none holds. With both sides
                // present, compare() decides.
                if (actual.isNone() || expectNone) return (actual.isNone() == expectNone) == (cmd.op == Op::Eq);
            } else if (actual.isNone()) {
                // For <, <=, >, >= and ~ a missing key is a failed expect. Passed on to compare(),
                // it would end the run as incomparable.
                return false;
            }
        }
        return compare(actual, cmd.args[0], cmd);
    }

    void savePrefs(const Command& cmd) {
        // A store in memory only (an in-process runner) has nothing to write to.
        if (Status saved = Prefs::save(); !saved && Prefs::persistent()) fail(cmd.line, "prefs: " + saved.error());
    }

    // Fetches the actual value by subject, finds the expected one in the script or among the
    // marks, then compares and counts. A mismatch is reported and the script continues, while a
    // value that cannot be read ends the run.
    void expect(const Command& cmd) {
        Value actual;
        switch (cmd.subject) {
        case script::Subject::Scene:
            actual = Value(engine.service<SceneManager>().activeSceneName());
            break;
        case script::Subject::TimeScale:
            actual = Value(Time::scale());
            break;
        case script::Subject::Prefs:
            actual = Prefs::value(cmd.target);
            break;
        case script::Subject::Quality:
            actual = Value(Quality::level());
            break;
        case script::Subject::Ads: {
            Adverts& ads = engine.service<Adverts>();
            if (cmd.target == "shown") {
                actual = Value(ads.interstitialsShown());
            } else if (cmd.target == "showing") {
                actual = Value(ads.showing() != nullptr);
            } else {
                std::vector<const BannerView*> banners;
                ads.showingBanners(banners);
                actual = Value(!banners.empty());
            }
            break;
        }
        case script::Subject::Audio: {
            // Asks for an existing backend only, so the expect does not start sound by itself.
            // Without an open output the answer is unknown, which is an error and not a failed
            // expect.
            const OpenAlBackend* audio = engine.existingService<OpenAlBackend>();
            if (!audio || !audio->isOpen()) fail(cmd.line, "expect audio.playing: this run has no sound output");
            actual = Value(audio->sourcesPlaying());
            break;
        }
        case script::Subject::Object:
            // Looked up directly, since object() would end the run on a missing object and
            // `exists` could never be false.
            if (cmd.property.kind == Property::Kind::Exists) {
                actual = Value(engine.scene().find(stripSlash(cmd.target)) != nullptr);
                break;
            }
            actual = read(object(cmd), cmd.property, cmd);
            break;
        }
        // Counted once the value has been read, so an expect that ends the run while reading is
        // not in the total.
        ++result.expects;
        const Arg* marked = nullptr;
        Arg fromMark;
        // Only the bare word means the stored value; "marked" in quotes is compared as ordinary
        // text.
        if (cmd.subject == script::Subject::Object && cmd.args[0].token.kind == Token::Kind::Word &&
            cmd.args[0].token.text == "marked") {
            // The key is the path and property as written, so a mark made with "/Yard" is not
            // found by an expect that says "Yard".
            const auto it = marks.find(cmd.target + " " + cmd.member);
            if (it == marks.end())
                fail(cmd.line, "no \"mark " + cmd.target + " " + cmd.member + "\" before this expect");
            fromMark.token = cmd.args[0].token;
            fromMark.value = it->second;
            marked = &fromMark;
        }
        if (marked ? compare(actual, *marked, cmd) : expectHolds(actual, cmd)) {
            if (options.verbose)
                out(file + ":" + std::to_string(cmd.line) + ": ok: " + cmd.text + " (" + script::formatValue(actual) +
                    ")");
            return;
        }
        ++result.failed;
        std::string expected =
            std::string(script::opText(cmd.op)) + " " +
            (marked ? "marked " + script::formatValue(marked->value) : displayToken(cmd.args[0].token));
        if (cmd.tolerance) expected += " within " + script::formatValue(Value(*cmd.tolerance));
        out(file + ":" + std::to_string(cmd.line) + ": expect failed: " + cmd.text + " — expected " + expected +
            ", actual " + script::formatValue(actual));
    }

    // Searches what has been logged so far in this run, so the command has to come after whatever
    // should log the line.
    void expectLog(const Command& cmd) {
        ++result.expects;
        if (Log::capturedContains(cmd.target)) {
            if (options.verbose) out(file + ":" + std::to_string(cmd.line) + ": ok: " + cmd.text);
            return;
        }
        ++result.failed;
        out(file + ":" + std::to_string(cmd.line) + ": expect failed: " + cmd.text +
            " — expected a log line containing " + script::formatValue(Value(cmd.target)) + ", actual no such line");
    }

    /// Where `dump` and `screenshot` write: a relative name inside the run's output folder
    /// (--screenshots, else the working folder), never a path out of it, never onto a
    /// folder, device, FIFO or symlink already there.
    std::filesystem::path outputFile(const Command& cmd, const char* action, std::string_view suffix) {
        namespace fs = std::filesystem;
        if (!isSafeAssetName(cmd.target) || !cmd.target.ends_with(suffix))
            fail(cmd.line, std::string(action) + ": " + script::formatValue(Value(cmd.target)) +
                               " must be a relative file name ending in " + std::string(suffix) +
                               " (letters, digits, ' ', '_', '-', '.', '/'; no \"..\")");
        const fs::path target = fs::path(options.screenshotDir.empty() ? "." : options.screenshotDir) / cmd.target;
        std::error_code ec;
        // symlink_status does not follow links, so a link to an ordinary file is seen as a link
        // and refused. If nothing is there yet, exists() is false and the name is free to use.
        const fs::file_status st = fs::symlink_status(target, ec);
        if (fs::exists(st) && !fs::is_regular_file(st))
            fail(cmd.line, std::string(action) + ": " + target.string() + " is not a regular file; it is left alone");
        // The error code is not looked at here. If the folder could not be made, writing the dump
        // fails in turn and gives the message.
        fs::create_directories(target.parent_path(), ec);
        return target;
    }

    // Shows the scene as it stands between frames, so pointer commands still in the queue have had
    // no effect on it yet.
    void dump(const Command& cmd) {
        const std::filesystem::path target = outputFile(cmd, "dump", ".json");
        const Status written = writeFileAtomically(target.string(), snapshotScene(engine.scene()).dump(2) + "\n");
        if (!written) fail(cmd.line, "dump: " + written.error());
    }

    void screenshot(const Command& cmd) {
        namespace fs = std::filesystem;
        // Checked before the view is fetched, so a bad name fails without starting offscreen
        // drawing.
        const fs::path target = outputFile(cmd, "screenshot", ".png");
        OffscreenView& view = OffscreenView::get();
        SceneRenderer* renderer = view.renderer.get();
        if (!renderer) fail(cmd.line, "screenshot: rendering is not available here (" + view.error + ")");
        // The order matters: the scene is drawn first, the UI goes over it into the same
        // framebuffer, and the picture is saved last.
        renderer->render(engine.scene(), engine.interpolationAlpha());
        if (view.ui && DebugLines::visible()) {
            OverlayStats stats;
            // Derived from the script's frame delta, not from measured time: a dt of 0.02 shows
            // 50.
            stats.fps = static_cast<float>(1 / dt);
            stats.timings = engine.timings();
            stats.drawCalls = renderer->drawCalls();
            stats.objectsDrawn = renderer->objectsDrawn();
            view.ui->drawWithOverlay(engine.scene(), renderer->framebuffer(), renderer->width(), renderer->height(),
                                     static_cast<float>(dt), stats);
        } else if (view.ui) {
            view.ui->draw(engine.scene(), renderer->framebuffer(), renderer->width(), renderer->height(),
                          static_cast<float>(dt));
        }
        const Status saved = saveScreenshot(*renderer, target.string());
        if (!saved) fail(cmd.line, saved.error());
        result.screenshots.push_back(target.string());
        if (options.verbose)
            out(file + ":" + std::to_string(cmd.line) + ": screenshot " + target.string() + " (" +
                std::to_string(renderer->drawCalls()) + " draw calls)");
    }

    // Carries out one parsed command. numbers[0], args[0] and the like are read without a test, so
    // the parser must have supplied what each kind needs.
    void exec(const Command& cmd) {
        switch (cmd.kind) {
        case CommandKind::Scene:
            loadScene(cmd.target, cmd.line);
            break;
        case CommandKind::Dt:
            dt = cmd.numbers[0];
            break;
        case CommandKind::Frames:
            runFrames(static_cast<std::uint64_t>(cmd.numbers[0]));
            break;
        case CommandKind::Run: {
            // Rounds up to whole frames: 0.05 at a dt of 0.02 is 2.5, so 3 frames. The small
            // subtraction absorbs division error: 0.07 / 0.01 comes out as 7.000000000000001,
            // which would otherwise make 8 frames instead of 7.
            const double n = std::ceil(cmd.numbers[0] / dt - 1e-9);
            // The limit is tested while n is still a double, before the cast to an integer. A
            // length of 0 gives no frames.
            if (n > 1e9) fail(cmd.line, "run: that is more than 1000000000 frames at this dt");
            runFrames(n > 0 ? static_cast<std::uint64_t>(n) : 0);
            break;
        }
        case CommandKind::TimeScale:
            Time::setScale(static_cast<float>(cmd.numbers[0]));
            break;
        case CommandKind::Key:
            switch (cmd.keyAction) {
            case script::KeyAction::Down:
                Input::setKey(cmd.key, true);
                break;
            case script::KeyAction::Up:
                Input::setKey(cmd.key, false);
                break;
            case script::KeyAction::Tap:
                Input::tapKey(cmd.key);
                break;
            }
            break;
        case CommandKind::Axis:
            Input::holdAxis(cmd.target, static_cast<float>(cmd.numbers[0]));
            break;
        case CommandKind::Mouse:
            Input::addMouseDelta(static_cast<float>(cmd.numbers[0]), static_cast<float>(cmd.numbers[1]),
                                 static_cast<float>(cmd.numbers[2]));
            break;
        case CommandKind::Gamepad:
            Input::setGamepadAxis(cmd.gamepadAxis, static_cast<float>(cmd.numbers[0]));
            break;
        case CommandKind::Press:
        case CommandKind::Release:
        case CommandKind::Click:
        case CommandKind::Toggle:
        case CommandKind::Slider:
        case CommandKind::Drag:
            pointer(cmd);
            break;
        case CommandKind::Call:
            call(cmd);
            break;
        case CommandKind::Set: {
            SceneObject& o = object(cmd);
            write(o, cmd.property, cmd.args[0], cmd);
            break;
        }
        case CommandKind::Expect:
            expect(cmd);
            break;
        case CommandKind::Mark:
            // Marking the same path and property again replaces the earlier value.
            marks[cmd.target + " " + cmd.member] = read(object(cmd), cmd.property, cmd);
            break;
        case CommandKind::ExpectLog:
            expectLog(cmd);
            break;
        case CommandKind::Dump:
            dump(cmd);
            break;
        case CommandKind::PrefsClear:
            Prefs::deleteAll();
            savePrefs(cmd);
            break;
        case CommandKind::PrefsSet:
            // The parser lets through only a whole number that fits an int, or quoted text.
            if (cmd.args[0].value.kind() == Value::Kind::Int)
                Prefs::setInt(cmd.target, static_cast<int>(cmd.args[0].value.asInt()));
            else
                Prefs::setString(cmd.target, cmd.args[0].value.asString());
            savePrefs(cmd);
            break;
        case CommandKind::Screenshot:
            screenshot(cmd);
            break;
        case CommandKind::AdsClose:
            if (!engine.service<Adverts>().closeShowing()) fail(cmd.line, "ads close: no interstitial is showing");
            break;
        case CommandKind::Seed:
            Random::seed(cmd.seed);
            break;
        }
    }
};

// engine_ is taken from ownEngine_, so the class must declare ownEngine_ first. A set ownEngine_
// is also how run() knows that it may reset the shared input, time and debug state.
ScenarioRunner::ScenarioRunner(RunOptions options)
    : ownEngine_(std::make_unique<Engine>()), engine_(ownEngine_.get()), options_(std::move(options)) {}

// Borrows the engine, which must outlive the runner. ownEngine_ stays empty, so run() leaves the
// caller's keys, time and quit request as they are.
ScenarioRunner::ScenarioRunner(Engine& engine, RunOptions options) : engine_(&engine), options_(std::move(options)) {}

// Defined here because destroying ownEngine_ needs the complete Engine type.
ScenarioRunner::~ScenarioRunner() = default;

// Runs one script from start to end. The exit code is 0 when all expects held, 1 when one failed
// and 2 when the script could not be carried out. The engine stays for the next run; the counts,
// marks and pending calls do not.
RunResult ScenarioRunner::run(std::string_view scriptText, const std::string& fileName) {
    Session s{*engine_, options_, fileName, {}, options_.dt, {}, {}};
    // The engine tells the session what its queued pointer calls did, until the run ends.
    engine_->setUiCallObserver([&s](std::uint32_t tag, UiCallResult r) { s.pointerDone(tag, r); });
    // The observer holds a reference to s. This guard is declared after s and so destroyed before
    // it, which detaches the observer on every way out, exceptions included.
    struct StopObserving {
        Engine& e;
        ~StopObserving() { e.setUiCallObserver({}); }
    } stopObserving{*engine_};
    // An engine of our own starts from a clean slate, so runs in one process do not leak
    // held keys, axes or a time scale into each other.
    if (ownEngine_) {
        Input::reset();
        Time::reset();
        DebugLines::setVisible(false);
        DebugLines::clear();
    }
    // A request left from an earlier run would otherwise end this one before its first command.
    if (ownEngine_) engine_->clearQuitRequest();
    engine_->service<SceneManager>().setBuildListPath(options_.buildList);
    if (options_.audio) startAudio(*engine_);
    engine_->service<Adverts>().setFill(options_.adsFill ? AdFill::Fill : AdFill::NoFill);
    // A scenario never opens a browser; the address is logged instead.
    struct HeadlessAddresses {
        // Keeps what the call returned, and the destructor hands it back when the run ends.
        std::optional<bool> before = setOpenAddressHeadless(true);
        ~HeadlessAddresses() { setOpenAddressHeadless(before); }
    } headlessAddresses;
    // Lives until run() returns, so `expect log` can search what was logged from here on.
    LogCapture capture(options_.echoLog);
    int line = 0;
    try {
        // Written as !(dt > 0) so that NaN is refused along with zero and negative values;
        // infinity needs the second test.
        if (!(s.dt > 0) || !std::isfinite(s.dt)) s.fail(0, "the frame delta must be greater than 0");
        // The whole text is parsed before anything runs, so a syntax error in the last line means
        // that no command was carried out and no scene loaded.
        const script::ParseResult parsed = script::parse(scriptText);
        if (!parsed.ok()) s.fail(parsed.error->line, parsed.error->message);
        if (!options_.scene.empty()) s.loadScene(options_.scene, 0);
        if (engine_->quitRequested()) throw Quit{};
        for (const Command& cmd : parsed.script.commands) {
            // Remembered for the note below, because Quit carries no position.
            line = cmd.line;
            s.exec(cmd);
            // runFrames() checks for itself after each frame; this catches a quit caused by
            // another command, such as a `call`.
            if (engine_->quitRequested()) throw Quit{};
        }
        // Reached only when the script ran to its end. These are notes, so they do not change the
        // exit code.
        for (const PendingPointer& p : s.pending)
            s.out(fileName + ":" + std::to_string(p.line) + ": note: " + p.action + " " + p.path +
                  " was queued but no frame ran after it");
    } catch (const Abort&) {
        s.result.exitCode = 2;
        // Returns without the summary line. The move is spelled out because a member of a local is
        // not moved implicitly.
        return std::move(s.result);
    } catch (const Quit&) {
        s.out(fileName + ":" + std::to_string(line) + ": note: the game quit; the rest of the script is skipped");
    }
    // This holds after a quit as well: quitting is no failure, but expects that failed before it
    // still give 1.
    s.result.exitCode = s.result.failed > 0 ? 1 : 0;
    s.out("scenario " + fileName + ": " + std::to_string(s.result.expects) + " expects, " +
          std::to_string(s.result.failed) + " failed, " + std::to_string(s.result.frames) + " frames");
    return std::move(s.result);
}

// An unreadable file ends like a script error, with exit code 2. No Session exists yet, so the
// message is put into the output and sent to the sink by hand. Otherwise the path serves as the
// name at the front of the messages.
RunResult ScenarioRunner::runFile(const std::string& path) {
    std::string text;
    if (std::string e = readTextFile(path, script::kMaxScriptFileBytes, text); !e.empty()) {
        RunResult r;
        r.exitCode = 2;
        r.output = path + ": error: cannot read the script: " + e + "\n";
        if (options_.sink) options_.sink(path + ": error: cannot read the script: " + e, true);
        return r;
    }
    return run(text, path);
}

} // namespace sw
