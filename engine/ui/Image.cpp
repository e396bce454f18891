/*
 * Describes the image's fields, with a 0 to 1 check on fillAmount, and clamps fills set from code:
 * 1.5 is stored as 1.
 */
#include "engine/ui/Image.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace sw {

void Image::describe(TypeBuilder<Image>& t) {
    describeLayout(t);
    t.field("sprite", &Image::sprite_)
        .field("color", &Image::color_)
        .field("fillAmount", &Image::fillAmount_)
        .check(ui_rules::between(0, 1));
}
SW_REGISTER_COMPONENT(Image)

void Image::setFillAmount(float f) {
    if (std::isnan(f)) return;
    fillAmount_ = mathf::clamp01(f);
}

} // namespace sw
