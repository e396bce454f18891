// Level progress: completion and per-level flags kept in the store's file, and levels
// loaded by the names the level list gives them.
#include "app/Validate.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/LevelProgress.h"
#include "engine/store/Prefs.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace sw;
using namespace sw::storetest;

namespace {

// Gives each test a small build list and a level list that mixes good and bad entries. The store
// is left closed, so tests that need a file open it themselves.
class LevelProgressTest : public StoreTest {
  protected:
    void SetUp() override {
        // Position in this list is the build index: menu is 0, play is 1 and broken is 2.
        writeFile(dir / "build.json", R"({"scenes": [
            {"name": "menu", "file": "menu.json"},
            {"name": "play", "file": "play.json"},
            {"name": "broken", "file": "broken.json"}]})");
        writeFile(dir / "menu.json", R"({"name": "menu", "objects": [{"name": "Title"}]})");
        writeFile(dir / "play.json", R"({"name": "play", "objects": [{"name": "Yard"}]})");
        // The misspelt key makes the scene fail while loading, although the build list knows it
        // and the file exists.
        writeFile(dir / "broken.json", "{ \"name\": \"broken\", \"objects\": [ { \"nme\": \"X\" } ] }");
        writeFile(dir / "progress.json", R"({"levels": [
            {"name": "Level Select", "scene": "menu"},
            {"name": "1", "index": 1},
            {"name": "again", "scene": "play"},
            {"name": "bad", "scene": "broken"},
            {"name": "gone", "scene": "nowhere"},
            {"name": "far", "index": 9}]})");
        // The build list path belongs to this engine's scene manager, whereas the level list path
        // set next is process-wide and has to be undone in TearDown.
        engine.service<SceneManager>().setBuildListPath((dir / "build.json").string());
        LevelProgress::configure(dir / "progress.json");
    }
    void TearDown() override {
        // Restores the default path, since the temporary list is deleted with the fixture's
        // folder.
        LevelProgress::configure("levels/progress.json");
        StoreTest::TearDown();
    }
    // Being a member of the derived class, the engine is destroyed before the base's `dir` removes
    // the files it was pointed at.
    Engine engine;
};

// ---- records -------------------------------------------------------------------------------

TEST_F(LevelProgressTest, CompletionAndFlagsPersistPerLevel) {
    // Used as a level name and as a flag name, so text that reads as SQL passes through both
    // columns and has to come back unchanged.
    const std::string sqlName = "'); DROP TABLE level_progress; --";
    ASSERT_TRUE(Prefs::open(dir.path()));
    LevelProgress::setCompleted("1");
    LevelProgress::setBool("1", "star_1", true);
    LevelProgress::setBool("1", "star_2", true);
    LevelProgress::setBool("2", "star_1", true);
    // Leaves a stored false, which is not the same as an absent flag: the table below reads it
    // with a default of true and still expects false.
    LevelProgress::setBool("2", "star_1", false);
    LevelProgress::setCompleted("3");
    // Completion can be taken back, and the withdrawal has to survive the reopen as well.
    LevelProgress::setCompleted("3", false);
    LevelProgress::setCompleted(sqlName);
    LevelProgress::setBool(sqlName, sqlName, true);
    LevelProgress::setCurrentLevel("2");
    // There is no save call before this, so everything read after the reopen was written by the
    // setters or by close.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir.path()));

    struct Flag {
        const char* level;
        const char* name;
        // Where the flag is stored, the default is the opposite of the expected value, so a lost
        // record cannot pass by luck.
        bool def;
        bool expected;
    };
    const Flag flags[] = {
        {"1", "star_1", false, true},  {"1", "star_2", false, true},
        {"1", "star_3", false, false}, {"2", "star_1", true, false}, // set false beats the default
        {"4", "star_1", true, true},                                 // never set: the default
        {"2", "star_2", false, false},
    };
    for (const Flag& f : flags)
        EXPECT_EQ(LevelProgress::getBool(f.level, f.name, f.def), f.expected) << f.level << " " << f.name;
    EXPECT_TRUE(LevelProgress::isCompleted("1"));
    // Level "2" has flags and is the current level, yet neither makes it completed.
    EXPECT_FALSE(LevelProgress::isCompleted("2"));
    EXPECT_FALSE(LevelProgress::isCompleted("3"));
    EXPECT_TRUE(LevelProgress::isCompleted(sqlName));
    EXPECT_TRUE(LevelProgress::getBool(sqlName, sqlName));
    EXPECT_EQ(LevelProgress::currentLevel(), "2"); // the empty start scene names no level
    EXPECT_EQ(Prefs::checkIntegrity(), "ok");
}

TEST_F(LevelProgressTest, PreferencesAndProgressAreClearedSeparately) {
    ASSERT_TRUE(Prefs::open(dir.path()));
    LevelProgress::setCompleted("1");
    Prefs::setInt("sayi", 3);
    // Preferences and progress share one file, so this checks that wiping the first, even once
    // saved, leaves the second in place.
    Prefs::deleteAll();
    ASSERT_TRUE(Prefs::save());
    EXPECT_TRUE(LevelProgress::isCompleted("1"));

    Prefs::setInt("sayi", 4);
    ASSERT_TRUE(Prefs::save());
    // The other direction: "sayi" keeps 4 across the reopen, while the completion record is gone
    // both at once and from the file.
    LevelProgress::clear();
    EXPECT_FALSE(LevelProgress::isCompleted("1"));
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_FALSE(LevelProgress::isCompleted("1"));
    EXPECT_EQ(Prefs::getInt("sayi"), 4);
}

// ---- loading by name -----------------------------------------------------------------------

TEST_F(LevelProgressTest, LoadLevelFollowsTheLevelListAndKeepsTheSceneOnErrors) {
    struct Step {
        const char* level;
        bool ok;
        const char* activeScene; // after the call (between frames the swap is immediate)
        const char* logged;      // a fragment of the error line, or ""
    };
    // The steps build on each other, because each starts in the scene the previous one left. A
    // failing step therefore expects the scene of the last good one: "Nope" stays in play, and
    // after the return to menu the later failures stay in menu.
    const Step steps[] = {
        {"Level Select", true, "menu", ""},
        {"1", true, "play", ""},
        {"Nope", false, "play", "no level named \"Nope\" in"},
        {"Level Select", true, "menu", ""},
        {"bad", false, "menu", "unknown key"},
        {"gone", false, "menu", "no scene named \"nowhere\""},
        {"far", false, "menu", "no scene with build index 9"},
        {"level select", false, "menu", "no level named \"level select\""}, // names match exactly
    };
    ASSERT_TRUE(Prefs::open(dir.path()));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        // A new capture per step, so a line logged by an earlier failure cannot satisfy or spoil
        // this one.
        LogCapture log;
        const Status st = LevelProgress::loadLevel(s.level);
        EXPECT_EQ(st.ok(), s.ok) << st.error();
        EXPECT_EQ(engine.scene().name(), s.activeScene);
        if (s.ok) {
            // The streamed message is evaluated only when the check fails, which is when there is
            // a line for front() to return.
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
            EXPECT_EQ(LevelProgress::currentLevel(), s.level);
        } else {
            EXPECT_TRUE(log.contains(s.logged)) << (log.lines().empty() ? "(no log)" : log.lines().back());
            EXPECT_TRUE(log.contains("level progress: ")) << "the package names itself";
        }
    }
}

TEST_F(LevelProgressTest, CurrentLevelIsTheLevelOfTheActiveScene) {
    // currentLevel follows the active scene rather than only remembering the last name: it maps
    // the scene back through the level list and uses the last loaded level to settle a tie.
    SceneManager& scenes = engine.service<SceneManager>();
    ASSERT_TRUE(LevelProgress::loadLevel("1"));
    EXPECT_EQ(LevelProgress::currentLevel(), "1");
    // Two names for one scene: the one loaded last is the level being played.
    ASSERT_TRUE(LevelProgress::loadLevel("again"));
    EXPECT_EQ(LevelProgress::currentLevel(), "again");
    // A scene loaded without going through a level name still maps back to its level.
    ASSERT_TRUE(scenes.loadScene("menu"));
    EXPECT_EQ(LevelProgress::currentLevel(), "Level Select");
    // A scene the list does not name is its own level.
    engine.setScene(std::make_unique<Scene>("loose"));
    EXPECT_EQ(LevelProgress::currentLevel(), "loose");
}

TEST_F(LevelProgressTest, LoadingALevelSavesPendingPreferences) {
    // Closed before the fork, so the child opens the store itself and does not share an open one
    // with its parent.
    Prefs::close();
    const int code = inChild([&] {
        Prefs::open(dir.path());
        Prefs::setString("chkSounds", "false"); // the game never saves these itself
        // A false here makes the child exit with 1, so a failed load cannot be mistaken for the 0
        // below.
        if (!LevelProgress::loadLevel("Level Select")) return false;
        ::_exit(0); // gone without a normal close
    });
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(Prefs::getString("chkSounds"), "false");
    // The level being played is part of the progress too.
    EXPECT_EQ(LevelProgress::currentLevel(), "Level Select");
}

TEST_F(LevelProgressTest, ABrokenLevelListLoadsNothingAndSaysWhere) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        const char* logged;
    };
    const Case cases[] = {
        {"both_targets", R"({"levels": [{"name": "a", "scene": "menu", "index": 0}]})",
         "progress.json:1: level 'a' needs either \"scene\" or \"index\""},
        {"no_name", R"({"levels": [{"scene": "menu"}]})", "progress.json:1: a level needs a \"name\""},
        {"twice", "{\"levels\": [{\"name\": \"a\", \"scene\": \"menu\"},\n {\"name\": \"a\", \"index\": 1}]}",
         "progress.json:2: level 'a' is listed twice"},
        {"negative_index", R"({"levels": [{"name": "a", "index": -1}]})", "a whole number from 0"},
        {"unknown_key", R"({"levels": [{"name": "a", "scene": "menu", "stars": 3}]})", "unknown key 'stars'"},
        {"empty_scene", R"({"levels": [{"name": "a", "scene": ""}]})", "\"scene\" is a non-empty string"},
        {"not_an_object", "[]", "a level list is a JSON object"},
        {"no_levels", R"({"level": []})", "unknown key 'level'"},
        {"syntax", "{\"levels\": [\n{\"name\": \"a\", \"scene\": \"menu\"}\n", "progress.json:"},
        {"missing", nullptr, "cannot read the level list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps the file name the same throughout, so the expected messages can
        // all start with "progress.json:".
        const fs::path file = dir / c.name / "progress.json";
        fs::create_directories(file.parent_path());
        if (c.text) writeFile(file, c.text);
        LevelProgress::configure(file);
        LogCapture log;
        // "a" is well formed in most of these files, yet nothing half-read loads.
        const Status st = LevelProgress::loadLevel("a");
        EXPECT_FALSE(st.ok());
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "(no log)" : log.lines().front());
        // This closing line is expected in every case, a missing file included, on top of the
        // specific reason.
        EXPECT_TRUE(log.contains("has errors"));
        // The engine starts with an unnamed scene, so the empty name shows that nothing was
        // loaded.
        EXPECT_EQ(engine.scene().name(), "");
    }
}

TEST_F(LevelProgressTest, ValidateNamesLevelsWhoseSceneTheBuildListLacks) {
    std::ostringstream out;
    // The 1 is the failure result. 'bad' is not reported, because its scene is in the build list;
    // only 'gone' and 'far' make up the "2 errors".
    EXPECT_EQ(validateFiles({(dir / "progress.json").string()}, out), 1);
    const std::string file = (dir / "progress.json").string();
    EXPECT_NE(out.str().find(file + ":6: level 'gone' names scene 'nowhere', which"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(file + ":7: level 'far' names build index 9, which"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("2 errors"), std::string::npos) << out.str();
}

TEST(LevelProgressShipped, EveryLevelInTheShippedListLoads) {
    // No fixture here: the paths are built from the source folder, so the working directory does
    // not matter, and the level list path is restored by hand at the end.
    Engine engine;
    engine.service<SceneManager>().setBuildListPath(std::string(SW_SOURCE_DIR) + "/levels/build.json");
    LevelProgress::configure(std::string(SW_SOURCE_DIR) + "/levels/progress.json");
    LogCapture log;
    const std::vector<std::string> names = LevelProgress::levelNames();
    // Without this an empty list would pass, as the loop would check nothing.
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
        EXPECT_TRUE(LevelProgress::loadLevel(name)) << name;
        // Checked straight after each load, while the last loaded name still decides between
        // levels that share a scene.
        EXPECT_EQ(LevelProgress::currentLevel(), name);
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    LevelProgress::configure("levels/progress.json");
}

} // namespace
