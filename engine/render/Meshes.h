#pragma once
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace sw {

/// Triangles of a built-in shape: interleaved position (x, y, z) and outward normal
/// (nx, ny, nz) per vertex, metres, centred on the origin.
struct MeshData {
    /// Six floats per vertex.
    std::vector<float> vertices;
    /// Three vertex indices per triangle.
    std::vector<std::uint32_t> indices;
    /// Vertices held.
    int vertexCount() const { return static_cast<int>(vertices.size() / 6); }
};

/// The shape's triangles at the sizes its collider uses: box 1 m edges; sphere 1 m across;
/// cylinder and capsule radius 0.5 m, height 2 m along y; cone 1 m across and 1 m high along
/// y (apex up); plane 10 × 10 m in xz facing +y. None and File give an empty mesh.
MeshData buildPrimitive(MeshShape shape);

} // namespace sw
