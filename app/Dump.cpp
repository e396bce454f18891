/*
 * Turns the live scene into JSON and, separately, puts text on disk in one step. The snapshot
 * starts at the scene roots, recurses through the children and reads each component's described
 * fields through reflection, and valueToJson converts them one value at a time. The file writer
 * knows nothing of JSON and reports failure through its Status.
 */
#include "app/Dump.h"

#include "app/Script.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace sw {
namespace {

nlohmann::json vec(const Vector3& v) {
    return nlohmann::json::array({script::tidyFloat(v.x), script::tidyFloat(v.y), script::tidyFloat(v.z)});
}

// Appends to one flat array: the object goes in before its children, and the children land beside
// it rather than inside it. The hierarchy can be read back from "path".
void addObject(SceneObject& o, nlohmann::json& out) {
    nlohmann::json j;
    j["path"] = o.path();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    const Transform& t = o.transform();
    j["localPosition"] = vec(t.localPosition());
    j["localEuler"] = vec(t.localEulerAngles());
    j["localScale"] = vec(t.localScale());
    j["position"] = vec(t.position());
    j["euler"] = vec(t.eulerAngles());
    nlohmann::json comps = nlohmann::json::array();
    for (const auto& c : o.components()) {
        const TypeInfo& info = c->typeInfo();
        nlohmann::json cj;
        cj["type"] = info.name;
        cj["enabled"] = c->enabled();
        nlohmann::json fields = nlohmann::json::object();
        for (const FieldDesc& f : info.fields)
            fields[f.name] = valueToJson(getField(f, *c));
        cj["fields"] = std::move(fields);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    out.push_back(std::move(j));
    for (const auto& child : o.children())
        addObject(*child, out);
}

} // namespace

nlohmann::json valueToJson(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::None:
        return nullptr;
    case Value::Kind::Bool:
        return v.asBool();
    case Value::Kind::Int:
        return v.asInt();
    case Value::Kind::Float:
        return script::tidyFloat(v.asNumber());
    case Value::Kind::String:
        return v.asString();
    case Value::Kind::Vector3:
        return vec(v.asVector3());
    case Value::Kind::Color: {
        const Color& c = v.asColor();
        // Hex is used when the trip through Color32 and back gives the same colour. A channel of
        // 0.5 lies between 127/255 and 128/255, so such a colour is written as four numbers.
        if (toColor(toColor32(c)) == c) return script::formatValue(v);
        return nlohmann::json::array(
            {script::tidyFloat(c.r), script::tidyFloat(c.g), script::tidyFloat(c.b), script::tidyFloat(c.a)});
    }
    case Value::Kind::Object: {
        const SceneObject* o = v.asObject();
        if (!o) return nullptr;
        return o->path();
    }
    case Value::Kind::List: {
        nlohmann::json a = nlohmann::json::array();
        for (const Value& item : v.asList())
            a.push_back(valueToJson(item));
        return a;
    }
    }
    return nullptr;
}

nlohmann::json snapshotScene(Scene& scene) {
    nlohmann::json j;
    j["scene"] = scene.name();
    j["buildIndex"] = scene.buildIndex();
    j["frame"] = Time::frameCount();
    j["time"] = Time::time();
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& root : scene.roots())
        addObject(*root, objects);
    j["objects"] = std::move(objects);
    return j;
}

Status writeFileAtomically(const std::string& path, std::string_view text) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path tmp = target;
    // The process id keeps two processes writing the same target off each other's temp file:
    // out.json becomes out.json.tmp.4321 in process 4321.
    tmp += ".tmp." + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return Error{"cannot write " + tmp.string() + ": " + std::strerror(errno)};
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The call stands before "&& ok" so that it runs even after a failed write. The flush must
    // precede fsync, which sees only what has left the stdio buffer.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    const int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        return Error{"cannot write " + tmp.string() + ": " + std::strerror(err)};
    }
    std::error_code ec;
    // Up to here the old target is untouched. If the rename fails, only the temp file has to go.
    fs::rename(tmp, target, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return Error{"cannot replace " + path + ": " + ec.message()};
    }
    return {};
}

} // namespace sw
