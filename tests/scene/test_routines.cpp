// Routines: waits, start/stop by name, dying with their component or object.
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::TestMover;

namespace {

/// Records each step of its routines into `steps`.
class Stepper : public Component {
    SW_COMPONENT(Stepper)
public:
    std::vector<std::string> steps;

    // Logs "start" before its first wait and then one entry per resumed frame. The frame number in
    // the entry shows when the step ran, not just that it did.
    Routine waitFrames(int n) {
        steps.push_back("start");
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            steps.push_back("frame" + std::to_string(Time::frameCount()));
        }
    }
    Routine waitSeconds(double s) {
        steps.push_back("wait");
        co_await seconds(s);
        steps.push_back("done@" + std::to_string(Time::frameCount()));
    }
    Routine stopsItself() {
        co_await nextFrame();
        // A routine cannot be torn down while its own code is running, so this call lets it carry
        // on to the following co_await.
        stopRoutine("self");
        steps.push_back("after-stop"); // runs on to the next wait, then the routine is gone
        co_await nextFrame();
        steps.push_back("never");
    }
    Routine noWait() {
        steps.push_back("instant");
        co_return;
    }
    Routine spawnsAnother() {
        co_await nextFrame();
        // The child runs up to its first wait inside this call, so its "start" is logged before
        // "spawned". Its next step comes in the following frame.
        startRoutine("child", waitFrames(1));
        steps.push_back("spawned");
    }
    Routine deactivatesOwnObject() {
        co_await nextFrame();
        // Turns off the object that owns the running routine; the code below still runs up to the
        // next wait, where the routine ends.
        object().setActive(false);
        steps.push_back("deactivated");
        co_await nextFrame();
        steps.push_back("never");
    }
};
void Stepper::describe(TypeBuilder<Stepper>&) {}
SW_REGISTER_COMPONENT(Stepper)

struct Routines : ::testing::Test {
    // Declaration order matters: obj is made from engine and s from obj, and members are
    // initialised from top to bottom.
    Engine engine;
    SceneObject* obj = engine.scene().createObject("R");
    Stepper* s = obj->addComponent<Stepper>();
    // Reads through s, so it must not be called once the component has been destroyed.
    std::vector<std::string> steps() const { return s->steps; }
};

} // namespace

TEST_F(Routines, StartRunsToFirstWaitThenOneStepPerFrame) {
    s->startRoutine("frames", s->waitFrames(2));
    EXPECT_EQ(steps(), (std::vector<std::string>{"start"}));
    EXPECT_EQ(s->routineCount("frames"), 1);
    engine.frame(0.1f);
    engine.frame(0.1f);
    // One frame more than the routine has waits, to show that a finished routine adds no further
    // step.
    engine.frame(0.1f);
    EXPECT_EQ(steps(), (std::vector<std::string>{"start", "frame1", "frame2"}));
    EXPECT_EQ(s->routineCount("frames"), 0);
}

TEST_F(Routines, SecondsAreScaledAndFreezeAtTimeScaleZero) {
    s->startRoutine("sec", s->waitSeconds(0.5));
    for (int i = 0; i < 4; ++i) engine.frame(0.1f); // 0.4 s
    EXPECT_EQ(steps().size(), 1u);
    Time::setScale(0);
    for (int i = 0; i < 100; ++i) engine.frame(0.1f); // ten real seconds, no game time
    EXPECT_EQ(steps().size(), 1u);
    Time::setScale(0.5f);
    engine.frame(0.1f); // 0.45 s
    EXPECT_EQ(steps().size(), 1u);
    engine.frame(0.1f); // 0.50 s
    // 4 frames at full speed, 100 frozen and 2 at half speed make 106. Frozen frames still count
    // as frames even though they add no game time.
    EXPECT_EQ(steps().back(), "done@106");
}

TEST_F(Routines, StopByNameLeavesOthersRunning) {
    s->startRoutine("a", s->waitFrames(3));
    s->startRoutine("b", s->waitFrames(3));
    // The same name again does not replace the first routine; both run side by side, and stopping
    // "a" ends the two together.
    s->startRoutine("a", s->waitFrames(3));
    engine.frame(0.1f);
    s->stopRoutine("a");
    EXPECT_EQ(s->routineCount("a"), 0);
    EXPECT_EQ(s->routineCount("b"), 1);
    engine.frame(0.1f);
    engine.frame(0.1f);
    // three starts, three steps in frame 1, then only "b" goes on
    EXPECT_EQ(steps(), (std::vector<std::string>{"start", "start", "start", "frame1", "frame1", "frame1", "frame2",
                                                 "frame3"}));
}

TEST_F(Routines, StopFromInsideIsDeferredToTheNextWait) {
    s->startRoutine("self", s->stopsItself());
    engine.frame(0.1f);
    // A second frame would log "never" if the routine were resumed after its stop.
    engine.frame(0.1f);
    EXPECT_EQ(steps(), (std::vector<std::string>{"after-stop"}));
    EXPECT_EQ(s->routineCount("self"), 0);
}

TEST_F(Routines, FinishedBeforeStartIsDroppedAndNestedStartsWork) {
    s->startRoutine("instant", s->noWait());
    // A routine that ends without waiting has nothing left to resume, so it is not kept under its
    // name.
    EXPECT_EQ(s->routineCount("instant"), 0);
    s->startRoutine("parent", s->spawnsAnother());
    engine.frame(0.1f);
    engine.frame(0.1f);
    EXPECT_EQ(steps(), (std::vector<std::string>{"instant", "start", "spawned", "frame2"}));
}

TEST_F(Routines, DieWithDeactivationAndDestroy) {
    s->startRoutine("off", s->deactivatesOwnObject());
    engine.frame(0.1f);
    engine.frame(0.1f);
    EXPECT_EQ(steps(), (std::vector<std::string>{"deactivated"}));
    // Deactivation drops the routine for good instead of pausing it.
    EXPECT_EQ(s->routineCount("off"), 0);

    // The first half left the object inactive, so it is switched on again before a new routine
    // starts.
    obj->setActive(true);
    s->startRoutine("long", s->waitFrames(100));
    // The component is freed during the next frame, leaving s dangling, so the check after it goes
    // through obj.
    destroy(s);
    engine.frame(0.1f); // the routine steps once more this frame; then the component is gone
    EXPECT_EQ(obj->getComponent<Stepper>(), nullptr);
    engine.frame(0.1f); // ASan would catch a resumed dead frame
}

TEST_F(Routines, DestroyingTheObjectFromInsideARoutineIsSafe) {
    SceneObject* o = engine.scene().createObject("M");
    auto* m = o->addComponent<TestMover>();
    Ref<SceneObject> ref(o);
    m->destroyFromRoutine();
    engine.frame(0.1f);
    EXPECT_FALSE(ref);
    // Another frame after the removal would resume any routine that had outlived its object.
    engine.frame(0.1f);
}
