/*
 * Turns the JSON settings file into an AppConfig, or falls back to the built-in defaults as a
 * whole. loadFile() reads the file and passes the text to parse(), which starts from defaults(),
 * overwrites what the file sets and collects problems in a Checker. One problem rejects the file,
 * so values from a bad file never mix with built-in ones. The result sits in the single slot
 * behind installed(), filled by the first current() or replaced by use().
 */
#include "engine/services/AppConfig.h"

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

namespace sw {
namespace {

using nlohmann::json;

/// Settings files are small; anything bigger is not ours.
constexpr std::uintmax_t kMaxConfigBytes = 1u << 20;

QualityLevel level(const char* name, int shadows, int aa, float distance) {
    return QualityLevel{name, QualitySettings{shadows, aa, distance}};
}

/// Collects every problem of one file, each naming the key path.
struct Checker {
    std::string file;
    std::vector<std::string> errors;

    // Gives lines such as app.json: qualityLevels[1].name: missing, where the path leads to the
    // exact value.
    void error(const std::string& path, const std::string& message) {
        errors.push_back(file + ": " + path + ": " + message);
    }

    // Makes a misspelt optional key an error instead of silently ignoring it. The path has no
    // trailing dot here, while the readers below need one because they append the key directly.
    void keys(const json& obj, const std::string& path, std::initializer_list<std::string_view> known) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (std::string_view k : known)
                ok = ok || it.key() == k;
            if (!ok) error(path.empty() ? it.key() : path + "." + it.key(), "unknown key");
        }
    }

    /// Each reader returns true when it stored a good value; a missing key is an error only
    /// when `required`.
    bool missing(const json& obj, const char* key, const std::string& path, bool required) {
        if (obj.contains(key)) return false;
        if (required) error(path + key, "missing");
        return true;
    }

    // Like the other readers, leaves out untouched on failure, so an absent optional key keeps the
    // default already stored there.
    bool string(const json& obj, const char* key, const std::string& path, std::string& out, bool required = false) {
        if (missing(obj, key, path, required)) return false;
        auto it = obj.find(key);
        if (!it->is_string()) {
            error(path + key, "must be text");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }

    bool integer(const json& obj, const char* key, const std::string& path, int lo, int hi, int& out,
                 bool required = false) {
        if (missing(obj, key, path, required)) return false;
        auto it = obj.find(key);
        if (!it->is_number_integer()) {
            error(path + key, "must be a whole number");
            return false;
        }
        // Read wide and compared before narrowing: 4294967296 cast straight to a 32-bit int would
        // become 0 and pass a range starting at 0.
        const auto v = it->get<long long>();
        if (v < lo || v > hi) {
            error(path + key, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    bool number(const json& obj, const char* key, const std::string& path, double lo, double hi, double& out,
                bool required = false) {
        if (missing(obj, key, path, required)) return false;
        auto it = obj.find(key);
        if (!it->is_number()) {
            error(path + key, "must be a number");
            return false;
        }
        const double v = it->get<double>();
        // NaN compares false with both bounds, so the range test alone would let it through.
        if (!std::isfinite(v) || v < lo || v > hi) {
            std::ostringstream m;
            m << "must be between " << lo << " and " << hi;
            error(path + key, m.str());
            return false;
        }
        out = v;
        return true;
    }
};

int lineOf(std::string_view text, std::size_t byte) {
    int line = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

std::unique_ptr<AppConfig>& installed() {
    static std::unique_ptr<AppConfig> config;
    return config;
}

} // namespace

AppConfig AppConfig::defaults() {
    AppConfig c;
    c.qualityLevels = {level("Very Low", 0, 0, 150), level("Low", 512, 0, 250),        level("Medium", 1024, 2, 400),
                       level("High", 2048, 4, 600),  level("Very High", 4096, 4, 800), level("Ultra", 4096, 8, 1000)};
    c.defaultQuality = 2;
    return c;
}

Result<AppConfig> AppConfig::parse(std::string_view text, const std::string& fileName) {
    json root;
    try {
        // The callback sees each value's depth as it opens; a deeper file is refused there.
        root = json::parse(text.begin(), text.end(), [&](int depth, json::parse_event_t event, json&) {
            // Throwing ends the parse at once; returning false would only drop this value and read
            // on through the deeper input.
            if (depth >= kMaxJsonNesting &&
                (event == json::parse_event_t::object_start || event == json::parse_event_t::array_start))
                throw std::length_error("nesting deeper than " + std::to_string(kMaxJsonNesting));
            return true;
        });
    } catch (const std::length_error& e) {
        return Error{fileName + ": " + e.what()};
    } catch (const json::parse_error& e) {
        // nlohmann's message already says where on the line; the line number is ours.
        return Error{fileName + ":" + std::to_string(lineOf(text, e.byte > 0 ? e.byte - 1 : 0)) + ": " + e.what()};
    }
    Checker ck{fileName, {}};
    // Keys the file leaves out keep their built-in values, because reading starts from the
    // defaults.
    AppConfig c = defaults();
    if (!root.is_object()) return Error{fileName + ": the settings are a JSON object"};
    ck.keys(root, "", {"qualityLevels", "defaultQuality", "storePage", "moreGames", "adverts"});

    if (auto it = root.find("qualityLevels"); it != root.end()) {
        if (!it->is_array() || it->empty()) {
            ck.error("qualityLevels", "must be a non-empty list of levels");
        } else {
            // A list in the file replaces the built-in levels as a whole; nothing is merged by
            // name or index.
            c.qualityLevels.clear();
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& l = (*it)[i];
                const std::string path = "qualityLevels[" + std::to_string(i) + "]";
                if (!l.is_object()) {
                    ck.error(path, "must be an object");
                    continue;
                }
                ck.keys(l, path, {"name", "shadowResolution", "antiAliasing", "drawDistance"});
                QualityLevel q;
                if (ck.string(l, "name", path + ".", q.name, true) && q.name.empty())
                    ck.error(path + ".name", "must not be empty");
                ck.integer(l, "shadowResolution", path + ".", 0, 16384, q.settings.shadowResolution, true);
                // The reader admits 0 to 8, so 3 gets past it and needs the second test, which
                // runs only when a value was stored.
                if (ck.integer(l, "antiAliasing", path + ".", 0, 8, q.settings.antiAliasing, true)) {
                    const int aa = q.settings.antiAliasing;
                    if (aa != 0 && aa != 2 && aa != 4 && aa != 8)
                        ck.error(path + ".antiAliasing", "must be 0, 2, 4 or 8");
                }
                double distance = 0;
                if (ck.number(l, "drawDistance", path + ".", 1, 1e6, distance, true))
                    q.settings.drawDistance = static_cast<float>(distance);
                // Compares with the earlier levels only, since this one is added afterwards. Empty
                // names are skipped because they have been reported already.
                for (const QualityLevel& other : c.qualityLevels)
                    if (!q.name.empty() && other.name == q.name)
                        ck.error(path + ".name", "\"" + q.name + "\" is listed twice");
                // Added even when a field was bad, so that later duplicates and the defaultQuality
                // range are still checked against it.
                c.qualityLevels.push_back(std::move(q));
            }
        }
    }
    if (root.contains("defaultQuality")) {
        // Needs the final level list, hence its place after qualityLevels: three levels allow 0 to
        // 2.
        const int last = static_cast<int>(c.qualityLevels.size()) - 1;
        ck.integer(root, "defaultQuality", "", 0, last, c.defaultQuality);
    } else if (c.defaultQuality >= static_cast<int>(c.qualityLevels.size())) {
        // The built-in index 2 can point past a shorter list: with two levels in the file and no
        // defaultQuality, the game starts at level 0.
        c.defaultQuality = 0;
    }
    ck.string(root, "storePage", "", c.storePage);
    ck.string(root, "moreGames", "", c.moreGames);
    if (auto it = root.find("adverts"); it != root.end()) {
        if (!it->is_object()) {
            ck.error("adverts", "must be an object");
        } else {
            ck.keys(*it, "adverts", {"bannerUnitId", "interstitialUnitId", "loadDelaySeconds"});
            ck.string(*it, "bannerUnitId", "adverts.", c.bannerAdUnit);
            ck.string(*it, "interstitialUnitId", "adverts.", c.interstitialAdUnit);
            ck.number(*it, "loadDelaySeconds", "adverts.", 0, 3600, c.adLoadDelay);
        }
    }
    // By now c may hold a mix of file values and defaults, so it is returned only when no problem
    // was found.
    if (!ck.errors.empty()) {
        std::string message;
        for (const std::string& e : ck.errors)
            message += (message.empty() ? "" : "\n") + e;
        return Error{message};
    }
    return c;
}

AppConfig AppConfig::loadFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string problem;
    std::string text;
    if (!fs::is_regular_file(path, ec)) {
        problem = path + ": no settings file";
    } else if (fs::file_size(path, ec) > kMaxConfigBytes) {
        problem = path + ": a settings file over 1 MiB is not ours";
    } else if (std::string e = readTextFile(path, kMaxConfigBytes, text); !e.empty()) {
        problem = path + ": cannot read the settings (" + e + ")";
    } else {
        auto parsed = parse(text, path);
        if (parsed.ok()) return std::move(parsed.value());
        problem = parsed.error();
    }
    // parse() joins its problems with newlines; each becomes a log entry of its own. For two
    // problems the first pass cuts at the newline, the second takes the rest and leaves the loop.
    std::size_t start = 0;
    while (start <= problem.size()) {
        const std::size_t nl = problem.find('\n', start);
        Log::error(problem.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    Log::error("settings: using the built-in defaults");
    return defaults();
}

const AppConfig& AppConfig::current() {
    auto& c = installed();
    // Defaults from a failed load are stored as well, so later calls neither read the file again
    // nor repeat its errors.
    if (!c) c = std::make_unique<AppConfig>(loadFile(std::string(kDefaultAppConfigPath)));
    return *c;
}

// Destroys the settings installed before, so a reference obtained from current() must not be used
// after this call.
void AppConfig::use(AppConfig config) {
    installed() = std::make_unique<AppConfig>(std::move(config));
}

} // namespace sw
