#pragma once
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>

namespace sw {

/// Base of everything drawn with a material (mesh and line renderers). Each renderer owns its
/// material copy, so recolouring one never touches another, unless it names a shared
/// MaterialAsset: then it draws with that asset and its own fields mirror it, and the first
/// change made to the renderer's material (a setter, or a script writing its fields)
/// turns the mirror into its own copy and lets go of the asset.
class Renderer : public Component {
  public:
    /// For Ref<Renderer> fields (a "renderer array" in level data takes either kind).
    static constexpr std::string_view kTypeName = "Renderer";

    /// What the renderer draws with now (a copy: allocates for long texture names; the
    /// accessors below do not).
    Material material() const;
    /// Base colour drawn with.
    const Color& color() const;
    /// Gives the renderer its own material copy, then sets its colour. Non-finite: refused.
    void setColor(const Color& c);
    /// Gives the renderer its own material copy, then sets its emission colour.
    void setEmissionColor(const Color& c);
    /// Whether the surface glows now.
    bool emissionOn() const;
    /// The light given off now: the emission colour while it glows, else black.
    Color emitted() const;
    /// Gives the renderer its own material copy, then switches its emission.
    void setEmissionOn(bool on);
    /// Texture asset name drawn with (assets/textures); "" for none.
    const std::string& texture() const;
    /// Gives the renderer its own material copy, then sets its texture ("" for none).
    void setTexture(std::string_view name);
    /// Texture repeats per face drawn with.
    float tiling() const;
    /// Gives the renderer its own material copy, then sets the repeats. Non-finite: refused.
    void setTiling(float repeats);
    /// The shared material drawn with, or nullptr when the renderer uses its own.
    MaterialAsset* sharedMaterial() const;
    /// Draws with `m` from now on (nullptr: back to the renderer's own copy, which keeps the
    /// values last mirrored).
    void setSharedMaterial(MaterialAsset* m);

    /// Mirrors the shared material into the fields scripts read, and from then on hears of
    /// its changes from the asset (no per-frame work for renderers).
    void onEnable() override;
    void onDisable() override;
    ~Renderer() override;

  protected:
    Renderer() = default;
    Renderer(const Renderer& o);

    template <class T> static void describeMaterial(TypeBuilder<T>& t) {
        t.field("color", &T::color_)
            .field("emission", &T::emission_)
            .field("emissionOn", &T::emissionOn_)
            .field("sharedMaterial", &T::sharedMaterial_)
            .optional()
            .handler("setEmissionOn", &T::setEmissionOn);
    }
    /// The texture fields, for renderers that draw textures (meshes; lines do not).
    template <class T> static void describeTexture(TypeBuilder<T>& t) {
        t.field("texture", &T::texture_).field("tiling", &T::tiling_);
    }

    Color color_ = Color::white();
    Color emission_ = Color::black();
    bool emissionOn_ = false;
    Ref<MaterialAsset> sharedMaterial_;
    std::string texture_;
    float tiling_ = 1;

  private:
    friend class MaterialAsset;
    /// True while the own fields still hold what was last mirrored from the shared asset.
    bool mirrorIntact() const;
    /// Copies the shared asset into the own fields, or lets go of it after a direct write.
    void syncShared();
    void makeOwnCopy();

    /// Joins the shared asset's listeners (leaving any other), or leaves when it has none.
    void follow();
    void unfollow();

    // Kept field by field and assigned in place, so mirroring reuses the strings' capacity
    // instead of allocating.
    Material mirror_;
    bool mirrored_ = false;
    MaterialAsset* followed_ = nullptr; // the asset that tells this renderer of its changes
};

} // namespace sw
