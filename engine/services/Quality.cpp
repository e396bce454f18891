/*
 * Holds the list of graphics quality levels and the selected index in one static state. Public
 * calls other than configure() reach it through state(), which configures from
 * AppConfig::current() on first use. The revision rises with each configure() and each real level
 * change, so a reader can compare one number instead of the settings.
 */
#include "engine/services/Quality.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace sw {
namespace {

struct QualityState {
    bool configured = false;
    std::vector<QualityLevel> levels;
    int current = 0;
    std::uint64_t revision = 0;
};

QualityState& raw() {
    static QualityState s;
    return s;
}

QualityState& state() {
    QualityState& s = raw();
    // configure() has to work on raw(): calling state() before the flag is set would recurse
    // without end.
    if (!s.configured) Quality::configure(AppConfig::current());
    return s;
}

} // namespace

void Quality::configure(const AppConfig& config) {
    QualityState& s = raw();
    s.configured = true;
    s.levels = config.qualityLevels;
    // AppConfig::parse refuses an empty list; a config built in code might not.
    if (s.levels.empty()) s.levels = AppConfig::defaults().qualityLevels;
    // With three levels, a default of 5 becomes 2 and -1 becomes 0.
    s.current = std::clamp(config.defaultQuality, 0, static_cast<int>(s.levels.size()) - 1);
    ++s.revision;
}

const std::vector<QualityLevel>& Quality::levels() {
    return state().levels;
}

int Quality::count() {
    return static_cast<int>(state().levels.size());
}

int Quality::level() {
    return state().current;
}

void Quality::setLevel(int index) {
    QualityState& s = state();
    const int clamped = std::clamp(index, 0, static_cast<int>(s.levels.size()) - 1);
    if (clamped == s.current) return;
    s.current = clamped;
    ++s.revision;
    Log::info("quality: " + s.levels[static_cast<std::size_t>(clamped)].name);
}

// At the top level the clamp gives back the current index, so setLevel() returns without a new
// revision or log line.
void Quality::increase() {
    setLevel(level() + 1);
}

void Quality::decrease() {
    setLevel(level() - 1);
}

std::string Quality::name(int index) {
    const QualityState& s = state();
    if (index < 0 || index >= static_cast<int>(s.levels.size())) return {};
    return s.levels[static_cast<std::size_t>(index)].name;
}

const QualitySettings& Quality::settings() {
    const QualityState& s = state();
    return s.levels[static_cast<std::size_t>(s.current)].settings;
}

std::uint64_t Quality::revision() {
    return state().revision;
}

} // namespace sw
