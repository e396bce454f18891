#pragma once
#include "engine/render/Renderer.h"

#include <string>
#include <string_view>

namespace sw {

/// What a MeshRenderer draws: a built-in shape or a model file from the models folder.
enum class MeshShape { None, Box, Cylinder, Sphere, Capsule, Plane, Cone, File };

/// The shape a `mesh` name stands for: "box", "cylinder", "sphere", "capsule", "plane",
/// "cone", a safe asset name with an extension ("machines/crane.obj") for a file, "" for
/// none; anything else (a typo, an unsafe path) is None.
MeshShape meshShapeOf(std::string_view mesh);

/// Draws a mesh at its object's transform with its material.
class MeshRenderer : public Renderer {
    SW_COMPONENT(MeshRenderer)
  public:
    /// The mesh name as level data gives it.
    const std::string& mesh() const { return mesh_; }
    /// An unusable name draws nothing and is logged.
    void setMesh(std::string_view name);
    /// What the mesh name stands for.
    MeshShape shape() const { return meshShapeOf(mesh_); }
    /// true: the mesh casts shadows where the quality level draws them.
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool on) { castShadows_ = on; }

    MeshRenderer() { joinKind(listKind()); }
    /// Scene list kind: drawn frames walk the enabled ones without a tree walk.
    using ListedType = MeshRenderer;
    static int listKind();
    /// Reports a mesh name that draws nothing.
    void onCreate() override { checkMesh(); }

  private:
    void checkMesh() const;

    std::string mesh_ = "box";
    bool castShadows_ = true;
};

} // namespace sw
