/*
 * Animates named booleans and switches their target objects on and off. Setting a parameter stores
 * its goal and activates its target on opening; each frame then moves the progress toward that
 * goal, and the target is deactivated when closing reaches 0. Parameters, targets, values and
 * progress are parallel lists joined by index. When no animation can play, the same step function
 * is called with a step large enough to finish at once.
 */
#include "engine/ui/AnimatedPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

namespace sw {

void AnimatedPanel::describe(TypeBuilder<AnimatedPanel>& t) {
    describeLayout(t);
    t.field("parameters", &AnimatedPanel::parameters_)
        .field("targets", &AnimatedPanel::targets_)
        .field("duration", &AnimatedPanel::duration_)
        .check(ui_rules::atLeast(0))
        .state("values", &AnimatedPanel::values_)
        .state("progress", &AnimatedPanel::progress_)
        .handler("setTrue", &AnimatedPanel::setTrue)
        .handler("setFalse", &AnimatedPanel::setFalse);
}
SW_REGISTER_COMPONENT(AnimatedPanel)

int AnimatedPanel::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i] == name) return static_cast<int>(i);
    return -1;
}

// Existing entries keep their index and value; added parameters start false and closed.
void AnimatedPanel::fitState() {
    if (values_.size() != parameters_.size()) values_.resize(parameters_.size(), 0);
    if (progress_.size() != parameters_.size()) progress_.resize(parameters_.size(), 0.0f);
}

bool AnimatedPanel::animating() const {
    return isActiveAndEnabled() && duration_ > 0;
}

void AnimatedPanel::setBool(std::string_view name, bool value) {
    const int i = indexOf(name);
    if (i < 0) {
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            Log::warning("AnimatedPanel on '" + object().path() + "' has no parameter \"" + std::string(name) + "\"");
        }
        return;
    }
    fitState();
    const auto k = static_cast<std::size_t>(i);
    // Repeating the current value must not reactivate a target that other code has switched off.
    if ((values_[k] != 0) == value) return;
    values_[k] = value ? 1 : 0;
    // `targets` may be shorter than `parameters` or hold empty references; such a parameter still
    // animates.
    SceneObject* target = k < targets_.size() ? targets_[k].get() : nullptr;
    if (value && target) target->setActive(true);
    if (!animating()) {
        // A step past any duration: the change lands at once.
        advance(k, 2.0f);
    } else if (!value && progress_[k] == 0 && target) {
        // Opened and closed again before the animation moved: nothing to play.
        target->setActive(false);
    }
}

bool AnimatedPanel::getBool(std::string_view name) const {
    const int i = indexOf(name);
    // The size is checked because a const reader cannot call fitState() after the parameter list
    // has grown.
    return i >= 0 && static_cast<std::size_t>(i) < values_.size() && values_[static_cast<std::size_t>(i)] != 0;
}

float AnimatedPanel::progress(std::string_view name) const {
    const int i = indexOf(name);
    return i >= 0 && static_cast<std::size_t>(i) < progress_.size() ? progress_[static_cast<std::size_t>(i)] : 0.0f;
}

void AnimatedPanel::advance(std::size_t i, float step) {
    const float before = progress_[i];
    const float goal = values_[i] ? 1.0f : 0.0f;
    progress_[i] = mathf::moveTowards(before, goal, step);
    // Only the move from above 0 down to 0 deactivates the target, so one that was never opened is
    // left alone. This is why setBool() itself handles a close that arrives while progress is
    // still 0.
    if (goal == 0 && progress_[i] == 0 && before > 0 && i < targets_.size())
        if (SceneObject* target = targets_[i].get()) target->setActive(false);
}

void AnimatedPanel::onFrame() {
    fitState();
    // A duration of 0.25 s and a frame of 0.05 s give a step of 0.2, so opening takes about five
    // frames. With no duration, 2 exceeds the whole 0 to 1 range and finishes in one.
    const float step = duration_ > 0 ? Time::unscaledDelta() / duration_ : 2.0f;
    for (std::size_t i = 0; i < progress_.size(); ++i)
        if (progress_[i] != (values_[i] ? 1.0f : 0.0f)) advance(i, step);
}

// Finishes each running animation, so a panel disabled halfway through closing still deactivates
// its target. During destruction the targets are not touched.
void AnimatedPanel::onDisable() {
    if (isBeingDestroyed()) return;
    fitState();
    for (std::size_t i = 0; i < progress_.size(); ++i)
        advance(i, 2.0f);
}

} // namespace sw
