#include "engine/scene/Reflection.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <limits>

namespace sw {

const char* fieldKindName(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "string";
    case FieldKind::Vector3:
        return "Vector3";
    case FieldKind::Color:
        return "Color";
    case FieldKind::Quaternion:
        return "rotation (Euler degrees)";
    case FieldKind::Key:
        return "key";
    case FieldKind::Enum:
        return "enum";
    case FieldKind::ObjectRef:
        return "object reference";
    case FieldKind::ComponentRef:
        return "component reference";
    case FieldKind::ObjectRefList:
        return "object reference list";
    case FieldKind::ComponentRefList:
        return "component reference list";
    case FieldKind::FloatList:
        return "float list";
    case FieldKind::IntList:
        return "int list";
    case FieldKind::StringList:
        return "string list";
    case FieldKind::Vector3List:
        return "Vector3 list";
    case FieldKind::Events:
        return "event list";
    }
    return "?";
}

const char* handlerArgName(HandlerDesc::Arg a) {
    switch (a) {
    case HandlerDesc::Arg::None:
        return "none";
    case HandlerDesc::Arg::Bool:
        return "bool";
    case HandlerDesc::Arg::Int:
        return "int";
    case HandlerDesc::Arg::Float:
        return "float";
    case HandlerDesc::Arg::String:
        return "string";
    case HandlerDesc::Arg::Vector3:
        return "Vector3";
    case HandlerDesc::Arg::Object:
        return "object";
    }
    return "?";
}

const FieldDesc* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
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

namespace {
SceneObject* ownerOf(Handle h) {
    Object* o = HandleTable::lookup(h);
    if (!o) return nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(o)) return so;
    if (auto* c = dynamic_cast<Component*>(o)) return &c->object();
    return nullptr;
}
Handle& refHandle(void* p) {
    // Every Ref<T> holds exactly one Handle and nothing else.
    static_assert(sizeof(Ref<Component>) == sizeof(Handle));
    return *static_cast<Handle*>(p);
}
template <class T> const std::vector<T>& vec(void* p) {
    return *static_cast<std::vector<T>*>(p);
}
template <class T> std::vector<T>& mvec(void* p) {
    return *static_cast<std::vector<T>*>(p);
}

bool toFloat(const Value& v, float& out) {
    if (!v.isNumber()) return false;
    double d = v.asNumber();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}
bool toInt(const Value& v, int& out) {
    if (!v.isNumber()) return false;
    double d = v.asNumber();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(d);
    return true;
}
Component* findAccepted(const FieldDesc& f, SceneObject* o) {
    for (const auto& c : o->components())
        if (f.accepts(*c)) return c.get();
    return nullptr;
}
std::string typeError(const FieldDesc& f, const Value& v) {
    return std::string("field '") + f.name + "' takes a " + fieldKindName(f.kind) + ", not " + v.toString();
}
} // namespace

Value getField(const FieldDesc& f, Component& c) {
    void* p = f.addr(c);
    switch (f.kind) {
    case FieldKind::Bool:
        return Value(*static_cast<bool*>(p));
    case FieldKind::Int:
        return Value(*static_cast<int*>(p));
    case FieldKind::Float:
        return Value(*static_cast<float*>(p));
    case FieldKind::String:
        return Value(*static_cast<std::string*>(p));
    case FieldKind::Vector3:
        return Value(*static_cast<Vector3*>(p));
    case FieldKind::Color:
        return Value(*static_cast<Color*>(p));
    case FieldKind::Quaternion:
        return Value(static_cast<Quaternion*>(p)->eulerAngles());
    case FieldKind::Key:
        return Value(std::string(keyName(*static_cast<Key*>(p))));
    case FieldKind::Enum: {
        int i = *static_cast<int*>(p);
        if (i >= 0 && static_cast<std::size_t>(i) < f.enumNames.size()) return Value(f.enumNames[i]);
        return Value(i);
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        return Value::object(ownerOf(refHandle(p)));
    case FieldKind::ObjectRefList: {
        std::vector<Value> l;
        for (const auto& r : vec<Ref<SceneObject>>(p))
            l.push_back(Value::object(r.get()));
        return Value::list(std::move(l));
    }
    case FieldKind::ComponentRefList: {
        std::vector<Value> l;
        for (std::size_t i = 0, n = f.listSize(p); i < n; ++i)
            l.push_back(Value::object(ownerOf(f.listGet(p, i))));
        return Value::list(std::move(l));
    }
    case FieldKind::FloatList: {
        std::vector<Value> l;
        for (float x : vec<float>(p))
            l.emplace_back(x);
        return Value::list(std::move(l));
    }
    case FieldKind::IntList: {
        std::vector<Value> l;
        for (int x : vec<int>(p))
            l.emplace_back(x);
        return Value::list(std::move(l));
    }
    case FieldKind::StringList: {
        std::vector<Value> l;
        for (const auto& x : vec<std::string>(p))
            l.emplace_back(x);
        return Value::list(std::move(l));
    }
    case FieldKind::Vector3List: {
        std::vector<Value> l;
        for (const auto& x : vec<Vector3>(p))
            l.emplace_back(x);
        return Value::list(std::move(l));
    }
    case FieldKind::Events: {
        std::vector<Value> l;
        for (const auto& e : vec<EventCall>(p))
            l.emplace_back((e.target ? e.target->path() : std::string("none")) + ":" + e.component + "." + e.handler);
        return Value::list(std::move(l));
    }
    }
    return {};
}

namespace {
std::string writeField(const FieldDesc& f, Component& c, const Value& v);
}

std::string setField(const FieldDesc& f, Component& c, const Value& v) {
    std::string err = writeField(f, c, v);
    if (err.empty()) c.fieldsWritten();
    return err;
}

namespace {
std::string writeField(const FieldDesc& f, Component& c, const Value& v) {
    if (f.check)
        if (std::string e = f.check(v); !e.empty()) return e;
    void* p = f.addr(c);
    switch (f.kind) {
    case FieldKind::Bool:
        if (v.kind() != Value::Kind::Bool) return typeError(f, v);
        *static_cast<bool*>(p) = v.asBool();
        return {};
    case FieldKind::Int:
        if (!toInt(v, *static_cast<int*>(p))) return typeError(f, v);
        return {};
    case FieldKind::Float:
        if (!toFloat(v, *static_cast<float*>(p))) return typeError(f, v);
        return {};
    case FieldKind::String:
        if (v.kind() != Value::Kind::String) return typeError(f, v);
        *static_cast<std::string*>(p) = v.asString();
        return {};
    case FieldKind::Vector3:
        if (v.kind() != Value::Kind::Vector3 || !v.asVector3().isFinite()) return typeError(f, v);
        *static_cast<Vector3*>(p) = v.asVector3();
        return {};
    case FieldKind::Color:
        if (v.kind() != Value::Kind::Color) return typeError(f, v);
        *static_cast<Color*>(p) = v.asColor();
        return {};
    case FieldKind::Quaternion:
        if (v.kind() != Value::Kind::Vector3 || !v.asVector3().isFinite()) return typeError(f, v);
        *static_cast<Quaternion*>(p) = Quaternion::euler(v.asVector3());
        return {};
    case FieldKind::Key: {
        if (v.kind() != Value::Kind::String) return typeError(f, v);
        auto k = keyFromName(v.asString());
        if (!k) return "unknown key name '" + v.asString() + "'";
        *static_cast<Key*>(p) = *k;
        return {};
    }
    case FieldKind::Enum: {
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
        *static_cast<int*>(p) = idx;
        return {};
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
        if (v.kind() != Value::Kind::Object && !v.isNone()) return typeError(f, v);
        SceneObject* o = v.isNone() ? nullptr : v.asObject();
        if (!o) {
            refHandle(p) = {};
            return {};
        }
        if (f.kind == FieldKind::ObjectRef) {
            refHandle(p) = o->handle();
            return {};
        }
        Component* target = findAccepted(f, o);
        if (!target) return "'" + o->path() + "' has no " + f.refType;
        refHandle(p) = target->handle();
        return {};
    }
    case FieldKind::ObjectRefList:
    case FieldKind::ComponentRefList: {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        const auto& l = v.asList();
        std::vector<Component*> comps(l.size(), nullptr);
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (l[i].isNone()) continue;
            if (l[i].kind() != Value::Kind::Object) return typeError(f, v);
            if (f.kind == FieldKind::ComponentRefList && l[i].asObject()) {
                comps[i] = findAccepted(f, l[i].asObject());
                if (!comps[i]) return "'" + l[i].asObject()->path() + "' has no " + f.refType;
            }
        }
        if (f.kind == FieldKind::ObjectRefList) {
            auto& out = mvec<Ref<SceneObject>>(p);
            out.clear();
            for (const auto& e : l)
                out.emplace_back(e.isNone() ? nullptr : e.asObject());
        } else {
            f.listResize(p, l.size());
            for (std::size_t i = 0; i < l.size(); ++i)
                f.listSet(p, i, comps[i]);
        }
        return {};
    }
    case FieldKind::FloatList:
    case FieldKind::IntList:
    case FieldKind::StringList:
    case FieldKind::Vector3List: {
        if (v.kind() != Value::Kind::List) return typeError(f, v);
        const auto& l = v.asList();
        if (f.kind == FieldKind::FloatList) {
            std::vector<float> out(l.size());
            for (std::size_t i = 0; i < l.size(); ++i)
                if (!toFloat(l[i], out[i])) return typeError(f, v);
            mvec<float>(p) = std::move(out);
        } else if (f.kind == FieldKind::IntList) {
            std::vector<int> out(l.size());
            for (std::size_t i = 0; i < l.size(); ++i)
                if (!toInt(l[i], out[i])) return typeError(f, v);
            mvec<int>(p) = std::move(out);
        } else if (f.kind == FieldKind::StringList) {
            std::vector<std::string> out;
            for (const auto& e : l) {
                if (e.kind() != Value::Kind::String) return typeError(f, v);
                out.push_back(e.asString());
            }
            mvec<std::string>(p) = std::move(out);
        } else {
            std::vector<Vector3> out;
            for (const auto& e : l) {
                if (e.kind() != Value::Kind::Vector3 || !e.asVector3().isFinite()) return typeError(f, v);
                out.push_back(e.asVector3());
            }
            mvec<Vector3>(p) = std::move(out);
        }
        return {};
    }
    case FieldKind::Events:
        return "event lists are set by level files only";
    }
    return "unsupported field";
}
} // namespace

void copyField(const FieldDesc& f, Component& dst, Component& src) {
    void* d = f.addr(dst);
    void* s = f.addr(src);
    switch (f.kind) {
    case FieldKind::Bool:
        *static_cast<bool*>(d) = *static_cast<bool*>(s);
        break;
    case FieldKind::Int:
    case FieldKind::Enum:
        *static_cast<int*>(d) = *static_cast<int*>(s);
        break;
    case FieldKind::Float:
        *static_cast<float*>(d) = *static_cast<float*>(s);
        break;
    case FieldKind::String:
        *static_cast<std::string*>(d) = *static_cast<std::string*>(s);
        break;
    case FieldKind::Vector3:
        *static_cast<Vector3*>(d) = *static_cast<Vector3*>(s);
        break;
    case FieldKind::Color:
        *static_cast<Color*>(d) = *static_cast<Color*>(s);
        break;
    case FieldKind::Quaternion:
        *static_cast<Quaternion*>(d) = *static_cast<Quaternion*>(s);
        break;
    case FieldKind::Key:
        *static_cast<Key*>(d) = *static_cast<Key*>(s);
        break;
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
        refHandle(d) = refHandle(s);
        break;
    case FieldKind::ObjectRefList:
        mvec<Ref<SceneObject>>(d) = vec<Ref<SceneObject>>(s);
        break;
    case FieldKind::ComponentRefList: {
        std::size_t n = f.listSize(s);
        f.listResize(d, n);
        for (std::size_t i = 0; i < n; ++i) {
            Object* o = HandleTable::lookup(f.listGet(s, i));
            f.listSet(d, i, dynamic_cast<Component*>(o));
        }
        break;
    }
    case FieldKind::FloatList:
        mvec<float>(d) = vec<float>(s);
        break;
    case FieldKind::IntList:
        mvec<int>(d) = vec<int>(s);
        break;
    case FieldKind::StringList:
        mvec<std::string>(d) = vec<std::string>(s);
        break;
    case FieldKind::Vector3List:
        mvec<Vector3>(d) = vec<Vector3>(s);
        break;
    case FieldKind::Events:
        mvec<EventCall>(d) = vec<EventCall>(s);
        break;
    }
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
        h->invoke(*c, e.hasArg ? e.arg : eventValue);
    }
}

namespace {
std::vector<const TypeInfo*>& registry() {
    static std::vector<const TypeInfo*> r;
    return r;
}
} // namespace

void TypeRegistry::add(const TypeInfo* info) {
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
const std::vector<const TypeInfo*>& TypeRegistry::all() {
    return registry();
}

} // namespace sw
