#pragma once

namespace sw {

/// The running application as the game sees it.
class Application {
  public:
    /// Asks the application to quit: the current frame finishes, then the app loop ends (a
    /// scenario run prints its summary). Logged; a no-op without an engine.
    static void quit();
    /// Whether a quit has been asked for.
    static bool quitRequested();
};

} // namespace sw
