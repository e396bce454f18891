#include "engine/physics/ShapeRay.h"

#include <algorithm>
#include <cmath>

namespace sw::physics_detail {
namespace {

// The sums run in double: a ray may be a million metres long, and the slab and quadratic
// tests subtract nearly equal numbers.
struct V3 {
    double v[3];
    double operator[](int i) const { return v[i]; }
    double& operator[](int i) { return v[i]; }
};

V3 toV3(const btVector3& b) {
    return {{b.x(), b.y(), b.z()}};
}
double dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// What a shape is to the convex cast: a core grown by a radius on every side.
struct Core {
    enum Kind { kPoint, kSegment, kBox } kind = kPoint;
    V3 half{{0, 0, 0}}; // box: half extents; segment: half length on `axis`
    int axis = 1;
    double radius = 0;
};

bool coreOf(const btCollisionShape& s, Core& c) {
    switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(s);
        c.kind = Core::kBox;
        c.half = toV3(box.getHalfExtentsWithoutMargin());
        c.radius = box.getMargin();
        return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        c.kind = Core::kPoint;
        c.radius = static_cast<const btSphereShape&>(s).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(s);
        c.kind = Core::kSegment;
        c.axis = cap.getUpAxis();
        c.half = {{0, 0, 0}};
        c.half[c.axis] = cap.getHalfHeight();
        c.radius = cap.getRadius();
        return true;
    }
    default:
        return false;
    }
}

// The nearest point of the core to `p`.
V3 nearestOnCore(const Core& c, const V3& p) {
    V3 q{{0, 0, 0}};
    if (c.kind == Core::kBox) {
        for (int i = 0; i < 3; ++i)
            q[i] = std::clamp(p[i], -c.half[i], c.half[i]);
    } else if (c.kind == Core::kSegment) {
        q[c.axis] = std::clamp(p[c.axis], -c.half[c.axis], c.half[c.axis]);
    }
    return q;
}

// The nearest entry of a ray (origin `o`, unit direction `u`, outside every part) into a union
// of convex parts: each test keeps the hit only when it is nearer than `best`.
struct Entry {
    double best;
    V3 normal{{0, 0, 0}};
};

void enterSphere(const V3& o, const V3& u, const V3& centre, double r, Entry& e) {
    const V3 oc{{o[0] - centre[0], o[1] - centre[1], o[2] - centre[2]}};
    const double b = dot(oc, u);
    if (b >= 0) return; // going away (the origin is outside)
    // The square of the ray's miss distance, taken from the perpendicular (steady for far rays).
    const V3 perp{{oc[0] - b * u[0], oc[1] - b * u[1], oc[2] - b * u[2]}};
    const double disc = r * r - dot(perp, perp);
    if (disc < 0) return;
    const double s = -b - std::sqrt(disc);
    if (s < 0 || s >= e.best) return;
    e.best = s;
    for (int i = 0; i < 3; ++i)
        e.normal[i] = (oc[i] + s * u[i]) / r;
}

// The side of a cylinder along `axis` through (ci, cj) on the other two axes, `hl` either side
// of the middle, radius `r`.
void enterCylinder(const V3& o, const V3& u, int axis, double ci, double cj, double hl, double r, Entry& e) {
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double ox = o[i] - ci, oy = o[j] - cj, ux = u[i], uy = u[j];
    const double a = ux * ux + uy * uy;
    if (a < 1e-18) return; // along the axis: only the ends can be met
    const double b = ox * ux + oy * uy;
    if (b >= 0) return;
    const double cross = ox * uy - oy * ux;
    const double disc = a * r * r - cross * cross;
    if (disc < 0) return;
    const double s = (-b - std::sqrt(disc)) / a;
    if (s < 0 || s >= e.best) return;
    if (std::fabs(o[axis] + s * u[axis]) > hl) return;
    e.best = s;
    e.normal[axis] = 0;
    e.normal[i] = (ox + s * ux) / r;
    e.normal[j] = (oy + s * uy) / r;
}

// An axis-aligned box of half extents `h` about the origin.
void enterBox(const V3& o, const V3& u, const V3& h, Entry& e) {
    double tmin = -INFINITY, tmax = INFINITY;
    int face = -1;
    for (int k = 0; k < 3; ++k) {
        if (u[k] == 0) {
            if (std::fabs(o[k]) > h[k]) return;
            continue;
        }
        double t1 = (-h[k] - o[k]) / u[k], t2 = (h[k] - o[k]) / u[k];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            face = k;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return;
    }
    if (face < 0 || tmin < 0 || tmin >= e.best) return;
    e.best = tmin;
    e.normal = {{0, 0, 0}};
    e.normal[face] = u[face] > 0 ? -1 : 1;
}

// A box rounded by `r`: three boxes grown along one axis each, twelve edge cylinders and eight
// corner spheres.
void enterRoundedBox(const V3& o, const V3& u, const V3& h, double r, Entry& e) {
    // Most rays enter the grown box through the flat middle of a face: that is the hit.
    const V3 grown{{h[0] + r, h[1] + r, h[2] + r}};
    Entry first{e.best};
    enterBox(o, u, grown, first);
    if (first.best >= e.best) {
        // Missed the grown box, or started inside it (near an edge or a corner).
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            inside = inside && std::fabs(o[k]) <= grown[k];
        if (!inside) return;
    } else {
        int out = 0;
        for (int k = 0; k < 3; ++k)
            out += std::fabs(o[k] + first.best * u[k]) > h[k];
        if (out <= 1) {
            e = first;
            return;
        }
    }
    for (int k = 0; k < 3; ++k) {
        V3 slab = h;
        slab[k] += r;
        enterBox(o, u, slab, e);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        for (const double si : {-1.0, 1.0})
            for (const double sj : {-1.0, 1.0})
                enterCylinder(o, u, axis, si * h[i], sj * h[j], h[axis], r, e);
    }
    for (const double sx : {-1.0, 1.0})
        for (const double sy : {-1.0, 1.0})
            for (const double sz : {-1.0, 1.0})
                enterSphere(o, u, V3{{sx * h[0], sy * h[1], sz * h[2]}}, r, e);
}

// The ray in the shape's frame: origin, unit direction and length.
struct LocalRay {
    V3 o, u;
    double length;
};

bool toLocal(const btTransform& pose, const btVector3& from, const btVector3& to, LocalRay& r) {
    const btMatrix3x3& basis = pose.getBasis();
    r.o = toV3((from - pose.getOrigin()) * basis); // basis transposed times the offset
    r.u = toV3((to - from) * basis);
    r.length = std::sqrt(dot(r.u, r.u));
    if (!(r.length > 0) || !std::isfinite(r.length)) return false;
    for (int i = 0; i < 3; ++i)
        r.u[i] /= r.length;
    return true;
}

// How far the ray's start is from the core, and the way out from it.
double fromCore(const Core& c, const V3& o, V3& away) {
    const V3 q = nearestOnCore(c, o);
    away = {{o[0] - q[0], o[1] - q[1], o[2] - q[2]}};
    return std::sqrt(dot(away, away));
}

// The nearest entry of a ray starting outside the shape.
void enterShape(const Core& c, const V3& o, const V3& u, Entry& e) {
    switch (c.kind) {
    case Core::kPoint:
        enterSphere(o, u, V3{{0, 0, 0}}, c.radius, e);
        break;
    case Core::kSegment: {
        const double hl = c.half[c.axis];
        enterCylinder(o, u, c.axis, 0, 0, hl, c.radius, e);
        V3 end{{0, 0, 0}};
        end[c.axis] = hl;
        enterSphere(o, u, end, c.radius, e);
        end[c.axis] = -hl;
        enterSphere(o, u, end, c.radius, e);
        break;
    }
    case Core::kBox:
        enterRoundedBox(o, u, c.half, c.radius, e);
        break;
    }
}

} // namespace

bool rayConvexKnown(const btCollisionShape& shape) {
    Core c;
    return coreOf(shape, c);
}

bool rayConvex(const btCollisionShape& shape, const btTransform& pose, const btVector3& from, const btVector3& to,
               btScalar& fraction, btVector3& normal) {
    Core c;
    LocalRay r;
    if (!coreOf(shape, c) || !toLocal(pose, from, to, r)) return false;
    Entry e{r.length};
    V3 away;
    const double start = fromCore(c, r.o, away);
    if (start - c.radius <= kRayTouch) {
        // Touching at the start: a hit there when heading in. Inside the core the cast has no
        // side to name, and finds nothing.
        if (start == 0 || dot(away, r.u) >= 0) return false;
        e.best = 0;
        for (int i = 0; i < 3; ++i)
            e.normal[i] = away[i] / start;
    } else {
        enterShape(c, r.o, r.u, e);
        // Only hits short of the far end count, as with Bullet's casts.
        if (!(e.best < r.length)) return false;
    }
    fraction = static_cast<btScalar>(e.best / r.length);
    const btVector3 nl(static_cast<btScalar>(e.normal[0]), static_cast<btScalar>(e.normal[1]),
                       static_cast<btScalar>(e.normal[2]));
    normal = pose.getBasis() * nl;
    const btScalar n2 = normal.length2();
    if (!(n2 > 0)) return false;
    normal /= std::sqrt(n2);
    return true;
}

} // namespace sw::physics_detail
