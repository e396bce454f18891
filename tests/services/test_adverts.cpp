// The simulated advertising SDK: loads answered after a delay of unscaled time with an
// advert or no fill, events between frames in order, interstitials reloaded after closing.
#include "engine/services/Adverts.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sw;

namespace {

// Steps a real Engine frame by frame to check when adverts from the simulated service change state
// and when their handlers hear of it. A test creates an advert from `ads`, may hook it up with
// record(), calls load() and lets frames() move the clock; the answer comes only while frames run.
// Calls such as show() and closeShowing() change the state at once, but the matching event waits
// for the next frame.
constexpr float kDt = 0.1f;

struct AdvertsTest : ::testing::Test {
    void SetUp() override {
        ads.setLoadDelay(0.5); // five frames of kDt
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
    /// Records every event of `ad` into `events` as "label:event".
    void record(Advert& ad, const std::string& label) {
        // The label is captured by value because the handlers run in later frames, after record()
        // has returned.
        ad.onLoaded([this, label] { events.push_back(label + ":loaded"); });
        ad.onFailed([this, label] { events.push_back(label + ":failed"); });
        // Shown and closed handlers are set through Interstitial; for a banner the cast gives null
        // and just the two load events are recorded.
        if (auto* i = dynamic_cast<Interstitial*>(&ad)) {
            i->onShown([this, label] { events.push_back(label + ":shown"); });
            i->onClosed([this, label] { events.push_back(label + ":closed"); });
        }
    }

    Engine engine;
    // Bound to the engine above it, so `engine` has to stay declared first: members are built in
    // declaration order.
    Adverts& ads = engine.service<Adverts>();
    LogCapture log;
    std::vector<std::string> events;
};

// Each case loads a fresh advert and steps it to its answer: four frames reach 0.4 s and must
// still be loading, the fifth reaches the 0.5 s delay.
TEST_F(AdvertsTest, LoadsAnswerAfterTheDelayInUnscaledTime) {
    struct Case {
        const char* what;
        AdFill fill;
        bool banner;
        float timeScale;
        AdState answer;
    };
    const Case cases[] = {
        {"interstitial, fill", AdFill::Fill, false, 1, AdState::Loaded},
        {"interstitial, no fill", AdFill::NoFill, false, 1, AdState::Failed},
        {"banner, fill", AdFill::Fill, true, 1, AdState::Loaded},
        {"banner, no fill", AdFill::NoFill, true, 1, AdState::Failed},
        // Adverts load in the background: a frozen game does not hold them up.
        {"interstitial while paused", AdFill::Fill, false, 0, AdState::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        ads.setFill(c.fill);
        // The scale belongs to Time, not to this engine, so each pass puts it back to 1 at its
        // end; the checks in between are EXPECTs, which do not leave the loop early.
        Time::setScale(c.timeScale);
        std::shared_ptr<Advert> ad;
        if (c.banner)
            ad = ads.createBanner("banner-unit", BannerPosition::Top);
        else
            ad = ads.createInterstitial("interstitial-unit");
        record(*ad, "ad");
        EXPECT_EQ(ad->state(), AdState::Idle);
        ad->load();
        for (int i = 0; i < 4; ++i) {
            frames(1);
            EXPECT_EQ(ad->state(), AdState::Loading) << "frame " << i + 1;
        }
        frames(1);
        EXPECT_EQ(ad->state(), c.answer);
        EXPECT_EQ(ad->isLoaded(), c.answer == AdState::Loaded);
        EXPECT_EQ(events, std::vector<std::string>{c.answer == AdState::Loaded ? "ad:loaded" : "ad:failed"});
        // Ten more frames are two whole delays, enough for a repeated answer to show up.
        frames(10);
        EXPECT_EQ(events.size(), 1u); // answered once
        Time::setScale(1);
    }
}

TEST_F(AdvertsTest, InterstitialEventsArriveInOrderAndNeverInsideTheCall) {
    auto ad = ads.createInterstitial("interstitial-unit");
    record(*ad, "i");
    ad->load();
    frames(5);
    ASSERT_TRUE(ad->isLoaded());
    EXPECT_TRUE(ad->show());
    EXPECT_TRUE(ad->isShowing());
    EXPECT_EQ(ads.showing(), ad);
    // show() has already returned true, yet the shown event is still to come: handlers are not
    // called from inside show().
    EXPECT_EQ(events, std::vector<std::string>{"i:loaded"});
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"i:loaded", "i:shown"}));
    EXPECT_TRUE(ads.closeShowing());
    EXPECT_EQ(ads.showing(), nullptr);
    EXPECT_EQ(ad->state(), AdState::Closed);
    EXPECT_EQ(events.size(), 2u);
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"i:loaded", "i:shown", "i:closed"}));
    EXPECT_EQ(ads.interstitialsShown(), 1);
}

TEST_F(AdvertsTest, AClosedInterstitialMustLoadAgainAndThenShowsANewAdvert) {
    auto ad = ads.createInterstitial("interstitial-unit");
    ad->load();
    frames(5);
    const auto first = ad->adNumber();
    ASSERT_TRUE(ad->show());
    ASSERT_TRUE(ad->close());
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_FALSE(ad->show());
    EXPECT_TRUE(log.contains("is closed, not loaded"));
    ad->load();
    // The reload takes the full delay again: not ready after four frames, ready after the fifth.
    frames(4);
    EXPECT_FALSE(ad->isLoaded());
    frames(1);
    ASSERT_TRUE(ad->isLoaded());
    EXPECT_NE(ad->adNumber(), first);
    EXPECT_TRUE(ad->show());
    EXPECT_EQ(ads.interstitialsShown(), 2);
}

TEST_F(AdvertsTest, AClosedHandlerCanReplaceTheInterstitialItBelongsTo) {
    // The game's pattern: on close, destroy the advert, make a new one and load it.
    std::shared_ptr<Interstitial> current;
    int replaced = 0;
    // Runs once directly, with `current` still null, and then from the closed handler it
    // installed. That second run destroys the advert whose handler is executing and overwrites the
    // test's pointer to it.
    std::function<void()> renew = [&] {
        if (current) current->destroy();
        current = ads.createInterstitial("interstitial-unit");
        current->onClosed([&] { renew(); });
        current->load();
        ++replaced;
    };
    renew();
    frames(5);
    ASSERT_TRUE(current->show());
    const auto shownNumber = current->adNumber();
    ads.closeShowing();
    frames(1); // the closed event runs renew(), which drops the advert delivering it
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(current->state(), AdState::Loading);
    frames(5);
    ASSERT_TRUE(current->show());
    EXPECT_NE(current->adNumber(), shownNumber);
}

TEST_F(AdvertsTest, OneInterstitialCoversTheScreenAtATime) {
    auto a = ads.createInterstitial("interstitial-unit");
    auto b = ads.createInterstitial("interstitial-unit");
    a->load();
    b->load();
    frames(5);
    ASSERT_TRUE(a->show());
    // Refused because `a` is up; the refusal costs `b` nothing, it stays loaded and can be shown
    // later.
    EXPECT_FALSE(b->show());
    EXPECT_TRUE(b->isLoaded());
    EXPECT_EQ(ads.showing(), a);
    // Destroying the one on screen takes it off without a closed event.
    record(*a, "a");
    // The shown event of `a` is still waiting at this point, so the empty list below proves that
    // destroy() drops it too.
    a->destroy();
    frames(1);
    EXPECT_EQ(ads.showing(), nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(b->show());
}

TEST_F(AdvertsTest, BannersShowWhenLoadedUnlessHidden) {
    auto top = ads.createBanner("banner-unit", BannerPosition::Top);
    auto bottom = ads.createBanner("banner-unit", BannerPosition::Bottom);
    // Hiding before the load is remembered: the advert arrives but the banner stays off the
    // screen.
    bottom->hide();
    top->load();
    bottom->load();
    EXPECT_FALSE(top->isShowing()); // nothing to show before the advert arrives
    frames(5);
    EXPECT_TRUE(top->isShowing());
    EXPECT_FALSE(bottom->isShowing());
    std::vector<const BannerView*> onScreen;
    ads.showingBanners(onScreen);
    EXPECT_EQ(onScreen, std::vector<const BannerView*>{top.get()});

    top->hide();
    bottom->show();
    onScreen.clear();
    ads.showingBanners(onScreen);
    EXPECT_EQ(onScreen, std::vector<const BannerView*>{bottom.get()});
    EXPECT_EQ(bottom->position(), BannerPosition::Bottom);
    bottom->destroy();
    EXPECT_FALSE(bottom->isShowing());
}

TEST_F(AdvertsTest, NoEventReachesADestroyedOrDroppedAdvert) {
    auto destroyed = ads.createInterstitial("interstitial-unit");
    record(*destroyed, "destroyed");
    destroyed->load();
    auto dropped = ads.createBanner("banner-unit", BannerPosition::Top);
    bool droppedHeard = false;
    dropped->onLoaded([&] { droppedHeard = true; });
    dropped->load();
    // Two of the five frames, so both loads are still pending when one advert is destroyed and the
    // test lets go of the other.
    frames(2);
    destroyed->destroy();
    dropped.reset();
    frames(5);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(droppedHeard);
    EXPECT_EQ(destroyed->state(), AdState::Destroyed);
    destroyed->load();
    EXPECT_EQ(destroyed->state(), AdState::Destroyed);
}

TEST_F(AdvertsTest, AnAdvertWithoutAUnitIdNeverFills) {
    // With fill forced on, the failure below cannot come from the no-fill setting.
    ads.setFill(AdFill::Fill);
    auto ad = ads.createInterstitial("");
    ad->load();
    EXPECT_TRUE(log.contains("without an ad unit id"));
    frames(5);
    EXPECT_EQ(ad->state(), AdState::Failed);
}

TEST_F(AdvertsTest, TheDelayIsCheckedAndZeroStillAnswersBetweenFrames) {
    ads.setLoadDelay(-1);
    EXPECT_TRUE(log.contains("load delay"));
    // The rejected -1 leaves the 0.5 from SetUp() in place.
    EXPECT_EQ(ads.loadDelay(), 0.5);
    ads.setLoadDelay(0);
    auto ad = ads.createInterstitial("interstitial-unit");
    ad->load();
    // Even with no delay, load() itself does not answer; the next frame does.
    EXPECT_EQ(ad->state(), AdState::Loading);
    frames(1);
    EXPECT_TRUE(ad->isLoaded());
}

TEST(Adverts, AnAdvertKeptPastItsEngineGoesQuiet) {
    std::shared_ptr<Interstitial> ad;
    {
        // The engine ends with this block while the load is still pending, and the advert outlives
        // it. Afterwards show() and close() return false, and destroy() still moves the state.
        Engine engine;
        ad = engine.service<Adverts>().createInterstitial("interstitial-unit");
        ad->load();
    }
    ad->load();
    EXPECT_FALSE(ad->show());
    EXPECT_FALSE(ad->close());
    ad->destroy();
    EXPECT_EQ(ad->state(), AdState::Destroyed);
}

} // namespace
