// Hook order, enable/disable, scaled time and the fixed physics step.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/scene/Engine.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::HookProbe;
using sw::test::hookLog;

namespace {

HookProbe* probe(SceneObject* o, const char* label) {
    auto* p = o->addComponent<HookProbe>();
    p->label = label;
    return p;
}

std::vector<std::string> take() {
    std::vector<std::string> l;
    l.swap(hookLog());
    return l;
}

/// The disable and destroy hooks logged since the last take().
std::vector<std::string> ends() {
    std::vector<std::string> out;
    for (const std::string& h : take())
        if (h.ends_with(":disable") || h.ends_with(":destroy")) out.push_back(h);
    return out;
}

struct Lifecycle : ::testing::Test {
    void SetUp() override { hookLog().clear(); }
    Engine engine;
};

} // namespace

TEST_F(Lifecycle, SceneStartAndFirstFrameRunInSceneOrder) {
    // A, its child A/B, then root C; two components on A in listed order.
    auto s = std::make_unique<Scene>("order");
    SceneObject* a = s->createObject("A");
    SceneObject* b = s->createObject("B", a);
    SceneObject* c = s->createObject("C");
    // Labels are set after adding: an unstarted scene runs no hooks yet.
    probe(a, "a1");
    probe(a, "a2");
    probe(b, "b");
    probe(c, "c");
    EXPECT_TRUE(hookLog().empty());
    engine.setScene(std::move(s));
    EXPECT_EQ(take(), (std::vector<std::string>{"a1:create", "a1:enable", "a2:create", "a2:enable", "b:create",
                                                 "b:enable", "c:create", "c:enable"}));
    engine.frame(0.02f);
    EXPECT_EQ(take(), (std::vector<std::string>{"a1:first", "a2:first", "b:first", "c:first", "a1:physics",
                                                 "a2:physics", "b:physics", "c:physics", "a1:frame", "a2:frame",
                                                 "b:frame", "c:frame", "a1:late", "a2:late", "b:late", "c:late"}));
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeStartsNextFrame) {
    SceneObject* o = engine.scene().createObject("O");
    HookProbe* p = probe(o, "");
    // Created and enabled at once on an active object, but no frame hooks until its first frame.
    EXPECT_EQ(p->creates, 1);
    EXPECT_EQ(p->enables, 1);
    EXPECT_EQ(p->frames, 0);
    engine.frame(1 / 60.0f);
    EXPECT_EQ(p->firstFrames, 1);
    EXPECT_EQ(p->frames, 1);
    engine.frame(1 / 60.0f);
    EXPECT_EQ(p->firstFrames, 1);
    EXPECT_EQ(p->frames, 2);
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationAndDisabledComponentsSkipHooks) {
    SceneObject* parent = engine.scene().createObject("P");
    parent->setActive(false);
    SceneObject* child = engine.scene().createObject("C", parent);
    HookProbe* p = probe(child, "");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(p->creates, 0); // first activation creates it
    engine.frame(0.1f);
    EXPECT_EQ(p->frames, 0);

    parent->setActive(true);
    EXPECT_EQ(p->creates, 1);
    EXPECT_EQ(p->enables, 1);
    engine.frame(0.1f);
    EXPECT_EQ(p->firstFrames, 1);
    EXPECT_EQ(p->frames, 1);

    p->setEnabled(false);
    EXPECT_EQ(p->disables, 1);
    engine.frame(0.1f);
    EXPECT_EQ(p->frames, 1);
    p->setEnabled(true);
    engine.frame(0.1f);
    EXPECT_EQ(p->frames, 2);
    EXPECT_EQ(p->firstFrames, 1); // first frame only once
    EXPECT_EQ(p->creates, 1);

    // Deactivating an ancestor disables; reactivating enables again without a second create.
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(p->disables, 2);
    EXPECT_EQ(p->enables, 3);
    EXPECT_EQ(p->creates, 1);
}

TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameGetsItWhenEnabled) {
    SceneObject* o = engine.scene().createObject("O");
    HookProbe* p = probe(o, "");
    p->setEnabled(false);
    engine.frame(0.1f);
    EXPECT_EQ(p->firstFrames, 0);
    p->setEnabled(true);
    engine.frame(0.1f);
    EXPECT_EQ(p->firstFrames, 1);
    EXPECT_EQ(p->frames, 1);
}

TEST_F(Lifecycle, DeactivatingInsideFrameStopsLaterHooksThatFrame) {
    SceneObject* o = engine.scene().createObject("O");
    HookProbe* p = probe(o, "p");
    p->deactivateAtFrame = 2;
    engine.frame(0.1f);
    take();
    engine.frame(0.1f);
    EXPECT_EQ(take(), (std::vector<std::string>{"p:physics", "p:physics", "p:physics", "p:physics", "p:physics",
                                                 "p:frame", "p:disable"}));
}

TEST_F(Lifecycle, DestroyRunsDisableThenDestroyAtEndOfFrame) {
    SceneObject* o = engine.scene().createObject("O");
    SceneObject* child = engine.scene().createObject("K", o);
    probe(o, "o");
    probe(child, "k");
    engine.frame(0.001f);
    take();
    Ref<SceneObject> ref(o);
    destroy(o);
    EXPECT_TRUE(ref); // still there until the end of the frame
    engine.frame(0.001f);
    EXPECT_EQ(take(), (std::vector<std::string>{"o:frame", "k:frame", "o:late", "k:late", "o:disable", "o:destroy",
                                                 "k:disable", "k:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.scene().find("O"), nullptr);
}

// One end for every component, whichever way it comes: a running one is disabled, then
// destroyed; a disabled one that was created is only destroyed; each hook runs once.
struct EndCase {
    const char* name;
    enum class Way { SceneTearDown, DestroyObject, DestroyComponent } way;
    std::vector<std::string> hooks; ///< disable and destroy hooks at the end
    std::vector<std::string> later; ///< those when the scene is replaced afterwards
};

TEST_F(Lifecycle, ComponentsEndTheSameWayOnTearDownAndAlone) {
    using Way = EndCase::Way;
    const EndCase cases[] = {
        {"scene tear-down", Way::SceneTearDown, {"on:disable", "on:destroy", "off:destroy"}, {}},
        {"object destroyed", Way::DestroyObject, {"on:disable", "on:destroy", "off:destroy"}, {}},
        {"one component destroyed", Way::DestroyComponent, {"on:disable", "on:destroy"}, {"off:destroy"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.setScene(std::make_unique<Scene>("ends"));
        SceneObject* o = engine.scene().createObject("O");
        HookProbe* on = probe(o, "on");
        probe(o, "off")->setEnabled(false);
        engine.frame(0.001f);
        take();
        switch (c.way) {
        case Way::SceneTearDown:
            engine.setScene(std::make_unique<Scene>("next"));
            break;
        case Way::DestroyObject:
            destroy(o);
            engine.frame(0.001f);
            break;
        case Way::DestroyComponent:
            destroy(on);
            engine.frame(0.001f);
            break;
        }
        EXPECT_EQ(ends(), c.hooks);
        // Nothing ends twice: replacing the scene ends only what is left.
        engine.setScene(std::make_unique<Scene>("after"));
        EXPECT_EQ(ends(), c.later);
    }
}

TEST_F(Lifecycle, SceneReplacementDestroysOldObjects) {
    SceneObject* o = engine.scene().createObject("Old");
    probe(o, "old");
    Ref<SceneObject> ref(o);
    take();
    engine.setScene(std::make_unique<Scene>("next"));
    EXPECT_EQ(take(), (std::vector<std::string>{"old:disable", "old:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.scene().name(), "next");
}

TEST_F(Lifecycle, SceneReplacementFreesALockedCursor) {
    Cursor::setLocked(true);
    Cursor::setVisible(false);
    engine.setScene(std::make_unique<Scene>("menu"));
    EXPECT_FALSE(Cursor::locked());
    EXPECT_TRUE(Cursor::visible());
}

// ---- time -------------------------------------------------------------------------------------

struct StepCase {
    float dt;
    float scale;
    int frames;
    int expectedSteps; ///< physics steps over all frames
    float expectedDelta;
};

class PhysicsSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsSteps, FixedStepAccumulatesScaledTimeWithCap) {
    const StepCase c = GetParam();
    Engine engine;
    SceneObject* o = engine.scene().createObject("O");
    auto* p = o->addComponent<HookProbe>();
    engine.frame(0); // first frame: hooks start
    Time::setScale(c.scale);
    for (int i = 0; i < c.frames; ++i) engine.frame(c.dt);
    EXPECT_EQ(p->physicsSteps, c.expectedSteps);
    EXPECT_FLOAT_EQ(p->lastDelta, c.expectedDelta);
    if (c.expectedSteps > 0) {
        EXPECT_FLOAT_EQ(p->lastPhysicsDelta, Time::kFixedStep);
    }
}

INSTANTIATE_TEST_SUITE_P(Time, PhysicsSteps,
                         ::testing::Values(
                             // 60 fps for one second: 50 steps of 0.02 s.
                             StepCase{1 / 60.0f, 1, 60, 50, 1 / 60.0f},
                             // exactly one step per frame
                             StepCase{0.02f, 1, 10, 10, 0.02f},
                             // half speed: half the steps, half the delta
                             StepCase{0.02f, 0.5f, 10, 5, 0.01f},
                             // frozen: no steps, frame delta 0, frame hooks still run
                             StepCase{0.02f, 0, 10, 0, 0.0f},
                             // a 1 s hitch: 8 steps, the rest dropped
                             StepCase{1.0f, 1, 1, 8, 1.0f},
                             // two hitches: the dropped time does not come back
                             StepCase{1.0f, 1, 2, 16, 1.0f}));

TEST(TimeScale, RejectsBadValuesAndUnscaledTimeKeepsRunning) {
    Engine engine;
    LogCapture log;
    Time::setScale(-1);
    Time::setScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::scale(), 1.0f);
    EXPECT_EQ(log.count("Time scale"), 2);
    Time::setScale(0);
    engine.frame(0.5f);
    EXPECT_EQ(Time::delta(), 0.0f);
    EXPECT_EQ(Time::unscaledDelta(), 0.5f);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::unscaledTime(), 0.5);
}

TEST(TimeScale, SurvivesSceneReplacement) {
    Engine engine;
    Time::setScale(0);
    engine.setScene(std::make_unique<Scene>("other"));
    EXPECT_EQ(Time::scale(), 0.0f);
}
