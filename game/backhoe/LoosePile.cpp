/*
 * Keeps a pile's child pieces as plain still colliders until a moving body comes near or loosen is
 * called, then gives the affected ones rigid bodies. The first frame measures the pieces; triggers
 * and loosen only mark them as due, and the next physics step spreads the marks upward and adds
 * the bodies. The work list holds indices into the piece list, so it must be emptied before that
 * list is compacted.
 */
#include "game/backhoe/LoosePile.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

namespace sw {

namespace {

// Half the extent of a collider across the ground (x and z), metres.
float halfWidth(const Collider& c) {
    // Rotation is ignored: a box of size 2 by 1 by 1 with scale (1, 1, 3) gives half of max(2, 3),
    // which is 1.5.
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
        // The longer of radius and half height is used, whichever way the capsule lies: radius 0.5
        // and height 2 give 1 before scaling.
        return std::max(cap.radius, 0.5f * cap.height) * scale;
    }
    // Other shapes are treated as one unit wide before scaling.
    return 0.5f * scale;
}

// Half extents of the world-axis box around a collider, metres.
Vector3 boundsHalf(const Collider& c) {
    if (&c.typeInfo() == &typeInfoOf<BoxCollider>()) {
        const Vector3& size = static_cast<const BoxCollider&>(c).size;
        const Vector3 s = c.transform().lossyScale();
        const Quaternion q = c.transform().rotation();
        // Each half edge is rotated into world space, and the absolute components are then summed.
        // A cube of side 2 turned 45 degrees about y gets half extents of about (1.41, 1, 1.41).
        const Vector3 axes[3] = {q * Vector3{std::fabs(size.x * s.x) * 0.5f, 0, 0},
                                 q * Vector3{0, std::fabs(size.y * s.y) * 0.5f, 0},
                                 q * Vector3{0, 0, std::fabs(size.z * s.z) * 0.5f}};
        Vector3 h{};
        for (const Vector3& a : axes)
            h = h + Vector3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
        return h;
    }
    const float r = halfWidth(c);
    return {r, r, r};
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
    // Only direct children count. Pieces that are inactive, already have a body, or have a missing
    // or trigger collider are left out. Centres and boxes are measured once, so the pile is
    // expected to stay put until loosened.
    for (const auto& child : object().children()) {
        if (!child->activeInHierarchy() || child->getComponent<RigidBody>()) continue;
        Collider* c = child->getComponent<Collider>();
        if (!c || c->isTrigger) continue;
        still_.push_back({Ref<Collider>(c), c->worldCenter(), boundsHalf(*c), 2 * halfWidth(*c), false});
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
    // World-axis boxes, the body's grown by the reach: cheap, and never short of a touch.
    const Vector3 c = other.worldCenter();
    // A piece is near only if the boxes overlap on all three axes. With half widths 0.5 and 0.3
    // and a reach of 0.1, centres 0.95 apart on x are too far, since the sum is 0.9.
    const Vector3 h = boundsHalf(other) + Vector3{reach, reach, reach};
    for (std::size_t i = 0; i < still_.size(); ++i) {
        const Piece& p = still_[i];
        if (p.due || std::fabs(p.centre.x - c.x) > p.half.x + h.x || std::fabs(p.centre.y - c.y) > p.half.y + h.y ||
            std::fabs(p.centre.z - c.z) > p.half.z + h.z)
            continue;
        const Collider* shape = p.shape.get();
        if (shape && shape->enabled() && shape->object().activeInHierarchy()) mark(i);
    }
}

// The due check lets a piece enter the work list only once, which is what makes the spreading loop
// in onPhysicsStep end.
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
            // A piece rests on another if it is more than half that one's width higher and closer
            // sideways than their mean width. With both 1 wide, a piece 0.9 up and 0.3 aside comes
            // loose, one 0.4 up does not. Height has no upper bound.
            if (!p.due && p.centre.y - under.centre.y > 0.5f * under.across &&
                std::max(std::fabs(p.centre.x - under.centre.x), std::fabs(p.centre.z - under.centre.z)) <
                    0.5f * (p.across + under.across))
                mark(i);
        }
    }
    // Pieces that stay are moved down in place; kept never passes i, so no unread entry is
    // overwritten.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < still_.size(); ++i) {
        Collider* c = still_[i].shape.get();
        // A piece switched off stays as it is until it is back.
        if (c && !c->object().activeInHierarchy()) still_[i].due = false;
        if (!still_[i].due) {
            if (c) still_[kept++] = still_[i];
            continue;
        }
        // A due piece that is gone or already has a body leaves the list without being counted in
        // loosened.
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
