// Application settings: what config/app.json may say, and what a missing or bad file gives.
#include "engine/services/AppConfig.h"

#include "engine/core/Log.h"
#include "engine/services/OpenAddress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace sw;
using ::testing::HasSubstr;

namespace {

// Checks how JSON settings turn into an AppConfig, at two levels. AppConfig::parse() takes text
// plus a name for its messages and gives either a config or an error that points at the fault,
// while loadFile() passes no error on: it logs the reason and returns the defaults. The sample
// text here feeds the first test, which reads its values back; the others use short texts,
// temporary files and finally the config/app.json of the source tree.
constexpr const char* kGood = R"({
  "qualityLevels": [
    { "name": "Lo", "shadowResolution": 0, "antiAliasing": 0, "drawDistance": 100 },
    { "name": "Hi", "shadowResolution": 2048, "antiAliasing": 4, "drawDistance": 750.5 }
  ],
  "defaultQuality": 1,
  "storePage": "https://shop.example.com/app",
  "moreGames": "",
  "adverts": { "bannerUnitId": "b-1", "interstitialUnitId": "i-1", "loadDelaySeconds": 0.25 }
})";

TEST(AppConfig, ReadsEverySetting) {
    auto r = AppConfig::parse(kGood, "app.json");
    // An ASSERT, because value() below is meaningful only for a result that is ok.
    ASSERT_TRUE(r.ok()) << r.error();
    const AppConfig& c = r.value();
    ASSERT_EQ(c.qualityLevels.size(), 2u);
    EXPECT_EQ(c.qualityLevels[1].name, "Hi");
    // In field order: shadow resolution, anti-aliasing, draw distance. 750.5, like 0.25 further
    // down, is exact in binary, so comparing for equality works.
    EXPECT_EQ(c.qualityLevels[1].settings, (QualitySettings{2048, 4, 750.5f}));
    EXPECT_EQ(c.defaultQuality, 1);
    EXPECT_EQ(c.storePage, "https://shop.example.com/app");
    EXPECT_EQ(c.moreGames, "");
    EXPECT_EQ(c.bannerAdUnit, "b-1");
    EXPECT_EQ(c.interstitialAdUnit, "i-1");
    EXPECT_EQ(c.adLoadDelay, 0.25);
}

TEST(AppConfig, KeysLeftOutKeepTheirDefaults) {
    auto r = AppConfig::parse(R"({ "storePage": "https://x.example" })", "app.json");
    ASSERT_TRUE(r.ok()) << r.error();
    const AppConfig d = AppConfig::defaults();
    EXPECT_EQ(r.value().qualityLevels.size(), d.qualityLevels.size());
    EXPECT_EQ(r.value().defaultQuality, d.defaultQuality);
    EXPECT_EQ(r.value().interstitialAdUnit, "");
}

TEST(AppConfig, BadSettingsAreErrorsThatNameTheKey) {
    // The same nesting limit as level files: 64 open, the 65th refused.
    const std::string deep = "{ \"storePage\": " + std::string(64, '[') + std::string(64, ']') + " }";
    struct Case {
        const char* what;
        // A plain pointer: the last case points into `deep`, which has to outlive the table.
        const char* text;
        const char* message;
    };
    // In the first case `oops` stands on the third line, hence app.json:3. In the last, the outer
    // brace is level 1 and the 64 brackets inside it reach level 65, one too many. A list with a
    // single level leaves 0 as the only valid defaultQuality, hence "between 0 and 0".
    const Case cases[] = {
        {"syntax error names its line", "{\n  \"storePage\": \"x\",\n  oops\n}", "app.json:3: "},
        {"not an object", "[1, 2]", "the settings are a JSON object"},
        {"unknown key", R"({ "storePag": "x" })", "app.json: storePag: unknown key"},
        {"unknown nested key", R"({ "adverts": { "bannerUnit": "x" } })", "adverts.bannerUnit: unknown key"},
        {"text expected", R"({ "storePage": 5 })", "storePage: must be text"},
        {"no levels", R"({ "qualityLevels": [] })", "qualityLevels: must be a non-empty list"},
        {"level without a name", R"({ "qualityLevels": [ { "shadowResolution": 0, "antiAliasing": 0,
            "drawDistance": 1 } ] })",
         "qualityLevels[0].name: missing"},
        {"empty name", R"({ "qualityLevels": [ { "name": "", "shadowResolution": 0, "antiAliasing": 0,
            "drawDistance": 1 } ] })",
         "qualityLevels[0].name: must not be empty"},
        {"duplicate names", R"({ "qualityLevels": [
            { "name": "A", "shadowResolution": 0, "antiAliasing": 0, "drawDistance": 1 },
            { "name": "A", "shadowResolution": 0, "antiAliasing": 0, "drawDistance": 1 } ] })",
         "qualityLevels[1].name: \"A\" is listed twice"},
        {"odd sample count", R"({ "qualityLevels": [ { "name": "A", "shadowResolution": 0, "antiAliasing": 3,
            "drawDistance": 1 } ] })",
         "antiAliasing: must be 0, 2, 4 or 8"},
        {"fractional shadow size", R"({ "qualityLevels": [ { "name": "A", "shadowResolution": 1.5,
            "antiAliasing": 0, "drawDistance": 1 } ] })",
         "shadowResolution: must be a whole number"},
        {"zero draw distance", R"({ "qualityLevels": [ { "name": "A", "shadowResolution": 0, "antiAliasing": 0,
            "drawDistance": 0 } ] })",
         "drawDistance: must be between"},
        {"default past the list", R"({ "qualityLevels": [ { "name": "A", "shadowResolution": 0,
            "antiAliasing": 0, "drawDistance": 1 } ], "defaultQuality": 1 })",
         "defaultQuality: must be between 0 and 0"},
        {"negative delay", R"({ "adverts": { "loadDelaySeconds": -1 } })", "loadDelaySeconds: must be between"},
        {"nested past the limit", deep.c_str(), "app.json: nesting deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = AppConfig::parse(c.text, "app.json");
        ASSERT_FALSE(r.ok());
        EXPECT_THAT(r.error(), HasSubstr(c.message));
    }
}

TEST(AppConfig, AMissingOrBadFileIsLoggedAndGivesDefaults) {
    // The process id keeps test programs running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("sw_appconfig_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string bad = (dir / "bad.json").string();
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // loadFile() reads it.
    std::ofstream(bad) << R"({ "qualityLevels": "many" })";
    const std::string big = (dir / "big.json").string();
    // 1,048,577 spaces, one byte over the 1 MiB limit.
    std::ofstream(big) << std::string((1u << 20) + 1, ' ');

    struct Case {
        std::string path, logged;
    };
    // The last path is the directory itself, which exists but counts as no settings file.
    const Case cases[] = {{(dir / "nope.json").string(), "no settings file"},
                          {bad, "qualityLevels: must be a non-empty list"},
                          {big, "over 1 MiB"},
                          {dir.string(), "no settings file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Created anew for each case, so a line logged for the case before cannot satisfy the
        // checks.
        LogCapture log;
        const AppConfig cfg = AppConfig::loadFile(c.path);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("using the built-in defaults"));
        EXPECT_EQ(cfg.qualityLevels.size(), AppConfig::defaults().qualityLevels.size());
        EXPECT_EQ(cfg.bannerAdUnit, "");
    }
    std::filesystem::remove_all(dir);
}

TEST(AppConfig, TheShippedSettingsLoadAndMakeSense) {
    LogCapture log;
    const AppConfig c = AppConfig::loadFile(std::string(SW_SOURCE_DIR) + "/config/app.json");
    // An empty log shows that the file was read, since falling back to the defaults is logged. The
    // message calls front() only when the check fails, and then there is a line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // The game's menu and level-end screens pick levels 0, 2 and 3.
    ASSERT_GE(c.qualityLevels.size(), 4u);
    // Compares each level with the one below it. Shadows and anti-aliasing may stay equal, but
    // draw distance must grow, so no two neighbours are the same.
    for (std::size_t i = 1; i < c.qualityLevels.size(); ++i) {
        SCOPED_TRACE(c.qualityLevels[i].name);
        const QualitySettings &lo = c.qualityLevels[i - 1].settings, &hi = c.qualityLevels[i].settings;
        EXPECT_GE(hi.shadowResolution, lo.shadowResolution);
        EXPECT_GE(hi.antiAliasing, lo.antiAliasing);
        EXPECT_GT(hi.drawDistance, lo.drawDistance);
    }
    EXPECT_FALSE(c.bannerAdUnit.empty());
    EXPECT_FALSE(c.interstitialAdUnit.empty());
    EXPECT_TRUE(checkWebAddress(c.storePage).ok()) << c.storePage;
    // The more-games page may be left unset; the store page above may not.
    EXPECT_TRUE(c.moreGames.empty() || checkWebAddress(c.moreGames).ok()) << c.moreGames;
}

} // namespace
