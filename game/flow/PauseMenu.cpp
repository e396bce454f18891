/*
 * Switches a level between playing and paused, with `open_` as the state, and gives way once an
 * end panel shows. open and close mirror each other over the overlay, the pause button, the time
 * scale (through GameManager) and the mouse cursor. onFrame checks the end panels first and reads
 * the key only when neither is showing.
 */
#include "game/flow/PauseMenu.h"

#include "engine/input/Cursor.h"
#include "engine/physics/WorldBounds.h"
#include "game/flow/GameManager.h"

namespace sw {

void PauseMenu::describe(TypeBuilder<PauseMenu>& t) {
    using C = PauseMenu;
    t.field("manager", &C::manager)
        .field("overlay", &C::overlay)
        .field("pauseButton", &C::pauseButton)
        .optional()
        .field("successPanel", &C::successPanel)
        .optional()
        .field("gameOverPanel", &C::gameOverPanel)
        .optional()
        .field("key", &C::key)
        .field("resetButton", &C::resetButton)
        .optional()
        .state("isOpen", &C::open_)
        .handler("open", &C::open)
        .handler("close", &C::close)
        .handler("toggle", &C::toggle)
        .handler("resetMachine", &C::resetMachine);
}

SW_REGISTER_COMPONENT(PauseMenu)

bool PauseMenu::ended() const {
    // Both panels are optional; a missing one counts as not showing.
    const SceneObject* s = successPanel.get();
    const SceneObject* g = gameOverPanel.get();
    return (s && s->activeInHierarchy()) || (g && g->activeInHierarchy());
}

void PauseMenu::open() {
    // Opening twice would save the cursor state after it had already been freed, and close would
    // then leave the mouse unlocked.
    if (open_ || ended()) return;
    open_ = true;
    if (GameManager* m = manager.get()) m->Pause();
    if (SceneObject* o = overlay.get()) o->setActive(true);
    if (SceneObject* b = pauseButton.get()) b->setActive(false);
    // Nothing moves while paused, so what is tipped now stays tipped until the overlay closes.
    if (SceneObject* r = resetButton.get()) r->setActive(Respawn::firstTipped() != nullptr);
    // Has to be read before the next line unlocks the cursor, since close relies on it to put the
    // lock back.
    cursorWasLocked_ = Cursor::locked();
    Cursor::setLocked(false);
    Cursor::setVisible(true);
}

void PauseMenu::close() {
    if (!open_) return;
    open_ = false;
    if (SceneObject* o = overlay.get()) o->setActive(false);
    if (SceneObject* b = pauseButton.get()) b->setActive(true);
    if (GameManager* m = manager.get()) m->Unpause();
    // A cursor that was free before the pause stays free and visible.
    if (cursorWasLocked_) {
        Cursor::setLocked(true);
        Cursor::setVisible(false);
    }
}

void PauseMenu::resetMachine() {
    if (!open_) return;
    // Runs before close, so the machine is set upright while time still stands. Only the first
    // tipped one is handled: with two tipped, the second needs another pause and reset.
    if (Respawn* r = Respawn::firstTipped()) r->setUpright();
    close();
}

void PauseMenu::toggle() {
    open_ ? close() : open();
}

void PauseMenu::onFrame() {
    if (ended()) {
        if (SceneObject* b = pauseButton.get(); b && b->activeSelf()) b->setActive(false);
        const SceneObject* s = successPanel.get();
        // `won_` lets this run once per level, so the freeze and the cursor change are not forced
        // again on each later frame. A game over needs no freeze here because
        // GameManager::GameOver stops time itself.
        if (!won_ && s && s->activeInHierarchy()) {
            // The level is done: freeze it under its success panel and free the mouse.
            won_ = true;
            if (GameManager* m = manager.get()) m->GameWin();
            Cursor::setLocked(false);
            Cursor::setVisible(true);
        }
        return;
    }
    if (Input::getKeyDown(key)) toggle();
}

} // namespace sw
