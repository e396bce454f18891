/*
 * Collects coloured segments in one process-wide, fixed-size buffer that counts for a single
 * frame. Boxes and mesh outlines break down into calls of line(), the one place that stores
 * segments. Nobody has to reset the list between frames: it carries its frame number, and readers
 * see an older list as empty. Visibility is just a stored flag that line() does not test, so
 * callers ask visible() first.
 */
#include "engine/render/DebugLines.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace sw {

namespace {

struct List {
    std::array<DebugSegment, DebugLines::kMaxSegments> segments{};
    int count = 0;
    int dropped = 0;
    /// The frame the segments belong to; a later frame's first add starts over.
    std::uint64_t frame = 0;
    // False until the first add and after clear(), so the initial frame number 0 is not taken for
    // a real frame.
    bool any = false;
    bool visible = false;
};

List& list() {
    static List l;
    return l;
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool fresh(const List& l) {
    return l.any && l.frame == Time::frameCount();
}

} // namespace

bool DebugLines::visible() {
    return list().visible;
}

void DebugLines::setVisible(bool on) {
    list().visible = on;
}

void DebugLines::line(const Vector3& a, const Vector3& b, const Color& color) {
    if (!finite(a) || !finite(b)) return;
    List& l = list();
    if (!fresh(l)) {
        l.count = 0;
        l.dropped = 0;
        l.frame = Time::frameCount();
        l.any = true;
    }
    // A full list still counts what it turns away, so a box can end up with some of its edges
    // missing.
    if (l.count >= kMaxSegments) {
        ++l.dropped;
        return;
    }
    l.segments[static_cast<std::size_t>(l.count++)] = DebugSegment{a, b, color};
}

void DebugLines::wireBox(const Vector3& center, const Quaternion& rotation, const Vector3& size, const Color& color) {
    const Vector3 h = size * 0.5f;
    Vector3 c[8];
    // Bits 0, 1 and 2 of the index choose the sign on x, y and z: corner 5 (binary 101) is +x, −y,
    // +z.
    for (int i = 0; i < 8; ++i) {
        const Vector3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        c[i] = center + rotation * local;
    }
    // Corners differ by one bit along each edge.
    for (int i = 0; i < 8; ++i)
        for (const int bit : {1, 2, 4})
            if (!(i & bit)) line(c[i], c[i | bit], color);
}

void DebugLines::wireMesh(std::string_view mesh, const Vector3& position, const Quaternion& rotation,
                          const Vector3& scale, const Color& color) {
    // The built-in shapes' sizes (see buildPrimitive).
    Vector3 size(1, 1, 1);
    switch (meshShapeOf(mesh)) {
    case MeshShape::Cylinder:
    case MeshShape::Capsule:
        size = Vector3(1, 2, 1);
        break;
    // A plane has no height, so its box is flat whatever the y scale, and four of its 12 edges
    // have no length.
    case MeshShape::Plane:
        size = Vector3(10, 0, 10);
        break;
    default:
        break;
    }
    wireBox(position, rotation, Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z), color);
}

std::span<const DebugSegment> DebugLines::current() {
    const List& l = list();
    if (!fresh(l)) return {};
    // A view into the shared buffer, not a copy: the first add of a later frame overwrites what it
    // shows.
    return {l.segments.data(), static_cast<std::size_t>(l.count)};
}

int DebugLines::dropped() {
    const List& l = list();
    return fresh(l) ? l.dropped : 0;
}

void DebugLines::clear() {
    List& l = list();
    l.count = 0;
    l.dropped = 0;
    l.any = false;
}

} // namespace sw
