#pragma once
#include "engine/math/Color.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Canvas.h"

namespace sw {

class Engine;

/// Height of a banner strip, canvas units; it spans the canvas's whole width.
inline constexpr float kBannerHeight = 80;
/// Side of the interstitial's square close button, canvas units, inset from the top-right.
inline constexpr float kAdvertCloseSize = 72;
/// What a banner strip is filled with.
inline constexpr Color32 kBannerFill{236, 236, 240, 255};
/// What an interstitial covers the screen with.
inline constexpr Color32 kInterstitialFill{24, 28, 36, 255};
/// The close button's disc.
inline constexpr Color32 kAdvertCloseFill{250, 250, 250, 255};

/// A banner's strip along its edge of the canvas, canvas units from the bottom-left.
UiRect bannerRect(BannerPosition position, const CanvasScaler& s = Canvas::scaler());
/// The interstitial's close button, canvas units from the bottom-left.
UiRect advertCloseRect(const CanvasScaler& s = Canvas::scaler());

/// The pointer's way to the advert on screen. While an interstitial shows, it takes every
/// press that starts (the UI below gets none); a press and release both on the close button
/// closes it as Adverts::closeShowing does, queued for the next frame's UI phase like every
/// pointer call. A press that began on a widget before the advert showed is left to finish.
class AdvertPointer {
  public:
    /// One frame of pointer state, (x, y) canvas units from the bottom-left; true when the
    /// advert took it (the caller then passes it to no widget).
    bool update(Engine& engine, float x, float y, bool down, bool wasDown);

  private:
    bool held_ = false;
    bool pressedClose_ = false;
};

} // namespace sw
