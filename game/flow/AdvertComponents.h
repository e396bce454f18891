#pragma once
// Adverts on screen: the banner at the top of a screen and the interstitial shown on request
// ("ReklamAc" with true), kept loaded so a request is served as soon as possible.
#include "engine/scene/Component.h"

#include <memory>

namespace sw {

class BannerView;
class Interstitial;

/// A banner at the top of the screen from the settings' banner ad unit, loaded when the scene
/// starts; buttons hide and show it.
class banner : public Component {
    SW_COMPONENT(banner)
  public:
    void bannerkapat();
    void bannerac();

    /// Creates the banner view and loads an advert into it.
    void onFirstFrame() override;
    /// The banner leaves the screen with its scene.
    void onDestroy() override;

  private:
    std::shared_ptr<BannerView> reklamObjesi;
};

/// Keeps one interstitial from the settings' interstitial ad unit loaded and shows it on
/// request. Requests made while one already waits are served by the same advert; a load that
/// finds no advert is tried again after kRetrySeconds of real time (adverts load while the
/// game is paused too).
class ReklamInterstitial : public Component {
    SW_COMPONENT(ReklamInterstitial)
  public:
    /// Unscaled seconds between a failed load and the next try.
    static constexpr double kRetrySeconds = 5;

    /// true: shows the interstitial as soon as one is loaded; false: nothing.
    void ReklamAc(bool goster);
    /// Throws the current interstitial away and loads a new one (also after each close).
    void YeniReklamAl();

    void onFirstFrame() override { YeniReklamAl(); }
    void onDestroy() override;

  private:
    static Routine ReklamiGoster(ReklamInterstitial& self);
    static Routine retryLoad(ReklamInterstitial& self, double at);
    void loadFailed();

    std::shared_ptr<Interstitial> reklamObjesi;
    // For scripts and the inspector.
    int requests_ = 0;
    int retries_ = 0;
    int shownAdvert_ = 0; // the network's number of the advert shown last
};

} // namespace sw
