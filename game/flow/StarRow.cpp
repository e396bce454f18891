/*
 * Colours a row of star images and counts the lit ones whenever the row is enabled. With `award`
 * set, its star count lights the row from the left; otherwise each star is looked up in the stored
 * progress of `level`, so gaps can appear.
 */
#include "game/flow/StarRow.h"

#include "engine/store/LevelProgress.h"
#include "engine/ui/Image.h"
#include "game/flow/Win.h"

namespace sw {

void StarRow::describe(TypeBuilder<StarRow>& t) {
    using C = StarRow;
    t.field("level", &C::level)
        .field("award", &C::award)
        .optional()
        .field("stars", &C::stars)
        .field("onColor", &C::onColor)
        .field("offColor", &C::offColor)
        .field("completedMark", &C::completedMark)
        .optional()
        .state("lit", &C::lit_);
}

SW_REGISTER_COMPONENT(StarRow)

void StarRow::refresh() {
    const win* w = award.get();
    lit_ = 0;
    for (std::size_t i = 0; i < stars.size(); ++i) {
        // Images count from 0 but the stored keys from 1: the first image reads "star_1", matching
        // what win::Execute writes.
        const bool earned = w ? static_cast<int>(i) < w->starsAwarded()
                              : !level.empty() && LevelProgress::getBool(level, "star_" + std::to_string(i + 1));
        if (earned) ++lit_;
        if (Image* img = stars[i].get()) img->setColor(earned ? onColor : offColor);
    }
    // A row with `award` set leaves the mark as it is.
    if (SceneObject* mark = completedMark.get(); mark && !w)
        mark->setActive(!level.empty() && LevelProgress::isCompleted(level));
}

} // namespace sw
