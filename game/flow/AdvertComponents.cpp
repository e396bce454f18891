/*
 * Puts a banner and an interstitial on screen through the engine's Adverts service. The
 * interstitial runs in a cycle: YeniReklamAl creates and loads one, closing it calls YeniReklamAl
 * again, and a failed load starts a timed retry. ReklamAc only starts a waiting routine, which
 * polls the current advert each frame and so carries on with a replacement made while it waits.
 */
#include "game/flow/AdvertComponents.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/services/Adverts.h"
#include "engine/services/AppConfig.h"

namespace sw {

namespace {
// Null when no engine is current, so callers test the result before use.
Adverts* adverts() {
    Engine* e = Engine::current();
    return e ? &e->service<Adverts>() : nullptr;
}
} // namespace

// ---- banner --------------------------------------------------------------------------------

void banner::describe(TypeBuilder<banner>& t) {
    t.handler("bannerkapat", &banner::bannerkapat).handler("bannerac", &banner::bannerac);
}

SW_REGISTER_COMPONENT(banner)

void banner::onFirstFrame() {
    Adverts* ads = adverts();
    if (!ads) return;
    reklamObjesi = ads->createBanner(AppConfig::current().bannerAdUnit, BannerPosition::Top);
    reklamObjesi->load();
}

void banner::bannerkapat() {
    // The view stays null when the service was unavailable on the first frame, and is null again
    // after onDestroy.
    if (reklamObjesi) reklamObjesi->hide();
}

void banner::bannerac() {
    if (reklamObjesi) reklamObjesi->show();
}

void banner::onDestroy() {
    if (reklamObjesi) reklamObjesi->destroy();
    reklamObjesi.reset();
}

// ---- ReklamInterstitial --------------------------------------------------------------------

void ReklamInterstitial::describe(TypeBuilder<ReklamInterstitial>& t) {
    using C = ReklamInterstitial;
    t.state("requests", &C::requests_)
        .state("retries", &C::retries_)
        .state("shownAdvert", &C::shownAdvert_)
        .handler("ReklamAc", &C::ReklamAc)
        .message("ReklamAc", &C::ReklamAc)
        .handler("YeniReklamAl", &C::YeniReklamAl);
}

SW_REGISTER_COMPONENT(ReklamInterstitial)

void ReklamInterstitial::ReklamAc(bool goster) {
    if (!goster) return;
    Log::info("Çalıştı");
    // Counts each true request, even one that joins a waiting routine: three calls before an
    // advert loads give 3 here but one advert shown.
    ++requests_;
    // One waiting request is enough: the next advert that loads serves them all, once.
    if (routineCount("ReklamiGoster") == 0) startRoutine("ReklamiGoster", ReklamiGoster(*this));
}

void ReklamInterstitial::YeniReklamAl() {
    if (reklamObjesi) reklamObjesi->destroy();
    reklamObjesi.reset();
    // The new advert is loaded below, so a retry still pending for the old one would only load it
    // a second time.
    stopRoutine("retry");
    Adverts* ads = adverts();
    if (!ads) return;
    reklamObjesi = ads->createInterstitial(AppConfig::current().interstitialAdUnit);
    // Listeners hold a weak handle: the advert may outlive this component by a frame.
    const Ref<ReklamInterstitial> self(this);
    reklamObjesi->onClosed([self] {
        if (ReklamInterstitial* r = self.get()) r->YeniReklamAl();
    });
    reklamObjesi->onFailed([self] {
        if (ReklamInterstitial* r = self.get()) r->loadFailed();
    });
    reklamObjesi->load();
}

void ReklamInterstitial::loadFailed() {
    // One timer at a time: a failure at 12 s sets a retry for 17 s, and further failures during
    // that wait do not move it.
    if (routineCount("retry") == 0) startRoutine("retry", retryLoad(*this, Time::unscaledTime() + kRetrySeconds));
}

void ReklamInterstitial::onDestroy() {
    if (reklamObjesi) reklamObjesi->destroy();
    reklamObjesi.reset();
}

Routine ReklamInterstitial::ReklamiGoster(ReklamInterstitial& self) {
    for (;;) {
        // Another screen's advert may cover the screen: this one waits its turn.
        Adverts* ads = adverts();
        // show() comes last because it acts; the checks before it must pass first, and if it
        // returns false the request stays waiting for the next frame.
        if (self.reklamObjesi && self.reklamObjesi->isLoaded() && ads && !ads->showing() && self.reklamObjesi->show()) {
            self.shownAdvert_ = static_cast<int>(self.reklamObjesi->adNumber());
            co_return;
        }
        co_await nextFrame();
    }
}

Routine ReklamInterstitial::retryLoad(ReklamInterstitial& self, double at) {
    // Real time: a paused game (time scale 0) still fetches its next advert.
    while (Time::unscaledTime() < at)
        co_await nextFrame();
    ++self.retries_;
    // Reloads the same advert object, so the listeners set in YeniReklamAl stay in use and another
    // failure can schedule another retry.
    if (self.reklamObjesi) self.reklamObjesi->load();
}

} // namespace sw
