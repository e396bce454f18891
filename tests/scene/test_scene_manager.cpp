// Scene loading over the build list: synchronous swaps at the end of the frame, background
// loads with held-back activation, errors that keep the current scene.
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sw;
using sw::test::hookLog;

namespace sw::test {

/// Asks for scene loads from inside a frame and records what it saw meanwhile.
class SceneSwitcher : public Component {
    SW_COMPONENT(SceneSwitcher)
  public:
    /// The live switcher of the current scene; reads null once its scene is gone.
    static inline Ref<SceneSwitcher> Instance;
    /// Survives scene loads like any process-wide static.
    static inline int created = 0;
    /// A background load whose activation onFrame allows in frame `allowAtFrame`.
    static inline std::shared_ptr<AsyncLoad> held;

    /// The active scene's name as the last onLateFrame saw it.
    static inline std::string seenLate;

    std::string loadName;
    int loadAtFrame = 0;
    int allowAtFrame = 0;

    void onCreate() override {
        Instance = this;
        ++created;
    }
    void onFrame() override {
        const auto frame = static_cast<int>(Time::frameCount());
        if (frame == loadAtFrame) SceneManager::current().loadScene(loadName);
        if (frame == allowAtFrame && held) held->setAllowSceneActivation(true);
    }
    void onLateFrame() override { seenLate = SceneManager::current().activeSceneName(); }
};

void SceneSwitcher::describe(TypeBuilder<SceneSwitcher>& t) {
    t.field("loadName", &SceneSwitcher::loadName)
        .field("loadAtFrame", &SceneSwitcher::loadAtFrame)
        .field("allowAtFrame", &SceneSwitcher::allowAtFrame);
}
SW_REGISTER_COMPONENT(SceneSwitcher)

} // namespace sw::test

namespace {

using sw::test::SceneSwitcher;

/// Three listed scenes ("menu" and "level" load, "broken" does not) in a fresh folder.
class ScenesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("sw_scenes_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(dir_);
        write("menu.json", R"({ "name": "menu", "objects": [ { "name": "Menu", "components": [
            { "type": "HookProbe", "label": "menu" },
            { "type": "SceneSwitcher", "loadName": "level" } ] } ] })");
        // The file calls itself something else: the build list's name is the scene's name.
        write("level.json", R"({ "name": "level-file", "objects": [ { "name": "Level", "components": [
            { "type": "HookProbe", "label": "level" } ] } ] })");
        write("broken.json", "{ \"name\": \"broken\",\n  \"objects\": [ { \"name\": \"A\", \"colour\": 1 } ] }\n");
        write("build.json", R"({ "scenes": [ { "name": "menu", "file": "menu.json" },
            { "name": "level", "file": "level.json" }, { "name": "broken", "file": "broken.json" } ] })");
        scenes().setBuildListPath((dir_ / "build.json").string());
        hookLog().clear();
        SceneSwitcher::held.reset();
        Time::setScale(1);
    }
    void TearDown() override {
        SceneSwitcher::held.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    SceneManager& scenes() { return engine.service<SceneManager>(); }
    std::vector<std::string> takeHooks() {
        std::vector<std::string> l;
        l.swap(hookLog());
        return l;
    }

    Engine engine;
    LogCapture log;
    std::filesystem::path dir_;
};

TEST_F(ScenesFixture, SyncLoadSwapsAtTheEndOfTheFrameAfterTheOldSceneIsTornDown) {
    ASSERT_TRUE(scenes().loadScene("menu"));
    // Between frames the swap is immediate.
    EXPECT_EQ(scenes().activeSceneName(), "menu");
    EXPECT_EQ(scenes().activeBuildIndex(), 0);
    ASSERT_NE(SceneSwitcher::Instance.get(), nullptr);
    SceneSwitcher::Instance->loadAtFrame = 2;
    const int createdBefore = SceneSwitcher::created;

    engine.frame(0.02f);
    takeHooks();
    engine.frame(0.02f); // the switcher asks for "level" in this frame's onFrame
    EXPECT_EQ(takeHooks(), (std::vector<std::string>{"menu:physics", "menu:frame", "menu:late", "menu:disable",
                                                     "menu:destroy", "level:create", "level:enable"}));
    EXPECT_EQ(scenes().activeSceneName(), "level");
    EXPECT_EQ(scenes().activeBuildIndex(), 1);
    EXPECT_NE(engine.scene().find("Level"), nullptr);
    EXPECT_EQ(engine.scene().find("Menu"), nullptr);
    // The old scene's Instance reads null instead of dangling; plain statics carry on.
    EXPECT_EQ(SceneSwitcher::Instance.get(), nullptr);
    EXPECT_EQ(SceneSwitcher::created, createdBefore);
}

TEST_F(ScenesFixture, ScenesTakeTheirBuildListNameAndIndexByNameOrIndex) {
    struct Case {
        const char* what;
        std::function<bool(SceneManager&)> load;
        const char* name;
        int index;
    };
    const std::vector<Case> cases = {
        {"by name", [](SceneManager& m) { return m.loadScene("level"); }, "level", 1},
        {"by index", [](SceneManager& m) { return m.loadScene(1); }, "level", 1},
        {"index 0", [](SceneManager& m) { return m.loadScene(0); }, "menu", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.load(scenes()));
        EXPECT_EQ(scenes().activeSceneName(), c.name);
        EXPECT_EQ(scenes().activeBuildIndex(), c.index);
        EXPECT_EQ(engine.scene().buildIndex(), c.index);
    }
    EXPECT_EQ(scenes().sceneCount(), 3);
}

TEST_F(ScenesFixture, UnknownScenesAndBrokenFilesLogAndKeepTheCurrentScene) {
    ASSERT_TRUE(scenes().loadScene("level"));
    struct Case {
        const char* what;
        std::function<bool(SceneManager&)> load;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"unknown name", [](SceneManager& m) { return m.loadScene("Level Select"); },
         "no scene named \"Level Select\" in "},
        {"index past the end", [](SceneManager& m) { return m.loadScene(3); }, "no scene with build index 3"},
        {"negative index", [](SceneManager& m) { return m.loadScene(-1); }, "no scene with build index -1"},
        // The loader's own line names the file, the line and the object.
        {"broken file", [](SceneManager& m) { return m.loadScene("broken"); }, "broken.json:2: A: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* before = &engine.scene();
        Log::startCapture();
        EXPECT_FALSE(c.load(scenes()));
        EXPECT_TRUE(log.contains(c.logged)) << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_TRUE(log.contains("the current scene stays"));
        engine.frame(0.02f);
        EXPECT_EQ(&engine.scene(), before);
        EXPECT_EQ(scenes().activeSceneName(), "level");
    }
}

TEST_F(ScenesFixture, AsyncLoadHeldBackStopsAtExactlyPointNineAndNeverReportsDone) {
    ASSERT_TRUE(scenes().loadScene("menu"));
    Scene* menu = &engine.scene();
    std::shared_ptr<AsyncLoad> load = scenes().loadSceneAsync("level");
    load->setAllowSceneActivation(false);
    EXPECT_EQ(load->progress(), 0.0f);

    const float expected[] = {0.3f, 0.6f, 0.9f};
    for (float p : expected) {
        engine.frame(0.02f);
        EXPECT_FLOAT_EQ(load->progress(), p);
        EXPECT_FALSE(load->isDone());
    }
    for (int i = 0; i < 100; ++i)
        engine.frame(0.02f);
    // Exactly the float 0.9f, so the game's `>= 0.9` test holds.
    EXPECT_EQ(load->progress(), 0.9f);
    EXPECT_GE(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(&engine.scene(), menu);
    takeHooks();

    load->setAllowSceneActivation(true);
    EXPECT_FALSE(load->isDone()); // nothing happens until the end of a frame
    engine.frame(0.02f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(scenes().activeSceneName(), "level");
    EXPECT_EQ(scenes().activeBuildIndex(), 1);
    const auto hooks = takeHooks();
    ASSERT_GE(hooks.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(hooks.end() - 4, hooks.end()),
              (std::vector<std::string>{"menu:disable", "menu:destroy", "level:create", "level:enable"}));
    EXPECT_EQ(scenes().pendingLoads(), 0);
}

TEST_F(ScenesFixture, AsyncLoadAllowedFromTheStartSwapsWhenItIsBuilt) {
    ASSERT_TRUE(scenes().loadScene("level"));
    auto load = scenes().loadSceneAsync(0);
    EXPECT_TRUE(load->allowSceneActivation());
    for (int i = 1; i < AsyncLoad::kSteps; ++i) {
        engine.frame(0.02f);
        EXPECT_FALSE(load->isDone());
        EXPECT_LT(load->progress(), 0.9f);
        EXPECT_EQ(scenes().activeSceneName(), "level");
    }
    engine.frame(0.02f);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "menu");
    EXPECT_EQ(load->sceneName(), "menu");
}

TEST_F(ScenesFixture, AllowingActivationInsideAFrameSwapsAtTheEndOfThatFrame) {
    ASSERT_TRUE(scenes().loadScene("menu"));
    SceneSwitcher* s = SceneSwitcher::Instance.get();
    SceneSwitcher::held = scenes().loadSceneAsync("level");
    SceneSwitcher::held->setAllowSceneActivation(false);
    const auto allowAt = static_cast<int>(Time::frameCount()) + AsyncLoad::kSteps + 2;
    s->allowAtFrame = allowAt;
    while (static_cast<int>(Time::frameCount()) < allowAt - 1)
        engine.frame(0.02f);
    EXPECT_EQ(scenes().activeSceneName(), "menu");
    engine.frame(0.02f); // onFrame allows activation; onLateFrame still runs in the old scene
    EXPECT_EQ(SceneSwitcher::seenLate, "menu");
    EXPECT_TRUE(SceneSwitcher::held->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "level");
}

TEST_F(ScenesFixture, AnotherSwapDiscardsAHeldBackLoad) {
    struct Case {
        const char* what;
        std::function<void(Engine&, SceneManager&)> swap;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"synchronous load", [](Engine&, SceneManager& m) { EXPECT_TRUE(m.loadScene("menu")); }, "menu"},
        {"scene requested from the engine directly",
         [](Engine& e, SceneManager&) {
             // Inside a frame, as level progress or a component would ask.
             e.queueUiEvent([&e] { e.requestScene([] { return std::make_unique<Scene>("elsewhere"); }); });
             e.frame(0.02f);
         },
         "elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(scenes().loadScene("menu"));
        auto load = scenes().loadSceneAsync("level");
        load->setAllowSceneActivation(false);
        for (int i = 0; i < AsyncLoad::kSteps; ++i)
            engine.frame(0.02f);
        ASSERT_EQ(load->progress(), 0.9f);
        c.swap(engine, scenes());
        EXPECT_TRUE(load->discarded());
        EXPECT_FALSE(load->isDone());
        load->setAllowSceneActivation(true);
        for (int i = 0; i < 5; ++i)
            engine.frame(0.02f);
        EXPECT_EQ(scenes().activeSceneName(), c.after);
        EXPECT_FALSE(load->isDone());
        EXPECT_EQ(scenes().pendingLoads(), 0);
    }
}

TEST_F(ScenesFixture, AsyncLoadsOfUnknownOrBrokenScenesFailWithoutSwapping) {
    ASSERT_TRUE(scenes().loadScene("menu"));
    auto unknown = scenes().loadSceneAsync("sehir");
    EXPECT_TRUE(unknown->failed());
    EXPECT_TRUE(unknown->isDone()); // a waiting loop ends instead of spinning forever
    EXPECT_TRUE(log.contains("no scene named \"sehir\""));
    auto outOfRange = scenes().loadSceneAsync(7);
    EXPECT_TRUE(outOfRange->failed());

    auto broken = scenes().loadSceneAsync("broken");
    EXPECT_FALSE(broken->failed()); // the file is read at the end of the frame
    engine.frame(0.02f);
    EXPECT_TRUE(broken->failed());
    EXPECT_TRUE(log.contains("broken.json:2: A: "));
    for (int i = 0; i < 5; ++i)
        engine.frame(0.02f);
    EXPECT_EQ(scenes().activeSceneName(), "menu");
    EXPECT_EQ(scenes().pendingLoads(), 0);
}

TEST_F(ScenesFixture, TheTimeScaleSurvivesEveryKindOfLoad) {
    ASSERT_TRUE(scenes().loadScene("menu"));
    Time::setScale(0.25f);
    ASSERT_TRUE(scenes().loadScene("level"));
    EXPECT_EQ(Time::scale(), 0.25f);
    // Background loads go on while the game is frozen.
    Time::setScale(0);
    auto load = scenes().loadSceneAsync("menu");
    for (int i = 0; i < AsyncLoad::kSteps; ++i)
        engine.frame(0.02f);
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(Time::scale(), 0.0f);
}

TEST_F(ScenesFixture, AnUnreadableBuildListIsReportedByEveryLoad) {
    scenes().setBuildListPath((dir_ / "missing.json").string());
    EXPECT_EQ(scenes().sceneCount(), 0);
    EXPECT_FALSE(scenes().loadScene("menu"));
    EXPECT_TRUE(log.contains("the build list is unusable"));
    EXPECT_TRUE(scenes().loadSceneAsync(0)->failed());
}

} // namespace

TEST_F(ScenesFixture, ALevelChangePutsUnsavedSettingsOnDisk) {
    // The menus set preferences without saving them; a crash after the next level change
    // must not lose them. The child changes a setting, changes level and dies unsaved.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!Prefs::open(dir_ / "store")) ::_exit(3);
        Prefs::setInt("chkMusic", 0);
        Prefs::setInt("unsavedAfterLoad", 1);
        if (!scenes().loadScene("menu")) ::_exit(4);
        Prefs::setInt("unsavedAfterLoad", 2); // never saved: lost with the crash, as agreed
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(Prefs::open(dir_ / "store"));
    EXPECT_EQ(Prefs::getInt("chkMusic", 1), 0);
    EXPECT_EQ(Prefs::getInt("unsavedAfterLoad", 0), 1);
    Prefs::close();
}
