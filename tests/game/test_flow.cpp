// Game flow pieces that read plainer alone than through a scene: the loading screen's number
// text, and the star award's cap with its level-data warning.
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/AppConfig.h"
#include "engine/services/Quality.h"
#include "engine/store/LevelProgress.h"
#include "engine/store/Prefs.h"
#include "game/flow/Loading.h"
#include "game/flow/MenuManager.h"
#include "game/flow/Win.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace sw;
using ::testing::HasSubstr;

namespace {

// A third shows that the percentage is formed in float: 100 times the float nearest 1/3 rounds to
// about 33.333336, which gives 33.33334 at seven digits, while a double product would give
// 33.33333. The smallest case must print as 0.0001 and not with an exponent.
TEST(LoadingProgressText, PercentWithUpToSevenDigitsAndNoTrailingZeros) {
    const struct {
        float progress;
        const char* text;
    } cases[] = {
        {0.0f, "Loading progress: 0%"},
        {0.5f, "Loading progress: 50%"},
        {0.125f, "Loading progress: 12.5%"},
        {0.3f, "Loading progress: 30%"},
        {0.9f, "Loading progress: 90%"},
        {1.0f, "Loading progress: 100%"},
        {1.0f / 3, "Loading progress: 33.33334%"},
        {0.000001f, "Loading progress: 0.0001%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loadingProgressText(c.progress), c.text) << c.progress;
}

// Level progress is static and outlives the engine, so it is cleared both before and after each
// use; otherwise stars from one count would still be set for the next.
struct StarsRig {
    Engine engine;
    win* w = nullptr;
    StarsRig() {
        Prefs::close();
        LevelProgress::clear();
        // Stars are stored under the scene's name, so this must match the level name that star()
        // looks up.
        engine.scene().setName("flow_stars");
        w = engine.scene().createObject("Flow")->addComponent<win>();
    }
    ~StarsRig() { LevelProgress::clear(); }
    bool star(int n) const { return LevelProgress::getBool("flow_stars", "star_" + std::to_string(n)); }
};

TEST(WinStars, ExecuteSetsEachStarUpToTheCapAndEndsForEveryCount) {
    // Counts below one award nothing, and counts above the cap award exactly the cap. The largest
    // int checks that Execute stops at the cap instead of stepping through two billion stars.
    const struct {
        int count;
        int set; ///< stars expected set, from star_1 up
    } cases[] = {{-5, 0},
                 {0, 0},
                 {1, 1},
                 {3, 3},
                 {win::kMaxStars, win::kMaxStars},
                 {win::kMaxStars + 1, win::kMaxStars},
                 {2147483647, win::kMaxStars}};
    for (const auto& c : cases) {
        StarsRig rig;
        rig.w->starsCount = c.count;
        rig.w->Execute();
        // Runs one past the cap so that a star too many is caught: for a count of 3, stars 1 to 3
        // must be set and the rest up to 11 unset.
        for (int n = 1; n <= win::kMaxStars + 1; ++n)
            EXPECT_EQ(rig.star(n), n <= c.set) << c.count << " star " << n;
        // Awarding stars must not by itself mark the level as completed.
        EXPECT_FALSE(LevelProgress::isCompleted("flow_stars")) << c.count;
    }
}

TEST(WinStars, LevelDataAskingForMoreThanTheCapLoadsWithAWarning) {
    // Loads a scene holding a single win component and returns just the warnings that mention
    // starsCount, so unrelated messages can't upset the count. The load itself must succeed even
    // above the cap.
    auto warnings = [](int stars) {
        const std::string scene =
            R"({ "objects": [ { "name": "Goal", "components": [ { "type": "win", "starsCount": )" +
            std::to_string(stars) + R"( } ] } ] })";
        LoadResult r = loadSceneText(scene, "stars.json");
        EXPECT_TRUE(r.ok());
        std::vector<std::string> out;
        for (const LoadMessage& m : r.warnings)
            if (m.text.find("starsCount") != std::string::npos) out.push_back(m.text);
        return out;
    };
    // The cap itself is still allowed and stays silent; one more gives a single warning.
    EXPECT_TRUE(warnings(win::kMaxStars).empty());
    const std::vector<std::string> above = warnings(win::kMaxStars + 1);
    ASSERT_EQ(above.size(), 1u);
    // The 11 and 10 are written out, so changing kMaxStars means changing this text too.
    EXPECT_THAT(above[0], HasSubstr("starsCount 11 is above the most a level awards (10)"));
}

} // namespace

namespace {

// The quality list is configured from the default settings first, because the last valid index is
// taken from its count.
TEST(MenuQualityName, NamesEachLevelAndNothingOutsideTheList) {
    AppConfig::use(AppConfig::defaults());
    Quality::configure(AppConfig::current());
    MenuManager menu;
    const int last = Quality::count() - 1;
    EXPECT_EQ(menu.GetQualityName(0), Quality::levels()[0].name);
    EXPECT_EQ(menu.GetQualityName(last), Quality::levels()[static_cast<std::size_t>(last)].name);
    // Tries the nearest index beyond each end and both int extremes; each must give an empty name
    // rather than read outside the list.
    for (int outside : {-1, last + 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(menu.GetQualityName(outside), "") << outside;
}

} // namespace
