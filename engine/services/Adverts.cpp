/*
 * Simulates an advert service: loads are answered after a delay, with success or failure chosen by
 * a fill setting. Adverts change state in load, show, close and destroy, while the network record
 * they share collects events. frameBegin finds the loads that are due and passes the collected
 * events to the engine's UI queue, from where deliver settles load results and calls the
 * listeners. The network holds adverts weakly and they hold it weakly, so neither side keeps the
 * other alive.
 */
#include "engine/services/Adverts.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/AppConfig.h"

#include <algorithm>
#include <cmath>

namespace sw {

namespace detail {

/// The simulated network behind one engine's SDK; adverts reach it through a weak
/// pointer, so an advert kept past its engine goes quiet instead of dangling.
struct AdNetwork {
    // One event waiting for the next frameBegin. The serial ties a load answer to the request that
    // caused it; Shown and Closed carry it too, but deliver does not check it for them.
    struct Pending {
        std::weak_ptr<Advert> ad;
        Advert::Event event;
        std::uint64_t serial;
        bool filled;
    };

    AdFill fill = AdFill::Fill;
    double delay = 1.0;
    std::uint64_t served = 0;
    int shown = 0;
    std::vector<std::weak_ptr<Advert>> banners, interstitials;
    std::weak_ptr<Interstitial> showing;
    std::vector<Pending> events;

    // Drops adverts that no longer exist, then queues an answer for each load whose time has come.
    // The state stays Loading until deliver runs, so an answer may be queued again in a later
    // frame; deliver drops the repeat because the advert has left Loading by then.
    void answerDueLoads(std::vector<std::weak_ptr<Advert>>& list, double now) {
        std::erase_if(list, [](const std::weak_ptr<Advert>& w) { return w.expired(); });
        for (const auto& w : list) {
            const std::shared_ptr<Advert> a = w.lock();
            // The slack keeps a delay of N frames from landing one frame late to rounding.
            if (a && a->state_ == AdState::Loading && now + 1e-9 >= a->answerAt_)
                events.push_back(
                    {w, a->willFill_ ? Advert::Event::Loaded : Advert::Event::Failed, a->loadSerial_, a->willFill_});
        }
    }
};

} // namespace detail

const char* adStateName(AdState s) {
    switch (s) {
    case AdState::Idle:
        return "idle";
    case AdState::Loading:
        return "loading";
    case AdState::Loaded:
        return "loaded";
    case AdState::Failed:
        return "failed";
    case AdState::Showing:
        return "showing";
    case AdState::Closed:
        return "closed";
    case AdState::Destroyed:
        return "destroyed";
    }
    return "?";
}

// ---- Advert ------------------------------------------------------------------------------------

Advert::Advert(std::weak_ptr<detail::AdNetwork> network, std::string unitId)
    : network_(std::move(network)), unitId_(std::move(unitId)) {}

Advert::~Advert() = default;

// Starts a load from Idle, Failed or Closed and does nothing in the other states. An interstitial
// that has been closed therefore needs a new load before it can show again.
void Advert::load() {
    const auto net = network_.lock();
    if (!net) return;
    if (state_ == AdState::Loading || state_ == AdState::Loaded || state_ == AdState::Showing ||
        state_ == AdState::Destroyed)
        return;
    if (unitId_.empty()) Log::warning("adverts: an advert without an ad unit id cannot load");
    state_ = AdState::Loading;
    // A new serial makes answers still queued for an earlier load stale.
    ++loadSerial_;
    // Unscaled time is compared again in answerDueLoads: a load at 5.0 with a delay of 1.0 is
    // answered in the first frame at or after 6.0.
    answerAt_ = Time::unscaledTime() + net->delay;
    // The outcome is fixed at the request, so a later setFill affects only later loads. An empty
    // unit id still goes through Loading and then fails.
    willFill_ = net->fill == AdFill::Fill && !unitId_.empty();
}

void Advert::destroy() {
    if (state_ == AdState::Destroyed) return;
    // Must come before the state change, because Interstitial::released acts only while the state
    // is still Showing.
    released();
    state_ = AdState::Destroyed;
    // Events already queued find the Destroyed state in deliver and are dropped, so destroying an
    // advert on screen calls no closed listener.
    loaded_.clear();
    failed_.clear();
    shown_.clear();
    closed_.clear();
}

// weak_from_this needs the advert to be owned by a shared_ptr, as createBanner and
// createInterstitial arrange. Once the network is gone the event is discarded.
void Advert::queue(Event e) {
    if (const auto net = network_.lock()) net->events.push_back({weak_from_this(), e, loadSerial_, false});
}

// Load answers change the state here, just before their listeners run. Shown and Closed changed it
// earlier, in show and close, so here they only call listeners.
void Advert::deliver(Event e, std::uint64_t serial, bool filled) {
    if (state_ == AdState::Destroyed) return;
    std::vector<std::function<void()>>* listeners = nullptr;
    switch (e) {
    case Event::Loaded:
    case Event::Failed: {
        // An answer to a load that has since been replaced or cancelled is dropped.
        if (serial != loadSerial_ || state_ != AdState::Loading) return;
        const auto net = network_.lock();
        if (!net) return;
        if (filled) {
            state_ = AdState::Loaded;
            // Numbers filled loads from 1 across the whole network; failed ones use up no number.
            adNumber_ = ++net->served;
            listeners = &loaded_;
        } else {
            state_ = AdState::Failed;
            Log::info("adverts: no advert for " + (unitId_.empty() ? std::string("an empty ad unit id") : unitId_));
            listeners = &failed_;
        }
        break;
    }
    case Event::Shown:
        listeners = &shown_;
        break;
    case Event::Closed:
        listeners = &closed_;
        break;
    }
    // A copy: a listener may destroy this advert or subscribe more listeners.
    const std::vector<std::function<void()>> calls = *listeners;
    for (const auto& f : calls)
        if (f) f();
}

// ---- Interstitial ------------------------------------------------------------------------------

bool Interstitial::show() {
    const auto net = network_.lock();
    if (!net || state_ != AdState::Loaded) {
        Log::warning("adverts: interstitial " + unitId_ + " is " + adStateName(state_) + ", not loaded: not shown");
        return false;
    }
    // The slot is weak, so an interstitial that was dropped while showing does not block the next
    // one.
    if (const auto other = net->showing.lock(); other && other.get() != this) {
        Log::warning("adverts: another interstitial is on screen: " + unitId_ + " not shown");
        return false;
    }
    state_ = AdState::Showing;
    net->showing = std::static_pointer_cast<Interstitial>(shared_from_this());
    ++net->shown;
    queue(Event::Shown);
    return true;
}

bool Interstitial::close() {
    if (state_ != AdState::Showing) return false;
    state_ = AdState::Closed;
    if (const auto net = network_.lock()) net->showing.reset();
    queue(Event::Closed);
    return true;
}

// Frees the screen slot on destroy. Otherwise a destroyed interstitial whose owner still holds it
// would keep blocking others.
void Interstitial::released() {
    if (state_ != AdState::Showing) return;
    if (const auto net = network_.lock()) net->showing.reset();
}

// ---- Adverts -----------------------------------------------------------------------------------

Adverts::Adverts(Engine& engine) : engine_(engine), network_(std::make_shared<detail::AdNetwork>()) {
    network_->delay = AppConfig::current().adLoadDelay;
    network_->events.reserve(8);
}

Adverts::~Adverts() = default;

// Requires a current engine; the service belongs to that engine, not to the process.
Adverts& Adverts::current() {
    Engine* e = Engine::current();
    SW_ASSERT(e != nullptr, "adverts need a running engine");
    return e->service<Adverts>();
}

void Adverts::setFill(AdFill fill) {
    network_->fill = fill;
}

AdFill Adverts::fill() const {
    return network_->fill;
}

// Refuses negative, infinite and NaN delays and keeps the old one. Loads already under way keep
// their answer time; with 0, a new load is answered at the next frameBegin.
void Adverts::setLoadDelay(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::error("adverts: a load delay is a number of seconds >= 0");
        return;
    }
    network_->delay = seconds;
}

double Adverts::loadDelay() const {
    return network_->delay;
}

// The caller holds the owning pointer and the network only a weak one, so an advert nobody keeps
// disappears along with its pending events.
std::shared_ptr<BannerView> Adverts::createBanner(std::string unitId, BannerPosition position) {
    std::shared_ptr<BannerView> b(new BannerView(network_, std::move(unitId), position));
    network_->banners.push_back(b);
    return b;
}

std::shared_ptr<Interstitial> Adverts::createInterstitial(std::string unitId) {
    std::shared_ptr<Interstitial> i(new Interstitial(network_, std::move(unitId)));
    network_->interstitials.push_back(i);
    return i;
}

std::shared_ptr<Interstitial> Adverts::showing() const {
    return network_->showing.lock();
}

bool Adverts::closeShowing() {
    // The local pointer keeps the interstitial alive through close; the result is false when
    // nothing is showing.
    const auto s = showing();
    return s && s->close();
}

// Appends to out without clearing it. The raw pointers stay valid only as long as the banners'
// owners keep them.
void Adverts::showingBanners(std::vector<const BannerView*>& out) const {
    for (const auto& w : network_->banners)
        if (const auto a = w.lock()) {
            // The downcast holds because createBanner puts only BannerView objects in this list.
            const auto* b = static_cast<const BannerView*>(a.get());
            if (b->isShowing()) out.push_back(b);
        }
}

int Adverts::interstitialsShown() const {
    return network_->shown;
}

// Has to run every frame, since loads are answered and events leave the network only here. Events
// queued since the last call come first, then due banners, then due interstitials.
void Adverts::frameBegin() {
    detail::AdNetwork& net = *network_;
    const double now = Time::unscaledTime();
    net.answerDueLoads(net.banners, now);
    net.answerDueLoads(net.interstitials, now);
    if (net.events.empty()) return;
    for (const auto& p : net.events)
        engine_.queueUiEvent([ad = p.ad, e = p.event, serial = p.serial, filled = p.filled] {
            if (const auto a = ad.lock()) a->deliver(e, serial, filled);
        });
    net.events.clear();
}

} // namespace sw
