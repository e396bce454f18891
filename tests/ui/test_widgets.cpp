// UI widgets: their state and the events they fire, through the calls a pointer makes,
// through code, and through level files and scenario scripts.
#include "app/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/ShowWhen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SteeringWheel.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sw {

/// Writes down every handler call it receives, as "name" or "name:value".
class UiProbe : public Component {
    SW_COMPONENT(UiProbe)
  public:
    // Kept in order of arrival and never cleared by the probe itself. Tests that reuse the probe
    // over several cases clear it before each one.
    std::vector<std::string> calls;

    void pressed() { calls.push_back("press"); }
    void released() { calls.push_back("release"); }
    void clicked() { calls.push_back("click"); }
    void ended() { calls.push_back("end"); }
    void onBool(bool b) { calls.push_back(std::string("bool:") + (b ? "true" : "false")); }
    // Goes through Value so that numbers read as they do in scripts, "float:0.5", where
    // std::to_string would give "0.500000".
    void onFloat(float f) { calls.push_back("float:" + Value(f).toString()); }
    void onVector(const Vector3& v) { calls.push_back("vec:" + Value(v).toString()); }
};
void UiProbe::describe(TypeBuilder<UiProbe>& t) {
    // Events, level files and scenario scripts find handlers by these strings, so renaming one
    // here breaks the eventCall lookups, the JSON and the scripts in the tests below.
    t.handler("pressed", &UiProbe::pressed)
        .handler("released", &UiProbe::released)
        .handler("clicked", &UiProbe::clicked)
        .handler("ended", &UiProbe::ended)
        .handler("onBool", &UiProbe::onBool)
        .handler("onFloat", &UiProbe::onFloat)
        .handler("onVector", &UiProbe::onVector);
}
SW_REGISTER_COMPONENT(UiProbe)

namespace {

using Calls = std::vector<std::string>;

struct UiScene : ::testing::Test {
    Engine engine;
    // Refers into engine, and canvas and probe are made through it, so these four members must
    // keep their order.
    Scene& scene = engine.scene();
    SceneObject* canvas = scene.createObject("Canvas");
    // Placed outside the canvas, so tests that hide the canvas or a panel in it leave the listener
    // active.
    UiProbe* probe = scene.createObject("Probe")->addComponent<UiProbe>();

    UiScene() {
        canvas->addComponent<Canvas>();
        // Axis values are static state; without the reset, one held by an earlier test would show
        // up here.
        Input::reset();
    }
    ~UiScene() override { Canvas::setWindowSize(Canvas::kWidth, Canvas::kHeight); }

    // A list with a single listener on the probe and no fixed argument, so the handler receives
    // whatever value the event carries.
    EventList to(std::string_view handler) { return {eventCall(*probe, handler)}; }
    // A null parent means directly under the canvas. The scene owns the object, so the pointer is
    // dead once the object is destroyed and a frame has run.
    template <class W> W* widget(const std::string& name, SceneObject* parent = nullptr) {
        return scene.createObject(name, parent ? parent : canvas)->addComponent<W>();
    }
    void frames(int n, float dt = 1 / 60.f) {
        for (int i = 0; i < n; ++i)
            engine.frame(dt);
    }
};

// ---- buttons ---------------------------------------------------------------------------------

TEST_F(UiScene, HoldButtonPairsEveryPressWithOneRelease) {
    enum Op { Down, Up, Leave, Click, Disable, Deactivate, Destroy };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        Calls calls;
        bool pressedAfter;
    };
    // A normal release gives release before click, and no row ends a hold without exactly one
    // release, except destruction, after which nothing is fired at all. Leaving, disabling or
    // hiding the parent gives the release but no click.
    const Case cases[] = {
        {"press and release", {Down, Up}, {"press", "release", "click"}, false},
        {"leaving releases without a click", {Down, Leave, Up}, {"press", "release"}, false},
        {"a second press while held is ignored", {Down, Down, Up}, {"press", "release", "click"}, false},
        {"a release with no press does nothing", {Up, Leave}, {}, false},
        {"a click is a press and a release", {Click}, {"press", "release", "click"}, false},
        {"held stays held", {Down}, {"press"}, true},
        {"disabling a held button releases it", {Down, Disable}, {"press", "release"}, false},
        {"hiding its parent releases it", {Down, Deactivate}, {"press", "release"}, false},
        {"a destroyed button fires nothing more", {Down, Destroy}, {"press"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button sits in a group of its own so that Deactivate and Destroy act on its parent,
        // not on the button directly.
        SceneObject* group = scene.createObject("Group", canvas);
        auto* b = widget<HoldButton>("Hold", group);
        b->onPress = to("pressed");
        b->onRelease = to("released");
        b->onClick = to("clicked");
        probe->calls.clear();
        for (Op op : c.ops) {
            switch (op) {
            case Down:
                // The pointer calls answer true even where they change nothing, as in the rows
                // with a second press or with a release that had no press.
                EXPECT_TRUE(b->pointerDown());
                break;
            case Up:
                EXPECT_TRUE(b->pointerUp());
                break;
            case Leave:
                EXPECT_TRUE(b->pointerLeave());
                break;
            case Click:
                EXPECT_TRUE(b->click());
                break;
            case Disable:
                b->setEnabled(false);
                break;
            case Deactivate:
                group->setActive(false);
                break;
            case Destroy:
                destroy(group);
                // Runs the frame in which the destruction is carried out, so a late event would
                // reach the probe before the calls are compared.
                frames(1);
                break;
            }
        }
        EXPECT_EQ(probe->calls, c.calls);
        // b and group are gone in this case, so neither pressed() nor the second destroy below may
        // touch them.
        if (c.ops.back() == Destroy) continue;
        EXPECT_EQ(b->pressed(), c.pressedAfter);
        // The "held stays held" row ends with the button still pressed. Clearing the calls at the
        // start of each case keeps anything this teardown fires out of the next comparison.
        destroy(group);
        frames(1);
    }
}

TEST_F(UiScene, HoldButtonWhosePressHidesItIsReleasedInOrder) {
    // A press that closes the menu holding the button still ends the hold.
    auto* b = widget<HoldButton>("Hold");
    auto* menu = widget<AnimatedPanel>("Menu");
    const TypeInfo& ti = menu->typeInfo();
    // setField takes the same route as level files and scripts and returns an error text, empty
    // when the value was accepted.
    ASSERT_EQ(setField(*ti.field("parameters"), *menu, Value::list({Value("Open")})), "");
    ASSERT_EQ(setField(*ti.field("targets"), *menu, Value::list({Value::object(&b->object())})), "");
    // With no duration the panel hides its target inside the setBool call, so the button vanishes
    // while its own onPress is still running. That is the situation this test is about.
    ASSERT_EQ(setField(*ti.field("duration"), *menu, Value(0)), "");
    // Opened first, so that the later setFalse is a real change.
    menu->setBool("Open", true);
    EventCall close = eventCall(*menu, "setFalse");
    close.arg = Value("Open");
    // Marks the argument as fixed: setFalse is then given "Open", the parameter to clear.
    close.hasArg = true;
    // Order matters. The probe notes "press" first; then closing the menu hides the button, which
    // fires the release from inside the press.
    b->onPress = {eventCall(*probe, "pressed"), close};
    b->onRelease = to("released");

    b->pointerDown();
    EXPECT_FALSE(b->object().activeSelf());
    EXPECT_EQ(probe->calls, (Calls{"press", "release"}));
    EXPECT_FALSE(b->pressed());
    b->pointerUp();
    // The real pointer release comes after the hold has already ended and must not fire a second
    // release or a click.
    EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(UiScene, ButtonClicksOnlyWhenAPressEndsOverIt) {
    auto* b = widget<Button>("Go");
    b->onClick = to("clicked");
    b->pointerDown();
    b->pointerLeave();
    b->pointerUp();
    EXPECT_TRUE(probe->calls.empty());
    b->pointerDown();
    // Switching off and on again between press and release drops the press, so the release that
    // follows is not a click.
    b->setEnabled(false);
    b->setEnabled(true);
    b->pointerUp();
    EXPECT_TRUE(probe->calls.empty());
    b->pointerDown();
    EXPECT_TRUE(b->pressed());
    b->pointerUp();
    // click() stands for a whole press and release, so it needs no pointerDown. With the pair just
    // before it, that makes two clicks.
    b->click();
    EXPECT_EQ(probe->calls, (Calls{"click", "click"}));
}

// ---- toggles and sliders --------------------------------------------------------------------

TEST_F(UiScene, ToggleFiresOnlyOnARealChange) {
    auto* t = widget<Toggle>("Sound");
    t->onValueChanged = to("onBool");
    // Field and handler are fetched by name to cover the two ways a script can change the toggle:
    // a field write is silent, while a handler call fires the event.
    const FieldDesc* isOn = t->typeInfo().field("isOn");
    const HandlerDesc* setIsOn = t->typeInfo().handler("setIsOn");
    ASSERT_NE(isOn, nullptr);
    ASSERT_NE(setIsOn, nullptr);

    struct Step {
        const char* what;
        std::function<void()> act;
        bool isOnAfter;
        Calls newCalls;
    };
    // The steps build on each other: each starts from the state the one before left. So "quiet
    // set" goes from off to on and the field write from on to off, both real changes without an
    // event.
    const Step steps[] = {
        {"code switches it on", [&] { t->setIsOn(true); }, true, {"bool:true"}},
        {"code sets the same state", [&] { t->setIsOn(true); }, true, {}},
        {"the pointer sets the same state", [&] { t->setToggle(true); }, true, {}},
        {"the pointer switches it off", [&] { t->setToggle(false); }, false, {"bool:false"}},
        {"a click flips it", [&] { t->click(); }, true, {"bool:true"}},
        {"the handler by name", [&] { setIsOn->invoke(*t, Value(false)); }, false, {"bool:false"}},
        {"quiet set", [&] { t->setIsOnWithoutNotify(true); }, true, {}},
        {"a field write, like a script's set", [&] { EXPECT_EQ(setField(*isOn, *t, Value(false)), ""); }, false, {}},
        {"code on an inactive toggle still fires",
         [&] {
             t->object().setActive(false);
             t->setIsOn(true);
         },
         true,
         {"bool:true"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        probe->calls.clear();
        s.act();
        EXPECT_EQ(t->isOn(), s.isOnAfter);
        EXPECT_EQ(probe->calls, s.newCalls);
    }
}

TEST_F(UiScene, AConstantArgumentReplacesTheEventValue) {
    auto* t = widget<Toggle>("Sound");
    EventCall fixed = eventCall(*probe, "onFloat");
    fixed.arg = Value(7.5f);
    fixed.hasArg = true;
    // Both listeners hear the same change, in list order. The first gets its fixed 7.5 in place of
    // the bool, which also lets a handler taking a float listen to a bool event; the second still
    // gets true.
    t->onValueChanged = {fixed, eventCall(*probe, "onBool")};
    t->setIsOn(true);
    EXPECT_EQ(probe->calls, (Calls{"float:7.5", "bool:true"}));
}

TEST_F(UiScene, SliderClampsRoundsAndFiresOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float start, input, expected;
    };
    // Ties round to the even number, so 2.5 gives 2 and 3.5 gives 4. With bounds 0 to 2.6, an
    // input of 3 clamps to 2.6, which would round to 3 and leave the range, so the result is 2.
    // With 0.4 to 5, an input of -1 clamps to 0.4, which would round to 0, so the result is 1.
    const Case cases[] = {
        {0, 1, false, 0, 0.25f, 0.25f},
        {0, 1, false, 0, 3, 1},
        {0, 1, false, 0.5f, -2, 0},
        {-1, 1, false, 0, -1, -1},
        // Reversed bounds: the smaller one is the low end.
        {1, -1, false, 0, 5, 1},
        {0, 10, true, 0, 2.5f, 2},
        {0, 10, true, 0, 3.5f, 4},
        {0, 10, true, 0, 12.7f, 10},
        {0, 10, true, 5, 5.2f, 5},
        // Bounds that are not whole: the value stays whole and inside.
        {0, 2.6f, true, 0, 3, 2},
        {0.4f, 5, true, 3, -1, 1},
        // No whole number inside: the clamped value.
        {0.2f, 0.8f, true, 0.2f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "] whole=" << c.whole << " " << c.start
                                        << " -> " << c.input);
        auto* s = widget<Slider>("Lever");
        // Range and rounding come before the start value, which is fitted to them. The listener is
        // attached last because a change of range can itself fire an event.
        s->setRange(c.min, c.max);
        s->setWholeNumbers(c.whole);
        s->setValueWithoutNotify(c.start);
        s->onValueChanged = to("onFloat");
        probe->calls.clear();
        // The route a pointer takes. It answers true even when the value stays put, as in the row
        // that goes from 5 to 5.2.
        EXPECT_TRUE(s->setSlider(c.input));
        EXPECT_EQ(s->value(), c.expected);
        const float before = s->value();
        s->setValue(c.input); // the same again: no second event
        EXPECT_EQ(s->value(), before);
        // An event is due only if the fitted value differs from the start: 5.2 rounds back to 5,
        // so that row expects none. Since setValue repeats the same input, a second event would
        // show up here too.
        const Calls expected = c.expected == c.start ? Calls{} : Calls{"float:" + Value(c.expected).toString()};
        EXPECT_EQ(probe->calls, expected);
        destroy(&s->object());
        frames(1);
    }
}

TEST_F(UiScene, SliderRefusesNonFiniteValuesAndReclampsOnNewBounds) {
    auto* s = widget<Slider>("Lever");
    s->setRange(-1, 1);
    s->setValue(0.5f);
    s->onValueChanged = to("onFloat");
    LogCapture log;
    s->setValue(std::nanf(""));
    s->setValue(INFINITY);
    EXPECT_EQ(s->value(), 0.5f);
    // Each refused value logs one line and leaves the slider at 0.5, with no event.
    EXPECT_EQ(log.count("not a finite number"), 2);
    // The value 0.5 is now above the top and is pulled down to 0.25. Listeners are told, because
    // the value really changed.
    s->setRange(-1, 0.25f);
    EXPECT_EQ(s->value(), 0.25f);
    EXPECT_EQ(probe->calls, (Calls{"float:0.25"}));
    // (0.25 - -1) / (0.25 - -1) = 1: the value sits at the top of the new range.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
}

// ---- drags, joystick, steering wheel ---------------------------------------------------------

TEST_F(UiScene, DragAreaReportsTheGestureWithVectorDeltas) {
    auto* d = widget<DragArea>("View");
    // Two listeners on one event: onVector takes the movement, while pressed takes no argument and
    // simply ignores it. The probe sees them in this order.
    d->onBeginDrag = {eventCall(*probe, "onVector"), eventCall(*probe, "pressed")};
    d->onDrag = to("onVector");
    d->onEndDrag = to("ended");

    d->pointerDown();
    EXPECT_TRUE(probe->calls.empty()) << "a press alone is no drag";
    d->drag(-5, 2);
    d->drag(3, 0);
    d->pointerUp();
    d->pointerUp();
    // The first movement fires begin and then drag, both with the same (-5, 2), so a listener to
    // onDrag alone misses nothing. The second pointerUp finds no gesture and adds no second "end".
    EXPECT_EQ(probe->calls, (Calls{"vec:(-5, 2, 0)", "press", "vec:(-5, 2, 0)", "vec:(3, 0, 0)", "end"}));
    EXPECT_FALSE(d->dragging());

    // A movement with no press begins a gesture; hiding the area mid-drag ends it.
    probe->calls.clear();
    d->drag(1, 1);
    EXPECT_TRUE(d->dragging());
    // Hiding ends the gesture within the call: "end" is already logged with no frame run in
    // between.
    d->object().setActive(false);
    EXPECT_EQ(probe->calls, (Calls{"vec:(1, 1, 0)", "press", "vec:(1, 1, 0)", "end"}));
    EXPECT_FALSE(d->dragging());
}

TEST_F(UiScene, JoystickWritesTheVirtualAxesWhileHeldAndClearsThemOnRelease) {
    auto* j = widget<Joystick>("Stick");
    const FieldDesc* radius = j->typeInfo().field("radius");
    // A radius of 50 keeps the sums simple: a drag of (30, 40) has length 50, exactly on the rim,
    // and gives axes 0.6 and 0.8.
    ASSERT_EQ(setField(*radius, *j, Value(50)), "");

    struct Case {
        const char* what;
        float dx, dy;
        float h, v; // axes after the drag, from where the knob was
    };
    // Each drag adds to where the knob was held, not to where the pointer would be. (30, 40) +
    // (60, 80) = (90, 120) has length 150 and is cut back to (30, 40). Then (-90, -120) gives
    // (-60, -80), cut to (-30, -40), and (-100, 40) gives (-130, 0), cut to (-50, 0). Without the
    // cut, the third row would end in the centre.
    const Case drags[] = {
        {"inside the radius", 30, 40, 0.6f, 0.8f},
        {"past the rim: held on the circle", 60, 80, 0.6f, 0.8f},
        {"back across the centre", -90, -120, -0.6f, -0.8f},
        {"straight left past the rim", -100, 40, -1, 0},
    };
    for (const Case& c : drags) {
        SCOPED_TRACE(c.what);
        // No pointerDown comes first; a drag by itself is enough to take hold of the stick, as the
        // held() check after the loop shows.
        j->drag(c.dx, c.dy);
        EXPECT_NEAR(Input::getAxis("Horizontal"), c.h, 1e-5);
        EXPECT_NEAR(Input::getAxis("Vertical"), c.v, 1e-5);
        EXPECT_NEAR(j->knob().x, c.h * 50, 1e-4);
        EXPECT_LE(std::hypot(j->knob().x, j->knob().y), 50 + 1e-4);
    }
    EXPECT_TRUE(j->held());
    j->pointerUp();
    frames(1);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
    EXPECT_EQ(j->knob(), Vector3{});
    EXPECT_FALSE(j->held());

    // A tap with no drag leaves axes it never wrote alone.
    Input::holdAxis("Vertical", 0.5f);
    j->pointerDown();
    // Stands for an axis driven by something else, such as keys. Releasing the stick clears only
    // what the stick wrote, so 0.5 has to survive.
    j->pointerUp();
    EXPECT_EQ(Input::getAxis("Vertical"), 0.5f);
}

TEST_F(UiScene, JoystickLetsGoWhenHiddenAndWritesItsOwnAxisNames) {
    auto* j = widget<Joystick>("Stick");
    const TypeInfo& ti = j->typeInfo();
    ASSERT_EQ(setField(*ti.field("horizontalAxis"), *j, Value("Turn")), "");
    ASSERT_EQ(setField(*ti.field("verticalAxis"), *j, Value("Lift")), "");
    j->drag(0, -60);
    // 60 units reach the default radius, so the axis is at its full -1. "Vertical" stays 0 because
    // the stick writes only to the names it was given.
    EXPECT_EQ(Input::getAxis("Lift"), -1.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
    // The stick is hidden through its parent, with no pointer release. It must still zero its axis
    // at once, or the axis would stay at -1 with nobody holding it.
    canvas->setActive(false);
    EXPECT_FALSE(j->held());
    EXPECT_EQ(Input::getAxis("Lift"), 0.0f);
}

TEST_F(UiScene, SteeringWheelFollowsDragsAndSpringsBackToZero) {
    auto* w = widget<SteeringWheel>("Wheel");
    // Defaults: 150 units to full lock, back at 2 per second.
    w->drag(75, 40);
    // 75 / 150 = 0.5. Only the sideways part counts; the 40 units upward do nothing.
    EXPECT_FLOAT_EQ(w->value(), 0.5f);
    w->drag(300, 0);
    // 0.5 + 300 / 150 = 2.5, held at full lock.
    EXPECT_EQ(w->value(), 1.0f);
    frames(5, 0.1f);
    EXPECT_EQ(w->value(), 1.0f) << "held: no spring";

    w->pointerUp();
    // Paused: the wheel still returns, on unscaled time.
    Time::setScale(0);
    frames(1, 0.1f);
    // One frame of 0.1 s at 2 per second takes off 0.2.
    EXPECT_NEAR(w->value(), 0.8f, 1e-5);
    frames(4, 0.1f);
    // Four more steps of 0.2 use up the remaining 0.8; the tolerance is for float rounding. The
    // three frames after that check that the last step stops at exactly 0 and does not swing past
    // it.
    EXPECT_NEAR(w->value(), 0.0f, 1e-5);
    frames(3, 0.1f);
    EXPECT_EQ(w->value(), 0.0f) << "lands on 0 and stays";

    w->drag(-450, 0);
    EXPECT_EQ(w->value(), -1.0f);
    w->setEnabled(false);
    // -450 / 150 = -3 was held at -1. Disabling centres the wheel at once, without the spring and
    // without a frame.
    EXPECT_EQ(w->value(), 0.0f);
    EXPECT_FALSE(w->held());
}

// With followAxis the released wheel turns with the keys' axis, a held wheel ignores it, and
// a centred axis lets the wheel spring back as before.
TEST_F(UiScene, SteeringWheelFollowsItsAxisOnlyWhileReleased) {
    auto* w = widget<SteeringWheel>("Wheel");
    ASSERT_EQ(setField(*w->typeInfo().field("followAxis"), *w, Value("Horizontal")), "");
    // The axis stays at 0.5 through the press that follows, so the held wheel has an input it must
    // ignore.
    Input::holdAxis("Horizontal", 0.5f);
    frames(1, 0.1f);
    EXPECT_FLOAT_EQ(w->value(), 0.5f);
    w->pointerDown();
    w->drag(-150, 0);
    frames(2, 0.1f);
    // Starts from the 0.5 taken from the axis: 0.5 - 150 / 150 = -0.5. The two frames in between
    // would pull it back to 0.5 if a held wheel still followed the axis.
    EXPECT_FLOAT_EQ(w->value(), -0.5f) << "held: the pointer steers";
    w->pointerUp();
    Input::holdAxis("Horizontal", 0);
    frames(1, 0.1f);
    // -0.5 + 2 × 0.1 = -0.3, the same spring as on a wheel that follows no axis.
    EXPECT_NEAR(w->value(), -0.3f, 1e-5) << "a centred axis: the spring returns the wheel";
    // A name of 60 characters is too long and is refused with an error text, so the result must
    // not be empty here.
    EXPECT_NE(setField(*w->typeInfo().field("followAxis"), *w, Value(std::string(60, 'x'))), "");
    Input::reset();
}

// ---- animated panel --------------------------------------------------------------------------

TEST_F(UiScene, AnimatedPanelLogsAnUnknownParameterOnce) {
    auto* panel = widget<AnimatedPanel>("Menu");
    ASSERT_EQ(setField(*panel->typeInfo().field("parameters"), *panel, Value::list({Value("Play")})), "");
    LogCapture log;
    // Names are matched with case, so "Settings" and "settings" are two separate unknown names and
    // each is reported once, however often it is set.
    panel->setBool("Settings", true);
    panel->setBool("Settings", false);
    panel->setBool("settings", true);
    panel->setBool("Play", true);
    EXPECT_EQ(log.count("has no parameter \"Settings\""), 1);
    EXPECT_EQ(log.count("has no parameter \"settings\""), 1);
    // Two lines in all: the repeated "Settings" adds none, and the known "Play" logs nothing.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(panel->getBool("Play"));
    // An unknown parameter is not created by setting it, and reading it gives false.
    EXPECT_FALSE(panel->getBool("Settings"));
}

TEST_F(UiScene, AnimatedPanelOpensAndClosesItsTargetsOverItsDuration) {
    auto* panel = widget<AnimatedPanel>("Menu");
    SceneObject* play = scene.createObject("PlayPanel", canvas);
    SceneObject* settings = scene.createObject("SettingsPanel", canvas);
    play->setActive(false);
    const TypeInfo& ti = panel->typeInfo();
    ASSERT_EQ(setField(*ti.field("parameters"), *panel, Value::list({Value("Play"), Value("Settings")})), "");
    // The two lists pair up by position: "Play" drives the first target and "Settings" the second.
    ASSERT_EQ(setField(*ti.field("targets"), *panel, Value::list({Value::object(play), Value::object(settings)})), "");
    ASSERT_EQ(setField(*ti.field("duration"), *panel, Value(0.5f)), "");

    panel->setBool("Play", true);
    EXPECT_TRUE(play->activeSelf()) << "shown at once, to animate in";
    // No frame has run yet: opening shows the target immediately but leaves its progress at the
    // start.
    EXPECT_EQ(panel->progress("Play"), 0.0f);
    Time::setScale(0); // menus animate while the game is paused
    frames(2, 0.125f);
    // 2 × 0.125 s of a 0.5 s duration is half way, even with the time scale at 0.
    EXPECT_FLOAT_EQ(panel->progress("Play"), 0.5f);
    frames(3, 0.125f);
    // Five frames add up to 0.625 s, more than the duration, and progress stops at exactly 1.
    EXPECT_EQ(panel->progress("Play"), 1.0f);

    panel->setBool("Play", false);
    frames(3, 0.125f);
    // Three frames bring progress from 1 down to 0.25. The target stays active until the fourth
    // takes it to 0, so the closing can be seen.
    EXPECT_TRUE(play->activeSelf()) << "still closing";
    frames(1, 0.125f);
    EXPECT_EQ(panel->progress("Play"), 0.0f);
    EXPECT_FALSE(play->activeSelf());

    // A parameter that never changed leaves its target as the level placed it.
    EXPECT_TRUE(settings->activeSelf());
    // Opened and closed before a frame ran: the target goes again.
    panel->setBool("Settings", true);
    panel->setBool("Settings", false);
    // Progress was still 0 when the close came, so there is nothing to animate back and the target
    // is hidden within the call.
    EXPECT_FALSE(settings->activeSelf());

    // Hidden, the panel applies changes at once.
    panel->setBool("Play", true);
    panel->object().setActive(false);
    // The opening had only just begun; hiding the panel takes it straight to its end rather than
    // leaving the target half open.
    EXPECT_EQ(panel->progress("Play"), 1.0f);
    panel->setBool("Play", false);
    EXPECT_EQ(panel->progress("Play"), 0.0f);
    EXPECT_FALSE(play->activeSelf());
}

// ---- disabled and inactive controls, through the runner's pointer path -----------------------

TEST_F(UiScene, DisabledOrHiddenControlsIgnoreThePointer) {
    SceneObject* panel = scene.createObject("Panel", canvas);
    auto* hold = widget<HoldButton>("Hold", panel);
    auto* toggle = widget<Toggle>("Toggle", panel);
    auto* slider = widget<Slider>("Slider", panel);
    auto* stick = widget<Joystick>("Stick", panel);
    auto* wheel = widget<SteeringWheel>("Wheel", panel);
    auto* area = widget<DragArea>("Area", panel);
    auto* button = widget<Button>("Button", panel);
    hold->onPress = to("pressed");
    toggle->onValueChanged = to("onBool");
    slider->onValueChanged = to("onFloat");
    area->onDrag = to("onVector");
    button->onClick = to("clicked");

    // One pointer command for each control. The press has no matching release, so in the last run
    // the button stays held and only "press" is logged for it.
    const char* script = R"(press Canvas/Panel/Hold
toggle Canvas/Panel/Toggle on
slider Canvas/Panel/Slider 0.5
drag Canvas/Panel/Stick 30 0
drag Canvas/Panel/Wheel 30 0
drag Canvas/Panel/Area 30 0
click Canvas/Panel/Button
frames 1
)";
    struct Case {
        const char* what;
        std::function<void()> hide, show;
    };
    // The common base type lets the first case switch the controls off one by one, while the
    // second hides them all through their parent.
    std::vector<Component*> all{hold, toggle, slider, stick, wheel, area, button};
    const Case cases[] = {
        {"disabled",
         [&] {
             for (Component* c : all)
                 c->setEnabled(false);
         },
         [&] {
             for (Component* c : all)
                 c->setEnabled(true);
         }},
        {"inactive parent", [&] { panel->setActive(false); }, [&] { panel->setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hide();
        RunOptions options;
        options.echoLog = false;
        ScenarioRunner runner(engine, options);
        const RunResult r = runner.run(script, "ignored.sw");
        // A control that ignores the pointer is not a script error, so the run still succeeds.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Shown again before the checks, so they also prove that nothing was stored up while the
        // controls were off and acted on once they came back.
        c.show();
        EXPECT_TRUE(probe->calls.empty());
        EXPECT_FALSE(hold->pressed());
        EXPECT_FALSE(toggle->isOn());
        EXPECT_EQ(slider->value(), 0.0f);
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
        EXPECT_EQ(wheel->value(), 0.0f);
        EXPECT_FALSE(area->dragging());
    }

    // The same script with everything shown reaches every control.
    RunOptions options;
    options.echoLog = false;
    ScenarioRunner runner(engine, options);
    const RunResult r = runner.run(script, "shown.sw");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // In script order. The stick and the wheel have no listener here and are checked by their
    // values instead.
    EXPECT_EQ(probe->calls, (Calls{"press", "bool:true", "float:0.5", "vec:(30, 0, 0)", "click"}));
    // 30 units against the default radius of 60.
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.5f);
    // 30 / 150 = 0.2. The script's drag leaves the wheel held; had it let go, the spring would
    // have started back during the script's own frame.
    EXPECT_FLOAT_EQ(wheel->value(), 0.2f);
}

TEST_F(UiScene, ScriptsPassVectorsAndObeyFieldRules) {
    // Starts with a rect that matches none of the scripts, so the last row passes only if its set
    // really took effect.
    widget<Image>("Box")->setRect({1, 2, 3, 4});
    struct Case {
        const char* script;
        int exitCode;
        const char* output; ///< a line the run prints
    };
    // Exit code 2 marks a command that was refused, and the output names the component, the field
    // or handler, and the rule it broke. The field rules are the same kind that level files are
    // held to.
    const Case cases[] = {
        {"call Probe UiProbe.onVector (1, -2, 0.5)\n", 0, ""},
        {"call Probe UiProbe.onVector 3\n", 2, "UiProbe.onVector takes a vector (x, y, z), got 3"},
        {"set Canvas/Box Image.rect [5, 6]\n", 2, "set Image.rect: takes 4 numbers, not 2"},
        {"set Canvas/Box Image.fillAmount -0.5\n", 2, "set Image.fillAmount: must lie in [0, 1], not -0.5"},
        {"set Canvas/Box Image.rect [5, 6, 7, 8]\nexpect Canvas/Box Image.rect == [5, 6, 7, 8]\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        probe->calls.clear();
        RunOptions options;
        options.echoLog = false;
        ScenarioRunner runner(engine, options);
        const RunResult r = runner.run(c.script, "vec.sw");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
    // The last script only sets and checks a field. The vector call from the first row is
    // therefore run again below, on its own, to look at the value that arrives.
    EXPECT_EQ(probe->calls, Calls{}) << "the last run made no call";
    RunOptions options;
    options.echoLog = false;
    ScenarioRunner runner(engine, options);
    runner.run("call Probe UiProbe.onVector (1, -2, 0.5)\n", "vec.sw");
    EXPECT_EQ(probe->calls, (Calls{"vec:(1, -2, 0.5)"}));
}

// ---- layout ----------------------------------------------------------------------------------

TEST_F(UiScene, WidgetRectsScaleToTheWindow) {
    struct Case {
        float windowW, windowH;
        UiPoint anchor, pivot;
        UiRect rect;
        UiRect pixels;
    };
    // The scale is the smaller of width / 1280 and height / 720. At 1920 by 1080 it is 1.5: the
    // centre is pixel (960, 540), and half of the 300 by 150 box taken off gives (810, 465). At
    // 640 by 720 it is 0.5: x is 640 - 100 = 540 units and y is 1440 - 20 - 100 = 1320, so the
    // pixels are (270, 660).
    const Case cases[] = {
        // The reference window: canvas units are pixels.
        {1280, 720, {0, 0}, {0, 0}, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {2560, 1440, {0, 0}, {0, 0}, {10, 20, 100, 50}, {20, 40, 200, 100}},
        // Centred on the canvas.
        {1920, 1080, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 200, 100}, {810, 465, 300, 150}},
        // A wider window: the canvas grows to 1920 units and the right edge stays the right edge.
        {1920, 720, {1, 0}, {1, 0}, {-10, 0, 100, 50}, {1810, 0, 100, 50}},
        // A taller window: scale 0.5, the canvas is 1440 units high; top-centre anchoring.
        {640, 720, {0.5f, 1}, {0.5f, 1}, {0, -20, 200, 100}, {270, 660, 100, 50}},
        // A minimised window maps like the reference.
        {0, 0, {0, 0}, {0, 0}, {10, 20, 100, 50}, {10, 20, 100, 50}},
    };
    auto* w = widget<Image>("Box");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH);
        w->setAnchor(c.anchor);
        w->setPivot(c.pivot);
        w->setRect(c.rect);
        // Set after the widget's layout on purpose: screenRect must work from the window as it is
        // now, not as it was when the rect was given.
        Canvas::setWindowSize(c.windowW, c.windowH);
        const UiRect px = w->screenRect();
        EXPECT_FLOAT_EQ(px.x, c.pixels.x);
        EXPECT_FLOAT_EQ(px.y, c.pixels.y);
        EXPECT_FLOAT_EQ(px.w, c.pixels.w);
        EXPECT_FLOAT_EQ(px.h, c.pixels.h);
    }
}

TEST_F(UiScene, NestedWidgetsLayOutInsideTheirParents) {
    auto* panel = widget<Image>("Panel");
    panel->setRect({100, 50, 400, 200});
    auto* marker = widget<Image>("Marker", &panel->object());
    marker->setAnchor({1, 1});
    marker->setPivot({1, 1});
    // Anchor and pivot both name the top right corner, so the offset is measured inwards from the
    // panel's corner at (500, 250). The left edge is 500 - 10 - 40 = 450 and the bottom 250 - 10 -
    // 20 = 220.
    marker->setRect({-10, -10, 40, 20});
    SceneObject* group = scene.createObject("Group", &panel->object());
    // The group has no widget and so no area of its own. It only shifts what is inside it: 100 +
    // 30 = 130 and 50 + 5 = 55, while the size stays that of the panel.
    group->transform().setLocalPosition({30, 5, 0});
    auto* fill = widget<Image>("Fill", group);
    auto* label = fill->object().addComponent<Text>();
    auto* onCanvasItself = canvas->addComponent<Image>();
    // Has no effect on the layout: a widget on the canvas object spans the whole canvas whatever
    // its rect says.
    onCanvasItself->setRect({5, 5, 5, 5});

    struct Case {
        const char* what;
        const Widget* widget;
        UiRect expected;
    };
    const Case before[] = {
        {"panel", panel, {100, 50, 400, 200}},
        {"marker in the panel's top-right corner", marker, {450, 220, 40, 20}},
        {"no rect: covers the parent area, moved by the plain group", fill, {130, 55, 400, 200}},
        {"no rect: shares the rect of its object's first widget", label, {130, 55, 400, 200}},
        {"a widget on the canvas object spans the canvas", onCanvasItself, {0, 0, 1280, 720}},
    };
    for (const Case& c : before) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.widget->canvasRect(), c.expected);
    }

    // Game code slides a marker through its transform, and scale grows it about its pivot.
    marker->transform().setLocalPosition({-100, 0, 0});
    // The transform's position adds to the rect's offset, so the pivot corner moves to 500 - 10 -
    // 100 = 390 and stays at 250 - 10 = 240. Size 40 by 20 becomes 80 by 10 around that corner,
    // giving x 390 - 80 = 310 and y 240 - 10 = 230.
    marker->transform().setLocalScale({2, 0.5f, 1});
    // Only the image is changed. The label on the same object has no rect of its own and must pick
    // up the new one.
    fill->setRect({0, 0, 10, 10});
    const Case after[] = {
        {"moved and scaled marker", marker, {310, 230, 80, 10}},
        {"the text follows the rect its object now has", label, {130, 55, 10, 10}},
    };
    for (const Case& c : after) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.widget->canvasRect(), c.expected);
    }
}

// ---- level files -----------------------------------------------------------------------------

TEST(UiLevelFiles, WidgetFieldsAndEventsLoadAndColoursHoldEightBitChannels) {
    Engine engine;
    LoadResult r = loadSceneText(R"({ "name": "ui", "objects": [
      { "name": "Probe", "components": [ { "type": "UiProbe" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Icon", "components": [
            { "type": "Image", "rect": [1, 2, 30, 40], "anchor": [0.5, 1], "color": [0, 1, 0.0078, 1],
              "fillAmount": 0.25, "sprite": "crane_icon" },
            { "type": "Text", "text": "Pro :", "fontSize": 18, "color": "#00FF02FF", "alignment": "center" } ] },
        { "name": "View", "components": [ { "type": "DragArea",
            "onBeginDrag": [ { "target": "Probe", "call": "UiProbe.onVector", "arg": [1, 2, 3] } ],
            "onDrag": [ { "target": "Probe", "call": "UiProbe.onVector" } ] } ] },
        { "name": "Lever", "components": [ { "type": "Slider", "min": -1, "max": 1, "value": 4,
            "onValueChanged": [ { "target": "Probe", "call": "UiProbe.onFloat" } ] } ] } ] } ] })",
                                 "ui.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    engine.setScene(std::move(r.scene));
    Scene& s = engine.scene();

    auto* image = s.find("Canvas/Icon")->getComponent<Image>();
    ASSERT_NE(image, nullptr);
    // 0.0078 × 255 = 1.99: stored as 2/255, so it compares equal with "#00FF02FF".
    EXPECT_EQ(image->color32(), (Color32{0, 255, 2, 255}));
    // The float colour is rebuilt from the stored bytes, so it equals the conversion of 2/255 and
    // not the 0.0078 written in the level.
    EXPECT_EQ(image->color(), toColor(Color32{0, 255, 2, 255}));
    EXPECT_EQ(image->rect(), (UiRect{1, 2, 30, 40}));
    EXPECT_EQ(image->anchor(), (UiPoint{0.5f, 1}));
    EXPECT_EQ(image->fillAmount(), 0.25f);
    EXPECT_EQ(image->sprite(), "crane_icon");
    auto* text = s.find("Canvas/Icon")->getComponent<Text>();
    EXPECT_EQ(text->text(), "Pro :");
    EXPECT_EQ(text->color32(), (Color32{0, 255, 2, 255}));
    EXPECT_EQ(text->alignment(), Text::Align::Center);
    // The Text gives no rect in the level, so it takes that of the Image listed before it on the
    // same object.
    EXPECT_EQ(text->canvasRect(), image->canvasRect());

    // A level value outside the range is clamped quietly.
    auto* lever = s.find("Canvas/Lever")->getComponent<Slider>();
    EXPECT_EQ(lever->value(), 1.0f);
    auto* probe = s.find("Probe")->getComponent<UiProbe>();
    // Clamping 4 to 1 while loading is not a change anyone is told about, although the lever has a
    // listener.
    EXPECT_TRUE(probe->calls.empty());

    s.find("Canvas/View")->getComponent<DragArea>()->drag(4, -2);
    // The begin event carries the fixed (1, 2, 3) from the level in place of the movement; the
    // drag event has no argument there and passes on the real one, with z 0.
    EXPECT_EQ(probe->calls, (Calls{"vec:(1, 2, 3)", "vec:(4, -2, 0)"}));
}

TEST(UiLevelFiles, BadWidgetValuesAreLoadErrorsNamingTheField) {
    struct Case {
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {R"({ "type": "Image", "rect": [1, 2, 3] })", "field 'rect' of Image: takes 4 numbers, not 3"},
        {R"({ "type": "Image", "rect": [0, 0, -5, 10] })", "width and height cannot be negative"},
        {R"({ "type": "Button", "anchor": [0.5] })", "field 'anchor' of Button: takes 2 numbers, not 1"},
        {R"({ "type": "Text", "pivot": [0, 0, 0] })", "field 'pivot' of Text: takes 2 numbers, not 3"},
        {R"({ "type": "Image", "fillAmount": 1.5 })", "field 'fillAmount' of Image: must lie in [0, 1], not 1.5"},
        {R"({ "type": "Text", "fontSize": 0 })", "field 'fontSize' of Text: must be above 0, not 0"},
        {R"({ "type": "Joystick", "radius": -3 })", "field 'radius' of Joystick: must be above 0, not -3"},
        {R"({ "type": "Joystick", "horizontalAxis": "" })", "an axis name has 1 to 47 characters"},
        {R"({ "type": "SteeringWheel", "returnSpeed": -1 })",
         "field 'returnSpeed' of SteeringWheel: must be at least 0, not -1"},
        {R"({ "type": "AnimatedPanel", "duration": -0.5 })",
         "field 'duration' of AnimatedPanel: must be at least 0, not -0.5"},
        {R"({ "type": "DragArea", "onDrag": [ { "target": "Canvas", "call": "UiProbe.onVector", "arg": 3 } ] })",
         "takes [x, y, z]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The line breaks in this text matter: they put the tested component on its fourth line,
        // which is the line number the error is expected to give. The canvas carries a UiProbe so
        // that the DragArea case finds its target and handler and fails on the argument alone.
        const std::string text = std::string(R"({ "name": "bad", "objects": [ { "name": "Canvas", "components": [
            { "type": "UiProbe" } ], "children": [
          { "name": "W",
            "components": [ )") + c.component +
                                 " ] } ] } ] }";
        const LoadResult r = loadSceneText(text, "bad.json");
        EXPECT_FALSE(r.ok());
        // One bad value gives exactly one error. The ASSERT also guards the errors[0] below.
        ASSERT_EQ(r.errors.size(), 1u);
        const std::string line = r.errors[0].format();
        EXPECT_NE(line.find("bad.json:4: Canvas/W: "), std::string::npos) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
}

TEST(UiText, IntegersAreWrittenAsPlainDecimalDigits) {
    Engine engine;
    auto* t = engine.scene().createObject("Label")->addComponent<Text>();
    // LLONG_MIN is the edge case: its positive counterpart does not fit in a long long, so writing
    // the sign and then negating the number would overflow.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {-1, "-1"}, {1670, "1670"}, {LLONG_MIN, "-9223372036854775808"}};
    for (const auto& [n, text] : cases) {
        t->setInt(n);
        EXPECT_EQ(t->text(), text);
    }
}

// Drawing and the pointer tell widgets apart by tags set by their types, not by casts: the
// lookups must find what a cast would, keep subclasses apart, and hold for copies too.
TEST(WidgetKinds, TagLookupsFindWhatCastsWouldAndCopiesKeepTheirKind) {
    Engine engine;
    Scene& s = engine.scene();
    SceneObject* panel = s.createObject("Canvas");
    panel->addComponent<Canvas>();
    SceneObject* icon = s.createObject("Icon", panel);
    auto* image = icon->addComponent<Image>();
    auto* text = icon->addComponent<Text>();
    // The order in which these three are added is part of the test: lookups by the base type
    // return the first, and lists come back in this order.
    auto* hold = icon->addComponent<HoldButton>();
    image->setRect({0, 0, 100, 100});

    EXPECT_EQ(icon->getComponent<Widget>(), image);
    std::vector<Widget*> widgets;
    icon->getComponents(widgets);
    EXPECT_EQ(widgets, (std::vector<Widget*>{image, text, hold}));
    EXPECT_EQ(icon->getComponent<Text>(), text); // a Widget tag alone does not make an Image a Text
    // Asking for the base type finds the subclass: the HoldButton answers as a Button.
    EXPECT_EQ(icon->getComponent<Button>(), hold);
    // The icon has three widgets but no Canvas; the canvas object, checked next, does have one.
    EXPECT_EQ(icon->getComponent<Canvas>(), nullptr);
    EXPECT_NE(panel->getComponent<Canvas>(), nullptr);
    EXPECT_EQ(image->widgetKind(), WidgetKind::Image);
    EXPECT_EQ(text->widgetKind(), WidgetKind::Text);
    EXPECT_EQ(hold->widgetKind(), WidgetKind::Button); // drawn as the button it is
    EXPECT_FALSE(image->takesPointer());
    EXPECT_TRUE(hold->takesPointer());
    // Image and Text do not take the pointer, so the hit falls to the button on the same object,
    // which has no rect of its own and uses the image's 0 to 100.
    EXPECT_EQ(PointerRouter::hitTest(s, 50, 50), hold);

    // A copy is a widget of the same kind, listed and on top of the original.
    SceneObject* copy = instantiate(*icon, panel);
    auto* copyHold = copy->getComponent<HoldButton>();
    ASSERT_NE(copyHold, nullptr);
    // The copy keeps the component order too, so its first widget is again the image.
    EXPECT_EQ(copy->getComponent<Widget>()->widgetKind(), WidgetKind::Image);
    // The copy covers the same area and was added to the panel later, which puts it on top. Once
    // it is hidden, the original is hit again.
    EXPECT_EQ(PointerRouter::hitTest(s, 50, 50), copyHold);
    copy->setActive(false);
    EXPECT_EQ(PointerRouter::hitTest(s, 50, 50), hold);
}

// The field is looked up by name once; a script naming another field of the same component
// is followed from the next frame.
TEST(ShowWhen, FollowsTheFieldItNamesAfterAScriptRenamesIt) {
    Engine engine;
    Scene& s = engine.scene();
    SceneObject* source = s.createObject("Source");
    auto* body = source->addComponent<RigidBody>();
    // The two fields get opposite values, so the target's state tells which of them is being
    // followed.
    body->isKinematic = false;
    body->useGravity = true;
    SceneObject* target = s.createObject("Target");
    auto* when = s.createObject("Switch")->addComponent<ShowWhen>();
    when->source = source;
    when->targets.emplace_back(target);
    when->field = "RigidBody.isKinematic";
    engine.frame(1 / 60.0f);
    EXPECT_FALSE(target->activeSelf());
    // Written through setField, as a script would do it, so that the component gets to hear of the
    // new name.
    ASSERT_EQ(setField(*when->typeInfo().field("field"), *when, Value(std::string("RigidBody.useGravity"))), "");
    engine.frame(1 / 60.0f);
    EXPECT_TRUE(target->activeSelf());
    // The name stays the same and only the value changes: the field must be read anew each frame
    // even though it is looked up once.
    body->useGravity = false;
    engine.frame(1 / 60.0f);
    EXPECT_FALSE(target->activeSelf());
}

} // namespace
} // namespace sw
