/*
 * Prints what reflection knows about component types as plain text. With no names it writes the
 * sorted registry. Otherwise each name is looked up in turn and a helper prints its fields and
 * handlers, while an unknown name puts a message into the same stream and the loop goes on.
 */
#include "app/Describe.h"

#include "engine/scene/Component.h"
#include "engine/scene/Reflection.h"

#include <algorithm>

namespace sw {
namespace {
void describeOne(const TypeInfo& t, std::ostream& out) {
    out << t.name << "\n";
    for (const FieldDesc& f : t.fields) {
        out << "  " << (f.readOnly ? "state   " : "field   ") << f.name << ": " << fieldKindName(f.kind);
        if (!f.refType.empty()) out << " (" << f.refType << ")";
        if (f.optional) out << " optional";
        if (!f.enumNames.empty()) {
            out << " {";
            // The separator goes before each name but the first, so three names print as {A, B,
            // C}.
            for (std::size_t i = 0; i < f.enumNames.size(); ++i) out << (i ? ", " : "") << f.enumNames[i];
            out << "}";
        }
        out << " = " << t.defaultValue(f).toString() << "\n";
    }
    for (const HandlerDesc& h : t.handlers) {
        out << "  " << (h.isMessage ? "message " : "handler ") << h.name;
        if (h.arg != HandlerDesc::Arg::None) out << "(" << handlerArgName(h.arg) << ")";
        out << "\n";
    }
}
} // namespace

int describeTypes(const std::vector<std::string>& types, std::ostream& out) {
    if (types.empty()) {
        std::vector<std::string> names;
        for (const TypeInfo* t : TypeRegistry::all()) names.push_back(t->name);
        // Sorting keeps the listing independent of registry order.
        std::sort(names.begin(), names.end());
        for (const auto& n : names) out << n << "\n";
        return 0;
    }
    int code = 0;
    for (const std::string& name : types) {
        const TypeInfo* t = TypeRegistry::find(name);
        if (!t) {
            out << "describe: unknown component type '" << name << "'\n";
            // Stays 1 even when later names are found.
            code = 1;
            continue;
        }
        describeOne(*t, out);
    }
    return code;
}

} // namespace sw
