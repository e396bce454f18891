#pragma once
#include "engine/scene/Engine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sw {

/// Whether the simulated advertising network answers loads with an advert or with no fill.
enum class AdFill { Fill, NoFill };

enum class BannerPosition { Top, Bottom };

/// Where an advert (banner or interstitial) is in its life.
enum class AdState {
    Idle,      ///< created, no load asked for
    Loading,   ///< waiting for the network's answer
    Loaded,    ///< an advert is ready (a banner shows it unless hidden)
    Failed,    ///< the load found no advert; load() may try again
    Showing,   ///< an interstitial covers the screen
    Closed,    ///< the player closed the interstitial; it needs load() before another show
    Destroyed, ///< released; every call is a no-op
};
/// "idle", "loading", … for log lines and the inspector.
const char* adStateName(AdState s);

namespace detail {
struct AdNetwork;
}

/// What banners and interstitials share: the unit id, the state, the load and the events.
/// Events reach their listeners on the main thread, in a frame's UI-event phase.
class Advert : public std::enable_shared_from_this<Advert> {
  public:
    virtual ~Advert();
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    /// The ad unit id it was created for, as given.
    const std::string& unitId() const { return unitId_; }
    AdState state() const { return state_; }
    /// Which advert is loaded: a number the network gives each advert it serves (0: none yet).
    std::uint64_t adNumber() const { return adNumber_; }
    /// Asks the network for an advert; the loaded or failed event follows after the
    /// network's delay. Ignored while loading, loaded or showing, and once destroyed.
    void load();
    /// True while an advert is ready (for an interstitial: ready and not yet shown).
    bool isLoaded() const { return state_ == AdState::Loaded; }
    /// Releases the advert: no event reaches a listener afterwards.
    void destroy();

    void onLoaded(std::function<void()> f) { loaded_.push_back(std::move(f)); }
    void onFailed(std::function<void()> f) { failed_.push_back(std::move(f)); }

  protected:
    enum class Event { Loaded, Failed, Shown, Closed };
    Advert(std::weak_ptr<detail::AdNetwork> network, std::string unitId);
    void queue(Event e);
    virtual void released() {}

    std::weak_ptr<detail::AdNetwork> network_;
    std::string unitId_;
    AdState state_ = AdState::Idle;
    std::uint64_t adNumber_ = 0;
    std::vector<std::function<void()>> loaded_, failed_, shown_, closed_;

  private:
    friend struct detail::AdNetwork;
    friend class Adverts;
    void deliver(Event e, std::uint64_t serial, bool filled);

    std::uint64_t loadSerial_ = 0; // answers to an older load are dropped
    double answerAt_ = 0;          // unscaled time of the pending answer
    bool willFill_ = false;
};

/// A banner strip at the top or bottom of the screen; it shows once an advert is loaded
/// into it, unless hidden.
class BannerView : public Advert {
  public:
    /// The edge of the screen it was created at.
    BannerPosition position() const { return position_; }
    /// Back on screen (without reloading).
    void show() { visible_ = true; }
    /// Off screen (without unloading).
    void hide() { visible_ = false; }
    /// Not hidden (it may still have nothing loaded to show).
    bool isVisible() const { return visible_; }
    /// Loaded, not hidden and not destroyed: what the renderer draws.
    bool isShowing() const { return visible_ && state_ == AdState::Loaded; }

  private:
    friend class Adverts;
    BannerView(std::weak_ptr<detail::AdNetwork> n, std::string unitId, BannerPosition p)
        : Advert(std::move(n), std::move(unitId)), position_(p) {}
    BannerPosition position_;
    bool visible_ = true;
};

/// A full-screen advert: load, show once loaded, closed by the player; it must be loaded
/// again before it can show again. One interstitial shows at a time.
class Interstitial : public Advert {
  public:
    /// Covers the screen when loaded (true); otherwise, or while another one shows, logs
    /// and returns false. The shown event follows.
    bool show();
    /// The player's close: back to Closed, the closed event follows. False when not showing.
    bool close();
    /// Covering the screen now.
    bool isShowing() const { return state_ == AdState::Showing; }

    /// Adds a listener for the shown / closed event (main thread, UI-event phase).
    void onShown(std::function<void()> f) { shown_.push_back(std::move(f)); }
    void onClosed(std::function<void()> f) { closed_.push_back(std::move(f)); }

  private:
    friend class Adverts;
    Interstitial(std::weak_ptr<detail::AdNetwork> n, std::string unitId) : Advert(std::move(n), std::move(unitId)) {}
    void released() override;
};

/// The simulated advertising SDK of an engine. Loads answer after a delay in unscaled
/// seconds (adverts load in the background, also while the game is paused), with an
/// advert or no fill as set; events are delivered in a frame's UI-event phase, never
/// inside the call that caused them. Ad unit ids come from the settings.
class Adverts : public EngineService {
  public:
    /// Made by Engine::service<Adverts>(); the answer delay comes from AppConfig::current().
    explicit Adverts(Engine& engine);
    ~Adverts() override;

    /// The advertising SDK of the current engine.
    static Adverts& current();

    /// How loads asked for from now on are answered (default Fill).
    void setFill(AdFill fill);
    AdFill fill() const;
    /// Seconds (unscaled, >= 0) between a load and its answer; default from the settings.
    void setLoadDelay(double seconds);
    double loadDelay() const;

    /// A banner view for `unitId` (the settings' banner unit id for the game's banner).
    std::shared_ptr<BannerView> createBanner(std::string unitId, BannerPosition position);
    /// An unloaded interstitial for `unitId`.
    std::shared_ptr<Interstitial> createInterstitial(std::string unitId);

    /// The interstitial covering the screen, or nullptr.
    std::shared_ptr<Interstitial> showing() const;
    /// Closes the showing interstitial as the player's close button does; false when none shows.
    bool closeShowing();
    /// Banners on screen now, appended to `out`.
    void showingBanners(std::vector<const BannerView*>& out) const;
    /// Interstitials shown since the engine started.
    int interstitialsShown() const;

    /// Answers the loads that are due and hands every pending event to this frame's UI phase.
    void frameBegin() override;

  private:
    Engine& engine_;
    std::shared_ptr<detail::AdNetwork> network_;
};

} // namespace sw
