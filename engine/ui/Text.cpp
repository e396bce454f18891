/*
 * Registers the label's fields and holds the setters that need more than an assignment.
 */
#include "engine/ui/Text.h"

#include "engine/math/Mathf.h"

#include <charconv>

namespace sw {

void Text::describe(TypeBuilder<Text>& t) {
    describeLayout(t);
    t.field("text", &Text::text_)
        .field("fontSize", &Text::fontSize_)
        .check(ui_rules::atLeast(0, true))
        .field("color", &Text::color_)
        .enumField("alignment", &Text::alignment_, {"left", "center", "right"})
        .handler("setText", &Text::setTextHandler);
}
SW_REGISTER_COMPONENT(Text)

void Text::setInt(long long n) {
    char buf[24];
    // A 64-bit number needs at most 20 characters with its sign; to_chars writes no terminator, so
    // r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    text_.assign(buf, r.ptr);
}

void Text::setFontSize(float size) {
    if (mathf::isFinite(size) && size > 0) fontSize_ = size;
}

} // namespace sw
