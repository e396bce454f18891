#pragma once
// The main menu: its play and settings panels, the game-mode choice, and the settings (sound
// and music switches, graphics quality).
#include "engine/scene/Component.h"

#include <string>

namespace sw {

class AnimatedPanel;
class Text;
class Toggle;

/// The menu scene's buttons call its handlers; each button's argument is level data.
class MenuManager : public Component {
    SW_COMPONENT(MenuManager)
  public:
    /// Its boolean parameters "Play" and "Settings" show the play and settings panels.
    Ref<AnimatedPanel> MenuPanel;
    /// Name of the current graphics quality level.
    Ref<Text> txtGraphics;
    /// Sound and music switches.
    Ref<Toggle> chkSoundT;
    Ref<Toggle> chkMusicT;

    /// Opens the play panel.
    void PlayGame_btn();
    /// Opens the settings panel.
    void Settings_btn();
    /// Closes the panel named `back` ("Play" or "Settings").
    void Back_btn(const std::string& back);
    /// Stores the chosen game mode ("TimeMode": timed), then opens build index 1.
    void SwitchToSelection(const std::string& GameMode);
    void ToggleSound(bool chkSound);
    void ToggleMusic(bool chkMusic);
    /// "up" / "down": one quality level higher / lower, stopping at the ends of the list;
    /// other values change nothing. The name is shown again either way.
    void ChangeGraphics(const std::string& GraphicsSet);
    /// Name of quality level `qualityNo`, "" outside the list.
    std::string GetQualityName(int qualityNo) const;

    /// Listens to both switches, restores them, shows the quality name.
    void onFirstFrame() override;

  private:
    void showQuality();
};

} // namespace sw
