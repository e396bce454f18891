/*
 * Places the banner and the close button on the canvas, and turns a press and release on that
 * button into a queued request to close the advert.
 */
#include "engine/ui/AdvertViews.h"

#include "engine/scene/Engine.h"

namespace sw {

namespace {
constexpr float kCloseMargin = 16;
}

UiRect bannerRect(BannerPosition position, const CanvasScaler& s) {
    // y grows upward: on a canvas 1080 high a top banner starts at 1080 - 80 = 1000.
    const float y = position == BannerPosition::Top ? s.height - kBannerHeight : 0;
    return {0, y, s.width, kBannerHeight};
}

UiRect advertCloseRect(const CanvasScaler& s) {
    return {s.width - kCloseMargin - kAdvertCloseSize, s.height - kCloseMargin - kAdvertCloseSize, kAdvertCloseSize,
            kAdvertCloseSize};
}

bool AdvertPointer::update(Engine& engine, float x, float y, bool down, bool wasDown) {
    if (!held_) {
        if (!down || wasDown || !engine.service<Adverts>().showing()) return false;
        held_ = true;
        pressedClose_ = advertCloseRect().contains(x, y);
        return true;
    }
    // A press once taken stays taken until its release, even if the advert stops showing
    // meanwhile.
    if (down) return true;
    held_ = false;
    if (pressedClose_ && advertCloseRect().contains(x, y))
        engine.queueUiEvent([&engine] { engine.service<Adverts>().closeShowing(); });
    return true;
}

} // namespace sw
