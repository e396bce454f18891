// UI pictures and adverts drawn headless through EGL and read back: sprites at their rects
// with their tint, banner strips at their edge, an interstitial over everything that the
// pointer closes through its close button.
#include "engine/core/Log.h"
#include "engine/render/GlContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Textures.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/services/Adverts.h"
#include "engine/ui/AdvertViews.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiDraw.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sw {
namespace {

// A fifth of the reference canvas: one pixel per 5 canvas units.
constexpr int kW = 256, kH = 144;
// One factor serves both axes, because 256 × 144 keeps the 16:9 shape of the 1280 × 720 canvas.
constexpr float kPixelsPerUnit = static_cast<float>(kW) / Canvas::kWidth;

struct Px {
    int r, g, b;
};
std::string str(const Px& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}
// Compares channel by channel. The slack absorbs rounding in blending and readback: a
// half-transparent green over black is 127.5, so 127 and 128 must both pass for 128.
bool near(const Px& a, const Px& b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
Px px(const Color32& c) {
    return {c.r, c.g, c.b};
}

// The context is made on the first call and shared by every later test in the process. A failed
// attempt is not repeated: each call then reports the stored reason and returns null, so the
// caller has to check before dereferencing.
GlContext* context() {
    static std::string why;
    static std::unique_ptr<GlContext> ctx = createSurfacelessContext(&why);
    if (!ctx) ADD_FAILURE() << "no offscreen GL context: " << why;
    return ctx.get();
}

// Member order matters here: scene refers into engine, and canvas is created through scene. The
// renderer and the UI drawer come later, so they are destroyed before the engine, while the static
// GL context is still alive.
struct UiPictures : ::testing::Test {
    // The process id keeps test processes running side by side from overwriting or removing each
    // other's sprites.
    std::string dir = (std::filesystem::temp_directory_path() / ("sw_ui_" + std::to_string(::getpid()))).string();
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* canvas = scene.createObject("Canvas");
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<UiDraw> ui;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kW * kH * 4);

    void SetUp() override {
        canvas->addComponent<Canvas>();
        Canvas::setWindowSize(kW, kH);
        // 8 × 8 white: the left half opaque, the right half see-through.
        std::filesystem::create_directories(dir);
        std::vector<std::uint8_t> rgba(8 * 8 * 4, 255);
        // Only the alpha byte is cleared, the colour stays white. For x 4, y 0 that is byte (0 * 8
        // + 4) * 4 + 3 = 19.
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                rgba[(y * 8 + x) * 4 + 3] = 0;
        ASSERT_TRUE(stbi_write_png((dir + "/half.png").c_str(), 8, 8, 4, rgba.data(), 8 * 4));
        TextureCache::setDirectory(TextureKind::Sprite, dir);
        // The context must be checked before the next two lines dereference it. A fatal failure
        // here leaves SetUp, and GoogleTest then skips the test body.
        ASSERT_NE(context(), nullptr);
        renderer = std::make_unique<SceneRenderer>(*context());
        ui = std::make_unique<UiDraw>(*context());
        ASSERT_TRUE(renderer->ok()) << renderer->error();
        ASSERT_TRUE(ui->ok());
        renderer->resize(kW, kH);
    }
    // The sprite directory and the window size are static settings that outlive the fixture, so
    // they are put back for whichever test runs next. GoogleTest calls this even when SetUp
    // failed.
    void TearDown() override {
        TextureCache::setDirectory(TextureKind::Sprite, "assets/ui");
        Canvas::setWindowSize(Canvas::kWidth, Canvas::kHeight);
        std::filesystem::remove_all(dir);
    }

    // Every widget gets the same object name, so a test keeps the returned pointer instead of
    // looking its widget up. The rect is in canvas units, not pixels.
    template <class W> W* widget(UiRect r) {
        W* w = scene.createObject("w", canvas)->template addComponent<W>();
        w->setRect(r);
        return w;
    }
    /// The camera-less (black) scene with the UI over it, read back.
    void draw() {
        // The scene goes first because the UI is laid over it in the same framebuffer. No engine
        // frame runs here, so a test that waits for a state change calls frames() before drawing.
        renderer->render(scene);
        ui->draw(scene, renderer->framebuffer(), kW, kH, 1 / 60.f);
        ASSERT_TRUE(renderer->readPixels(pixels));
    }
    /// The pixel showing canvas point (x, y), units from the bottom-left.
    Px at(float x, float y) const {
        // The rows in the buffer run from the top down, hence the flip. Point (110, 100) gives
        // column 22 and row 143 - 20 = 123, so its red byte is at (123 * 256 + 22) * 4 = 126040.
        // Points must lie inside the canvas, since the index is not checked.
        const int col = static_cast<int>(x * kPixelsPerUnit), row = kH - 1 - static_cast<int>(y * kPixelsPerUnit);
        const std::size_t i = (static_cast<std::size_t>(row) * kW + col) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1 / 60.f);
    }
    /// The pointer at canvas point (x, y) for one frame, the button down or up.
    void pointer(PointerRouter& router, float x, float y, bool down) {
        // The router takes window pixels counted from the top: canvas point (600, 300) becomes
        // (120, 84). The frame comes after the update, so the engine gets to act on it. A click
        // takes two calls, first down, then up.
        router.update(engine, x * kPixelsPerUnit, (Canvas::kHeight - y) * kPixelsPerUnit, down);
        frames(1);
    }
};

TEST_F(UiPictures, ATurnedImageTurnsCounterClockwiseAboutItsPivot) {
    // A red needle 20 × 80 units standing on its pivot at (110, 40): upright it reaches
    // (110, 100); a positive quarter turn lays it to the left, a negative one to the right.
    const Px red{255, 0, 0}, black{0, 0, 0};
    const struct {
        float angle;
        Px up, left, right; // (110, 100), (50, 40), (170, 40)
    } cases[] = {{0, red, black, black}, {90, black, red, black}, {270, black, black, red}, {180, black, black, black}};
    Image* needle = widget<Image>({110, 40, 20, 80});
    // The rect's x and y place the pivot, here the middle of the bottom edge, so the upright
    // needle covers x 100 to 120 and y 40 to 120. At 90° it covers x 30 to 110 and y 30 to 50; at
    // 180° it hangs below y 40 and misses all three points.
    needle->setPivot({0.5f, 0});
    needle->setColor(Color{1, 0, 0, 1});
    for (const auto& c : cases) {
        needle->transform().setEulerAngles(Vector3{0, 0, c.angle});
        draw();
        EXPECT_TRUE(near(at(110, 100), c.up)) << c.angle << "°: above " << str(at(110, 100));
        EXPECT_TRUE(near(at(50, 40), c.left)) << c.angle << "°: left " << str(at(50, 40));
        EXPECT_TRUE(near(at(170, 40), c.right)) << c.angle << "°: right " << str(at(170, 40));
    }
}

TEST_F(UiPictures, ASpriteDrawsAtItsRectTintedAndCutByItsFill) {
    const Px black{0, 0, 0};
    const struct {
        const char* what;
        Color tint;
        float fill;
        Px left, right, outside; // sprite at canvas x 100 and 500; x 900 lies outside its rect
    } cases[] = {
        {"tinted red", {1, 0, 0, 1}, 1, {255, 0, 0}, black, black},
        {"half-transparent tint", {0, 1, 0, 0.5f}, 1, {0, 128, 0}, black, black},
        // Cut, not squeezed: a squeezed sprite would show its see-through half at x 100.
        {"fill cuts the picture", {1, 1, 1, 1}, 0.2f, {255, 255, 255}, black, black},
        {"nothing filled", {1, 1, 1, 1}, 0, black, black, black},
    };
    for (const auto& c : cases) {
        // A fresh engine for each case keeps the previous case's image out of the picture. The
        // fixture's renderer, UI drawer and pixel buffer are reused.
        Engine e;
        SceneObject* root = e.scene().createObject("Canvas");
        root->addComponent<Canvas>();
        auto* img = e.scene().createObject("Icon", root)->addComponent<Image>();
        // The sprite's opaque half covers x 0 to 400 and its see-through half 400 to 800. A fill
        // of 0.2 leaves x 0 to 160; squeezed into that width, the opaque half would end at 80,
        // short of the probe at 100.
        img->setRect({0, 0, 800, 720});
        img->setSprite("half");
        img->setColor(c.tint);
        img->setFillAmount(c.fill);
        LogCapture log;
        renderer->render(e.scene());
        ui->draw(e.scene(), renderer->framebuffer(), kW, kH, 1 / 60.f);
        ASSERT_TRUE(renderer->readPixels(pixels));
        EXPECT_TRUE(near(at(100, 360), c.left)) << c.what << ": " << str(at(100, 360));
        EXPECT_TRUE(near(at(500, 360), c.right)) << c.what << ": " << str(at(500, 360));
        EXPECT_TRUE(near(at(900, 360), c.outside)) << c.what << ": " << str(at(900, 360));
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.lines().empty()) << c.what << ": " << log.lines().front();
    }
}

TEST_F(UiPictures, AMissingSpriteDrawsThePlainRectangleAndIsLoggedOnce) {
    auto* img = widget<Image>({0, 0, 640, 720});
    img->setSprite("no_such_icon");
    img->setColor(Color{0, 0, 1, 1});
    widget<Image>({640, 0, 640, 720})->setSprite("no_such_icon.png");
    LogCapture log;
    draw();
    draw();
    // Two images drawn twice ask for the file four times. The searched text stops before the
    // extension, so it would count a report under either name.
    EXPECT_EQ(log.count("sprite \"no_such_icon"), 1) << "both names are one file, reported once";
    EXPECT_TRUE(near(at(100, 360), {0, 0, 255})) << str(at(100, 360));
    EXPECT_TRUE(near(at(600, 360), {0, 0, 255})) << str(at(600, 360)) << ": the whole rect, not half a sprite";
}

TEST_F(UiPictures, ShownBannersDrawAsStripsAtTheirEdge) {
    Adverts& ads = engine.service<Adverts>();
    ads.setLoadDelay(0);
    const Px fill = px(kBannerFill), black{0, 0, 0};
    const struct {
        const char* what;
        BannerPosition position;
        bool hide;
        Px top, middle, bottom;
    } cases[] = {
        {"top banner", BannerPosition::Top, false, fill, black, black},
        {"bottom banner", BannerPosition::Bottom, false, black, black, fill},
        {"hidden banner", BannerPosition::Top, true, black, black, black},
    };
    for (const auto& c : cases) {
        auto banner = ads.createBanner("banner-unit", c.position);
        banner->load();
        frames(2);
        ASSERT_EQ(banner->state(), AdState::Loaded) << c.what;
        // No case calls show(): a banner appears by itself once loaded, and hide() takes it off
        // again.
        if (c.hide) banner->hide();
        draw();
        // Near the left end, clear of the strip's label and border.
        EXPECT_TRUE(near(at(40, 720 - kBannerHeight / 2), c.top)) << c.what << ": " << str(at(40, 680));
        EXPECT_TRUE(near(at(40, 360), c.middle)) << c.what << ": " << str(at(40, 360));
        EXPECT_TRUE(near(at(40, kBannerHeight / 2), c.bottom)) << c.what << ": " << str(at(40, 40));
        EXPECT_TRUE(near(at(40, 720 - kBannerHeight - 10), black)) << c.what << ": only the strip's height";
        // Without this the strip would still be there when the next case expects black.
        banner->destroy();
    }
}

TEST_F(UiPictures, AnInterstitialCoversTheScreenUntilItsCloseButtonIsClicked) {
    Adverts& ads = engine.service<Adverts>();
    ads.setLoadDelay(0);
    // Red marks the screen below the advert: seeing it at (200, 200) means the advert is gone.
    widget<Image>({0, 0, 1280, 720})->setColor(Color{1, 0, 0, 1});
    auto* button = widget<Button>({0, 0, 400, 400});
    const UiRect close = advertCloseRect();
    const float cx = close.x + close.w / 2, cy = close.y + close.h / 2;
    // Only a press and a release that both land on the close button may close the advert, so each
    // half is also tried alone. The point (200, 200) lies over the button below as well.
    const struct {
        const char* what;
        float downX, downY, upX, upY;
        bool closes;
    } gestures[] = {
        {"press on the picture", 200, 200, 200, 200, false},
        {"press on close, release off it", cx, cy, 600, 300, false},
        {"press off close, release on it", 600, 300, cx, cy, false},
        {"click on close", cx, cy, cx, cy, true},
    };
    // One router serves all gestures. Each ends with the pointer up, so the next begins with a new
    // press.
    PointerRouter router;
    for (const auto& g : gestures) {
        auto ad = ads.createInterstitial("interstitial-unit");
        bool closedEvent = false;
        // The flag is captured by reference and lives for one iteration, so the advert has to be
        // closed before the iteration ends.
        ad->onClosed([&] { closedEvent = true; });
        ad->load();
        frames(2);
        ASSERT_TRUE(ad->show()) << g.what;
        frames(1);
        draw();
        EXPECT_TRUE(near(at(200, 200), px(kInterstitialFill))) << g.what << ": " << str(at(200, 200));
        EXPECT_TRUE(near(at(1000, 600), px(kInterstitialFill))) << g.what << ": " << str(at(1000, 600));
        // On the close disc, beside its cross.
        EXPECT_TRUE(near(at(close.x + close.w * 0.2f, cy), px(kAdvertCloseFill), 40))
            << g.what << ": " << str(at(close.x + close.w * 0.2f, cy));

        pointer(router, g.downX, g.downY, true);
        EXPECT_FALSE(button->pressed()) << g.what << ": the advert takes the press, the UI below gets none";
        pointer(router, g.upX, g.upY, false);
        frames(1);
        EXPECT_EQ(ads.showing() == nullptr, g.closes) << g.what;
        EXPECT_EQ(closedEvent, g.closes) << g.what;
        EXPECT_EQ(ad->state(), g.closes ? AdState::Closed : AdState::Showing) << g.what;
        draw();
        // Checked both ways: red must be back after the click on close and must stay covered after
        // the other gestures.
        EXPECT_EQ(near(at(200, 200), {255, 0, 0}), g.closes) << g.what << ": " << str(at(200, 200));
        // The gestures that leave the advert open need it closed here, or it would still be
        // showing when the next one calls show().
        if (!g.closes) {
            ASSERT_TRUE(ads.closeShowing());
        }
        frames(1);
    }
    // With nothing showing, the pointer reaches the UI again.
    pointer(router, 200, 200, true);
    frames(1);
    EXPECT_TRUE(button->pressed());
    pointer(router, 200, 200, false);
}

} // namespace
} // namespace sw
