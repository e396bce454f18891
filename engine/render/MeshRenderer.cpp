/*
 * Turns a mesh name into the shape to draw and reports names that draw nothing. The name is stored
 * as given and shape() works it out afresh on each call, so no cached shape can fall out of step
 * with it.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/AssetName.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace sw {

MeshShape meshShapeOf(std::string_view mesh) {
    struct Named {
        std::string_view name;
        MeshShape shape;
    };
    static constexpr Named kBuiltIn[] = {
        {"box", MeshShape::Box},         {"cylinder", MeshShape::Cylinder}, {"sphere", MeshShape::Sphere},
        {"capsule", MeshShape::Capsule}, {"plane", MeshShape::Plane},       {"cone", MeshShape::Cone},
    };
    if (mesh.empty()) return MeshShape::None;
    for (const Named& n : kBuiltIn)
        if (n.name == mesh) return n.shape;
    if (!isSafeAssetName(mesh)) return MeshShape::None;
    // A file needs an extension; a bare unknown word is a misspelt built-in shape.
    const std::size_t slash = mesh.rfind('/');
    // Only the last path part is searched for a dot: "machines/crane.obj" counts as a file, but
    // the dot in "v1.2/crane" belongs to a folder and does not.
    const std::string_view last = slash == std::string_view::npos ? mesh : mesh.substr(slash + 1);
    return last.find('.') == std::string_view::npos ? MeshShape::None : MeshShape::File;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh_).field("castShadows", &MeshRenderer::castShadows_);
    describeMaterial(t);
    describeTexture(t);
}
SW_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::setMesh(std::string_view name) {
    mesh_ = std::string(name);
    checkMesh();
}

void MeshRenderer::checkMesh() const {
    // An empty name is a valid way to draw nothing, so it is not logged.
    if (mesh_.empty() || shape() != MeshShape::None) return;
    Log::error("MeshRenderer " + object().path() + ": mesh \"" + mesh_ +
               "\" is neither a built-in shape (box, cylinder, sphere, capsule, plane, cone) nor a safe "
               "model file name; nothing is drawn");
}

int MeshRenderer::listKind() {
    // The number is drawn on the first call and kept, so each MeshRenderer joins the same kind.
    static const int kind = Scene::newListKind();
    return kind;
}

} // namespace sw
