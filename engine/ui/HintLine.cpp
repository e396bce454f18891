/*
 * Drives the Text and optional Image on the same object from one timer. Posting a hint sets their
 * content, their enabled flags and remaining_ together; onFrame counts the timer down and hides
 * the line by posting an empty hint. remaining_ above 0 is counting, 0 is hidden and below 0 stays
 * put.
 */
#include "engine/ui/HintLine.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

#include <cmath>

namespace sw {

void HintLine::describe(TypeBuilder<HintLine>& t) {
    t.field("seconds", &HintLine::seconds)
        .check(ui_rules::atLeast(0, true))
        .state("remaining", &HintLine::remaining_)
        .handler("show", &HintLine::showHandler);
}
SW_REGISTER_COMPONENT(HintLine)

Text* HintLine::line() const {
    return object().getComponent<Text>();
}

void HintLine::show(std::string_view text) {
    showFor(text, seconds);
}

void HintLine::showFor(std::string_view text, float forSeconds) {
    Text* t = line();
    // Without a Text nothing changes, the timer included.
    if (!t) return;
    t->setText(text);
    t->setEnabled(!text.empty());
    if (Image* backdrop = object().getComponent<Image>()) backdrop->setEnabled(!text.empty());
    // A negative count is a hint that stays until the next one.
    remaining_ = text.empty() ? 0 : (std::isfinite(forSeconds) && forSeconds > 0 ? forSeconds : -1);
}

std::string_view HintLine::showing() const {
    const Text* t = line();
    return t && t->enabled() ? std::string_view(t->text()) : std::string_view();
}

void HintLine::onFirstFrame() {
    // A hint posted before the first frame left remaining_ non-zero and must survive.
    if (remaining_ == 0) show({});
}

void HintLine::onFrame() {
    // Also skips the negative value, so a lasting hint never counts down.
    if (remaining_ <= 0) return;
    remaining_ -= Time::unscaledDelta();
    if (remaining_ <= 0) show({});
}

} // namespace sw
