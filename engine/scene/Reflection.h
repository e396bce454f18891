#pragma once
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/FieldKinds.h"
#include "engine/scene/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sw {

class Component;
class SceneObject;

/// One call of a UI event list: `{ "target": "Crane", "call": "CraneController.kolukaldir", "arg": 1 }`.
struct EventCall {
    Ref<SceneObject> target;
    std::string component; ///< component type name on the target
    std::string handler;   ///< handler name of that component
    Value arg;             ///< constant argument; None: pass the event's own value
    bool hasArg = false;
};
/// A UI event field: the calls made, in order, when the event fires.
using EventList = std::vector<EventCall>;

/// Invokes every call of `events`, passing each call's constant arg or else `eventValue`.
/// Missing targets are skipped; a missing handler is logged once per call.
void invokeEvents(const EventList& events, const Value& eventValue = {});

const char* fieldKindName(FieldKind k);

/// One described field of a component type. `addr` gives the member inside a component of
/// the described type; generic code (loader, runner, clone, inspector) works through it.
struct FieldDesc {
    std::string name;
    FieldKind kind{};
    /// Private state: readable by scripts and the inspector, never set by level files or `set`.
    bool readOnly = false;
    /// For component references: the referenced type's name and a test that a component is one.
    std::string refType;
    std::function<bool(const Component&)> accepts;
    /// For enums: the names of values 0, 1, 2, …
    std::vector<std::string> enumNames;
    std::function<void*(Component&)> addr;
    /// For component-reference lists: element access on the vector at `addr`.
    std::function<std::size_t(void*)> listSize;
    std::function<void(void*, std::size_t)> listResize;
    std::function<Handle(void*, std::size_t)> listGet;
    std::function<void(void*, std::size_t, Component*)> listSet;
    /// Optional extra rule on values written through setField (loader, `set`): returns an
    /// error text (callers name the field), empty when the value is acceptable.
    std::function<std::string(const Value&)> check;
    /// A reference the component works without (the step that needs it is skipped): leaving
    /// it unset is not worth a warning from `siteworks validate`.
    bool optional = false;

    bool isReference() const { return fieldKind(kind).refs != RefShape::None; }
};

/// A handler (callable from UI events and scripts) or a message (sendMessage).
struct HandlerDesc {
    enum class Arg { None, Bool, Int, Float, String, Vector3, Object };
    std::string name;
    Arg arg = Arg::None;
    bool isMessage = false;
    std::function<void(Component&, const Value&)> invoke;
};
const char* handlerArgName(HandlerDesc::Arg a);

/// Everything known about one component type.
struct TypeInfo {
    /// Per-frame hooks a type overrides (bits of `hooks`): the scene walks only those.
    static constexpr unsigned kPhysicsHook = 1, kFrameHook = 2, kLateHook = 4, kAllHooks = 7;

    std::string name;
    /// Which of onPhysicsStep, onFrame and onLateFrame the type (or a base) overrides.
    unsigned hooks = kAllHooks;
    std::function<std::unique_ptr<Component>()> create;
    /// A full copy (fields and private state), with engine state fresh; references still
    /// point where the source's did.
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldDesc> fields;
    std::vector<HandlerDesc> handlers;
    /// Optional level-data check the loader runs once per placed component after references
    /// resolve: each text it appends is a warning (data that loads but plays wrongly).
    std::function<void(const Component&, std::vector<std::string>&)> dataWarnings;
    /// What one scene may hold of a costly kind (dynamic bodies): the loader refuses a scene
    /// whose components `counts` more than `limit` times, naming the first one past it.
    struct Budget {
        std::string what; ///< plural, for the message ("dynamic bodies")
        std::size_t limit = 0;
        std::function<bool(const Component&)> counts;
    };
    std::optional<Budget> budget;

    const FieldDesc* field(std::string_view n) const;
    const HandlerDesc* handler(std::string_view n) const;
    const HandlerDesc* message(std::string_view n) const;
    /// The field's value on a freshly constructed component (its default).
    Value defaultValue(const FieldDesc& f) const;
};

/// Reads a field as a Value (references as objects, lists as lists, keys and enums as names).
Value getField(const FieldDesc& f, Component& c);
/// Sets a field from a Value. References take Value::object (nullptr unsets); a component
/// reference takes the first component on that object the field accepts. Numbers convert
/// between int and float where no precision is lost; keys and enums take their names.
/// Returns an error text, empty on success. Ignores readOnly (callers check it).
std::string setField(const FieldDesc& f, Component& c, const Value& v);
/// Copies a field's value from one component to another of the same type.
void copyField(const FieldDesc& f, Component& dst, Component& src);

/// The process-wide table of component types, filled by SW_REGISTER_COMPONENT.
class TypeRegistry {
  public:
    static void add(const TypeInfo* info);
    static const TypeInfo* find(std::string_view name);
    static const std::vector<const TypeInfo*>& all();
};

template <class T> const TypeInfo& typeInfoOf();

/// Builds a TypeInfo from a component's static describe(TypeBuilder<T>&).
template <class T> class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A public field that level files and `set` may write.
    template <class C, class M> TypeBuilder& field(std::string_view name, M C::*member) {
        add<C, M>(name, member, false, {});
        return *this;
    }
    /// Private state: readable by `expect` and the inspector only.
    template <class C, class M> TypeBuilder& state(std::string_view name, M C::*member) {
        add<C, M>(name, member, true, {});
        return *this;
    }
    /// An enum field stored as its underlying integer, written by name.
    template <class C, class M>
    TypeBuilder& enumField(std::string_view name, M C::*member, std::vector<std::string> names, bool readOnly = false) {
        static_assert(std::is_enum_v<M> && sizeof(M) == sizeof(int), "enum fields need an int-sized enum");
        add<C, M>(name, member, readOnly, std::move(names));
        return *this;
    }
    /// A handler UI events and `call` can invoke: void f(), or void f(ARG) with ARG bool,
    /// int, float, std::string/const std::string&, Vector3/const Vector3&, or SceneObject*.
    template <class C, class... A> TypeBuilder& handler(std::string_view name, void (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "handlers take at most one argument");
        addHandler(name, fn, false);
        return *this;
    }
    /// A message receiver for sendMessage (same signatures as handlers).
    template <class C, class... A> TypeBuilder& message(std::string_view name, void (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "messages take at most one argument");
        addHandler(name, fn, true);
        return *this;
    }
    /// Sets the type's level-data check (see TypeInfo::dataWarnings).
    TypeBuilder& warnings(std::function<void(const T&, std::vector<std::string>&)> check) {
        info_.dataWarnings = [check = std::move(check)](const Component& c, std::vector<std::string>& out) {
            check(static_cast<const T&>(c), out);
        };
        return *this;
    }
    /// Sets the type's per-scene budget (see TypeInfo::budget).
    TypeBuilder& budget(std::string what, std::size_t limit, std::function<bool(const T&)> counts) {
        info_.budget = TypeInfo::Budget{std::move(what), limit, [counts = std::move(counts)](const Component& c) {
                                            return counts(static_cast<const T&>(c));
                                        }};
        return *this;
    }
    /// Marks the field declared last as a reference that may stay unset (no validate warning).
    TypeBuilder& optional() {
        info_.fields.back().optional = true;
        return *this;
    }
    /// Adds a rule to the field declared last; values it rejects are errors for the loader and `set`.
    TypeBuilder& check(std::function<std::string(const Value&)> rule) {
        info_.fields.back().check = std::move(rule);
        return *this;
    }

private:
    template <class C, class M>
    void add(std::string_view name, M C::*member, bool readOnly, std::vector<std::string> enumNames) {
        static_assert(std::is_base_of_v<C, T>, "member of another class");
        FieldDesc f;
        f.name = name;
        f.readOnly = readOnly;
        f.enumNames = std::move(enumNames);
        f.addr = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        f.kind = FieldType<M>::kind;
        if constexpr (requires { typename FieldType<M>::Target; }) {
            using R = typename FieldType<M>::Target;
            static_assert(std::is_base_of_v<Component, R>, "Ref to a non-component");
            f.refType = R::kTypeName;
            f.accepts = [](const Component& c) { return dynamic_cast<const R*>(&c) != nullptr; };
            if constexpr (FieldType<M>::kind == FieldKind::ComponentRefList) {
                f.listSize = [](void* p) { return static_cast<M*>(p)->size(); };
                f.listResize = [](void* p, std::size_t n) { static_cast<M*>(p)->resize(n); };
                f.listGet = [](void* p, std::size_t i) { return (*static_cast<M*>(p))[i].handle(); };
                f.listSet = [](void* p, std::size_t i, Component* c) {
                    (*static_cast<M*>(p))[i] = Ref<R>(c ? dynamic_cast<R*>(c) : nullptr);
                };
            }
        }
        info_.fields.push_back(std::move(f));
    }

    template <class C> void addHandler(std::string_view name, void (C::*fn)(), bool isMessage) {
        static_assert(std::is_base_of_v<C, T>, "handler of another class");
        HandlerDesc h;
        h.name = name;
        h.isMessage = isMessage;
        h.arg = HandlerDesc::Arg::None;
        h.invoke = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
        info_.handlers.push_back(std::move(h));
    }
    template <class C, class A> void addHandler(std::string_view name, void (C::*fn)(A), bool isMessage) {
        static_assert(std::is_base_of_v<C, T>, "handler of another class");
        using Raw = std::remove_cvref_t<A>;
        HandlerDesc h;
        h.name = name;
        h.isMessage = isMessage;
        if constexpr (std::is_same_v<Raw, bool>)
            h.arg = HandlerDesc::Arg::Bool;
        else if constexpr (std::is_same_v<Raw, int>)
            h.arg = HandlerDesc::Arg::Int;
        else if constexpr (std::is_same_v<Raw, float>)
            h.arg = HandlerDesc::Arg::Float;
        else if constexpr (std::is_same_v<Raw, std::string>)
            h.arg = HandlerDesc::Arg::String;
        else if constexpr (std::is_same_v<Raw, Vector3>)
            h.arg = HandlerDesc::Arg::Vector3;
        else if constexpr (std::is_same_v<Raw, SceneObject*>)
            h.arg = HandlerDesc::Arg::Object;
        else
            static_assert(sizeof(Raw) == 0, "unsupported handler argument");
        h.invoke = [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(convertArg<Raw>(v)); };
        info_.handlers.push_back(std::move(h));
    }

    template <class Raw> static Raw convertArg(const Value& v) {
        if constexpr (std::is_same_v<Raw, bool>) {
            if (v.kind() == Value::Kind::Bool) return v.asBool();
            return v.isNumber() && v.asNumber() != 0;
        } else if constexpr (std::is_same_v<Raw, int>) {
            if (v.kind() == Value::Kind::Bool) return v.asBool() ? 1 : 0;
            return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
        } else if constexpr (std::is_same_v<Raw, float>) {
            if (v.kind() == Value::Kind::Bool) return v.asBool() ? 1.0f : 0.0f;
            return v.isNumber() ? static_cast<float>(v.asNumber()) : 0.0f;
        } else if constexpr (std::is_same_v<Raw, std::string>) {
            return v.kind() == Value::Kind::String ? v.asString() : v.toString();
        } else if constexpr (std::is_same_v<Raw, Vector3>) {
            return v.kind() == Value::Kind::Vector3 ? v.asVector3() : Vector3{};
        } else {
            return v.kind() == Value::Kind::Object ? v.asObject() : nullptr;
        }
    }

    TypeInfo& info_;
};

template <class T> const TypeInfo& typeInfoOf() {
    static const TypeInfo* info = [] {
        auto* ti = new TypeInfo();
        ti->name = T::kTypeName;
        ti->create = [] { return std::unique_ptr<Component>(new T()); };
        // A hook the type never overrides resolves to the engine's own empty one.
        using Plain = void (Component::*)();
        ti->hooks = (std::is_same_v<decltype(&T::onPhysicsStep), Plain> ? 0 : TypeInfo::kPhysicsHook) |
                    (std::is_same_v<decltype(&T::onFrame), Plain> ? 0 : TypeInfo::kFrameHook) |
                    (std::is_same_v<decltype(&T::onLateFrame), Plain> ? 0 : TypeInfo::kLateHook);
        if constexpr (std::is_copy_constructible_v<T>) {
            ti->clone = [](const Component& src) {
                return std::unique_ptr<Component>(new T(static_cast<const T&>(src)));
            };
        } else {
            ti->clone = [ti](const Component& src) {
                std::unique_ptr<Component> c = ti->create();
                for (const FieldDesc& f : ti->fields)
                    copyField(f, *c, const_cast<Component&>(src));
                return c;
            };
        }
        TypeBuilder<T> b(*ti);
        T::describe(b);
        return ti;
    }();
    return *info;
}

template <class T> struct ComponentRegistrar {
    ComponentRegistrar() { TypeRegistry::add(&typeInfoOf<T>()); }
};

} // namespace sw

/// Inside a component class: its type name, its TypeInfo and the describe() declaration.
#define SW_COMPONENT(T)                                                                                                \
  public:                                                                                                              \
    static constexpr std::string_view kTypeName = #T;                                                                  \
    const ::sw::TypeInfo& typeInfo() const override {                                                                  \
        return ::sw::typeInfoOf<T>();                                                                                  \
    }                                                                                                                  \
    static void describe(::sw::TypeBuilder<T>& t);                                                                     \
                                                                                                                       \
  private:

/// In the component's source file: makes the type known to level files and scripts.
#define SW_REGISTER_COMPONENT(T) static const ::sw::ComponentRegistrar<T> swRegistrar_##T{};
