#include "engine/render/Meshes.h"

#include <cmath>
#include <numbers>

namespace sw {

namespace {

constexpr int kSegments = 16;
constexpr int kRings = 8;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

struct Builder {
    MeshData m;
    std::uint32_t next() const { return static_cast<std::uint32_t>(m.vertices.size() / kMeshVertexFloats); }
    std::uint32_t vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
        m.vertices.insert(m.vertices.end(), {x, y, z, nx, ny, nz, u, v});
        return next() - 1;
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }

    /// A flat disc at height y facing ny (+1 or -1), the image laid flat over it.
    void disc(float y, float r, float ny) {
        const std::uint32_t centre = vertex(0, y, 0, 0, ny, 0, 0.5f, 0.5f);
        const std::uint32_t first = next();
        for (int i = 0; i <= kSegments; ++i) {
            const float a = kTau * i / kSegments, c = std::cos(a), s = std::sin(a);
            vertex(r * c, y, r * s, 0, ny, 0, 0.5f + 0.5f * c, 0.5f - 0.5f * s);
        }
        for (int i = 0; i < kSegments; ++i)
            tri(centre, first + i, first + i + 1);
    }

    /// A ring band from (r0, y0) to (r1, y1) with the given side normal slope.
    void band(float r0, float y0, float r1, float y1, float nr, float ny) {
        const std::uint32_t first = next();
        for (int i = 0; i <= kSegments; ++i) {
            const float a = kTau * i / kSegments, c = std::cos(a), s = std::sin(a), u = 1.0f * i / kSegments;
            vertex(r0 * c, y0, r0 * s, nr * c, ny, nr * s, u, 1);
            vertex(r1 * c, y1, r1 * s, nr * c, ny, nr * s, u, 0);
        }
        for (int i = 0; i < kSegments; ++i) {
            const std::uint32_t a = first + 2 * i;
            quad(a, a + 1, a + 3, a + 2);
        }
    }

    /// Latitude rings of a sphere of radius r whose upper half sits at +offset and lower
    /// half at -offset (offset 0: a sphere; > 0: the caps of a capsule).
    void roundedCaps(float r, float offset) {
        const std::uint32_t first = next();
        // Two rows at the equator when split, so each cap keeps its own height.
        const int rows = kRings + (offset > 0 ? 1 : 0);
        for (int row = 0; row <= rows; ++row) {
            int ring = row;
            float shift = offset;
            if (offset > 0 && row > kRings / 2) {
                ring = row - 1;
                shift = -offset;
            }
            const float phi = std::numbers::pi_v<float> * ring / kRings; // 0 at the top
            const float ny = std::cos(phi), nr = std::sin(phi);
            // v follows the height, so a capsule's image is not squeezed into its caps.
            const float v = (r + offset - (r * ny + shift)) / (2 * (r + offset));
            for (int i = 0; i <= kSegments; ++i) {
                const float a = kTau * i / kSegments, c = std::cos(a), s = std::sin(a);
                vertex(r * nr * c, r * ny + shift, r * nr * s, nr * c, ny, nr * s, 1.0f * i / kSegments, v);
            }
        }
        const std::uint32_t stride = kSegments + 1;
        for (int row = 0; row < rows; ++row)
            for (int i = 0; i < kSegments; ++i) {
                const std::uint32_t a = first + row * stride + i;
                quad(a, a + 1, a + stride + 1, a + stride);
            }
    }
};

void box(Builder& b) {
    // Each face: outward normal n and the direction that is up in its image; right is n × up.
    const float faces[6][6] = {
        {1, 0, 0, 0, 1, 0},  {-1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0},
        {0, 0, -1, 0, 1, 0}, {0, 1, 0, 0, 0, 1},  {0, -1, 0, 0, 0, -1},
    };
    for (const auto& f : faces) {
        const float n[3] = {f[0], f[1], f[2]}, up[3] = {f[3], f[4], f[5]};
        const float right[3] = {n[1] * up[2] - n[2] * up[1], n[2] * up[0] - n[0] * up[2], n[0] * up[1] - n[1] * up[0]};
        std::uint32_t idx[4];
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int k = 0; k < 4; ++k) {
            const float a = corners[k][0], c = corners[k][1];
            idx[k] = b.vertex(n[0] * 0.5f + right[0] * a + up[0] * c, n[1] * 0.5f + right[1] * a + up[1] * c,
                              n[2] * 0.5f + right[2] * a + up[2] * c, n[0], n[1], n[2], a + 0.5f, 0.5f - c);
        }
        b.quad(idx[0], idx[1], idx[2], idx[3]);
    }
}

} // namespace

MeshData buildPrimitive(MeshShape shape) {
    Builder b;
    switch (shape) {
    case MeshShape::Box:
        box(b);
        break;
    case MeshShape::Sphere:
        b.roundedCaps(0.5f, 0);
        break;
    case MeshShape::Cylinder:
        b.band(0.5f, -1, 0.5f, 1, 1, 0);
        b.disc(1, 0.5f, 1);
        b.disc(-1, 0.5f, -1);
        break;
    case MeshShape::Capsule:
        b.roundedCaps(0.5f, 0.5f);
        break;
    case MeshShape::Cone: {
        // Side normals lean up by the slope of a 0.5 m radius over 1 m height.
        const float len = std::sqrt(1 + 0.25f);
        b.band(0.5f, -0.5f, 0, 0.5f, 1 / len, 0.5f / len);
        b.disc(-0.5f, 0.5f, -1);
        break;
    }
    case MeshShape::Plane: {
        const auto a = b.vertex(-5, 0, -5, 0, 1, 0, 0, 1), c = b.vertex(5, 0, -5, 0, 1, 0, 1, 1),
                   d = b.vertex(5, 0, 5, 0, 1, 0, 1, 0), e = b.vertex(-5, 0, 5, 0, 1, 0, 0, 0);
        b.quad(a, e, d, c);
        break;
    }
    case MeshShape::None:
    case MeshShape::File:
        break;
    }
    return std::move(b.m);
}

} // namespace sw
