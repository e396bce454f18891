#pragma once
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace sw {

namespace detail {
template <class T, class F> void forEachActiveIn(const SceneObject& o, F& f) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->isBeingDestroyed()) f(*t);
    for (const auto& child : o.children())
        forEachActiveIn<T>(*child, f);
}
} // namespace detail

/// Calls f(T&) for every enabled T on objects active in the hierarchy, in scene order (depth
/// first, components in the order listed). Allocates nothing; f must not add or remove objects.
/// Listed kinds (ListedKind) walk only their scene list.
template <class T, class F> void forEachActive(const Scene& scene, F&& f) {
    if constexpr (ListedKind<T>) {
        for (Component* c : scene.listed(T::listKind()))
            if (c->enabled() && !c->isBeingDestroyed() && c->object().activeInHierarchy()) f(*static_cast<T*>(c));
    } else {
        for (const auto& root : scene.roots())
            detail::forEachActiveIn<T>(*root, f);
    }
}

} // namespace sw
