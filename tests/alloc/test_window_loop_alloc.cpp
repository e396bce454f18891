// The window loop's frame without the window: pointer input routed to widgets, the engine
// frame, the scene drawn offscreen and the UI drawn over it. A pointer holding and
// letting go of a hold button and dragging a slider touches the heap in none of its frames.
#include "app/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace sw {

/// Counts what the hold button and the slider send it.
class WindowLoopSink : public Component {
    SW_COMPONENT(WindowLoopSink)
  public:
    int presses = 0, releases = 0, slides = 0;
    float lastValue = 0;

    void pressed() { ++presses; }
    void released() { ++releases; }
    void slid(float v) {
        ++slides;
        lastValue = v;
    }
};
void WindowLoopSink::describe(TypeBuilder<WindowLoopSink>& t) {
    t.handler("pressed", &WindowLoopSink::pressed)
        .handler("released", &WindowLoopSink::released)
        .handler("slid", &WindowLoopSink::slid);
}
SW_REGISTER_COMPONENT(WindowLoopSink)

namespace {

using sw::test::AllocationWindow;

// A quarter of the reference canvas: four canvas units a pixel.
constexpr int kW = 320, kH = 180;
constexpr float kScale = static_cast<float>(kW) / Canvas::kWidth;
constexpr int kCycle = 24; // frames of one round of pointer moves

/// Where the pointer is in one frame of a round, in canvas units, and whether it is down.
struct PointerAt {
    float x, y;
    bool down;
};

// Hold the button for a while, then press the slider near its left end and drag right.
PointerAt pointerAt(int frame) {
    const int f = frame % kCycle;
    if (f < 8) return {200, 150, f >= 1 && f <= 5};
    const float dragged = static_cast<float>(f < 18 ? f - 9 : 9) * 40;
    return {620 + dragged, 130, f >= 9 && f <= 18};
}

struct UiReset {
    ~UiReset() { Canvas::setWindowSize(Canvas::kWidth, Canvas::kHeight); }
};

TEST(WindowLoopAlloc, PointerRoutingFramesAndUiDrawingAllocateNothing) {
    std::string why;
    auto context = createSurfacelessContext(&why);
    ASSERT_NE(context, nullptr) << why;
    SceneRenderer renderer(*context);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    UiDraw ui(*context);
    ASSERT_TRUE(ui.ok());
    UiReset resetCanvas;
    Canvas::setWindowSize(kW, kH);

    Engine engine;
    Scene& scene = engine.scene();
    scene.createObject("Camera")->addComponent<Camera>()->object().transform().setPosition({0, 2, -8});
    scene.createObject("Sun")->addComponent<Light>()->setKind(LightKind::Directional);
    scene.createObject("Box")->addComponent<MeshRenderer>()->setMesh("box");
    auto* sink = scene.createObject("Sink")->addComponent<WindowLoopSink>();
    SceneObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto* hold = scene.createObject("Hold", canvas)->addComponent<HoldButton>();
    hold->setRect({100, 100, 200, 100});
    hold->onPress = {eventCall(*sink, "pressed")};
    hold->onRelease = {eventCall(*sink, "released")};
    auto* slider = scene.createObject("Slider", canvas)->addComponent<Slider>();
    slider->setRect({600, 100, 400, 60});
    slider->onValueChanged = {eventCall(*sink, "slid")};
    auto* label = scene.createObject("Label", canvas)->addComponent<Text>();
    label->setRect({40, 600, 400, 60});
    auto* gauge = scene.createObject("Gauge", canvas)->addComponent<Image>();
    gauge->setRect({40, 500, 400, 40});

    PointerRouter router;
    WindowLoopState loop;
    int frame = 0;
    auto step = [&] {
        const PointerAt p = pointerAt(frame);
        // Window pixels from the top-left, as the window reports the pointer.
        const WindowPointer pointer{p.x * kScale, (Canvas::kHeight - p.y) * kScale, p.down};
        label->setInt(frame * 10);
        gauge->setFillAmount(static_cast<float>(frame % 5) / 4);
        EXPECT_TRUE(windowFrame(engine, router, renderer, ui, loop, pointer, 1 / 60.f, kW, kH));
        ++frame;
    };

    for (int i = 0; i < 2 * kCycle; ++i)
        step();
    const int pressesBefore = sink->presses, releasesBefore = sink->releases, slidesBefore = sink->slides;
    constexpr int kRounds = 3;
    {
        AllocationWindow window;
        for (int i = 0; i < kRounds * kCycle; ++i)
            step();
        EXPECT_EQ(window.count(), 0);
    }

    // The counted frames went through the pointer path: one hold and one slide a round.
    EXPECT_EQ(sink->presses - pressesBefore, kRounds);
    EXPECT_EQ(sink->releases - releasesBefore, kRounds);
    EXPECT_GT(sink->slides - slidesBefore, kRounds);
    EXPECT_GT(sink->lastValue, 0.5f) << "dragged toward the high end";
    EXPECT_EQ(router.pressed(), nullptr);
}

} // namespace
} // namespace sw
