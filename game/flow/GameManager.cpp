/*
 * Counts the cargo delivered in a level, turns it into money, and steers play through the global
 * time scale: 0 freezes it, 1 runs it. onCreate publishes Instance, connects the two switches and
 * starts time; deliveries then arrive through AddCargo, and GameOver reads the same count for its
 * panel. Restart and BackToMenu set `leaving` before they load, and from then on GameOver does
 * nothing.
 */
#include "game/flow/GameManager.h"

#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Application.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/flow/FlowPrefs.h"

namespace sw {

void GameManager::describe(TypeBuilder<GameManager>& t) {
    using C = GameManager;
    // onCreate refers to "ToggleSound" and "ToggleMusic" by these texts, so a handler renamed here
    // must be renamed there too.
    t.field("panelGameOver", &C::panelGameOver)
        .field("txtCollected", &C::txtCollected)
        .field("txtMoney", &C::txtMoney)
        .field("cargo", &C::cargo)
        .optional()
        .field("moneyForOneCargo", &C::moneyForOneCargo)
        .state("CollectedCargo", &C::CollectedCargo)
        .field("chkSoundT", &C::chkSoundT)
        .field("chkMusicT", &C::chkMusicT)
        .handler("AddCargo", &C::AddCargo)
        .handler("GameOver", &C::GameOver)
        .handler("GameWin", &C::GameWin)
        .handler("Pause", &C::Pause)
        .handler("Unpause", &C::Unpause)
        .handler("Restart", &C::Restart)
        .handler("BackToMenu", &C::BackToMenu)
        .handler("QuitGame", &C::QuitGame)
        .handler("ToggleSound", &C::ToggleSound)
        .handler("ToggleMusic", &C::ToggleMusic);
}

SW_REGISTER_COMPONENT(GameManager)

void GameManager::onCreate() {
    Instance = Ref<GameManager>(this);
    // Listening before the restore: a restore that flips a switch writes the same value back.
    if (Toggle* t = chkSoundT.get()) t->onValueChanged.push_back(eventCall(*this, "ToggleSound"));
    if (Toggle* t = chkMusicT.get()) t->onValueChanged.push_back(eventCall(*this, "ToggleMusic"));
    restoreToggle(chkSoundT.get(), prefs_keys::kSounds);
    restoreToggle(chkMusicT.get(), prefs_keys::kMusic);
    Time::setScale(1);
}

long long GameManager::money() const {
    // The cast comes first so that the product is formed in 64 bits: 300,000,000 cargo at 10 each
    // gives 3,000,000,000, which a 32-bit int cannot hold.
    return static_cast<long long>(CollectedCargo) * moneyForOneCargo;
}

void GameManager::AddCargo() {
    ++CollectedCargo;
    if (Text* t = cargo.get()) t->setInt(CollectedCargo);
}

void GameManager::GameOver() {
    // A countdown at 0 calls again every frame, also in the frame that leaves the level.
    if (leaving) return;
    if (Text* t = txtCollected.get()) t->setInt(CollectedCargo);
    if (Text* t = txtMoney.get()) t->setInt(money());
    if (SceneObject* p = panelGameOver.get()) p->setActive(true);
    Time::setScale(0);
}

void GameManager::GameWin() {
    Time::setScale(0);
}
void GameManager::Pause() {
    Time::setScale(0);
}
void GameManager::Unpause() {
    Time::setScale(1);
}

void GameManager::Restart() {
    Time::setScale(1);
    SceneManager& scenes = SceneManager::current();
    // Marked first: between frames the load replaces this level (and this component) at once.
    leaving = true;
    // Once a load succeeds this component may be gone, so no member is touched afterwards. Only a
    // refused load clears the mark, because the level then plays on and must still be able to end
    // in GameOver.
    if (!scenes.loadScene(scenes.activeBuildIndex())) leaving = false;
}

void GameManager::BackToMenu() {
    Time::setScale(1);
    leaving = true;
    if (!SceneManager::current().loadScene(0)) leaving = false;
}

void GameManager::QuitGame() {
    Application::quit();
}
void GameManager::ToggleSound(bool chkSound) {
    storeSwitch(prefs_keys::kSounds, chkSound);
}
void GameManager::ToggleMusic(bool chkMusic) {
    storeSwitch(prefs_keys::kMusic, chkMusic);
}

} // namespace sw
