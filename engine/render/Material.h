#pragma once
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace sw {

/// How a surface looks: base colour, emission colour and whether it glows.
struct Material {
    Color color = Color::white();
    Color emission = Color::black();
    bool emissionOn = false;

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
    /// The values renderers using this asset draw with.
    Material material() const { return {color_, emission_, emissionOn_}; }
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
    void setEmissionOn(bool on) { emissionOn_ = on; }

  private:
    Color color_ = Color::white();
    Color emission_ = Color::black();
    bool emissionOn_ = false;
};

/// True when every channel is finite.
bool isFinite(const Color& c);

} // namespace sw
