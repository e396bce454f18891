/*
 * Ties collider components to the physics world and turns their fields into Bullet convex shapes.
 * Enabling registers a collider, and its slot links it to the simulation until it is unregistered.
 * For the shape, readShapeParams copies the fields and scale into a ShapeParams,
 * shapeParamsChanged compares a later state with that copy, and buildShape works from the copy
 * alone. A snapshot must therefore be read before it can be compared or built.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace sw {

using namespace physics_detail;

// slot_ is left out on purpose and starts as nullptr: a copied pointer would leave two colliders
// claiming one slot, and destroying the copy would unregister the original.
Collider::Collider(const Collider& o)
    : Component(o), center(o.center), isTrigger(o.isTrigger), friction(o.friction), bounciness(o.bounciness),
      layer(o.layer) {}

// Covers a collider destroyed while still registered, whose slot would otherwise outlive it.
Collider::~Collider() {
    if (slot_) unregisterCollider(*this);
}

void Collider::onEnable() {
    registerCollider(*this);
}
void Collider::onDisable() {
    unregisterCollider(*this);
}
void Collider::fieldsWritten() {
    if (slot_) colliderChanged(*slot_);
}

// Once the slot's owner is resolved, that answer is used, including "no owner" for a static
// collider. Before that, the search climbs from the collider's own object to the root and takes
// the first RigidBody that has a slot, so a nearer body without one is passed over.
RigidBody* Collider::attachedRigidBody() const {
    if (slot_ && slot_->ownerResolved) return slot_->owner ? slot_->owner->rb : nullptr;
    for (const SceneObject* o = &object(); o; o = o->parent())
        for (const auto& c : o->components())
            if (c->isKind(RigidBody::listKind()))
                if (auto* rb = static_cast<RigidBody*>(c.get()); rb->slot()) return rb;
    return nullptr;
}

Vector3 Collider::worldCenter() const {
    return transform().transformPoint(center);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("size", &BoxCollider::size);
    describeCommon(t);
}
SW_REGISTER_COMPONENT(BoxCollider)

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("radius", &SphereCollider::radius);
    describeCommon(t);
}
SW_REGISTER_COMPONENT(SphereCollider)

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    // The labels are listed in the order of CapsuleDirection's values; keep the two in step.
    t.enumField("direction", &CapsuleCollider::direction, {"x", "y", "z"});
    describeCommon(t);
}
SW_REGISTER_COMPONENT(CapsuleCollider)

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.field("mesh", &MeshCollider::mesh);
    t.field("convex", &MeshCollider::convex);
    describeCommon(t);
}
SW_REGISTER_COMPONENT(MeshCollider)

namespace physics_detail {
namespace {

constexpr float kPi = 3.14159265358979f;
// Smallest extent a shape may have; thinner level data (a flat box as a floor) is thickened
// to this rather than handing the solver a degenerate shape.
constexpr float kMinExtent = 1e-3f;
// Hull shapes grow by their margin; keep it small so hull colliders sit where they are drawn.
constexpr float kHullMargin = 0.004f;
// Points sit 15° apart, so between them a hull side lies slightly inside the true circle: at
// radius 0.5 the middle of a side is about 0.496 from the axis.
constexpr int kRingSegments = 24;

enum Kind { kBox = 0, kSphere = 1, kCapsule = 2, kMesh = 3 };

// Anything that is not a box, sphere or capsule counts as a mesh, and shapeParamsChanged casts by
// this answer. A new collider class needs its own test here, or it would be cast to MeshCollider.
int kindOf(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return kBox;
    if (dynamic_cast<const SphereCollider*>(&c)) return kSphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return kCapsule;
    return kMesh;
}

Vector3 absScale(const Vector3& s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}
bool finite(float v) {
    return std::isfinite(v);
}

// Pads a box half-extent margin so thin boxes keep their outer size exactly.
std::unique_ptr<btConvexShape> makeBox(const btVector3& half) {
    auto box = std::make_unique<btBoxShape>(half);
    const float minHalf = std::min(half.x(), std::min(half.y(), half.z()));
    // The margin is at most half the thinnest half-extent, which leaves a core inside it: a
    // half-extent of 0.5 gets 0.04, one of 0.01 gets 0.005.
    box->setMargin(std::min(0.04f, minHalf * 0.5f));
    return box;
}

std::unique_ptr<btConvexShape> makeHull(const btVector3* pts, int n) {
    // Bullet copies the points, so the caller's array may be a local one.
    auto hull = std::make_unique<btConvexHullShape>(&pts[0].x(), n, sizeof(btVector3));
    // No face clipping (initializePolyhedralFeatures): it made hulls jitter at rest on boxes.
    hull->setMargin(kHullMargin);
    return hull;
}

} // namespace

// Writes only the fields that belong to the collider's kind; the others keep their old values,
// which is harmless because comparing and building look at that kind's fields alone.
void readShapeParams(const Collider& c, const Vector3& scale, ShapeParams& p) {
    p.kind = kindOf(c);
    p.center = c.center;
    p.scale = scale;
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) p.size = b->size;
    if (auto* s = dynamic_cast<const SphereCollider*>(&c)) p.radius = s->radius;
    if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
        p.radius = k->radius;
        p.height = k->height;
        p.direction = static_cast<int>(k->direction);
    }
    if (auto* m = dynamic_cast<const MeshCollider*>(&c)) p.mesh = m->mesh;
}

// Compares exactly, without a tolerance. `convex` is not compared because it does not affect the
// shape. A NaN field never equals its copy, so it reports a change on every call.
bool shapeParamsChanged(const Collider& c, const Vector3& scale, const ShapeParams& p) {
    if (c.center != p.center || scale != p.scale) return true;
    switch (p.kind) {
    case kBox:
        return static_cast<const BoxCollider&>(c).size != p.size;
    case kSphere:
        return static_cast<const SphereCollider&>(c).radius != p.radius;
    case kCapsule: {
        const auto& k = static_cast<const CapsuleCollider&>(c);
        return k.radius != p.radius || k.height != p.height || static_cast<int>(k.direction) != p.direction;
    }
    default:
        return static_cast<const MeshCollider&>(c).mesh != p.mesh;
    }
}

// On false, `out` is null, `volume` is 0 and `why` holds the reason. On true, a filled `why` is
// only a warning. `why` is not cleared here, so pass it in empty. The shape is built around the
// origin: `center` is checked but not applied.
bool buildShape(const ShapeParams& p, std::unique_ptr<btConvexShape>& out, float& volume, std::string& why) {
    out.reset();
    volume = 0;
    const Vector3 s = absScale(p.scale);
    if (!s.isFinite() || !p.center.isFinite()) {
        why = "scale or center is not finite";
        return false;
    }
    auto clampExtent = [&](float v, const char* what) {
        if (v < kMinExtent) {
            if (why.empty()) why = std::string(what) + " is below 1 mm; using 1 mm";
            return kMinExtent;
        }
        return v;
    };
    switch (p.kind) {
    case kBox: {
        if (!p.size.isFinite()) {
            why = "size is not finite";
            return false;
        }
        // The minimum applies to half-extents: a box with size y 0 gets hy 0.001 and is 2 mm
        // thick.
        const float hx = clampExtent(std::fabs(p.size.x) * s.x * 0.5f, "size");
        const float hy = clampExtent(std::fabs(p.size.y) * s.y * 0.5f, "size");
        const float hz = clampExtent(std::fabs(p.size.z) * s.z * 0.5f, "size");
        out = makeBox(btVector3(hx, hy, hz));
        volume = 8 * hx * hy * hz;
        return true;
    }
    case kSphere: {
        if (!finite(p.radius)) {
            why = "radius is not finite";
            return false;
        }
        const float r = clampExtent(std::fabs(p.radius) * std::max(s.x, std::max(s.y, s.z)), "radius");
        out = std::make_unique<btSphereShape>(r);
        volume = 4.0f / 3.0f * kPi * r * r * r;
        return true;
    }
    case kCapsule: {
        if (!finite(p.radius) || !finite(p.height)) {
            why = "radius or height is not finite";
            return false;
        }
        const int axis = std::clamp(p.direction, 0, 2);
        const float along = s[axis];
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = clampExtent(std::fabs(p.radius) * across, "radius");
        // The caps take 2r off the full length: height 2 and radius 0.5 leave a cylinder of 1.
        // Scaled by (2, 1, 2), r becomes 1 and nothing is left, so the capsule is a sphere.
        const float cyl = std::max(0.0f, std::fabs(p.height) * along - 2 * r);
        if (axis == 0)
            out = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 1)
            out = std::make_unique<btCapsuleShape>(r, cyl);
        else
            out = std::make_unique<btCapsuleShapeZ>(r, cyl);
        volume = kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
        return true;
    }
    default:
        break;
    }

    // Primitive meshes: exact shapes where Bullet has one, hulls of generated points otherwise.
    const std::string& m = p.mesh;
    // The copy keeps the scale and swaps in the primitive's unit dimensions. Its kind is no longer
    // kMesh, so the recursion goes one level deep.
    if (m == "box") {
        ShapeParams b = p;
        b.kind = kBox;
        b.size = {1, 1, 1};
        return buildShape(b, out, volume, why);
    }
    if (m == "sphere") {
        ShapeParams b = p;
        b.kind = kSphere;
        b.radius = 0.5f;
        return buildShape(b, out, volume, why);
    }
    if (m == "capsule") {
        ShapeParams b = p;
        b.kind = kCapsule;
        b.radius = 0.5f;
        b.height = 2;
        b.direction = 1;
        return buildShape(b, out, volume, why);
    }
    if (m == "plane") {
        // Scale y plays no part, and being thin is normal for a plane, so `why` stays empty.
        const float hx = std::max(kMinExtent, 5 * s.x), hz = std::max(kMinExtent, 5 * s.z);
        out = makeBox(btVector3(hx, kMinExtent, hz));
        volume = 8 * hx * kMinExtent * hz;
        return true;
    }
    if (m == "cylinder" || m == "cone") {
        // Hulls of generated points: rings at y = ±half (cylinder), or a base ring at −0.5 and
        // the apex on the axis (cone). Steadier at rest than Bullet's implicit cylinder.
        const bool cone = m == "cone";
        const float half = cone ? 0.5f : 1.0f;
        // Sized for the cylinder's two rings, 48 points; a cone uses 25.
        btVector3 pts[2 * kRingSegments];
        int n = 0;
        for (int i = 0; i < kRingSegments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / kRingSegments;
            const float x = 0.5f * std::cos(a) * s.x, z = 0.5f * std::sin(a) * s.z;
            pts[n++] = btVector3(x, -half * s.y, z);
            if (!cone) pts[n++] = btVector3(x, half * s.y, z);
        }
        if (cone) pts[n++] = btVector3(0, half * s.y, 0);
        out = makeHull(pts, n);
        // Volume of the ideal round solid, with 0.25 as the squared radius: at scale 1 about 1.571
        // for the cylinder and 0.262 for the cone.
        volume = kPi * 0.25f * s.x * s.z * 2 * half * s.y * (cone ? 1.0f / 3.0f : 1.0f);
        // A flattened mesh is still accepted, with a warning and a tiny volume that stays above
        // zero.
        if (!(volume > 0)) {
            why = "mesh is flattened by a zero scale";
            volume = 1e-9f;
        }
        return true;
    }
    why = "unknown mesh '" + m + "' (box, sphere, capsule, cylinder, cone or plane)";
    return false;
}

} // namespace physics_detail
} // namespace sw
