#pragma once
#include "engine/core/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// Which levels the player completed and per-level flags such as earned stars ("star_1"),
/// kept in the preferences store's file (its own tables) and written at once: the game never
/// asks to save them. Levels are loaded by the names a config file gives them
/// (`levels/progress.json`: `{"levels": [{"name": "…", "scene": "build-list name"} or
/// {"name": "…", "index": build index}]}`). Main thread only; works in memory until
/// Prefs::open().
class LevelProgress {
  public:
    /// Where loadLevel() finds level names (default levels/progress.json; read again on next
    /// use). The scenes they name come from the scene manager's build list.
    static void configure(const std::filesystem::path& progressFile);

    /// The level being played: the configured level whose scene is the active scene (the one
    /// last loaded by name when several share it), else the active scene's own name, else the
    /// level last loaded by name ("" when none).
    static std::string currentLevel();
    /// Records `level` as the level being played (loadLevel does this).
    static void setCurrentLevel(std::string_view level);

    /// Marks `level` completed (or not), persistently.
    static void setCompleted(std::string_view level, bool completed = true);
    /// True once `level` was marked completed.
    static bool isCompleted(std::string_view level);
    /// Sets a named boolean of `level` (for example "star_1"), persistently.
    static void setBool(std::string_view level, std::string_view property, bool value);
    /// A named boolean of `level`, or `def` when never set.
    static bool getBool(std::string_view level, std::string_view property, bool def = false);
    /// Forgets every level's completion and flags (preference keys are kept).
    static void clear();

    /// Checks a level list without loading anything: its format, and with a readable
    /// `buildList` that every level names a scene it holds. Each error is `FILE:LINE: message`.
    static std::vector<std::string> checkConfig(const std::filesystem::path& progressFile,
                                                const std::filesystem::path& buildList);
    /// The configured level names in file order (empty when the list has errors).
    static std::vector<std::string> levelNames();
    /// Looks `level` up in the config and has the scene manager load its scene (at the end of
    /// the frame, or at once between frames). An unknown name or a scene that fails to load is
    /// logged and loads nothing; the error says why.
    static Status loadLevel(std::string_view level);
};

} // namespace sw
