#pragma once
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

#include <vector>

namespace sw {

class Scene;

enum class LightKind : int { Directional, Point, Spot };
enum class LightShadows : int { None, Hard, Soft };

/// A light at its object's transform, shining along +z (directional and spot). It lights
/// the scene while enabled and its object is active.
class Light : public Component {
    SW_COMPONENT(Light)
  public:
    /// Directional (sun-like), point or spot.
    LightKind kind() const { return kind_; }
    void setKind(LightKind k) { kind_ = k; }
    /// Light colour, linear RGB (alpha unused).
    const Color& color() const { return color_; }
    /// Non-finite channels are refused with a log line.
    void setColor(const Color& c);
    /// Brightness multiplier, >= 0.
    float intensity() const { return intensity_; }
    /// Negative or non-finite values are refused with a log line.
    void setIntensity(float intensity);
    /// Reach of point and spot lights, scene units (> 0).
    float range() const { return range_; }
    /// Non-positive or non-finite values are refused with a log line.
    void setRange(float range);
    /// Full cone angle of a spot light, degrees in [1, 179].
    float spotAngle() const { return spotAngle_; }
    /// Clamped to [1, 179]; non-finite values are refused with a log line.
    void setSpotAngle(float degrees);
    /// Shadow kind, where the quality level draws shadows.
    LightShadows shadows() const { return shadows_; }
    void setShadows(LightShadows s) { shadows_ = s; }

    /// Replaces `out` with the lights shining now, in scene order; allocates only when `out`
    /// lacks capacity.
    static void collectActive(const Scene& scene, std::vector<Light*>& out);

    Light() { joinKind(listKind()); }
    /// Scene list kind: drawn frames walk the enabled ones without a tree walk.
    using ListedType = Light;
    static int listKind();
    /// Brings out-of-range level values into range, with a log line.
    void onCreate() override;

  private:
    LightKind kind_ = LightKind::Point;
    Color color_ = Color::white();
    float intensity_ = 1;
    float range_ = 10;
    float spotAngle_ = 30;
    LightShadows shadows_ = LightShadows::None;
};

} // namespace sw
