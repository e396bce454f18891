// On-screen stand-ins for keyboard keys and keyboard stand-ins for on-screen buttons: a button
// that holds or taps a key, a key that shows and hides an object, a key that clicks.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeyButton.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/KeyToggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sw {

/// Counts the clicks it receives.
class KeyProbe : public Component {
    SW_COMPONENT(KeyProbe)
  public:
    // Tests read this directly as a running total; none of them sets it back, so each expected
    // count includes the clicks before it.
    int clicks = 0;
    void clicked() { ++clicks; }
};
void KeyProbe::describe(TypeBuilder<KeyProbe>& t) {
    // The string is the name that the tests pass to `eventCall(*probe, "clicked")`, so the two
    // must stay the same.
    t.handler("clicked", &KeyProbe::clicked);
}
SW_REGISTER_COMPONENT(KeyProbe)

namespace {

// Member order matters: `scene` is bound from `engine` and `canvas` is created through `scene`, so
// each one needs those declared above it.
struct KeyWidgets : ::testing::Test {
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* canvas = scene.createObject("Canvas");

    KeyWidgets() {
        canvas->addComponent<Canvas>();
        // Key state sits behind static `Input` calls rather than in `engine`, so a fresh fixture
        // alone would not clear keys left down by an earlier test. The destructor clears them
        // again for whatever runs next.
        Input::reset();
    }
    ~KeyWidgets() override { Input::reset(); }

    void frame() { engine.frame(1 / 60.f); }
    /// What a component reading `k` sees this frame: "held", "down" and "up" flags.
    static std::string read(Key k) {
        std::string s;
        if (Input::getKey(k)) s += "held ";
        if (Input::getKeyDown(k)) s += "down ";
        if (Input::getKeyUp(k)) s += "up ";
        // Each flag adds a trailing space, and the last one is cut off: a key pressed this frame
        // gives "held down " and returns "held down". With no flag set the result is "-", so an
        // idle frame still shows in a list of reads.
        return s.empty() ? "-" : s.substr(0, s.size() - 1);
    }
};

// Each case plays its ops on a new button and records one read per Frame op, so the pointer ops
// between two Frames all land before the same read. In the tap case, Click then three Frames reads
// "held down", "up", "-": the press lasts one frame, the release shows in the next, and then the
// key is idle.
TEST_F(KeyWidgets, KeyButtonHoldsTapsAndAlwaysLetsGo) {
    enum Op { Down, Up, Leave, Click, Disable, Deactivate, Destroy, Frame };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        // What the key reads after each Frame op.
        std::vector<std::string> reads;
    };
    const Case cases[] = {
        {"held while the pointer holds it", {Down, Frame, Frame, Up, Frame, Frame}, {"held down", "held", "up", "-"}},
        {"a click taps the key for one frame", {Click, Frame, Frame, Frame}, {"held down", "up", "-"}},
        {"a press and release between frames still shows", {Down, Up, Frame, Frame}, {"held down", "up"}},
        {"leaving lets go", {Down, Frame, Leave, Frame}, {"held down", "up"}},
        {"a second press while held is ignored", {Down, Frame, Down, Frame, Up, Frame}, {"held down", "held", "up"}},
        {"a click while held lets go, as tapping a held key does",
         {Down, Frame, Frame, Click, Frame, Frame},
         {"held down", "held", "up", "-"}},
        {"disabling lets go", {Down, Frame, Disable, Frame}, {"held down", "up"}},
        {"hiding its parent lets go", {Down, Frame, Deactivate, Frame}, {"held down", "up"}},
        {"destroying lets go at the end of the frame",
         {Down, Frame, Destroy, Frame, Frame},
         {"held down", "held", "up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::reset();
        // The button gets a parent of its own so that Deactivate and Destroy reach it from above,
        // while Disable acts on the component itself.
        SceneObject* group = scene.createObject("Group", canvas);
        auto* b = scene.createObject("Horn", group)->addComponent<KeyButton>();
        b->key = Key::H;
        std::vector<std::string> reads;
        for (Op op : c.ops) {
            switch (op) {
            case Down:
                // The pointer calls must return true even when they change nothing for the key, as
                // with the second Down in the "second press while held" case.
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
                // Removal waits for the end of the next frame, so that frame still reads "held"
                // and only the one after it reads "up".
                destroy(group);
                break;
            case Frame:
                frame();
                reads.push_back(read(Key::H));
                break;
            }
        }
        // Comparing whole lists also checks their length, so a case needs exactly one expected
        // read per Frame op.
        EXPECT_EQ(reads, c.reads);
        EXPECT_FALSE(Input::getKey(Key::J)) << "only its own key";
        // Cases with a Destroy op have already run frames since, so `group` no longer points to a
        // live object there and must not be destroyed twice. The others are removed here, and the
        // frame below carries that out before the next case.
        if (std::find(c.ops.begin(), c.ops.end(), Destroy) == c.ops.end()) destroy(group);
        frame();
    }
}

TEST_F(KeyWidgets, KeyButtonWithAModifierPressesBothKeysAsOneChord) {
    auto* b = scene.createObject("Extend", canvas)->addComponent<KeyButton>();
    b->key = Key::E;
    b->modifier = Key::LeftShift;
    // The modifier is read first, so "held down / held down" means both keys went down in the same
    // frame.
    const auto both = [] { return read(Key::LeftShift) + " / " + read(Key::E); };
    b->pointerDown();
    frame();
    EXPECT_EQ(both(), "held down / held down");
    frame();
    EXPECT_EQ(both(), "held / held");
    b->pointerUp();
    frame();
    EXPECT_EQ(both(), "up / up");
    // The click follows the release frame directly, with no idle frame between, and must still
    // show as a new press of both keys.
    b->click();
    frame();
    EXPECT_EQ(both(), "held down / held down");
    frame();
    EXPECT_EQ(both(), "up / up");
    b->pointerDown();
    frame();
    b->setEnabled(false);
    frame();
    EXPECT_EQ(both(), "up / up") << "hiding lets go of the whole chord";
}

// `key` is left at its default here. Clicks are counted on the release, not on the press, and
// right away: the first count of 1 is checked before another frame runs.
TEST_F(KeyWidgets, KeyButtonClicksLikeAButtonAndNoKeyPressesNothing) {
    auto* probe = scene.createObject("Probe")->addComponent<KeyProbe>();
    auto* b = scene.createObject("NoKey", canvas)->addComponent<KeyButton>();
    b->onClick = {eventCall(*probe, "clicked")};
    const auto anyKeyHeld = [] {
        // The scan starts at 1, leaving out the key with value 0, and stops before `Key::Count`.
        for (int k = 1; k < static_cast<int>(Key::Count); ++k)
            if (Input::getKey(static_cast<Key>(k))) return true;
        return false;
    };
    b->pointerDown();
    frame();
    EXPECT_FALSE(anyKeyHeld());
    EXPECT_EQ(probe->clicks, 0);
    b->pointerUp();
    EXPECT_EQ(probe->clicks, 1);
    b->pointerDown();
    // Leaving ends the press, so the release that follows has nothing to complete and the count
    // stays at 1.
    b->pointerLeave();
    b->pointerUp();
    EXPECT_EQ(probe->clicks, 1) << "a press that leaves the button clicks nothing";
    b->click();
    frame();
    EXPECT_FALSE(anyKeyHeld());
    EXPECT_EQ(probe->clicks, 2);
}

TEST_F(KeyWidgets, KeyToggleFlipsItsTargetOncePerPress) {
    SceneObject* help = scene.createObject("Help", canvas);
    help->setActive(false);
    auto* t = scene.createObject("HelpKey")->addComponent<KeyToggle>();
    t->key = Key::F1;
    t->target = help;
    struct Step {
        const char* what;
        int heldFrames; // frames F1 is held down (0: not pressed)
        bool shownAfter;
    };
    // Steps build on each other, starting from a hidden target. The held counts 30 and 2 are even
    // on purpose of the check: flipping on every held frame would end where it began, while one
    // flip per press gives the opposite state.
    const Step steps[] = {
        {"no key yet", 0, false},
        {"a press shows", 1, true},
        {"a long hold flips once", 30, false},
        {"the next press shows again", 2, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.heldFrames > 0) Input::setKey(Key::F1, true);
        for (int i = 0; i < s.heldFrames; ++i)
            frame();
        Input::setKey(Key::F1, false);
        // The first frame lets the release through and the second is idle, so a flip on release or
        // afterwards would also show in the check.
        frame();
        frame();
        EXPECT_EQ(help->activeSelf(), s.shownAfter);
    }
}

// Each toggle lacks one half: "Unset" gets the key press but has no target, and "NoKey" has a
// target but no key. Only the second could hide `other`, which starts active.
TEST_F(KeyWidgets, KeyToggleWithoutATargetOrKeyDoesNothing) {
    SceneObject* other = scene.createObject("Other");
    scene.createObject("Unset")->addComponent<KeyToggle>()->key = Key::F1;
    auto* noKey = scene.createObject("NoKey")->addComponent<KeyToggle>();
    noKey->target = other;
    Input::tapKey(Key::F1);
    frame();
    frame();
    EXPECT_TRUE(other->activeSelf());
}

TEST_F(KeyWidgets, KeyShortcutCallsItsHandlersOncePerPress) {
    auto* probe = scene.createObject("Probe")->addComponent<KeyProbe>();
    auto* g = scene.createObject("StartKey")->addComponent<KeyShortcut>();
    g->key = Key::G;
    // The same call is listed twice, so one press adds 2 to the count, and a handler that is
    // skipped or repeated changes the total.
    g->onPress = {eventCall(*probe, "clicked"), eventCall(*probe, "clicked")};
    auto* none = scene.createObject("NoKey")->addComponent<KeyShortcut>();
    // This shortcut has no key but shares the probe, so if it ever fired, the totals below would
    // be too high.
    none->onPress = {eventCall(*probe, "clicked")};
    struct Step {
        const char* what;
        int heldFrames; // frames G is held down (0: not pressed)
        bool enabled;
        int clicksAfter;
    };
    // Totals run on from step to step: 0, 2, 4, 4, 6. Firing on each of the 40 held frames would
    // add 80 instead of 2, and a press made while disabled must not be delivered late, or the last
    // total would be 8.
    const Step steps[] = {
        {"nothing pressed", 0, true, 0},
        {"a press makes every call once", 1, true, 2},
        {"a long hold fires once", 40, true, 4},
        {"a disabled shortcut does nothing", 1, false, 4},
        {"enabled again, the next press fires", 1, true, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        g->setEnabled(s.enabled);
        if (s.heldFrames > 0) Input::setKey(Key::G, true);
        for (int i = 0; i < s.heldFrames; ++i)
            frame();
        Input::setKey(Key::G, false);
        frame();
        frame();
        EXPECT_EQ(probe->clicks, s.clicksAfter);
    }
}

TEST(KeyWidgetFiles, AnOnScreenKeyDrivesAKeyToggleFromLevelData) {
    Engine engine;
    LoadResult r = loadSceneText(R"({ "name": "t", "objects": [
        { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
          { "name": "Help", "active": false },
          { "name": "HelpButton", "components": [ { "type": "KeyButton", "rect": [0, 0, 80, 80], "key": "F1" } ] } ] },
        { "name": "HelpKey", "components": [ { "type": "KeyToggle", "key": "F1", "target": "Canvas/Help" } ] } ] })",
                                 "keys.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    // The scene is moved into the engine, so the objects below are looked up through
    // `engine.scene()` and no longer through `r`.
    engine.setScene(std::move(r.scene));
    Input::reset();
    SceneObject* help = engine.scene().find("Canvas/Help");
    auto* button = engine.scene().find("Canvas/HelpButton")->getComponent<KeyButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->key, Key::F1);
    engine.frame(1 / 60.f);
    button->click();
    engine.frame(1 / 60.f);
    // One frame is enough for the tap to reach the toggle and for the toggle to show its target.
    EXPECT_TRUE(help->activeSelf());
    // The tap's release shows a frame later; a second tap before it would only end the first.
    engine.frame(1 / 60.f);
    button->click();
    engine.frame(1 / 60.f);
    EXPECT_FALSE(help->activeSelf());
    Input::reset();

    LoadResult bad = loadSceneText(R"({ "name": "t", "objects": [
        { "name": "Horn", "components": [ { "type": "KeyButton", "key": "Hooter" } ] } ] })",
                                   "bad.json");
    EXPECT_FALSE(bad.ok());
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_EQ(bad.errors[0].line, 2) << bad.errors[0].format();
}

} // namespace
} // namespace sw
