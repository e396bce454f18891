#pragma once
#include "engine/core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// What one graphics quality level asks of the renderer.
struct QualitySettings {
    /// Shadow map edge in texels; 0 turns shadows off.
    int shadowResolution = 0;
    /// Multisample count: 0 (off), 2, 4 or 8.
    int antiAliasing = 0;
    /// Far clip distance, scene units (metres).
    float drawDistance = 300;
    bool operator==(const QualitySettings&) const = default;
};

/// A named quality level (index 0 is the lowest).
struct QualityLevel {
    std::string name;
    QualitySettings settings;
};

/// Application settings from config/app.json: quality levels, ad unit identifiers and the
/// addresses the game opens. Nothing here is hard-coded elsewhere.
struct AppConfig {
    /// The graphics quality levels, lowest first (never empty once parsed).
    std::vector<QualityLevel> qualityLevels;
    /// Index into qualityLevels the game starts at.
    int defaultQuality = 0;
    /// Store page of the game ("rate us") and the more-games page; "" when unset.
    std::string storePage, moreGames;
    /// Ad unit identifiers handed to the advertising SDK as they are; "" when unset.
    std::string bannerAdUnit, interstitialAdUnit;
    /// Seconds (unscaled) the simulated advertising SDK takes to answer a load.
    double adLoadDelay = 1.0;

    /// The built-in settings: six quality levels, no ad units, no addresses.
    static AppConfig defaults();
    /// Parses and checks config text; `fileName` names it in errors. Unknown keys, wrong
    /// types and out-of-range values are errors.
    static Result<AppConfig> parse(std::string_view text, const std::string& fileName);
    /// Reads a config file; a missing or bad file is logged and gives defaults().
    static AppConfig loadFile(const std::string& path);

    /// The process-wide settings: what use() installed, else config/app.json read on first use.
    static const AppConfig& current();
    /// Installs settings for the whole process (the app at start, tests).
    static void use(AppConfig config);
};

/// Where the app reads its settings unless told otherwise.
inline constexpr std::string_view kDefaultAppConfigPath = "config/app.json";

} // namespace sw
