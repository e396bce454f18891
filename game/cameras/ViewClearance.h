#pragma once
// What the follow cameras may look through: the machine they follow is never in the way of
// its own view.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace sw::view_clearance {

/// The machine `part` belongs to: its top-most ancestor (itself without a parent).
inline const SceneObject& machineOf(const SceneObject& part) {
    const SceneObject* r = &part;
    while (r->parent())
        r = r->parent();
    return *r;
}

/// True for a collider anywhere on `machine`.
inline bool onMachine(const Collider* c, const SceneObject& machine) {
    return c && &machineOf(c->object()) == &machine;
}

/// The nearest of `hits` (sorted nearest first) that is not on `machine`, or null.
inline const RaycastHit* firstPastMachine(const std::vector<RaycastHit>& hits, const SceneObject& machine) {
    for (const RaycastHit& h : hits)
        if (h.collider && !onMachine(h.collider, machine)) return &h;
    return nullptr;
}

} // namespace sw::view_clearance
