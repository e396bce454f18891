/*
 * Polls one bool through reflection after each frame and switches the target objects to match. The
 * component and its field are found by name; the field's description is kept between frames, while
 * its value is read afresh.
 */
#include "engine/ui/ShowWhen.h"

#include "engine/core/Log.h"
#include "engine/scene/Reflection.h"

#include <string_view>

namespace sw {

void ShowWhen::describe(TypeBuilder<ShowWhen>& t) {
    t.field("targets", &ShowWhen::targets)
        .field("source", &ShowWhen::source)
        .field("field", &ShowWhen::field)
        .field("equals", &ShowWhen::equals);
}
SW_REGISTER_COMPONENT(ShowWhen)

void ShowWhen::onLateFrame() {
    SceneObject* from = source.get();
    if (!from) return;
    const std::string_view path = field;
    const std::size_t dot = path.find('.');
    // "Door.open" gives type "Door" and name "open"; without a dot the whole text is the type and
    // the name stays empty.
    const std::string_view type = path.substr(0, dot), name = dot == std::string_view::npos ? "" : path.substr(dot + 1);
    for (const auto& c : from->components()) {
        if (c->typeInfo().name != type) continue;
        // Types and their field tables live as long as the program: the lookup holds until
        // the source's component type or the field's text changes.
        if (&c->typeInfo() != lookedUpType_ || field != lookedUpPath_) {
            lookedUpType_ = &c->typeInfo();
            lookedUpPath_ = field;
            lookedUp_ = c->typeInfo().field(name);
        }
        const FieldDesc* f = lookedUp_;
        // The first component of the type decides: if its field does not fit, later ones are not
        // tried.
        if (!f || f->kind != FieldKind::Bool) break;
        const bool show = getField(*f, *c).asBool() == equals;
        for (const Ref<SceneObject>& r : targets)
            if (SceneObject* o = r.get(); o && o->activeSelf() != show) o->setActive(show);
        return;
    }
    // warned_ is not reset here, so a later failure of another kind stays silent too.
    if (!warned_) {
        warned_ = true;
        Log::error("ShowWhen " + object().path() + ": no bool field \"" + field + "\" on " + from->path());
    }
}

} // namespace sw
