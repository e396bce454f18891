/*
 * Answers the main menu's buttons and switches and keeps what they choose. Panels open and close
 * through boolean parameters on one AnimatedPanel, while the game mode and the two switches go to
 * the preference store, where later scenes can read them. onFirstFrame connects the switches,
 * restores them and shows the quality name, which ChangeGraphics refreshes after each press.
 */
#include "game/flow/MenuManager.h"

#include "engine/scene/SceneManager.h"
#include "engine/services/Quality.h"
#include "engine/store/Prefs.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/flow/FlowPrefs.h"

namespace sw {

void MenuManager::describe(TypeBuilder<MenuManager>& t) {
    using C = MenuManager;
    t.field("MenuPanel", &C::MenuPanel)
        .field("txtGraphics", &C::txtGraphics)
        .field("chkSoundT", &C::chkSoundT)
        .field("chkMusicT", &C::chkMusicT)
        .handler("PlayGame_btn", &C::PlayGame_btn)
        .handler("Settings_btn", &C::Settings_btn)
        .handler("Back_btn", &C::Back_btn)
        .handler("SwitchToSelection", &C::SwitchToSelection)
        .handler("ToggleSound", &C::ToggleSound)
        .handler("ToggleMusic", &C::ToggleMusic)
        .handler("ChangeGraphics", &C::ChangeGraphics);
}

SW_REGISTER_COMPONENT(MenuManager)

void MenuManager::onFirstFrame() {
    // Connected before the restore, so a switch that the restore flips also stores its value. With
    // no stored value, a switch that is off turns on and "true" is written under its key.
    if (Toggle* t = chkSoundT.get()) t->onValueChanged.push_back(eventCall(*this, "ToggleSound"));
    if (Toggle* t = chkMusicT.get()) t->onValueChanged.push_back(eventCall(*this, "ToggleMusic"));
    restoreToggle(chkSoundT.get(), prefs_keys::kSounds);
    restoreToggle(chkMusicT.get(), prefs_keys::kMusic);
    showQuality();
}

void MenuManager::PlayGame_btn() {
    if (AnimatedPanel* p = MenuPanel.get()) p->setBool("Play", true);
}

void MenuManager::Settings_btn() {
    if (AnimatedPanel* p = MenuPanel.get()) p->setBool("Settings", true);
}

void MenuManager::Back_btn(const std::string& back) {
    // The name comes from the button's level data, so one the panel does not have is ignored
    // instead of being set.
    if (AnimatedPanel* p = MenuPanel.get(); p && p->hasParameter(back)) p->setBool(back, false);
}

void MenuManager::SwitchToSelection(const std::string& GameMode) {
    // Stored before the load, so the mode is already in place when the next scene starts reading
    // it.
    Prefs::setString(prefs_keys::kGameMode, GameMode);
    SceneManager::current().loadScene(1);
}

void MenuManager::ToggleSound(bool chkSound) {
    storeSwitch(prefs_keys::kSounds, chkSound);
}
void MenuManager::ToggleMusic(bool chkMusic) {
    storeSwitch(prefs_keys::kMusic, chkMusic);
}

void MenuManager::ChangeGraphics(const std::string& GraphicsSet) {
    // The comparison is exact: "Up" changes no level and only refreshes the name.
    if (GraphicsSet == "up")
        Quality::increase();
    else if (GraphicsSet == "down")
        Quality::decrease();
    showQuality();
}

std::string MenuManager::GetQualityName(int qualityNo) const {
    return Quality::name(qualityNo);
}

void MenuManager::showQuality() {
    // Reads the level back from Quality instead of tracking a copy, so the label is right even
    // when a step at the end of the list changed nothing.
    if (Text* t = txtGraphics.get()) t->setText(GetQualityName(Quality::level()));
}

} // namespace sw
