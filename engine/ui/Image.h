#pragma once
#include "engine/math/Color.h"
#include "engine/ui/Widget.h"

#include <string>
#include <string_view>

namespace sw {

/// A picture (a sprite by asset name, or a plain rectangle without one) tinted by a colour
/// of four 8-bit channels: values set here or in level files are rounded to the nearest
/// 1/255. Disabling the component hides it.
class Image : public Widget {
    SW_COMPONENT(Image)
  public:
    Image() : Widget(WidgetKind::Image) {}
    /// PNG asset name of the picture in assets/ui ("hook" or "hook.png"), tinted by the
    /// colour; empty, or a file that does not load (logged once): a plain rectangle.
    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string_view name) { sprite_.assign(name.data(), name.size()); }
    /// The tint, each channel a multiple of 1/255.
    const Color& color() const { return color_; }
    Color32 color32() const { return toColor32(color_); }
    /// Rounds each channel to the nearest 1/255 (clamped to [0, 1]; NaN reads 0).
    void setColor(const Color& c) { color_ = toColor(toColor32(c)); }
    void setColor(Color32 c) { color_ = toColor(c); }
    /// Share of the image drawn, 0 to 1 (clamped; NaN ignored), filled from the left.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);

    void onCreate() override { setColor(color_); }

  private:
    std::string sprite_;
    Color color_ = Color::white();
    float fillAmount_ = 1;
};

} // namespace sw
