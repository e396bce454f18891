#pragma once
// Level end and navigation: the level-success trigger, the buttons of the success and pause
// screens (stars and completion into the level progress, scene changes, graphics quality,
// store pages, quit), and the R-key reload used while building levels.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace sw {

/// The level-success trigger and the handlers of the level-end buttons. Every scene change it
/// makes starts time again first, so a level left paused or finished never hands the next
/// scene a frozen clock.
class win : public Component {
    SW_COMPONENT(win)
  public:
    /// Most stars a level can award: Execute sets no more than this many, and `siteworks
    /// validate` warns about a starsCount above it.
    static constexpr int kMaxStars = 10;
    /// The tag of what finishes the level by reaching the trigger.
    static constexpr std::string_view kWinTag = "win";

    /// Execute marks the current level completed.
    bool completeLevel = false;
    /// Stars Execute awards ("star_1" … "star_N"), at most kMaxStars.
    int starsCount = 0;
    /// The level-success panel the trigger shows.
    Ref<SceneObject> levelbasarili;

    /// Stars Execute will set: starsCount clamped to [0, kMaxStars].
    int starsAwarded() const;

    void home();
    void levelsec();
    void birstart();
    void serbest();
    /// The current level again, by build index.
    void tekrargame();
    /// Marks the level completed (no stars) and goes to the level select.
    void levelatla();
    /// Awards the stars, marks completion when completeLevel, goes to the level select.
    void Execute();
    /// Forgets the counted cargo ("sayi").
    void sayacsil();
    /// Quality levels 3, 2 and 0 (clamped to the list).
    void yuksek();
    void orta();
    void dusuk();
    /// The store page and the more-games page (only plain web addresses open).
    void rateus();
    void moreoyun();
    void ciks();

    /// Shows levelbasarili when something tagged "win" enters.
    void onTriggerEnter(Collider& other) override;

  private:
    static void loadScene(std::string_view name);
    static void loadLevelSelect();
};

/// Reloads the level when R goes down: a shortcut for building levels (R is also part of a
/// crane chord, so playable levels do not place it).
class Reset : public Component {
    SW_COMPONENT(Reset)
  public:
    void onFrame() override;
};

} // namespace sw
