/*
 * Carries out the menu and success-panel buttons, shows that panel when the right object enters
 * the trigger, and reloads the scene on a key press. The handlers in `win` that change scene first
 * set the time scale to 1, since the game may be frozen under a panel. Execute and levelatla
 * record progress for the current level before they leave it, and StarRow later reads the same
 * entries.
 */
#include "game/flow/Win.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Application.h"
#include "engine/services/OpenAddress.h"
#include "engine/services/Quality.h"
#include "engine/store/LevelProgress.h"
#include "engine/store/Prefs.h"
#include "game/flow/FlowPrefs.h"

#include <algorithm>
#include <string>

namespace sw {

namespace {
/// The level-progress name of the level select.
constexpr std::string_view kLevelSelect = "Level Select";
} // namespace

void win::describe(TypeBuilder<win>& t) {
    using C = win;
    t.field("completeLevel", &C::completeLevel)
        .field("starsCount", &C::starsCount)
        .field("levelbasarili", &C::levelbasarili)
        .optional()
        .handler("home", &C::home)
        .handler("levelsec", &C::levelsec)
        .handler("birstart", &C::birstart)
        .handler("serbest", &C::serbest)
        .handler("tekrargame", &C::tekrargame)
        .handler("levelatla", &C::levelatla)
        .handler("Execute", &C::Execute)
        .handler("sayacsil", &C::sayacsil)
        .handler("yuksek", &C::yuksek)
        .handler("orta", &C::orta)
        .handler("dusuk", &C::dusuk)
        .handler("rateus", &C::rateus)
        .handler("moreoyun", &C::moreoyun)
        .handler("ciks", &C::ciks)
        .warnings([](const win& w, std::vector<std::string>& out) {
            // Reports only a count that is too high; a negative one gives no warning and is
            // treated as 0 by starsAwarded.
            if (w.starsCount > kMaxStars)
                out.push_back("starsCount " + std::to_string(w.starsCount) + " is above the most a level awards (" +
                              std::to_string(kMaxStars) + "); Execute sets " + std::to_string(kMaxStars));
        });
}

SW_REGISTER_COMPONENT(win)

int win::starsAwarded() const {
    // Both Execute and StarRow take the count from here, so the stars shown on the success panel
    // agree with those stored.
    return std::clamp(starsCount, 0, kMaxStars);
}

void win::loadScene(std::string_view name) {
    Time::setScale(1);
    SceneManager::current().loadScene(name);
}

void win::loadLevelSelect() {
    Time::setScale(1);
    // This name goes to LevelProgress, not to SceneManager, and differs from the "Level Selects"
    // scene that levelsec loads; the two texts are not interchangeable.
    LevelProgress::loadLevel(kLevelSelect);
}

void win::home() {
    loadScene("Giris");
}
void win::levelsec() {
    loadScene("Level Selects");
}
void win::birstart() {
    loadScene("1");
}
void win::serbest() {
    loadScene("serbest");
}

void win::tekrargame() {
    Time::setScale(1);
    SceneManager& scenes = SceneManager::current();
    scenes.loadScene(scenes.activeBuildIndex());
}

void win::levelatla() {
    // Marks the level completed whatever `completeLevel` says, and stores no stars.
    LevelProgress::setCompleted(LevelProgress::currentLevel(), true);
    loadLevelSelect();
}

void win::Execute() {
    // Read before loadLevelSelect, while the level just played is still the current one.
    const std::string level = LevelProgress::currentLevel();
    const int stars = starsAwarded();
    // Stars are only ever set, never cleared: an award of 2 writes "star_1" and "star_2" and
    // leaves a "star_3" from an earlier run in place.
    for (long long n = 1; n <= stars; ++n)
        LevelProgress::setBool(level, "star_" + std::to_string(n), true);
    if (completeLevel) LevelProgress::setCompleted(level, true);
    loadLevelSelect();
}

void win::sayacsil() {
    // Removes the entry instead of writing 0, so the next reader finds no stored count and gets
    // its own default.
    Prefs::deleteKey(prefs_keys::kCount);
}
void win::yuksek() {
    // The three quality handlers jump to fixed levels 3, 2 and 0; level 1 is not reachable through
    // them, only by stepping as MenuManager does.
    Quality::setLevel(3);
}
void win::orta() {
    Quality::setLevel(2);
}
void win::dusuk() {
    Quality::setLevel(0);
}
void win::rateus() {
    openStorePage();
}
void win::moreoyun() {
    openMoreGames();
}
void win::ciks() {
    Application::quit();
}

void win::onTriggerEnter(Collider& other) {
    // Other colliders pass through without effect; only an object tagged kWinTag wins the level.
    if (other.object().tag() != kWinTag) return;
    // Only shows the panel. The freeze follows from PauseMenu::onFrame, which calls GameWin once
    // it sees its success panel active.
    if (SceneObject* panel = levelbasarili.get()) panel->setActive(true);
}

void Reset::describe(TypeBuilder<Reset>&) {}

SW_REGISTER_COMPONENT(Reset)

void Reset::onFrame() {
    // Acts on the frame the key goes down, so holding it does not ask for a reload every frame.
    if (!Input::getKeyDown(Key::R)) return;
    SceneManager& scenes = SceneManager::current();
    scenes.loadScene(scenes.activeBuildIndex());
}

} // namespace sw
