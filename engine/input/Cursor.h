#pragma once

namespace sw {

/// The mouse cursor as the game wants it; the window applies it every frame (a locked
/// cursor is hidden and held in place while mouse motion still arrives as deltas).
/// Process-wide, main thread only, like Input. Starts unlocked and visible.
class Cursor {
  public:
    /// Held in the window and hidden; mouse motion still arrives as deltas.
    static bool locked() { return locked_; }
    static void setLocked(bool on) { locked_ = on; }
    /// Drawn while not locked.
    static bool visible() { return visible_; }
    static void setVisible(bool on) { visible_ = on; }
    /// Back to unlocked and visible (tests, a fresh engine).
    static void reset() {
        locked_ = false;
        visible_ = true;
    }

  private:
    static inline bool locked_ = false;
    static inline bool visible_ = true;
};

} // namespace sw
