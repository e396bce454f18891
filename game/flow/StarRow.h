#pragma once
// A row of star images and a completed mark: a level card on the level select reads them from
// the level progress, the level-success panel from the stars its level awards.
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <string>
#include <vector>

namespace sw {

class Image;
class win;

/// Lights star i (from 0) when it is earned: with `award` set, when i < its stars to award;
/// otherwise when `level`'s progress holds "star_<i+1>". Refreshed whenever it is enabled.
class StarRow : public Component {
    SW_COMPONENT(StarRow)
  public:
    /// The level-progress name of the level (a level-select card).
    std::string level;
    /// The level's success trigger and buttons (a success panel): its starsCount is shown.
    Ref<win> award;
    /// The star images, first star first.
    std::vector<Ref<Image>> stars;
    /// Colours of an earned and an unearned star.
    Color onColor{1.0f, 0.80f, 0.16f, 1.0f};
    Color offColor{0.30f, 0.33f, 0.38f, 1.0f};
    /// Shown while `level` is completed (cards only).
    Ref<SceneObject> completedMark;

    /// Stars lit now.
    int lit() const { return lit_; }

    void onEnable() override { refresh(); }

  private:
    void refresh();
    int lit_ = 0;
};

} // namespace sw
