// The platform services as a scenario sees them: a quit ends the run with its summary,
// `--ads` decides the advertising network's answer, `ads close` is the player's close,
// quality and adverts are readable by `expect`, and addresses are only logged.
#include "app/ScenarioRunner.h"
#include "app/Script.h"
#include "engine/core/Time.h"
#include "engine/services/Adverts.h"
#include "engine/services/AppConfig.h"
#include "engine/services/Application.h"
#include "engine/services/OpenAddress.h"
#include "engine/services/Quality.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace sw::test {

/// Drives the services from handlers and hooks and counts the events it hears.
class ServiceProbe : public Component {
    SW_COMPONENT(ServiceProbe)
  public:
    // The scene file sets 3. Scripts that need to run past that frame set 0 first, a value the
    // frame count has already left behind when the hook first runs.
    int quitAtFrame = 0;
    // Read back by scripts through `expect`. They are counters, not flags, so an event delivered
    // twice would show as 2.
    int frames = 0, loadedEvents = 0, failedEvents = 0, closedEvents = 0;

    void onFrame() override {
        ++frames;
        // Equality makes the hook ask once, on that frame alone. The frame still completes: with
        // 3, the summary reports 3 frames.
        if (static_cast<int>(Time::frameCount()) == quitAtFrame) Application::quit();
    }
    void loadAd() {
        // The ad unit is read from the current config at the moment of the call, so the config has
        // to be installed before a script calls this handler. A second call replaces the ad held
        // in ad_.
        ad_ = Adverts::current().createInterstitial(AppConfig::current().interstitialAdUnit);
        // The callbacks run frames later, so they hold a Ref and test it before counting.
        // Capturing a bare `this` would leave them with a dangling pointer if the component were
        // destroyed first.
        const Ref<ServiceProbe> self(this);
        ad_->onLoaded([self] {
            if (self) ++self->loadedEvents;
        });
        ad_->onFailed([self] {
            if (self) ++self->failedEvents;
        });
        ad_->onClosed([self] {
            if (self) ++self->closedEvents;
        });
        // Loading starts only after all three callbacks are attached, so no event can be raised
        // before there is something to count it.
        ad_->load();
    }
    void showAd() {
        // Does nothing before the first loadAd. After a failed load ad_ is still set, so show() is
        // called on an ad that never loaded; the no-fill test relies on that showing nothing.
        if (ad_) ad_->show();
    }
    void openStore() { openStorePage(); }
    void setQuality(int level) { Quality::setLevel(level); }
    void quit() { Application::quit(); }

  private:
    // Keeps the ad alive between the loadAd and showAd calls, which a script makes frames apart.
    std::shared_ptr<Interstitial> ad_;
};

// These strings are the names scripts and scene files use: the field is set from the scene's JSON
// or by `set`, the states are read by `expect`, and the handlers are run by `call`. Renaming one
// breaks the scripts below at run time, not at compile time.
void ServiceProbe::describe(TypeBuilder<ServiceProbe>& t) {
    t.field("quitAtFrame", &ServiceProbe::quitAtFrame)
        .state("frames", &ServiceProbe::frames)
        .state("loadedEvents", &ServiceProbe::loadedEvents)
        .state("failedEvents", &ServiceProbe::failedEvents)
        .state("closedEvents", &ServiceProbe::closedEvents)
        .handler("loadAd", &ServiceProbe::loadAd)
        .handler("showAd", &ServiceProbe::showAd)
        .handler("openStore", &ServiceProbe::openStore)
        .handler("setQuality", &ServiceProbe::setQuality)
        .handler("quit", &ServiceProbe::quit);
}
SW_REGISTER_COMPONENT(ServiceProbe)

} // namespace sw::test

namespace {

using namespace sw;
using ::testing::HasSubstr;
using ::testing::Not;

class ServicesRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running at the same time out of each
        // other's folders.
        dir_ =
            std::filesystem::temp_directory_path() / ("sw_services_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        scene_ = (dir_ / "probe.json").string();
        std::ofstream(scene_) << R"({ "name": "probe", "objects": [ { "name": "Probe", "components": [
            { "type": "ServiceProbe", "quitAtFrame": 3 } ] } ] })";
        // The config is process-wide, so the previous one is kept here and put back in TearDown;
        // otherwise later tests would see this ad unit and delay.
        saved_ = AppConfig::current();
        AppConfig c = AppConfig::defaults();
        c.interstitialAdUnit = "test-interstitial";
        c.storePage = "https://store.example.com/x";
        // With run()'s step of 0.125 this is exactly four frames: 3 × 0.125 = 0.375 is too early,
        // 4 × 0.125 = 0.5 is due.
        c.adLoadDelay = 0.5;
        AppConfig::use(c);
        Quality::configure(c);
    }
    void TearDown() override {
        AppConfig::use(saved_);
        Quality::configure(saved_);
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Each call builds its own runner, so nothing but the process-wide services carries over
    // between runs. The name "t.sw" is what error lines start with, as in "t.sw:8:".
    RunResult run(const std::string& script, bool adsFill = true) {
        RunOptions o;
        o.scene = scene_;
        o.echoLog = false;
        o.adsFill = adsFill;
        // A power of two adds up without rounding, so the frame on which the ad delay ends is
        // exact.
        o.dt = 0.125;
        ScenarioRunner runner(o);
        return runner.run(script, "t.sw");
    }

    std::filesystem::path dir_;
    std::string scene_;
    AppConfig saved_;
};

TEST_F(ServicesRun, AQuitEndsTheRunAfterItsFrameWithTheSummary) {
    struct Case {
        const char* what;
        std::string script;
        int code;
        std::string summary;
    };
    // In each script the lines after the quit would fail or add frames if they ran. In the first,
    // `frames 10` stops at 3 and the `== 99` check is never counted, leaving 1 expects and exit
    // code 0. In the second the early check fails, since no frame has run yet, and the quit does
    // not hide it: the code is 1.
    const std::vector<Case> cases = {
        {"quit in a frame hook",
         "expect Probe ServiceProbe.frames == 0\nframes 10\nexpect Probe ServiceProbe.frames == 99\n", 0,
         "1 expects, 0 failed, 3 frames"},
        {"a failed expect before the quit still counts",
         "expect Probe ServiceProbe.frames == 5\nrun 10\nexpect Probe ServiceProbe.frames == 99\n", 1,
         "1 expects, 1 failed, 3 frames"},
        {"quit from a handler between frames",
         "set Probe ServiceProbe.quitAtFrame 0\nframes 1\ncall Probe ServiceProbe.quit\nframes 5\n", 0,
         "0 expects, 0 failed, 1 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = run(c.script);
        EXPECT_EQ(r.exitCode, c.code) << r.output;
        EXPECT_THAT(r.output, HasSubstr("note: the game quit; the rest of the script is skipped"));
        EXPECT_THAT(r.output, HasSubstr(c.summary));
    }
}

TEST_F(ServicesRun, AdsFillShowsAndCloseIsThePlayersClose) {
    // After three frames the load is still pending, and the fourth delivers it. Showing and
    // closing change `ads.showing` at once, but the closed event reaches the component only with
    // the next frame, hence the check for 0 before the last `frames 1`.
    const RunResult r = run("set Probe ServiceProbe.quitAtFrame 0\n"
                            "expect ads.showing == false\n"
                            "call Probe ServiceProbe.loadAd\n"
                            "frames 3\n"
                            "expect Probe ServiceProbe.loadedEvents == 0\n"
                            "frames 1\n"
                            "expect Probe ServiceProbe.loadedEvents == 1\n"
                            "call Probe ServiceProbe.showAd\n"
                            "expect ads.showing == true\n"
                            "expect ads.shown == 1\n"
                            "ads close\n"
                            "expect ads.showing == false\n"
                            "expect Probe ServiceProbe.closedEvents == 0\n"
                            "frames 1\n"
                            "expect Probe ServiceProbe.closedEvents == 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(ServicesRun, AdsNoFillFailsEveryLoadAndThereIsNothingToClose) {
    // Two seconds is well past the 0.5 delay, so the load has had its answer by then. `ads close`
    // is the eighth line, the number the error has to carry.
    const RunResult r = run("set Probe ServiceProbe.quitAtFrame 0\n"
                            "call Probe ServiceProbe.loadAd\n"
                            "run 2\n"
                            "expect Probe ServiceProbe.failedEvents == 1\n"
                            "expect Probe ServiceProbe.loadedEvents == 0\n"
                            "call Probe ServiceProbe.showAd\n"
                            "expect ads.showing == false\n"
                            "ads close\n",
                            false);
    // A command that cannot be carried out gives 2, while a failed expect gives 1.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_THAT(r.output, HasSubstr("t.sw:8: error: ads close: no interstitial is showing"));
    // Shows that the expects before the error held, which the exit code 2 alone would not tell.
    EXPECT_THAT(r.output, Not(HasSubstr("expect failed")));
}

TEST_F(ServicesRun, QualityIsReadableAndAddressesAreOnlyLogged) {
    // Starts from an explicit false, so the "not opened" line can only come from the run's own
    // setting and the check after the run has a known value to find again.
    setOpenAddressHeadless(false);
    // Levels outside the range are clamped: 40 reads back as 5.
    const RunResult r = run("set Probe ServiceProbe.quitAtFrame 0\n"
                            "expect quality == 2\n"
                            "call Probe ServiceProbe.setQuality 0\n"
                            "expect quality == 0\n"
                            "call Probe ServiceProbe.setQuality 40\n"
                            "expect quality == 5\n"
                            "call Probe ServiceProbe.openStore\n"
                            "expect-log \"open-address: https://store.example.com/x (no display: not opened)\"\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The run's headless setting does not outlive it.
    EXPECT_FALSE(openAddressHeadless());
    // Drops the explicit setting, so later tests do not inherit the false from above.
    setOpenAddressHeadless(std::nullopt);
}

TEST(ServicesScript, NewScriptWordsAreCheckedWhenParsed) {
    struct Case {
        const char* line;
        const char* error; // nullptr: parses
    };
    // Only the parser runs here, with no scene or services, so these errors are found before a
    // script starts. The type of the value follows from the name being read: `ads.showing` takes
    // true or false and only == and !=, while `ads.shown` and `quality` take numbers and ordering.
    const Case cases[] = {
        {"ads close", nullptr},
        {"expect ads.showing == true", nullptr},
        {"expect ads.banner != false", nullptr},
        {"expect ads.shown >= 2", nullptr},
        {"expect quality <= 3", nullptr},
        {"ads open", "ads: expected close, got \"open\""},
        {"ads", "ads: expected 1 argument"},
        {"expect ads.colour == true", "ads.colour is not known"},
        {"expect ads.showing == 1", "VALUE is true or false"},
        {"expect ads.showing < true", "only == and != compare true and false"},
        {"expect ads.shown == many", "VALUE must be a number"},
        {"expect quality == High", "VALUE must be a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const script::ParseResult r = script::parse(c.line);
        if (!c.error) {
            EXPECT_TRUE(r.ok()) << r.error->message;
        } else {
            // ASSERT, because the next line dereferences r.error, which is empty after a
            // successful parse.
            ASSERT_FALSE(r.ok());
            EXPECT_THAT(r.error->message, HasSubstr(c.error));
        }
    }
}

} // namespace
