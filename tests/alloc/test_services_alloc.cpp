// The loading screen's wait: frames that poll a held-back scene load, keep a banner and a
// shown interstitial on screen and read the quality settings touch no heap.
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Adverts.h"
#include "engine/services/Quality.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace sw;

// Builds a small two-scene project in a temporary folder, loads scene a, starts loading b with
// activation held back, and puts a banner and an interstitial on screen. It then counts
// allocations over 120 frames that poll all of this. The totals gathered in the loop are checked
// afterwards, to prove that the load stayed pending and the adverts stayed up.
TEST(ServicesSteadyState, WaitingOnAHeldLoadWithAdvertsOnScreenAllocatesNothing) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("sw_services_alloc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the scene manager reads them.
    std::ofstream(dir / "a.json") << R"({ "name": "a", "objects": [ { "name": "Probe",
        "components": [ { "type": "HookProbe" } ] } ] })";
    std::ofstream(dir / "b.json") << R"({ "name": "b", "objects": [ { "name": "Level" } ] })";
    std::ofstream(dir / "build.json") << R"({ "scenes": [ { "name": "a", "file": "a.json" },
        { "name": "b", "file": "b.json" } ] })";

    Engine engine;
    SceneManager& scenes = engine.service<SceneManager>();
    scenes.setBuildListPath((dir / "build.json").string());
    ASSERT_TRUE(scenes.loadScene("a"));
    std::shared_ptr<AsyncLoad> load = scenes.loadSceneAsync("b");
    load->setAllowSceneActivation(false);

    Adverts& ads = engine.service<Adverts>();
    ads.setLoadDelay(0.1);
    auto banner = ads.createBanner("banner-unit", BannerPosition::Top);
    banner->load();
    auto interstitial = ads.createInterstitial("interstitial-unit");
    interstitial->load();
    // Thirty frames are half a second, well past the 0.1 load delay, so show() can be required to
    // succeed.
    for (int i = 0; i < 30; ++i)
        engine.frame(1 / 60.f);
    ASSERT_TRUE(interstitial->show());
    for (int i = 0; i < 5; ++i)
        engine.frame(1 / 60.f);

    std::vector<const BannerView*> onScreen;
    // Reserved before the window opens; clear() in the loop keeps this capacity.
    onScreen.reserve(4);
    Quality::settings(); // the first read loads the settings file
    int ready = 0, drawn = 0;
    float farClip = 0;
    {
        test::AllocationWindow window;
        for (int i = 0; i < 120; ++i) {
            engine.frame(1 / 60.f);
            ready += load->progress() >= 0.9f && !load->isDone() ? 1 : 0;
            onScreen.clear();
            ads.showingBanners(onScreen);
            drawn += static_cast<int>(onScreen.size()) + (ads.showing() ? 1 : 0);
            farClip += Quality::settings().drawDistance;
        }
        EXPECT_EQ(window.count(), 0);
    }
    // The frames did the work they were counted for.
    EXPECT_EQ(ready, 120);
    // One banner plus one interstitial in each of 120 frames.
    EXPECT_EQ(drawn, 240);
    EXPECT_GT(farClip, 0);
    // Scene b must not have taken over while its activation was held back.
    EXPECT_EQ(scenes.activeSceneName(), "a");
    fs::remove_all(dir);
}
