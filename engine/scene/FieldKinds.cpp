/*
 * Gives the field kinds one common set of operations: get and set between the raw field and a
 * Value, copy, remap of references after a copy, and read from a level file. Each kind is a struct
 * of static functions that row packs into a table, which fieldKind indexes by enum value. Level
 * data passes through Reading, which words the errors; most kinds check the JSON there and hand a
 * Value to setField, while event lists write their field directly. A set returns an empty string
 * on success, and on an error text it has left the field as it was.
 */
#include "engine/scene/FieldKinds.h"

#include "engine/scene/JsonLines.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <limits>

namespace sw {
namespace {

// ---- shared by the kinds ----------------------------------------------------------------------

SceneObject* ownerOf(Handle h) {
    // A handle may name an object or one of its components; both lead to the object, which is what
    // reference fields show as their value. A handle that no longer resolves gives nullptr.
    Object* o = HandleTable::lookup(h);
    if (!o) return nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
    return nullptr;
}
// Lets one reference be read and written without knowing its T, which is why a single set, copy
// and remap serve object and component references alike.
Handle& refHandle(void* p) {
    // Every Ref<T> holds exactly one Handle and nothing else.
    static_assert(sizeof(Ref<Component>) == sizeof(Handle));
    return *static_cast<Handle*>(p);
}
// An unchecked cast: p must be the address of a field whose C++ type is the one its kind stands
// for. Nothing here can detect a field described with the wrong kind.
template <class T> T& as(void* p) {
    return *static_cast<T*>(p);
}

// Writes out only on success, so a set can pass the field itself and keep its old value on
// failure. Infinity and NaN fail the finite test, and 1e39 fails the range test because the
// largest float is about 3.4e38.
bool toFloat(const Value& v, float& out) {
    if (!v.isNumber()) return false;
    double d = v.asNumber();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}
// Takes whole numbers only and leaves out untouched otherwise. 3.0 gives 3, while 2.5 differs from
// its floor of 2 and 2147483648 is one past the largest int. NaN is refused too, as it compares
// unequal to its own floor; infinity falls to the range test.
bool toInt(const Value& v, int& out) {
    if (!v.isNumber()) return false;
    double d = v.asNumber();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(d);
    return true;
}
// The first match in the object's component order wins when several would do. Needs a non-null
// object and a field whose accepts is set.
Component* findAccepted(const FieldDesc& f, SceneObject* o) {
    for (const auto& c : o->components())
        if (f.accepts(*c)) return c.get();
    return nullptr;
}
std::string typeError(const FieldDesc& f, const Value& v) {
    return std::string("field '") + f.name + "' takes a " + fieldKind(f.kind).name + ", not " + v.toString();
}
std::string joinNames(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

/// One level-file value being read into one field, with the loader's messages for it. Values
/// read once every object exists say each message once for all copies of a template.
struct Reading {
    // These members are references into the load in progress, so a Reading must not outlive the
    // read call it was made for.
    const FieldDesc& f;
    Component& c;
    LevelRead& r;
    std::uint32_t node;
    const JsonNode& n;
    const JsonDoc& doc;
    std::string what;
    bool afterObjects;

    Reading(const FieldDesc& fd, Component& comp, LevelRead& read, std::uint32_t at)
        : f(fd), c(comp), r(read), node(at), n(read.doc.node(at)), doc(read.doc),
          what("field '" + fd.name + "' of " + comp.typeInfo().name), afterObjects(fieldKind(fd.kind).afterObjects) {}

    void error(std::uint32_t at, std::string text) {
        // The last argument is the key that tells repeated messages apart. Late-read kinds pass
        // the node itself, so two bad entries of one array are still two messages, while values
        // read during placement report on every occurrence.
        r.error(static_cast<int>(doc.node(at).line), std::move(text), afterObjects ? at : LevelRead::kEveryTime);
    }
    void takes(std::uint32_t at, const std::string& wants) {
        error(at, what + " takes " + wants + ", not " + jsonTypeName(doc.node(at)));
    }
    // Call it only after jsonFloat has refused the node: a node that is a number is then described
    // as a range problem, anything else as a wrong type. intError follows the same scheme for
    // jsonInt.
    void floatError(std::uint32_t at) {
        const JsonNode& v = doc.node(at);
        if (v.isNumber())
            error(at, what + ": " + numberText(v) + " is out of float range");
        else
            error(at, what + " takes numbers, not " + jsonTypeName(v));
    }
    void intError(std::uint32_t at) {
        const JsonNode& v = doc.node(at);
        if (v.isNumber())
            error(at, what + ": " + numberText(v) + " is not an integer in the int range");
        else
            error(at, what + " takes integers, not " + jsonTypeName(v));
    }
    /// Writes the value read through setField, so the field's own rule (check) holds here too.
    void store(const Value& value) {
        // A refusal by the field's rule is reported at the whole value's node, even for a list,
        // since setField returns only a text and no position.
        if (std::string e = setField(f, c, value); !e.empty()) error(node, what + ": " + e);
    }
    /// A reference or null ("path", "#id", "@Template"); nullptr with ok still true is unset.
    SceneObject* reference(std::uint32_t at, bool& ok) {
        // ok is only ever cleared, never set, so a list can pass one flag through all its entries
        // and test it once at the end. A null result therefore means "unset" only if ok is still
        // true.
        const JsonNode& v = doc.node(at);
        if (v.type == JsonType::Null) return nullptr;
        if (v.type != JsonType::String) {
            refError(at, "a reference or null");
            ok = false;
            return nullptr;
        }
        SceneObject* o = r.lookup(at);
        // No message is added here for a reference that finds nothing; the caller learns of it
        // through ok.
        if (!o) {
            ok = false;
            return nullptr;
        }
        // Fields without an accepts test take any object. With one, some component of the object
        // must pass, the same condition findAccepted needs later when the value is set.
        if (f.accepts) {
            bool any = false;
            for (const auto& comp : o->components())
                any = any || f.accepts(*comp);
            if (!any) {
                error(at, quoteForMessage(doc.str(v)) + " has no " + f.refType);
                ok = false;
                return nullptr;
            }
        }
        return o;
    }
    void refError(std::uint32_t at, const char* wants) {
        error(at, what + " takes " + wants + " (a path, \"#id\" or \"@Template\"), not " + jsonTypeName(doc.node(at)));
    }
};

/// Plain data of C++ type S: copied as it is, holding no references; read from a level file
/// as it is placed.
template <class S> struct Data {
    static constexpr RefShape refs = RefShape::None;
    // Defaults that a kind overrides by declaring a constant of the same name: row reads K's own
    // member first, so StringKind's wordIsText hides this one.
    static constexpr bool afterObjects = false, scriptSets = true, wordIsText = false;
    static void copy(const FieldDesc&, void* d, void* s) { as<S>(d) = as<S>(s); }
    // Plain data holds no handles, so there is nothing to redirect after a copy.
    static void remap(const FieldDesc&, void*, const RefRemap&) {}
};

template <class T> std::vector<Value> listOf(const std::vector<T>& items) {
    std::vector<Value> l;
    for (const auto& x : items)
        l.emplace_back(x);
    return l;
}

// ---- the kinds --------------------------------------------------------------------------------

struct BoolKind : Data<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static constexpr const char* name = "bool";
    static Value get(const FieldDesc&, void* p) { return Value(as<bool>(p)); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        // No conversion from numbers: 0 and 1 are refused, so a bool field changes only through a
        // real bool.
        if (v.kind() != Value::Kind::Bool) return typeError(f, v);
        as<bool>(p) = v.asBool();
        return {};
    }
    static void read(Reading& in) {
        if (in.n.type != JsonType::Bool) return in.takes(in.node, "true or false");
        in.store(Value(in.n.b));
    }
};

struct IntKind : Data<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static constexpr const char* name = "int";
    static Value get(const FieldDesc&, void* p) { return Value(as<int>(p)); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        // The field itself is the output argument, which works because toInt writes nothing unless
        // the whole conversion succeeds.
        if (!toInt(v, as<int>(p))) return typeError(f, v);
        return {};
    }
    // Reads one node into a Value and reports a failure at that node. Both the single field and
    // ListKind call it, so a bad list entry is reported at its own place in the file.
    static bool item(Reading& in, std::uint32_t at, Value& out) {
        int i = 0;
        if (!jsonInt(in.doc.node(at), i)) {
            in.intError(at);
            return false;
        }
        out = Value(i);
        return true;
    }
    static void read(Reading& in) {
        if (Value v; item(in, in.node, v)) in.store(v);
    }
};

struct FloatKind : Data<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static constexpr const char* name = "float";
    static Value get(const FieldDesc&, void* p) { return Value(as<float>(p)); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        // As for ints, a refused number leaves the field's old value in place.
        if (!toFloat(v, as<float>(p))) return typeError(f, v);
        return {};
    }
    static bool item(Reading& in, std::uint32_t at, Value& out) {
        float x = 0;
        if (!jsonFloat(in.doc.node(at), x)) {
            in.floatError(at);
            return false;
        }
        out = Value(x);
        return true;
    }
    static void read(Reading& in) {
        if (Value v; item(in, in.node, v)) in.store(v);
    }
};

struct StringKind : Data<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static constexpr const char* name = "string";
    static constexpr bool wordIsText = true;
    static Value get(const FieldDesc&, void* p) { return Value(as<std::string>(p)); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::String) return typeError(f, v);
        as<std::string>(p) = v.asString();
        return {};
    }
    // Used for list entries only; a single string field goes through read, which words its message
    // in the singular.
    static bool item(Reading& in, std::uint32_t at, Value& out) {
        const JsonNode& e = in.doc.node(at);
        if (e.type != JsonType::String) {
            in.error(at, in.what + " takes strings, not " + jsonTypeName(e));
            return false;
        }
        out = Value(in.doc.str(e));
        return true;
    }
    static void read(Reading& in) {
        if (in.n.type != JsonType::String) return in.takes(in.node, "a string");
        in.store(Value(in.doc.str(in.n)));
    }
};

struct Vector3Kind : Data<Vector3> {
    static constexpr FieldKind kind = FieldKind::Vector3;
    static constexpr const char* name = "Vector3";
    static Value get(const FieldDesc&, void* p) { return Value(as<Vector3>(p)); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        // A Vector3 value may carry infinity or NaN from a calculation, so finiteness is tested
        // here as well as when a level file is read.
        if (v.kind() != Value::Kind::Vector3 || !v.asVector3().isFinite()) return typeError(f, v);
        as<Vector3>(p) = v.asVector3();
        return {};
    }
    static bool item(Reading& in, std::uint32_t at, Value& out) {
        Vector3 v;
        if (!jsonVector3(in.doc, in.doc.node(at), v)) {
            in.takes(at, "[x, y, z] (3 finite numbers)");
            return false;
        }
        out = Value(v);
        return true;
    }
    static void read(Reading& in) {
        if (Value v; item(in, in.node, v)) in.store(v);
    }
};

struct ColorKind : Data<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static constexpr const char* name = "Color";
    static Value get(const FieldDesc&, void* p) { return Value(as<Color>(p)); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::Color) return typeError(f, v);
        as<Color>(p) = v.asColor();
        return {};
    }
    // jsonColor settles which of the accepted spellings was used, so the field's set only ever
    // meets a finished Color.
    static void read(Reading& in) {
        Color col;
        if (!jsonColor(in.doc, in.n, col))
            return in.takes(in.node, "a colour: [r, g, b], [r, g, b, a], \"#RRGGBB\" or \"#RRGGBBAA\"");
        in.store(Value(col));
    }
};

struct QuaternionKind : Data<Quaternion> {
    static constexpr FieldKind kind = FieldKind::Quaternion;
    static constexpr const char* name = "rotation (Euler degrees)";
    // The field holds a quaternion but its value is Euler degrees. Angles read back can differ
    // from those written and still describe the same rotation, so don't compare them to detect a
    // change.
    static Value get(const FieldDesc&, void* p) { return Value(as<Quaternion>(p).eulerAngles()); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::Vector3 || !v.asVector3().isFinite()) return typeError(f, v);
        as<Quaternion>(p) = Quaternion::euler(v.asVector3());
        return {};
    }
    // Reads only the three angles, with Vector3's own checks and messages; turning them into a
    // quaternion is left to set, where script values are converted too.
    static void read(Reading& in) { Vector3Kind::read(in); }
};

struct KeyKind : Data<Key> {
    static constexpr FieldKind kind = FieldKind::Key;
    static constexpr const char* name = "key";
    static constexpr bool wordIsText = true;
    static Value get(const FieldDesc&, void* p) { return Value(std::string(keyName(as<Key>(p)))); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::String) return typeError(f, v);
        // The name is resolved before the field is touched, so an unknown one keeps the key bound
        // so far.
        auto k = keyFromName(v.asString());
        if (!k) return "unknown key name '" + v.asString() + "'";
        as<Key>(p) = *k;
        return {};
    }
    static void read(Reading& in) {
        if (in.n.type != JsonType::String) return in.takes(in.node, "a key name such as \"Space\"");
        // Tested before storing so that the message can quote the name as the file has it; set
        // would refuse it as well, in its own words.
        if (!keyFromName(in.doc.str(in.n)))
            return in.error(in.node, in.what + ": unknown key name " + quoteForMessage(in.doc.str(in.n)));
        in.store(Value(in.doc.str(in.n)));
    }
};

/// An enum stored as its underlying int, written by name (or by index).
struct EnumKind : Data<int> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static constexpr const char* name = "enum";
    static constexpr bool wordIsText = true;
    static Value get(const FieldDesc& f, void* p) {
        int i = as<int>(p);
        // An int outside the names is shown as a number instead of failing. With two names, 1
        // gives the second name and 2 gives the number 2.
        if (i >= 0 && static_cast<std::size_t>(i) < f.enumNames.size()) return Value(f.enumNames[i]);
        return Value(i);
    }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        // -1 stands for "no match" and is caught by the range test below, together with indexes
        // that are too large. A string is looked up only as a name, so the text "1" does not
        // select index 1.
        int idx = -1;
        if (v.kind() == Value::Kind::String) {
            for (std::size_t i = 0; i < f.enumNames.size(); ++i)
                if (f.enumNames[i] == v.asString()) idx = static_cast<int>(i);
        } else if (!toInt(v, idx)) {
            idx = -1;
        }
        if (idx < 0 || static_cast<std::size_t>(idx) >= f.enumNames.size()) {
            std::string names;
            for (const auto& n : f.enumNames)
                names += (names.empty() ? "" : ", ") + n;
            return "field '" + f.name + "': " + v.toString() + " is not one of " + names;
        }
        as<int>(p) = idx;
        return {};
    }
    static void read(Reading& in) {
        const JsonNode& n = in.n;
        // Stays -1 when a string matches no name, which sends an unknown name and a bad index to
        // the same message. Values that are neither a string nor an int leave earlier, with a type
        // message.
        int index = -1;
        if (n.type == JsonType::String) {
            for (std::size_t i = 0; i < in.f.enumNames.size(); ++i)
                if (in.f.enumNames[i] == in.doc.str(n)) index = static_cast<int>(i);
        } else if (!jsonInt(n, index)) {
            return in.takes(in.node, "one of " + joinNames(in.f.enumNames));
        }
        if (index < 0 || static_cast<std::size_t>(index) >= in.f.enumNames.size()) {
            std::string shown = n.type == JsonType::String ? quoteForMessage(in.doc.str(n)) : numberText(n);
            return in.error(in.node, in.what + ": " + shown + " is not one of " + joinNames(in.f.enumNames));
        }
        // Stored as the index already found; set accepts that as readily as a name and checks its
        // range again.
        in.store(Value(index));
    }
};

/// A list of plain items, each read as its item kind reads one and every bad item reported.
template <class T, class Item> struct ListKind : Data<std::vector<T>> {
    static Value get(const FieldDesc&, void* p) { return Value::list(listOf(as<std::vector<T>>(p))); }
    static void read(Reading& in) {
        if (in.n.type != JsonType::Array) return in.takes(in.node, "an array");
        // Checked before reserving and before any entry is read, so an overlong array costs one
        // message and no memory for its items.
        if (in.n.count > kMaxListItems) return in.error(in.node, in.what + " " + listTooLongText(in.n.count));
        std::vector<Value> items;
        items.reserve(in.n.count);
        // The loop carries on past a bad entry so that one load shows all of them, but a single
        // failure keeps the whole list from being stored. A shortened list would shift the indexes
        // of later items.
        bool ok = true;
        for (const JsonMember& m : in.doc.members(in.n)) {
            Value v;
            if (Item::item(in, m.value, v))
                items.push_back(std::move(v));
            else
                ok = false;
        }
        if (ok) in.store(Value::list(std::move(items)));
    }
};

struct FloatListKind : ListKind<float, FloatKind> {
    static constexpr FieldKind kind = FieldKind::FloatList;
    static constexpr const char* name = "float list";
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        const auto& l = v.asList();
        // Converted into a separate vector first: if the third of three entries is a string, the
        // field still holds its previous list, not two new numbers.
        std::vector<float> out(l.size());
        for (std::size_t i = 0; i < l.size(); ++i)
            if (!toFloat(l[i], out[i])) return typeError(f, v);
        as<std::vector<float>>(p) = std::move(out);
        return {};
    }
};

struct IntListKind : ListKind<int, IntKind> {
    static constexpr FieldKind kind = FieldKind::IntList;
    static constexpr const char* name = "int list";
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        const auto& l = v.asList();
        // All or nothing, as for floats: [1, 2.5] is refused as a whole because 2.5 is not an int.
        std::vector<int> out(l.size());
        for (std::size_t i = 0; i < l.size(); ++i)
            if (!toInt(l[i], out[i])) return typeError(f, v);
        as<std::vector<int>>(p) = std::move(out);
        return {};
    }
};

struct StringListKind : ListKind<std::string, StringKind> {
    static constexpr FieldKind kind = FieldKind::StringList;
    static constexpr const char* name = "string list";
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        std::vector<std::string> out;
        for (const auto& e : v.asList()) {
            // Entries must already be strings; numbers are not turned into text.
            if (e.kind() != Value::Kind::String) return typeError(f, v);
            out.push_back(e.asString());
        }
        as<std::vector<std::string>>(p) = std::move(out);
        return {};
    }
};

struct Vector3ListKind : ListKind<Vector3, Vector3Kind> {
    static constexpr FieldKind kind = FieldKind::Vector3List;
    static constexpr const char* name = "Vector3 list";
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        std::vector<Vector3> out;
        for (const auto& e : v.asList()) {
            // One non-finite vector refuses the whole list, the same rule a single Vector3 field
            // follows.
            if (e.kind() != Value::Kind::Vector3 || !e.asVector3().isFinite()) return typeError(f, v);
            out.push_back(e.asVector3());
        }
        as<std::vector<Vector3>>(p) = std::move(out);
        return {};
    }
};

/// References: read once every object exists; a copy's references point at the copies.
struct References {
    // afterObjects is true because a reference may name an object that stands later in the level
    // file, so it can be resolved only when all of them exist.
    static constexpr bool afterObjects = true, scriptSets = true, wordIsText = false;
};

/// One reference, to an object or to a component (Ref<T> holds one Handle either way).
struct OneRef : References {
    static constexpr RefShape refs = RefShape::One;
    // Even a component reference is shown as the object that owns the component, so the value can
    // be passed straight back to set, which searches that object again.
    static Value get(const FieldDesc&, void* p) { return Value::object(ownerOf(refHandle(p))); }
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::Object && !v.isNone()) return typeError(f, v);
        SceneObject* o = v.isNone() ? nullptr : v.asObject();
        // Both an explicit none and an object value that yields no pointer clear the reference;
        // neither counts as an error.
        if (!o) {
            refHandle(p) = {};
            return {};
        }
        if (f.kind == FieldKind::ObjectRef) {
            refHandle(p) = o->handle();
            return {};
        }
        // The value names only an object, so the component is picked here. If the object has
        // several that fit, the reference goes to the first, whichever one it held before.
        Component* target = findAccepted(f, o);
        if (!target) return "'" + o->path() + "' has no " + f.refType;
        refHandle(p) = target->handle();
        return {};
    }
    // The copy still points at the source's target after this; remap has to follow to lead it to
    // the copied object.
    static void copy(const FieldDesc&, void* d, void* s) { refHandle(d) = refHandle(s); }
    static void remap(const FieldDesc&, void* p, const RefRemap& copies) {
        Handle& h = refHandle(p);
        // Handles for which copyOf gives nothing stay as they are. A reference to a copied child
        // moves to the child's copy, while one to an object outside the copied group keeps its
        // target.
        if (Object* o = copies.copyOf(h)) h = o->handle();
    }
    static void read(Reading& in) {
        bool ok = true;
        SceneObject* o = in.reference(in.node, ok);
        // A null in the file reaches this with ok still true and is stored as an unset reference;
        // a failed lookup also gives nullptr but must not wipe the field.
        if (ok) in.store(Value::object(o));
    }
};

struct ObjectRefKind : OneRef {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static constexpr const char* name = "object reference";
};

struct ComponentRefKind : OneRef {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static constexpr const char* name = "component reference";
};

/// A list of references; set takes every entry or none.
struct RefList : References {
    static constexpr RefShape refs = RefShape::List;
    static std::string set(const FieldDesc& f, void* p, const Value& v) {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        const auto& l = v.asList();
        // First pass: resolve and check the entries without touching the field. The component
        // pointers are kept here so that the second pass has nothing left that could be refused.
        std::vector<Component*> comps(l.size(), nullptr);
        for (std::size_t i = 0; i < l.size(); ++i) {
            // A none entry keeps its slot as an empty reference, so the other entries keep their
            // indexes.
            if (l[i].isNone()) continue;
            if (l[i].kind() != Value::Kind::Object) return typeError(f, v);
            if (f.kind == FieldKind::ComponentRefList && l[i].asObject()) {
                comps[i] = findAccepted(f, l[i].asObject());
                if (!comps[i]) return "'" + l[i].asObject()->path() + "' has no " + f.refType;
            }
        }
        if (f.kind == FieldKind::ObjectRefList) {
            auto& out = as<std::vector<Ref<SceneObject>>>(p);
            out.clear();
            for (const auto& e : l)
                out.emplace_back(e.isNone() ? nullptr : e.asObject());
        } else {
            // Resized before writing, because listSet addresses slots by index. Unset entries are
            // written as nullptr too, which clears whatever an old slot referred to.
            f.listResize(p, l.size());
            for (std::size_t i = 0; i < l.size(); ++i)
                f.listSet(p, i, comps[i]);
        }
        return {};
    }
    static void read(Reading& in) {
        if (in.n.type != JsonType::Array) return in.refError(in.node, "an array of references");
        if (in.n.count > kMaxListItems) return in.error(in.node, in.what + " " + listTooLongText(in.n.count));
        std::vector<Value> items;
        items.reserve(in.n.count);
        bool ok = true;
        // One value is pushed per entry, even for a failed one, and the shared flag decides
        // afterwards. ["a", null, "b"] gives three slots with the middle one unset.
        for (const JsonMember& m : in.doc.members(in.n))
            items.push_back(Value::object(in.reference(m.value, ok)));
        if (ok) in.store(Value::list(std::move(items)));
    }
};

struct ObjectRefListKind : RefList {
    static constexpr FieldKind kind = FieldKind::ObjectRefList;
    static constexpr const char* name = "object reference list";
    static Value get(const FieldDesc&, void* p) {
        std::vector<Value> l;
        // The result has as many entries as the field, empty references included, so indexes in
        // the value match those in the field.
        for (const auto& r : as<std::vector<Ref<SceneObject>>>(p))
            l.push_back(Value::object(r.get()));
        return Value::list(std::move(l));
    }
    static void copy(const FieldDesc&, void* d, void* s) {
        as<std::vector<Ref<SceneObject>>>(d) = as<std::vector<Ref<SceneObject>>>(s);
    }
    static void remap(const FieldDesc&, void* p, const RefRemap& copies) {
        // The static_cast relies on a copied scene object being a scene object too: the handles in
        // this list name nothing else.
        for (auto& r : as<std::vector<Ref<SceneObject>>>(p))
            if (Object* o = copies.copyOf(r.handle())) r = static_cast<SceneObject*>(o);
    }
};

/// A std::vector<Ref<T>>, reached through the field's list functions (T is the field's own).
struct ComponentRefListKind : RefList {
    static constexpr FieldKind kind = FieldKind::ComponentRefList;
    static constexpr const char* name = "component reference list";
    static Value get(const FieldDesc& f, void* p) {
        std::vector<Value> l;
        // The element type is unknown here, so entries come out as bare handles and ownerOf turns
        // each into its object.
        for (std::size_t i = 0, n = f.listSize(p); i < n; ++i)
            l.push_back(Value::object(ownerOf(f.listGet(p, i))));
        return Value::list(std::move(l));
    }
    // Goes entry by entry because the vector's type is known only to the field's list functions. A
    // source handle that no longer resolves becomes an empty slot in the copy, and the list keeps
    // its length.
    static void copy(const FieldDesc& f, void* d, void* s) {
        std::size_t n = f.listSize(s);
        f.listResize(d, n);
        for (std::size_t i = 0; i < n; ++i) {
            Object* o = HandleTable::lookup(f.listGet(s, i));
            f.listSet(d, i, dynamic_cast<Component*>(o));
        }
    }
    static void remap(const FieldDesc& f, void* p, const RefRemap& copies) {
        // Only entries with a copy are rewritten. The cast holds because these handles name
        // components, and the copy of a component is a component.
        for (std::size_t i = 0, n = f.listSize(p); i < n; ++i)
            if (Object* o = copies.copyOf(f.listGet(p, i))) f.listSet(p, i, static_cast<Component*>(o));
    }
};

/// An event list is a list of calls: { "target": REF, "call": "Type.handler", "arg": constant }.
void readEvents(const FieldDesc& fd, Component& c, LevelRead& r, std::uint32_t node) {
    const JsonDoc& doc = r.doc;
    const JsonNode& n = doc.node(node);
    const std::string what = "event '" + fd.name + "' of " + c.typeInfo().name;
    // The key used by fail, which captures it by reference. It starts as the list's node for
    // errors about the list itself and moves on to each call in the loop.
    std::uint32_t callNode = node;
    // Keyed by the call, so copies of a template repeat nothing but two calls are two messages.
    auto fail = [&](const JsonNode& at, const std::string& text) {
        r.error(static_cast<int>(at.line), what + ": " + text, callNode);
    };
    if (n.type != JsonType::Array) return fail(n, std::string("takes an array of calls, not ") + jsonTypeName(n));

    EventList events;
    // Cleared by any problem in any call. The loop still goes on to the next call, so all faulty
    // calls are reported, but the field is then left alone.
    bool ok = true;
    for (const JsonMember& cm : doc.members(n)) {
        callNode = cm.value;
        const JsonNode& call = doc.value(cm);
        if (call.type != JsonType::Object) {
            fail(call, std::string("a call is { \"target\", \"call\", \"arg\" }, not ") + jsonTypeName(call));
            ok = false;
            continue;
        }
        // Pointers to the members found, so that keys may come in any order and a missing one
        // shows up as nullptr after the loop.
        const JsonMember *target = nullptr, *fn = nullptr, *arg = nullptr;
        for (const JsonMember& m : doc.objectMembers(call)) {
            std::string_view k = doc.key(m);
            if (k == "target")
                target = &m;
            else if (k == "call")
                fn = &m;
            else if (k == "arg")
                arg = &m;
            else {
                // Reported at the key's own line, not the value's. The rest of the call is still
                // checked, so its other mistakes show up in the same load.
                r.error(static_cast<int>(m.keyLine), what + ": unknown key " + quoteForMessage(k), callNode);
                ok = false;
            }
        }
        if (!target || !fn) {
            fail(call, "a call needs \"target\" and \"call\"");
            ok = false;
            continue;
        }
        const JsonNode& fv = doc.value(*fn);
        std::string_view callText = doc.str(fv);
        // Splits at the first dot: "Door.open" has it at 4, giving type "Door" and handler "open".
        // A dot in first place (".open") or last place ("Door.", 4 + 1 being its size) would leave
        // one half empty and is refused.
        const std::size_t dot = callText.find('.');
        if (fv.type != JsonType::String || dot == std::string_view::npos || dot == 0 || dot + 1 == callText.size()) {
            fail(fv, "\"call\" is \"Type.handler\", not " +
                         (fv.type == JsonType::String ? quoteForMessage(callText) : std::string(jsonTypeName(fv))));
            ok = false;
            continue;
        }
        std::string_view typeName = callText.substr(0, dot), handlerName = callText.substr(dot + 1);
        // The type and handler are checked before the target, so a misspelt call is reported even
        // if its target is wrong too.
        const TypeInfo* ti = TypeRegistry::find(typeName);
        if (!ti) {
            fail(fv, "unknown component type " + quoteForMessage(typeName));
            ok = false;
            continue;
        }
        const HandlerDesc* h = ti->handler(handlerName);
        if (!h) {
            fail(fv, ti->name + " has no handler " + quoteForMessage(handlerName));
            ok = false;
            continue;
        }
        const JsonNode& tv = doc.value(*target);
        if (tv.type != JsonType::String) {
            fail(tv, std::string("\"target\" is a reference, not ") + jsonTypeName(tv));
            ok = false;
            continue;
        }
        SceneObject* to = r.lookup(target->value);
        // As in Reading::reference, no message is added here; clearing ok is enough to hold back
        // the list.
        if (!to) {
            ok = false;
            continue;
        }
        // Checked while loading, so a call that names a component its target does not have is
        // reported with its line in the file.
        if (!to->getComponent(typeName)) {
            fail(tv, quoteForMessage(doc.str(tv)) + " has no " + ti->name);
            ok = false;
            continue;
        }
        EventCall ec;
        // The call keeps the object and the names, not a component pointer. Redirecting a copied
        // call therefore means changing only its target.
        ec.target = to;
        ec.component = ti->name;
        ec.handler = h->name;
        // An absent "arg" is allowed for every handler, whatever it takes; hasArg then stays
        // unset.
        if (arg) {
            const JsonNode& av = doc.value(*arg);
            const std::string takes = ti->name + "." + h->name + " takes ";
            // Each branch sets ec.arg only if the constant fits the handler and otherwise reports.
            // An argument that is still none after the switch is thus the sign of failure.
            switch (h->arg) {
            case HandlerDesc::Arg::None:
                fail(av, ti->name + "." + h->name + " takes no argument");
                break;
            case HandlerDesc::Arg::Bool:
                if (av.type == JsonType::Bool)
                    ec.arg = Value(av.b);
                else
                    fail(av, takes + "true or false, not " + jsonTypeName(av));
                break;
            case HandlerDesc::Arg::Int: {
                int i = 0;
                // A number can fail here as well, so the message shows the number itself: 2.5
                // gives "takes an int, not 2.5", whereas a string is named by its type.
                if (jsonInt(av, i))
                    ec.arg = Value(i);
                else
                    fail(av, takes + "an int, not " + (av.isNumber() ? numberText(av) : jsonTypeName(av)));
                break;
            }
            case HandlerDesc::Arg::Float: {
                float x = 0;
                if (jsonFloat(av, x))
                    ec.arg = Value(x);
                else
                    fail(av, takes + "a float, not " + (av.isNumber() ? numberText(av) : jsonTypeName(av)));
                break;
            }
            case HandlerDesc::Arg::String:
                if (av.type == JsonType::String)
                    ec.arg = Value(doc.str(av));
                else
                    fail(av, takes + "a string, not " + jsonTypeName(av));
                break;
            case HandlerDesc::Arg::Vector3: {
                Vector3 v;
                if (jsonVector3(doc, av, v))
                    ec.arg = Value(v);
                else
                    fail(av, takes + "[x, y, z] (3 finite numbers), not " + jsonTypeName(av));
                break;
            }
            // Refused whatever the constant is: ec.arg stays none, so the call is dropped by the
            // test after the switch.
            case HandlerDesc::Arg::Object:
                fail(av, takes + "an object; a call cannot pass a constant one");
                break;
            }
            if (ec.arg.isNone()) {
                ok = false;
                continue;
            }
            ec.hasArg = true;
        }
        events.push_back(std::move(ec));
    }
    // Written straight to the field's address because EventsKind::set refuses every value. An
    // empty array passes with ok true and clears the event.
    if (ok) *static_cast<EventList*>(fd.addr(c)) = std::move(events);
}

/// A UI event's calls: level data only, read once every object exists (calls name targets).
struct EventsKind : References {
    static constexpr FieldKind kind = FieldKind::Events;
    static constexpr const char* name = "event list";
    static constexpr RefShape refs = RefShape::None; // targets are named by calls, not as paths
    static constexpr bool scriptSets = false;
    static Value get(const FieldDesc&, void* p) {
        std::vector<Value> l;
        // Builds text for display, such as "Hall/Door:Door.open", with "none" for a target that is
        // gone. The argument is left out, and the text cannot be passed back to set.
        for (const auto& e : as<EventList>(p))
            l.emplace_back((e.target ? e.target->path() : std::string("none")) + ":" + e.component + "." + e.handler);
        return Value::list(std::move(l));
    }
    static std::string set(const FieldDesc&, void*, const Value&) { return "event lists are set by level files only"; }
    // Takes the source's targets as they are; remap then moves those that were copied along, by
    // the same rule as for references.
    static void copy(const FieldDesc&, void* d, void* s) { as<EventList>(d) = as<EventList>(s); }
    static void remap(const FieldDesc&, void* p, const RefRemap& copies) {
        for (auto& e : as<EventList>(p))
            if (Object* o = copies.copyOf(e.target.handle())) e.target = static_cast<SceneObject*>(o);
    }
    static void read(Reading& in) { readEvents(in.f, in.c, in.r, in.node); }
};

// ---- the table --------------------------------------------------------------------------------

template <class K> void readKind(const FieldDesc& f, Component& c, LevelRead& r, std::uint32_t node) {
    // Gives the kinds' read functions the plain signature the table stores, and makes the Reading
    // that lasts for just this one value.
    Reading in(f, c, r, node);
    K::read(in);
}

// Filled by position, so the order here must match the members of FieldKindOps. The functions are
// static, inherited ones included, which makes their addresses ordinary function pointers.
template <class K> constexpr FieldKindOps row() {
    return {K::kind, K::name, K::refs,  K::afterObjects, K::scriptSets, K::wordIsText,
            &K::get, &K::set, &K::copy, &K::remap,       &readKind<K>};
}

// A row's position is its FieldKind value. A new kind needs its enum value, its struct and a row
// at the same position; the assertions below stop the build if the count or the order is off.
constexpr FieldKindOps kKinds[] = {
    row<BoolKind>(),
    row<IntKind>(),
    row<FloatKind>(),
    row<StringKind>(),
    row<Vector3Kind>(),
    row<ColorKind>(),
    row<QuaternionKind>(),
    row<KeyKind>(),
    row<EnumKind>(),
    row<ObjectRefKind>(),
    row<ComponentRefKind>(),
    row<ObjectRefListKind>(),
    row<ComponentRefListKind>(),
    row<FloatListKind>(),
    row<IntListKind>(),
    row<StringListKind>(),
    row<Vector3ListKind>(),
    row<EventsKind>(),
};

// Evaluated while compiling. Without it, two swapped rows of the right count would build and then
// treat a field's memory as the wrong type.
constexpr bool rowsInKindOrder() {
    for (int i = 0; i < kFieldKindCount; ++i)
        if (static_cast<int>(kKinds[i].kind) != i) return false;
    return true;
}
static_assert(std::size(kKinds) == kFieldKindCount, "every field kind needs its row");
static_assert(rowsInKindOrder(), "rows are in FieldKind order");

} // namespace

const FieldKindOps& fieldKind(FieldKind k) {
    // No range check: k must be one of the enum's real kinds. The reference stays valid for the
    // whole program, as the table is a constant.
    return kKinds[static_cast<int>(k)];
}

} // namespace sw
