/*
 * Runtime side of the component type descriptions: looks up fields, handlers and types by name,
 * and reads, writes and copies fields without knowing the component's C++ type. Field access pairs
 * the descriptor's `addr`, which finds the member, with the `fieldKind` table entry, which handles
 * that member's type. Event calls go from target object to component to handler by name at each
 * firing. Types enter one shared table, whose pointers are stored without taking ownership.
 */
#include "engine/scene/Reflection.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace sw {

const char* fieldKindName(FieldKind k) {
    return fieldKind(k).name;
}

const char* handlerArgName(HandlerDesc::Arg a) {
    switch (a) {
    case HandlerDesc::Arg::None: return "none";
    case HandlerDesc::Arg::Bool: return "bool";
    case HandlerDesc::Arg::Int: return "int";
    case HandlerDesc::Arg::Float: return "float";
    case HandlerDesc::Arg::String: return "string";
    case HandlerDesc::Arg::Vector3: return "Vector3";
    case HandlerDesc::Arg::Object: return "object";
    }
    return "?";
}

const FieldDesc* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
// Handlers and messages share one list, so `isMessage` keeps a message from being found as a
// handler of the same name.
const HandlerDesc* TypeInfo::handler(std::string_view n) const {
    for (const auto& h : handlers)
        if (!h.isMessage && h.name == n) return &h;
    return nullptr;
}
const HandlerDesc* TypeInfo::message(std::string_view n) const {
    for (const auto& h : handlers)
        if (h.isMessage && h.name == n) return &h;
    return nullptr;
}
Value TypeInfo::defaultValue(const FieldDesc& f) const {
    std::unique_ptr<Component> proto = create();
    return getField(f, *proto);
}

Value getField(const FieldDesc& f, Component& c) {
    return fieldKind(f.kind).get(f, f.addr(c));
}

std::string setField(const FieldDesc& f, Component& c, const Value& v) {
    // The rule runs before the write, so a rejected value leaves the field untouched and
    // `fieldsWritten` uncalled.
    if (f.check)
        if (std::string e = f.check(v); !e.empty()) return e;
    std::string err = fieldKind(f.kind).set(f, f.addr(c), v);
    // Colliders and other cached state re-read their fields only when told.
    if (err.empty()) c.fieldsWritten();
    return err;
}

void copyField(const FieldDesc& f, Component& dst, Component& src) {
    fieldKind(f.kind).copy(f, f.addr(dst), f.addr(src));
}

void invokeEvents(const EventList& events, const Value& eventValue) {
    for (const EventCall& e : events) {
        SceneObject* target = e.target.get();
        if (!target) continue;
        Component* c = target->getComponent(e.component);
        const HandlerDesc* h = c ? c->typeInfo().handler(e.handler) : nullptr;
        if (!h) {
            Log::error("event call " + e.component + "." + e.handler + " has no receiver on '" + target->path() + "'");
            continue;
        }
        // `hasArg` decides, not the value: a constant 0 is still passed when the event carries 1.
        h->invoke(*c, e.hasArg ? e.arg : eventValue);
    }
}

namespace {
std::vector<const TypeInfo*>& registry() {
    // A function-local static is built on first use, so registrars running during static
    // initialization in other source files can't reach it too early.
    static std::vector<const TypeInfo*> r;
    return r;
}
} // namespace

void TypeRegistry::add(const TypeInfo* info) {
    // Adding the same pointer again is silent; a different TypeInfo with a taken name is logged
    // and the first stays.
    for (const TypeInfo* t : registry())
        if (t == info) return;
    for (const TypeInfo* t : registry())
        if (t->name == info->name) {
            Log::error("component type '" + info->name + "' registered twice");
            return;
        }
    registry().push_back(info);
}
const TypeInfo* TypeRegistry::find(std::string_view name) {
    for (const TypeInfo* t : registry())
        if (t->name == name) return t;
    return nullptr;
}
const std::vector<const TypeInfo*>& TypeRegistry::all() { return registry(); }

} // namespace sw
