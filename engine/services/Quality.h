#pragma once
#include "engine/services/AppConfig.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sw {

/// The graphics quality levels: an ordered list from the settings (index 0 the lowest) and
/// the current one, process-wide like the time scale. Not stored between runs: each start
/// begins at the settings' default level. Main thread only.
class Quality {
  public:
    /// Takes the levels and the starting level from `config` (done from AppConfig::current()
    /// on first use otherwise).
    static void configure(const AppConfig& config);

    /// Every level, lowest first.
    static const std::vector<QualityLevel>& levels();
    /// Number of levels (at least 1).
    static int count();
    /// Current level index.
    static int level();
    /// Selects a level, clamped to [0, count() - 1], applying all of its settings at once.
    static void setLevel(int index);
    /// One level up (none past the highest).
    static void increase();
    /// One level down (none below 0).
    static void decrease();
    /// Name of level `index`, "" outside the list.
    static std::string name(int index);
    /// What the renderer applies for the current level.
    static const QualitySettings& settings();
    /// Counts real level changes, so the renderer re-applies settings only when they change.
    static std::uint64_t revision();
};

} // namespace sw
