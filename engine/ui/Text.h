#pragma once
#include "engine/math/Color.h"
#include "engine/ui/Widget.h"

#include <string>
#include <string_view>

namespace sw {

/// A text label. The colour holds four 8-bit channels like every UI colour: values set
/// here or in level files are rounded to the nearest 1/255. Disabling the component hides it.
class Text : public Widget {
    SW_COMPONENT(Text)
  public:
    Text() : Widget(WidgetKind::Text) {}
    enum class Align { Left, Center, Right };

    /// The shown string, UTF-8.
    const std::string& text() const { return text_; }
    /// Reuses the string's storage: no heap allocation while the text fits what it held before.
    void setText(std::string_view t) { text_.assign(t.data(), t.size()); }
    /// The decimal digits of `n` (leading '-' when negative), allocation-free like setText.
    void setInt(long long n);
    /// Canvas units; values that are not finite and above 0 are ignored.
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    /// Each channel a multiple of 1/255.
    const Color& color() const { return color_; }
    Color32 color32() const { return toColor32(color_); }
    /// Rounds each channel to the nearest 1/255 (clamped to [0, 1]; NaN reads 0).
    void setColor(const Color& c) { color_ = toColor(toColor32(c)); }
    void setColor(Color32 c) { color_ = toColor(c); }
    /// Horizontal placement of the text within the widget's rectangle.
    Align alignment() const { return alignment_; }
    void setAlignment(Align a) { alignment_ = a; }

    void onCreate() override { setColor(color_); }

  private:
    void setTextHandler(const std::string& t) { setText(t); }

    std::string text_;
    float fontSize_ = 24;
    Color color_ = Color::black();
    Align alignment_ = Align::Left;
};

} // namespace sw
