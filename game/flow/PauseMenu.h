#pragma once
// The in-level pause screen: the pause button and Esc open it over a frozen game, and it
// keeps out of the way once the level is won or lost.
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace sw {

class GameManager;

/// Opens and closes the pause overlay through the level's GameManager. While the success or
/// game-over panel shows, the pause button hides and the key does nothing; the success panel
/// freezes the game when it appears.
class PauseMenu : public Component {
    SW_COMPONENT(PauseMenu)
  public:
    /// The level's game state.
    Ref<GameManager> manager;
    /// The pause overlay (resume, restart, menu, settings, quit).
    Ref<SceneObject> overlay;
    /// The on-screen pause button, hidden while the overlay or an end panel shows.
    Ref<SceneObject> pauseButton;
    /// The level-success and game-over panels.
    Ref<SceneObject> successPanel;
    Ref<SceneObject> gameOverPanel;
    /// Opens the overlay, and closes it again.
    Key key = Key::Escape;
    /// The overlay's reset button: shown while a machine of the level has tipped over.
    Ref<SceneObject> resetButton;

    /// Freezes the game and shows the overlay (frees the mouse).
    void open();
    /// Hides the overlay and lets time run (the mouse goes back as it was).
    void close();
    /// open() or close().
    void toggle();
    /// Sets the first tipped machine upright at its start (see Respawn), then closes.
    void resetMachine();
    /// Paused by this menu now.
    bool isOpen() const { return open_; }

    void onFrame() override;

  private:
    bool ended() const;
    bool open_ = false;
    bool won_ = false;
    bool cursorWasLocked_ = false;
};

} // namespace sw
