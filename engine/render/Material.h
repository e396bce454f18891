#pragma once
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

#include <string>
#include <string_view>

#include <vector>

namespace sw {

class Renderer;

/// How a surface looks: base colour, emission colour, whether it glows, and an optional
/// texture the base colour tints.
struct Material {
    Color color = Color::white();
    Color emission = Color::black();
    bool emissionOn = false;
    /// PNG asset name in assets/textures ("asphalt" or "asphalt.png"); "" for none.
    std::string texture;
    /// Repeats of the texture across each face of a primitive (a plane's 10 m, a box side).
    float tiling = 1;

    /// The light the surface gives off: `emission` while emission is on, else black.
    Color emitted() const { return emissionOn ? emission : Color::black(); }
    bool operator==(const Material&) const = default;
};

/// A material several renderers share through their `sharedMaterial` field, so one change
/// (a lamp material's emission) shows on all of them. Its object's active flag does not
/// matter: it is an asset that lives in the scene.
class MaterialAsset : public Component {
    SW_COMPONENT(MaterialAsset)
  public:
    /// The values renderers using this asset draw with (a copy: allocates for long names).
    Material material() const { return {color_, emission_, emissionOn_, texture_, tiling_}; }
    /// Base colour, linear RGBA.
    const Color& color() const { return color_; }
    /// Non-finite channels are refused with a log line.
    void setColor(const Color& c);
    /// Emitted colour while emission is on.
    const Color& emissionColor() const { return emission_; }
    /// Non-finite channels are refused with a log line.
    void setEmissionColor(const Color& c);
    /// Switches the glow of every renderer sharing this asset.
    bool emissionOn() const { return emissionOn_; }
    void setEmissionOn(bool on) {
        emissionOn_ = on;
        touched_ = true;
    }
    /// Texture asset name in assets/textures; "" for none.
    const std::string& texture() const { return texture_; }
    void setTexture(std::string_view name) {
        texture_.assign(name.data(), name.size());
        touched_ = true;
    }
    /// Texture repeats per face; non-finite values are refused with a log line.
    float tiling() const { return tiling_; }
    void setTiling(float repeats);

    MaterialAsset() = default;
    /// A copy has the fields, not the renderers following the original.
    MaterialAsset(const MaterialAsset& o);
    ~MaterialAsset() override;
    /// Tells the renderers sharing it when a field changed (set by code or a script), so
    /// their mirrored fields read the new values; nothing per renderer while it is unchanged,
    /// and no comparing while nothing was written.
    void onLateFrame() override;
    /// A script or the loader wrote a field: the next late frame compares and tells.
    void fieldsWritten() override { touched_ = true; }

  private:
    friend class Renderer;
    Color color_ = Color::white();
    Color emission_ = Color::black();
    bool emissionOn_ = false;
    std::string texture_;
    float tiling_ = 1;
    std::vector<Renderer*> followers_; // enabled renderers drawing with it
    Material told_;                    // the values followers last heard
    bool touched_ = true;              // written since the followers were last told
};

/// True when every channel is finite.
bool isFinite(const Color& c);

} // namespace sw
