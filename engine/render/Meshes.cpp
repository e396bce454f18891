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
    std::uint32_t vertex(float x, float y, float z, float nx, float ny, float nz) {
        m.vertices.insert(m.vertices.end(), {x, y, z, nx, ny, nz});
        return static_cast<std::uint32_t>(m.vertices.size() / 6 - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }

    /// A flat disc at height y facing ny (+1 or -1).
    void disc(float y, float r, float ny) {
        const std::uint32_t centre = vertex(0, y, 0, 0, ny, 0);
        const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size() / 6);
        for (int i = 0; i <= kSegments; ++i) {
            const float a = kTau * i / kSegments;
            vertex(r * std::cos(a), y, r * std::sin(a), 0, ny, 0);
        }
        for (int i = 0; i < kSegments; ++i)
            tri(centre, first + i, first + i + 1);
    }

    /// A ring band from (r0, y0) to (r1, y1) with the given side normal slope.
    void band(float r0, float y0, float r1, float y1, float nr, float ny) {
        const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size() / 6);
        for (int i = 0; i <= kSegments; ++i) {
            const float a = kTau * i / kSegments, c = std::cos(a), s = std::sin(a);
            vertex(r0 * c, y0, r0 * s, nr * c, ny, nr * s);
            vertex(r1 * c, y1, r1 * s, nr * c, ny, nr * s);
        }
        for (int i = 0; i < kSegments; ++i) {
            const std::uint32_t a = first + 2 * i;
            quad(a, a + 1, a + 3, a + 2);
        }
    }

    /// Latitude rings of a sphere of radius r whose upper half sits at +offset and lower
    /// half at -offset (offset 0: a sphere; > 0: the caps of a capsule).
    void roundedCaps(float r, float offset) {
        const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size() / 6);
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
            for (int i = 0; i <= kSegments; ++i) {
                const float a = kTau * i / kSegments, c = std::cos(a), s = std::sin(a);
                vertex(r * nr * c, r * ny + shift, r * nr * s, nr * c, ny, nr * s);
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
    // Each face: normal axis n, and two tangent axes u, v.
    const float faces[6][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},   {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
        {0, -1, 0, 0, 0, -1, 1, 0, 0}, {0, 0, 1, 1, 0, 0, 0, 1, 0},   {0, 0, -1, -1, 0, 0, 0, 1, 0},
    };
    for (const auto& f : faces) {
        std::uint32_t idx[4];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            const float cu = corners[k][0] * 0.5f, cv = corners[k][1] * 0.5f;
            idx[k] = b.vertex(f[0] * 0.5f + f[3] * cu + f[6] * cv, f[1] * 0.5f + f[4] * cu + f[7] * cv,
                              f[2] * 0.5f + f[5] * cu + f[8] * cv, f[0], f[1], f[2]);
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
        const auto a = b.vertex(-5, 0, -5, 0, 1, 0), c = b.vertex(5, 0, -5, 0, 1, 0), d = b.vertex(5, 0, 5, 0, 1, 0),
                   e = b.vertex(-5, 0, 5, 0, 1, 0);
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
