#pragma once
// A component looked up once and kept while it lives, for per-frame steps that ask one object
// for the same component every frame (the hook block's joint and force).
#include "engine/core/Ref.h"
#include "engine/scene/SceneObject.h"

namespace sw {

/// What `object.getComponent<T>()` answers, without searching (and casting) every frame: the
/// kept component is the first live T of its object for as long as it lives, since components
/// are only ever appended. A destroyed (or leaving) one, another object, or none found yet
/// means a fresh search.
template <class T> class ComponentCache {
  public:
    T* get(const SceneObject* o) {
        if (!o) return nullptr;
        T* c = kept_.get();
        if (c && &c->object() == o && !c->isBeingDestroyed()) return c;
        c = o->getComponent<T>();
        kept_ = c;
        return c;
    }

  private:
    Ref<T> kept_;
};

} // namespace sw
