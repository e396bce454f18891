// Pointer routing: which widget a window pointer reaches, and the calls it gets, in order.
#include "engine/scene/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sw {

/// Logs every pointer call it gets as "name:call" into a shared list.
class PointerLog : public PointerWidget {
    SW_COMPONENT(PointerLog)
  public:
    // Not owned, and null until a test sets it, in which case calls go unrecorded. Several loggers
    // can point at one list, which is how a test sees the order of calls across widgets.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // The answer pointerUp gives the router. True says the release already did the widget's work,
    // so no click follows; false makes the router send click next, provided the pointer never left
    // the widget during the press.
    bool upTakesAction = true;

    bool pointerDown() override { return note("down"); }
    bool pointerUp() override {
        note("up");
        return upTakesAction;
    }
    bool pointerLeave() override { return note("leave"); }
    bool click() override { return note("click"); }
    bool drag(float dx, float dy) override { return note("drag " + Value(dx).toString() + "," + Value(dy).toString()); }

  private:
    // Returns true so that down, leave, click and drag report themselves as handled. pointerUp
    // drops this result and answers with upTakesAction instead.
    bool note(const std::string& call) {
        if (log) log->push_back(name + ":" + call);
        return true;
    }
};
void PointerLog::describe(TypeBuilder<PointerLog>& t) {
    describeLayout(t);
}
SW_REGISTER_COMPONENT(PointerLog)

/// Counts its "hit" handler calls.
class ClickCount : public Component {
    SW_COMPONENT(ClickCount)
  public:
    int hits = 0;
    void hit() { ++hits; }
};
void ClickCount::describe(TypeBuilder<ClickCount>& t) {
    // The string is the name eventCall looks up, so it has to match the one used where a button's
    // onClick is wired to this counter.
    t.handler("hit", &ClickCount::hit);
}
SW_REGISTER_COMPONENT(ClickCount)

namespace {

using Log = std::vector<std::string>;

// Window 1280×720 (one pixel per canvas unit); pixel y counts down from the top.
struct RouterScene : ::testing::Test {
    Engine engine;
    // Bound to the engine's scene, so engine must stay declared above it, and canvas below it:
    // members are initialised in declaration order.
    Scene& scene = engine.scene();
    SceneObject* canvas = scene.createObject("Canvas");
    PointerRouter router;
    Log log;

    RouterScene() {
        canvas->addComponent<Canvas>();
        // The window size is static state of Canvas, shared by all tests in the process. It is set
        // here and again in the destructor so that a test which changes it, such as the drag delta
        // one, cannot shift the next test's coordinates.
        Canvas::setWindowSize(Canvas::kWidth, Canvas::kHeight);
    }
    ~RouterScene() override { Canvas::setWindowSize(Canvas::kWidth, Canvas::kHeight); }

    // A null parent means directly under the canvas. The scene owns the new object; the pointer
    // returned is only good until that object is destroyed.
    template <class W> W* widget(const std::string& name, UiRect r, SceneObject* parent = nullptr) {
        W* w = scene.createObject(name, parent ? parent : canvas)->template addComponent<W>();
        w->setRect(r);
        return w;
    }
    PointerLog* logger(const std::string& name, UiRect r, SceneObject* parent = nullptr) {
        PointerLog* w = widget<PointerLog>(name, r, parent);
        w->log = &log;
        w->name = name;
        return w;
    }
    // One frame with the pointer at canvas point (x, y); the router's calls run in the next.
    void at(float x, float y, bool down) {
        // Turns the canvas's upward y into the window's downward one: canvas y 50 becomes pixel
        // 720 - 50 = 670. The update queues the calls and the frame right after it delivers them,
        // so the log is current when this returns.
        router.update(engine, x, Canvas::kHeight - y, down);
        engine.frame(1 / 60.f);
    }
};

TEST_F(RouterScene, PressGesturesReachThePressedWidgetInOrder) {
    struct Step {
        float x, y;
        bool down;
    };
    // The cases share one widget and one router, so the steps of each must end with the pointer
    // up; a press left open would run on into the next case.
    struct Case {
        const char* what;
        bool upTakesAction;
        std::vector<Step> steps;
        Log expected;
    };
    // Drag amounts are the difference from the previous step: 50 to 300 gives 250, and 300 back to
    // 60 gives -240. The drag is logged before the leave that the same movement causes, and a
    // release outside still sends up, so a widget can end its press.
    const std::vector<Case> cases = {
        {"release over it", true, {{50, 50, true}, {50, 50, false}}, {"a:down", "a:up"}},
        {"release over it, up takes no action",
         false,
         {{50, 50, true}, {50, 50, false}},
         {"a:down", "a:up", "a:click"}},
        {"leave then release outside",
         false,
         {{50, 50, true}, {300, 50, true}, {300, 50, false}},
         {"a:down", "a:drag 250,0", "a:leave", "a:up"}},
        {"leave and come back: no click",
         false,
         {{50, 50, true}, {300, 50, true}, {60, 50, true}, {60, 50, false}},
         {"a:down", "a:drag 250,0", "a:leave", "a:drag -240,0", "a:up"}},
        {"press outside then move over it", true, {{300, 300, true}, {50, 50, true}, {50, 50, false}}, {}},
        {"hover without a press", true, {{50, 50, false}, {60, 60, false}}, {}},
        {"held still: no drags", true, {{50, 50, true}, {50, 50, true}, {50, 50, false}}, {"a:down", "a:up"}},
    };
    PointerLog* a = logger("a", {0, 0, 100, 100});
    for (const Case& c : cases) {
        log.clear();
        a->upTakesAction = c.upTakesAction;
        for (const Step& s : c.steps)
            at(s.x, s.y, s.down);
        // One more frame than the steps need, so a call still waiting would show up in the log
        // before it is compared.
        engine.frame(1 / 60.f);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(router.pressed(), nullptr) << c.what;
    }
}

TEST_F(RouterScene, CallsLandInTheNextFramesUiPhase) {
    logger("a", {0, 0, 100, 100});
    router.update(engine, 50, Canvas::kHeight - 50, true);
    // update has only queued the call at this point; the widget hears nothing until the engine
    // runs its frame.
    EXPECT_TRUE(log.empty());
    engine.frame(1 / 60.f);
    EXPECT_EQ(log, (Log{"a:down"}));
}

TEST_F(RouterScene, DragDeltasAreCanvasUnitsWithYUp) {
    // Twice the reference size: two pixels per canvas unit.
    Canvas::setWindowSize(2 * Canvas::kWidth, 2 * Canvas::kHeight);
    // At two pixels per unit this widget spans 800 by 800 pixels, so the press at 200 pixels from
    // the left and bottom lands at canvas point (100, 100), well inside it.
    logger("a", {0, 0, 400, 400});
    router.update(engine, 200, 2 * Canvas::kHeight - 200, true);
    engine.frame(1 / 60.f);
    // 20 px right and 10 px up the screen (pixel y shrinks).
    router.update(engine, 220, 2 * Canvas::kHeight - 210, true);
    engine.frame(1 / 60.f);
    // 20 / 2 = 10 and 10 / 2 = 5. The y is positive because the pixel row fell from 1240 to 1230,
    // which is a move up the canvas.
    EXPECT_EQ(log, (Log{"a:down", "a:drag 10,5"}));
}

TEST_F(RouterScene, TheTopmostLiveWidgetTakesThePress) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table may capture nothing; they work
        // only on the two widgets passed in.
        void (*setup)(PointerLog& below, PointerLog& above);
        Log expected;
    };
    const std::vector<Case> cases = {
        {"later sibling is on top", [](PointerLog&, PointerLog&) {}, {"above:down"}},
        {"disabled top is skipped", [](PointerLog&, PointerLog& above) { above.setEnabled(false); }, {"below:down"}},
        {"inactive top is skipped",
         [](PointerLog&, PointerLog& above) { above.object().setActive(false); },
         {"below:down"}},
        {"nothing live: no call",
         [](PointerLog& below, PointerLog& above) {
             below.setEnabled(false);
             above.setEnabled(false);
         },
         {}},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, since the setups disable or hide widgets and that must not
        // carry over. The fixture's own scene and log stay unused here.
        Engine e;
        SceneObject* root = e.scene().createObject("Canvas");
        root->addComponent<Canvas>();
        Log l;
        auto make = [&](const char* name) {
            auto* w = e.scene().createObject(name, root)->addComponent<PointerLog>();
            w->setRect({0, 0, 100, 100});
            w->log = &l;
            w->name = name;
            return w;
        };
        PointerLog* below = make("below");
        // Must be made after "below": both have the same rect, and the later sibling is the one on
        // top.
        PointerLog* above = make("above");
        c.setup(*below, *above);
        PointerRouter r;
        r.update(e, 50, Canvas::kHeight - 50, true);
        e.frame(1 / 60.f);
        EXPECT_EQ(l, c.expected) << c.what;
    }
}

TEST_F(RouterScene, AChildOverItsParentTakesThePressAndOnlyInsideItself) {
    PointerLog* parent = logger("parent", {0, 0, 200, 200});
    // The parent sits at the canvas origin, so the child covers canvas points 0 to 50. (25, 25) is
    // inside both widgets and goes to the child; (150, 150) is inside the parent alone.
    logger("child", {0, 0, 50, 50}, &parent->object());
    at(25, 25, true);
    at(25, 25, false);
    at(150, 150, true);
    at(150, 150, false);
    engine.frame(1 / 60.f);
    EXPECT_EQ(log, (Log{"child:down", "child:up", "parent:down", "parent:up"}));
}

TEST_F(RouterScene, AWidgetDisabledOrDestroyedWhilePressedGetsNothingMore) {
    PointerLog* a = logger("a", {0, 0, 100, 100});
    at(50, 50, true);
    engine.frame(1 / 60.f);
    // Disabled in the middle of a press. The router must let go of the widget, so neither the drag
    // to (60, 60) nor the release is delivered.
    a->setEnabled(false);
    at(60, 60, true);
    at(60, 60, false);
    engine.frame(1 / 60.f);
    EXPECT_EQ(log, (Log{"a:down"}));

    a->setEnabled(true);
    at(50, 50, true);
    // Destroyed while the router still has it as the pressed widget. The moves that follow must
    // not call into the dead object, and the router must end up with nothing pressed.
    scene.destroy(&a->object());
    engine.frame(1 / 60.f);
    at(60, 60, true);
    at(60, 60, false);
    engine.frame(1 / 60.f);
    EXPECT_EQ(log, (Log{"a:down", "a:down"}));
    EXPECT_EQ(router.pressed(), nullptr);
}

TEST_F(RouterScene, RealControlsActOncePerGesture) {
    auto* button = widget<Button>("button", {0, 0, 100, 100});
    auto* toggle = widget<Toggle>("toggle", {200, 0, 100, 100});
    auto* counter = scene.createObject("Counter")->addComponent<ClickCount>();
    button->onClick = {eventCall(*counter, "hit")};

    at(50, 50, true);
    engine.frame(1 / 60.f);
    EXPECT_TRUE(button->pressed());
    // x is 350, beyond the toggle's 200 to 300 as well, so the release there touches neither
    // control.
    at(300 + 50, 50, true); // off the button: the press is cancelled
    engine.frame(1 / 60.f);
    EXPECT_FALSE(button->pressed());
    at(350, 50, false);
    at(50, 50, true);
    at(50, 50, false);
    engine.frame(1 / 60.f);
    // The first gesture left the button and gave no click; only the second, pressed and released
    // at (50, 50), counts.
    EXPECT_EQ(counter->hits, 1) << "one click for one press and release over the button";

    const bool before = toggle->isOn();
    at(250, 50, true);
    at(250, 50, false);
    engine.frame(1 / 60.f);
    EXPECT_EQ(toggle->isOn(), !before);
}

TEST_F(RouterScene, ASliderTakesTheValueUnderThePointer) {
    // The track runs from x 100 to 300. A press at 150 is (150 - 100) / 200 = 0.25 of the way,
    // which is 2.5 in the range 0 to 10. At 500 the pointer is off the widget, but the pressed
    // slider keeps following it and stops at 10.
    auto* slider = widget<Slider>("slider", {100, 0, 200, 20});
    slider->setRange(0, 10);
    at(150, 10, true);
    engine.frame(1 / 60.f);
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    at(500, 10, true); // past the end: clamped
    engine.frame(1 / 60.f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    at(500, 10, false);
}

} // namespace
} // namespace sw
