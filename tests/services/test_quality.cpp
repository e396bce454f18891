// Graphics quality levels: clamped selection, stepping, names and the settings they carry.
#include "engine/services/Quality.h"

#include <gtest/gtest.h>

using namespace sw;

namespace {

// Checks the Quality selection against a small fixed list of three levels, so the expected indexes
// 0 to 2 do not depend on the built-in settings. Quality is used through static calls and its
// state outlives a test; the fixture therefore configures it before each test with level 1 as the
// default and returns it to the built-in defaults afterwards.
AppConfig threeLevels(int defaultLevel) {
    AppConfig c = AppConfig::defaults();
    c.qualityLevels = {{"Fast", {0, 0, 100}}, {"Balanced", {1024, 2, 300}}, {"Pretty", {4096, 8, 900}}};
    c.defaultQuality = defaultLevel;
    return c;
}

struct QualityTest : ::testing::Test {
    void SetUp() override { Quality::configure(threeLevels(1)); }
    void TearDown() override { Quality::configure(AppConfig::defaults()); }
};

TEST_F(QualityTest, StartsAtTheConfiguredDefaultLevel) {
    EXPECT_EQ(Quality::count(), 3);
    EXPECT_EQ(Quality::level(), 1);
    EXPECT_EQ(Quality::settings(), (QualitySettings{1024, 2, 300}));
    // A default outside the list lands on the nearest end.
    Quality::configure(threeLevels(7));
    EXPECT_EQ(Quality::level(), 2);
}

TEST_F(QualityTest, SetLevelClampsToTheListAndAppliesThatLevelsSettings) {
    struct Case {
        int asked, expected;
    };
    // 3 is the first index past the end and gives 2; -5 gives 0.
    const Case cases[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 2}, {1000, 2}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        Quality::setLevel(c.asked);
        EXPECT_EQ(Quality::level(), c.expected);
        EXPECT_EQ(Quality::settings(), Quality::levels()[static_cast<std::size_t>(c.expected)].settings);
    }
}

TEST_F(QualityTest, SteppingStopsAtBothEnds) {
    Quality::setLevel(0);
    // The steps go 1, 2, 2: the third has no effect.
    for (int i = 0; i < 3; ++i)
        Quality::increase();
    EXPECT_EQ(Quality::level(), 2);
    EXPECT_EQ(Quality::name(Quality::level()), "Pretty");
    for (int i = 0; i < 5; ++i)
        Quality::decrease();
    EXPECT_EQ(Quality::level(), 0);
}

TEST_F(QualityTest, RevisionCountsOnlyRealChanges) {
    Quality::setLevel(2);
    // Read after the first setLevel(2), so only the calls below can move it; setting the same
    // level and stepping up at the top leave it alone.
    const auto r = Quality::revision();
    Quality::setLevel(2);
    Quality::increase(); // already at the top
    EXPECT_EQ(Quality::revision(), r);
    Quality::decrease();
    EXPECT_EQ(Quality::revision(), r + 1);
}

TEST_F(QualityTest, NamesOutsideTheListAreEmpty) {
    EXPECT_EQ(Quality::name(0), "Fast");
    EXPECT_EQ(Quality::name(-1), "");
    EXPECT_EQ(Quality::name(3), "");
}

TEST_F(QualityTest, AConfigWithoutLevelsFallsBackToTheBuiltInOnes) {
    AppConfig empty;
    empty.qualityLevels.clear();
    Quality::configure(empty);
    EXPECT_EQ(Quality::count(), static_cast<int>(AppConfig::defaults().qualityLevels.size()));
    // 99 ends on the last built-in level, however many there are.
    Quality::setLevel(99);
    EXPECT_EQ(Quality::level(), Quality::count() - 1);
}

} // namespace
