#include "game/backhoe/LoosePile.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

namespace sw {

namespace {

// Half the extent of a collider across the ground (x and z), metres.
float halfWidth(const Collider& c) {
    const Vector3 s = c.transform().lossyScale();
    const TypeInfo& type = c.typeInfo();
    if (&type == &typeInfoOf<BoxCollider>()) {
        const Vector3& size = static_cast<const BoxCollider&>(c).size;
        return 0.5f * std::max(std::fabs(size.x * s.x), std::fabs(size.z * s.z));
    }
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (&type == &typeInfoOf<SphereCollider>()) return static_cast<const SphereCollider&>(c).radius * scale;
    if (&type == &typeInfoOf<CapsuleCollider>()) {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        return std::max(cap.radius, 0.5f * cap.height) * scale;
    }
    return 0.5f * scale;
}

} // namespace

void LoosePile::describe(TypeBuilder<LoosePile>& t) {
    using C = LoosePile;
    t.field("mass", &C::mass)
        .check(ui_rules::atLeast(0, true))
        .field("drag", &C::drag)
        .check(ui_rules::atLeast(0))
        .field("angularDrag", &C::angularDrag)
        .check(ui_rules::atLeast(0))
        .field("reach", &C::reach)
        .check(ui_rules::between(0, 10))
        .state("loosened", &C::loosened);
    t.handler("loosen", &C::loosen);
}

SW_REGISTER_COMPONENT(LoosePile)

void LoosePile::onFirstFrame() {
    still_.clear();
    for (const auto& child : object().children()) {
        if (!child->activeInHierarchy() || child->getComponent<RigidBody>()) continue;
        Collider* c = child->getComponent<Collider>();
        if (!c || c->isTrigger) continue;
        still_.push_back({Ref<Collider>(c), c->worldCenter(), 2 * halfWidth(*c), false});
    }
    work_.reserve(still_.size());
}

void LoosePile::loosen() {
    for (std::size_t i = 0; i < still_.size(); ++i)
        mark(i);
}

void LoosePile::onTriggerStay(Collider& other) {
    if (other.isTrigger || still_.empty()) return;
    const RigidBody* rb = other.attachedRigidBody();
    // Static ground never loosens a pile, nor do its own loose pieces jostling the rest.
    if (!rb || rb->object().parent() == &object()) return;
    markNear(other);
}

void LoosePile::markNear(const Collider& other) {
    const float r = reach;
    if (&other.typeInfo() == &typeInfoOf<BoxCollider>()) {
        const Vector3& size = static_cast<const BoxCollider&>(other).size;
        const Vector3 s = other.transform().lossyScale();
        const Vector3 half{std::fabs(size.x * s.x) * 0.5f + r, std::fabs(size.y * s.y) * 0.5f + r,
                           std::fabs(size.z * s.z) * 0.5f + r};
        Physics::overlapBox(other.worldCenter(), half, other.transform().rotation(), hits_);
    } else {
        Physics::overlapSphere(other.worldCenter(), halfWidth(other) + r, hits_);
    }
    for (const Collider* hit : hits_) {
        if (hit->isTrigger || hit->attachedRigidBody() || hit->object().parent() != &object()) continue;
        for (std::size_t i = 0; i < still_.size(); ++i)
            if (still_[i].shape.get() == hit) {
                mark(i);
                break;
            }
    }
}

void LoosePile::mark(std::size_t i) {
    if (still_[i].due) return;
    still_[i].due = true;
    anyDue_ = true;
    work_.push_back(i);
}

void LoosePile::onPhysicsStep() {
    if (!anyDue_) return;
    anyDue_ = false;
    // What rests on a loosened piece comes loose with it: nothing is left hanging in the air.
    while (!work_.empty()) {
        const Piece& under = still_[work_.back()];
        work_.pop_back();
        for (std::size_t i = 0; i < still_.size(); ++i) {
            const Piece& p = still_[i];
            if (!p.due && p.centre.y - under.centre.y > 0.5f * under.across &&
                std::max(std::fabs(p.centre.x - under.centre.x), std::fabs(p.centre.z - under.centre.z)) <
                    0.5f * (p.across + under.across))
                mark(i);
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < still_.size(); ++i) {
        Collider* c = still_[i].shape.get();
        // A piece switched off stays as it is until it is back.
        if (c && !c->object().activeInHierarchy()) still_[i].due = false;
        if (!still_[i].due) {
            if (c) still_[kept++] = still_[i];
            continue;
        }
        if (!c || c->attachedRigidBody()) continue;
        auto* rb = c->object().addComponent<RigidBody>();
        rb->mass = mass;
        rb->drag = drag;
        rb->angularDrag = angularDrag;
        ++loosened;
    }
    still_.resize(kept);
}

} // namespace sw
