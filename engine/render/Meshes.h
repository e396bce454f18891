#pragma once
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace sw {

/// Floats per mesh vertex: position (3), normal (3), texture coordinate (2).
inline constexpr int kMeshVertexFloats = 8;

/// Triangles of a built-in shape: interleaved position (x, y, z), outward normal
/// (nx, ny, nz) and texture coordinate (u, v) per vertex, metres, centred on the origin.
/// Texture coordinates run 0 to 1 across each face (v = 0 at the image's top row); flat
/// faces show the image upright and unmirrored from outside.
struct MeshData {
    /// kMeshVertexFloats floats per vertex.
    std::vector<float> vertices;
    /// Three vertex indices per triangle.
    std::vector<std::uint32_t> indices;
    /// Vertices held.
    int vertexCount() const { return static_cast<int>(vertices.size() / kMeshVertexFloats); }
};

/// The shape's triangles at the sizes its collider uses: box 1 m edges; sphere 1 m across;
/// cylinder and capsule radius 0.5 m, height 2 m along y; cone 1 m across and 1 m high along
/// y (apex up); plane 10 × 10 m in xz facing +y (u along +x, image top toward +z). Round
/// shapes wrap u once around y and run v from top to bottom; caps map as discs. None and
/// File give an empty mesh.
MeshData buildPrimitive(MeshShape shape);

} // namespace sw
