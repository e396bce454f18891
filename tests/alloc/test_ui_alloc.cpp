// A busy UI — two hundred widgets of every kind, a held pedal, a dragged joystick, toggles,
// sliders, labels and panels changing every frame — runs its steady-state frames without
// touching the heap.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SteeringWheel.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/alloc/AllocationWindow.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw {

/// Receives the UI's events and reads the joystick's axes every frame.
class UiSink : public Component {
    SW_COMPONENT(UiSink)
  public:
    int toggles = 0, slides = 0, drags = 0;
    float horizontalSum = 0;

    void onToggle(bool) { ++toggles; }
    void onSlide(float) { ++slides; }
    // Counts only drags with a horizontal part; step() always drags the areas by x = 1.
    void onDrag(const Vector3& d) { drags += d.x != 0 ? 1 : 0; }
    void onFrame() override { horizontalSum += Input::getAxis("Horizontal"); }
};
void UiSink::describe(TypeBuilder<UiSink>& t) {
    // These are the names that eventCall() uses below, so renaming one here means changing it
    // there too.
    t.handler("onToggle", &UiSink::onToggle).handler("onSlide", &UiSink::onSlide).handler("onDrag", &UiSink::onDrag);
}
SW_REGISTER_COMPONENT(UiSink)

namespace {

using sw::test::AllocationWindow;
using sw::test::TestMover;

// Ten kinds of widget share these evenly, giving 20 of each.
constexpr int kWidgets = 200;
constexpr int kWarmUpFrames = 30;
constexpr int kCountedFrames = 120;

TEST(UiSteadyState, TwoHundredBusyWidgetsAllocateNothing) {
    Engine engine;
    Scene& scene = engine.scene();
    auto* sink = scene.createObject("Sink")->addComponent<UiSink>();
    auto* mover = scene.createObject("Mover")->addComponent<TestMover>();
    SceneObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<Canvas>();

    std::vector<HoldButton*> holds;
    std::vector<Toggle*> toggles;
    std::vector<Slider*> sliders;
    std::vector<Text*> texts;
    std::vector<Image*> images;
    std::vector<Joystick*> sticks;
    std::vector<SteeringWheel*> wheels;
    std::vector<DragArea*> areas;
    std::vector<AnimatedPanel*> panels;
    for (int i = 0; i < kWidgets; ++i) {
        SceneObject* o = scene.createObject("W" + std::to_string(i), canvas);
        // A grid of 20 columns with a pitch of 60, where integer division gives the row: widget 47
        // lands at x 420, y 120. The 50 by 50 rectangles leave gaps of 10, so none overlap.
        const float x = static_cast<float>(i % 20) * 60, y = static_cast<float>(i / 20) * 60;
        // Set in every branch, as i % 10 can only be 0 to 9; a new kind needs its own case or
        // setRect() is called on null.
        Widget* w = nullptr;
        switch (i % 10) {
        case 0:
            // emplace_back returns the stored pointer, so one line both keeps the typed pointer
            // for step() and passes it on as a Widget.
            w = texts.emplace_back(o->addComponent<Text>());
            break;
        case 1:
            w = images.emplace_back(o->addComponent<Image>());
            break;
        case 2:
            w = o->addComponent<Button>();
            break;
        case 3: {
            auto* b = holds.emplace_back(o->addComponent<HoldButton>());
            // All hold buttons call the same mover, though only the first is pressed below.
            b->onPress = {eventCall(*mover, "goPress")};
            b->onRelease = {eventCall(*mover, "goRelease")};
            w = b;
            break;
        }
        case 4: {
            auto* t = toggles.emplace_back(o->addComponent<Toggle>());
            t->onValueChanged = {eventCall(*sink, "onToggle")};
            w = t;
            break;
        }
        case 5: {
            auto* s = sliders.emplace_back(o->addComponent<Slider>());
            s->onValueChanged = {eventCall(*sink, "onSlide")};
            w = s;
            break;
        }
        case 6: {
            auto* d = areas.emplace_back(o->addComponent<DragArea>());
            d->onDrag = {eventCall(*sink, "onDrag")};
            w = d;
            break;
        }
        case 7: {
            auto* p = panels.emplace_back(o->addComponent<AnimatedPanel>());
            SceneObject* sub = scene.createObject("Sub", o);
            sub->addComponent<Image>();
            // The panel gets one parameter, Open, and one target, the child object. The same name
            // is used by setBool() in step() and by the progress check at the end.
            const TypeInfo& ti = p->typeInfo();
            EXPECT_EQ(setField(*ti.field("parameters"), *p, Value::list({Value("Open")})), "");
            EXPECT_EQ(setField(*ti.field("targets"), *p, Value::list({Value::object(sub)})), "");
            w = p;
            break;
        }
        case 8:
            w = sticks.emplace_back(o->addComponent<Joystick>());
            break;
        case 9:
            w = wheels.emplace_back(o->addComponent<SteeringWheel>());
            break;
        }
        w->setRect({x, y, 50, 50});
    }
    // Only one joystick and one pedal are operated; the others stay idle but are still part of
    // each frame.
    Joystick* stick = sticks.front();
    HoldButton* pedal = holds.front();

    int frameNo = 0;
    float drawnWidth = 0; // what a renderer would read every frame
    auto step = [&] {
        const int f = frameNo++;
        // Pointer actions arrive as UI events, as the window and the runner queue them.
        engine.queueUiEvent([stick, f] { stick->drag(f % 2 ? 20.0f : -15.0f, 5); });
        for (Toggle* t : toggles)
            t->setIsOn(f % 2 == 0);
        for (Slider* s : sliders)
            s->setValue(static_cast<float>(f % 4) * 0.25f);
        for (DragArea* d : areas)
            d->drag(1, 0);
        for (Text* t : texts)
            t->setInt(f * 1000);
        for (Image* im : images)
            im->setFillAmount(static_cast<float>(f % 3) / 2);
        // Opens when f is a multiple of 20 and closes ten frames later.
        if (f % 10 == 0)
            for (AnimatedPanel* p : panels)
                p->setBool("Open", f % 20 == 0);
        for (SteeringWheel* w : wheels) {
            // Dragged in one frame and released in the next, then left alone for six frames.
            if (f % 8 == 0) w->drag(60, 0);
            if (f % 8 == 1) w->pointerUp();
        }
        for (Image* im : images)
            drawnWidth += im->screenRect().w * im->fillAmount();
        engine.frame(1 / 60.f);
    };

    // Pressed once and never released, so the mover has to keep going from the held state alone.
    pedal->pointerDown();
    for (int i = 0; i < kWarmUpFrames; ++i)
        step();
    // Copied after warm-up and outside the window, so the checks below measure the counted frames
    // only.
    const float zBefore = mover->transform().position().z;
    const int togglesBefore = sink->toggles, slidesBefore = sink->slides, dragsBefore = sink->drags;
    const float sumBefore = sink->horizontalSum;
    const float widthBefore = drawnWidth;

    {
        AllocationWindow window;
        for (int i = 0; i < kCountedFrames; ++i)
            step();
        EXPECT_EQ(window.count(), 0);
    }

    // The counted frames did the work they were meant to exercise.
    EXPECT_GT(mover->transform().position().z, zBefore) << "the held pedal kept driving";
    EXPECT_TRUE(stick->held());
    EXPECT_NE(sink->horizontalSum, sumBefore);
    // 120 frames times 20 toggles is 2400 events, with none lost or doubled.
    EXPECT_EQ(sink->toggles - togglesBefore, kCountedFrames * static_cast<int>(toggles.size()));
    // A looser bound than for toggles: more than 1200 of the 2400 value changes must arrive.
    EXPECT_GT(sink->slides - slidesBefore, kCountedFrames * static_cast<int>(sliders.size()) / 2);
    EXPECT_EQ(sink->drags - dragsBefore, kCountedFrames * static_cast<int>(areas.size()));
    // Frames run from 0 to 149 and the last switch, at 140, opens the panel, so it is open or
    // opening here. Other frame counts could end in a closing phase.
    EXPECT_GT(panels.front()->progress("Open"), 0.0f);
    EXPECT_GT(drawnWidth, widthBefore);
    // frameNo is already one past the last frame, hence the minus one: 150 steps end with 149000.
    EXPECT_EQ(texts.front()->text(), std::to_string((frameNo - 1) * 1000));
}

} // namespace
} // namespace sw
