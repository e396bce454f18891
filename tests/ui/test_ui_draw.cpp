// UI drawing: widgets land at their screen rects, in their colours, over the renderer's
// framebuffer, with no display (offscreen GL).
#include "engine/render/GlContext.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sw {
namespace {

// A tenth of the reference canvas: one pixel per 10 canvas units.
constexpr int kW = 128, kH = 72;

struct Px {
    int r, g, b;
};

struct UiDrawScene : ::testing::Test {
    // Built on the first call and shared by all tests of the fixture. If creation fails the
    // pointer stays null, and each later call adds the failure again, so callers must check for
    // null before using it.
    static GlContext* context() {
        static std::string why;
        static std::unique_ptr<GlContext> ctx = createSurfacelessContext(&why);
        if (!ctx) ADD_FAILURE() << "no offscreen GL context: " << why;
        return ctx.get();
    }

    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* canvas = scene.createObject("Canvas");
    // Four bytes per pixel, 128 × 72 × 4 = 36864 in all. readPixels fills it, and at() and litIn()
    // read whatever the last read left there.
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kW * kH * 4);

    UiDrawScene() {
        canvas->addComponent<Canvas>();
        // Gives a scale of 0.1, so a widget 640 units wide covers 64 pixels. The size is shared
        // static state, hence the reset to the reference size in the destructor.
        Canvas::setWindowSize(kW, kH);
    }
    ~UiDrawScene() override { Canvas::setWindowSize(Canvas::kWidth, Canvas::kHeight); }

    template <class W> W* widget(UiRect r) {
        W* w = scene.createObject("w", canvas)->template addComponent<W>();
        w->setRect(r);
        return w;
    }
    // Renders the (camera-less, so black) scene and the UI over it, and reads it back.
    bool drawn() {
        GlContext* ctx = context();
        if (!ctx) return false;
        SceneRenderer renderer(*ctx);
        UiDraw ui(*ctx);
        EXPECT_TRUE(renderer.ok()) << renderer.error();
        EXPECT_TRUE(ui.ok());
        // The EXPECT checks above record a failure but do not stop the function, so it has to
        // leave by itself before using a renderer that did not start.
        if (!renderer.ok() || !ui.ok()) return false;
        renderer.resize(kW, kH);
        renderer.render(scene);
        // Draws into the framebuffer the renderer has just filled, so it must come after render
        // and before readPixels.
        ui.draw(scene, renderer.framebuffer(), kW, kH, 1 / 60.f);
        return renderer.readPixels(pixels);
    }
    // Pixel at column x, row y counted from the bottom.
    Px at(int x, int y) const {
        // The stored rows start at the top, so the row is flipped: at(10, 10) reads row 72 - 1 -
        // 10 = 61, and byte (61 × 128 + 10) × 4 = 31272.
        const std::size_t i = (static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Counts pixels in a half-open box, x1 and y1 excluded, with rows counted from the bottom as
    // in at(). A pixel is lit when its three channels add up to more than 60 of a possible 765, so
    // near-black ones are left out.
    int litIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Px p = at(x, y);
                n += p.r + p.g + p.b > 60;
            }
        return n;
    }
};

// Allows 8 steps of 255 per channel, so small rounding differences in the drawing do not fail a
// test.
void expectNear(Px got, Px want, const char* what, const char* where) {
    EXPECT_NEAR(got.r, want.r, 8) << what << " at " << where;
    EXPECT_NEAR(got.g, want.g, 8) << what << " at " << where;
    EXPECT_NEAR(got.b, want.b, 8) << what << " at " << where;
}

TEST_F(UiDrawScene, ImagesFillTheirRectFromTheBottomLeftInTheirColour) {
    struct Case {
        const char* what;
        UiRect rect;
        float fill;
        std::function<void(Image&)> change;
        // Three sample points, each 10 pixels in from the edges, are enough to tell the cases
        // apart: the right one shows a fill that stops at half width, the top one a rect that
        // stops at half height.
        Px leftBottom, rightBottom, leftTop;
    };
    const Px red{255, 0, 0}, black{0, 0, 0};
    // With a fill of 0.5 the red ends at pixel 64, so the sample at x 118 is black. A rect 360
    // units high ends at pixel 36, so the sample at y 62 is black.
    const std::vector<Case> cases = {
        {"whole canvas", {0, 0, 1280, 720}, 1, {}, red, red, red},
        {"lower half only", {0, 0, 1280, 360}, 1, {}, red, red, black},
        {"half filled, from the left", {0, 0, 1280, 720}, 0.5f, {}, red, black, red},
        {"nothing filled", {0, 0, 1280, 720}, 0, {}, black, black, black},
        {"disabled", {0, 0, 1280, 720}, 1, [](Image& i) { i.setEnabled(false); }, black, black, black},
        {"inactive object", {0, 0, 1280, 720}, 1, [](Image& i) { i.object().setActive(false); }, black, black, black},
    };
    for (const Case& c : cases) {
        Engine e;
        SceneObject* root = e.scene().createObject("Canvas");
        root->addComponent<Canvas>();
        auto* img = e.scene().createObject("img", root)->addComponent<Image>();
        img->setRect(c.rect);
        img->setColor(Color{1, 0, 0, 1});
        img->setFillAmount(c.fill);
        // Most cases leave this empty, and calling an empty std::function throws.
        if (c.change) c.change(*img);
        GlContext* ctx = context();
        ASSERT_NE(ctx, nullptr);
        SceneRenderer renderer(*ctx);
        UiDraw ui(*ctx);
        ASSERT_TRUE(ui.ok());
        renderer.resize(kW, kH);
        renderer.render(e.scene());
        ui.draw(e.scene(), renderer.framebuffer(), kW, kH, 1 / 60.f);
        // Read into the fixture's buffer although the scene is a local one, because at() looks
        // only there.
        ASSERT_TRUE(renderer.readPixels(pixels));
        expectNear(at(10, 10), c.leftBottom, c.what, "left bottom");
        expectNear(at(kW - 10, 10), c.rightBottom, c.what, "right bottom");
        expectNear(at(10, kH - 10), c.leftTop, c.what, "left top");
    }
}

TEST_F(UiDrawScene, TextDrawsInItsColourInsideItsRectOnly) {
    // 640 by 360 units is the lower left quarter of the picture, 64 by 36 pixels. The 200 unit
    // font comes to about 20 pixels, large enough to leave plenty of lit pixels.
    auto* t = widget<Text>({0, 0, 640, 360});
    t->setText("WWW");
    t->setFontSize(200);
    t->setColor(Color{0, 1, 0, 1});
    ASSERT_TRUE(drawn());
    EXPECT_GT(litIn(0, 0, kW / 2, kH / 2), 20);
    // The count starts 4 pixels beyond the rect, so a slight spill at its edge is tolerated while
    // text running out of it is not.
    EXPECT_EQ(litIn(kW / 2 + 4, 0, kW, kH), 0);
    EXPECT_EQ(litIn(0, kH / 2 + 4, kW, kH), 0);
    int red = 0;
    for (int y = 0; y < kH / 2; ++y)
        for (int x = 0; x < kW / 2; ++x)
            red += at(x, y).r > 40;
    EXPECT_EQ(red, 0) << "green text has no red in it";
}

TEST_F(UiDrawScene, AToggleShowsItsState) {
    // 720 units make a square of 72 pixels, so its centre is pixel (36, 36), the point sampled in
    // both states.
    auto* tg = widget<Toggle>({0, 0, 720, 720});
    ASSERT_TRUE(drawn());
    const Px off = at(kH / 2, kH / 2);
    tg->setIsOn(true);
    ASSERT_TRUE(drawn());
    const Px on = at(kH / 2, kH / 2);
    EXPECT_LT(off.r, 40);
    EXPECT_GT(on.r, 200);
}

TEST_F(UiDrawScene, TheOverlayDrawsOnlyWhenAsked) {
    // Room for the numbers and a few inspector lines; a widget with fields to list.
    constexpr int w = 320, h = 240;
    // Larger than the fixture's picture, so this test needs its own pixel buffer, and at() and
    // litIn(), which assume 128 by 72, cannot be used on it.
    Canvas::setWindowSize(w, h);
    // At this size the scale is 320 / 1280 = 0.25, which puts the toggle at pixel 250 along the
    // bottom. That is outside the top left quarter counted below, so any light there comes from
    // the overlay.
    widget<Toggle>({1000, 0, 10, 10});
    GlContext* ctx = context();
    ASSERT_NE(ctx, nullptr);
    SceneRenderer renderer(*ctx);
    UiDraw ui(*ctx);
    ASSERT_TRUE(ui.ok());
    renderer.resize(w, h);
    std::vector<std::uint8_t> rgba(w * h * 4);
    auto litTopLeft = [&] {
        int n = 0;
        for (int y = 0; y < h / 2; ++y) // rows from the top
            for (int x = 0; x < w / 2; ++x) {
                // No flip here, unlike at(): y already counts from the top, the way the rows are
                // stored.
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                n += p[0] + p[1] + p[2] > 60;
            }
        return n;
    };
    renderer.render(scene);
    ui.draw(scene, renderer.framebuffer(), w, h, 1 / 60.f);
    ASSERT_TRUE(renderer.readPixels(rgba));
    // The plain draw must leave this corner black; otherwise the count after the overlay would
    // prove nothing.
    EXPECT_EQ(litTopLeft(), 0);

    OverlayStats stats;
    stats.fps = 60;
    stats.drawCalls = 3;
    // The overlay sizes itself to its text in its first frame and shows from the second.
    for (int frame = 0; frame < 2; ++frame) {
        renderer.render(scene);
        ui.drawWithOverlay(scene, renderer.framebuffer(), w, h, 1 / 60.f, stats);
    }
    ASSERT_TRUE(renderer.readPixels(rgba));
    EXPECT_GT(litTopLeft(), 50);
}

} // namespace
} // namespace sw
