#pragma once
// The game state of a playing level: delivered cargo and its money, pause, win and game over
// through the time scale, restart, back to the menu, quit, and the level's sound and music
// switches.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace sw {

class Text;
class Toggle;

/// One per playing level; the level's cargo zones reach it through Instance.
class GameManager : public Component {
    SW_COMPONENT(GameManager)
  public:
    /// The current level's manager (null once that level is gone).
    static inline Ref<GameManager> Instance;

    /// The game-over panel; inactive until game over.
    Ref<SceneObject> panelGameOver;
    /// Game-over panel: cargo delivered.
    Ref<Text> txtCollected;
    /// Game-over panel: money earned.
    Ref<Text> txtMoney;
    /// Heads-up display: the running cargo count.
    Ref<Text> cargo;
    /// Money per delivered cargo.
    int moneyForOneCargo = 10;
    /// The level's sound and music switches.
    Ref<Toggle> chkSoundT;
    Ref<Toggle> chkMusicT;

    /// Cargo delivered in this level.
    int collectedCargo() const { return CollectedCargo; }
    /// Money shown on the game-over panel: delivered cargo × moneyForOneCargo, in 64 bits so a
    /// large price per cargo never wraps.
    long long money() const;

    /// One more cargo delivered; the heads-up count follows.
    void AddCargo();
    /// Fills and shows the game-over panel and freezes the game (again each call); nothing once
    /// the level is being left (Restart, BackToMenu), so the next scene does not start frozen.
    void GameOver();
    /// Freezes the game.
    void GameWin();
    /// Freezes the game (pausing twice needs one Unpause).
    void Pause();
    /// Time runs again.
    void Unpause();
    /// Time runs, then this level loads again.
    void Restart();
    /// Time runs, then the first scene of the build list loads.
    void BackToMenu();
    /// Asks the application to quit.
    void QuitGame();
    /// Stores the sound switch.
    void ToggleSound(bool chkSound);
    /// Stores the music switch.
    void ToggleMusic(bool chkMusic);

    /// Publishes Instance, listens to both switches, restores them, starts time.
    void onCreate() override;

  private:
    int CollectedCargo = 0;
    /// Restart or BackToMenu asked for another scene this level.
    bool leaving = false;
};

} // namespace sw
