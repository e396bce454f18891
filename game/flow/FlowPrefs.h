#pragma once
// The preference keys the game flow reads and writes, and the toggle restore that the menu's
// and every level's sound and music switches share.
#include <string_view>

namespace sw {

class Toggle;

namespace prefs_keys {
/// The game mode chosen in the menu; only "TimeMode" means timed play.
inline constexpr std::string_view kGameMode = "GameMode";
/// "true" or "false": sound on (absent reads as on).
inline constexpr std::string_view kSounds = "chkSounds";
/// "true" or "false": music on (absent reads as on).
inline constexpr std::string_view kMusic = "chkMusic";
/// Cargo counted by the level's trigger counters.
inline constexpr std::string_view kCount = "sayi";
} // namespace prefs_keys

/// Sets `toggle` from the stored switch under `key`: absent or exactly "true" switches it on,
/// exactly "false" off; any other value leaves it as the level data set it. A change fires the
/// toggle's change event. Nothing happens without a toggle.
void restoreToggle(Toggle* toggle, std::string_view key);
/// Stores "true" or "false" under `key` (left to the store's own saving).
void storeSwitch(std::string_view key, bool on);

} // namespace sw
