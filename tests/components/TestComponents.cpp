/*
 * Gives the engine's tests something to observe: one component logs and counts its hooks, one
 * moves, blinks, spawns and destroys through handlers and routines, and one turns pointer calls
 * into event lists. The describe functions bind members to text names, so a changed string breaks
 * whatever refers to it by that name. Counters published as state let a test read back what ran.
 * All probes share one hook log, which makes the order between different objects visible.
 */
#include "tests/components/TestComponents.h"

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"

namespace sw::test {

// The log is built on the first call, so using it does not depend on static initialization order.
// Callers share one vector by reference, and entries from an earlier test stay until someone
// clears it.
std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

void HookProbe::describe(TypeBuilder<HookProbe>& t) {
    t.field("label", &HookProbe::label)
        .field("deactivateAtFrame", &HookProbe::deactivateAtFrame)
        .state("creates", &HookProbe::creates)
        .state("enables", &HookProbe::enables)
        .state("disables", &HookProbe::disables)
        .state("firstFrames", &HookProbe::firstFrames)
        .state("frames", &HookProbe::frames)
        .state("lateFrames", &HookProbe::lateFrames)
        .state("physicsSteps", &HookProbe::physicsSteps)
        .state("pings", &HookProbe::pings)
        .state("lastPing", &HookProbe::lastPing)
        .state("lastDelta", &HookProbe::lastDelta)
        .state("lastPhysicsDelta", &HookProbe::lastPhysicsDelta)
        .handler("selfDestruct", &HookProbe::selfDestruct)
        .message("Ping", &HookProbe::Ping);
}
SW_REGISTER_COMPONENT(HookProbe)

void HookProbe::note(const char* hook) {
    // A probe without a label still counts its hooks but stays out of the log; label "a" gives
    // "a:frame".
    if (!label.empty()) hookLog().push_back(label + ":" + hook);
}
void HookProbe::onCreate() {
    ++creates;
    note("create");
}
void HookProbe::onEnable() {
    ++enables;
    note("enable");
}
void HookProbe::onDisable() {
    ++disables;
    note("disable");
}
void HookProbe::onFirstFrame() {
    ++firstFrames;
    note("first");
}
void HookProbe::onFrame() {
    ++frames;
    lastDelta = Time::delta();
    note("frame");
    // Testing for a positive value first keeps a negative setting from being cast to a huge
    // unsigned number. The match is exact: a probe that gets no onFrame in that frame is not
    // deactivated later.
    if (deactivateAtFrame > 0 && Time::frameCount() == static_cast<std::uint64_t>(deactivateAtFrame))
        object().setActive(false);
}
void HookProbe::onLateFrame() {
    ++lateFrames;
    note("late");
}
void HookProbe::onPhysicsStep() {
    ++physicsSteps;
    lastPhysicsDelta = Time::delta();
    note("physics");
}
void HookProbe::onDestroy() { note("destroy"); }
void HookProbe::Ping(int n) {
    ++pings;
    lastPing = n;
}
void HookProbe::selfDestruct() { destroy(&object()); }

void TestMover::describe(TypeBuilder<TestMover>& t) {
    t.field("speed", &TestMover::speed)
        .field("direction", &TestMover::direction)
        .field("key", &TestMover::key)
        .field("lamp", &TestMover::lamp)
        .field("probe", &TestMover::probe)
        .field("spawnTemplate", &TestMover::spawnTemplate)
        .field("self", &TestMover::self)
        .field("waypoints", &TestMover::waypoints)
        .field("blinkSeconds", &TestMover::blinkSeconds)
        .field("blinkTimes", &TestMover::blinkTimes)
        .state("go", &TestMover::go_)
        .state("blinks", &TestMover::blinks)
        .state("spawned", &TestMover::spawned)
        .state("adverts", &TestMover::adverts)
        .handler("goPress", &TestMover::goPress)
        .handler("goRelease", &TestMover::goRelease)
        .handler("setSpeed", &TestMover::setSpeed)
        .handler("blink", &TestMover::blink)
        .handler("stopBlink", &TestMover::stopBlink)
        .handler("spawn", &TestMover::spawn)
        .handler("destroyLater", &TestMover::destroyLater)
        .handler("destroyFromRoutine", &TestMover::destroyFromRoutine)
        .message("ReklamAc", &TestMover::ReklamAc);
}
SW_REGISTER_COMPONENT(TestMover)

void TestMover::onFrame() {
    // The direction is not normalized here, so its length scales the speed: {0, 0, 2} at speed 3
    // moves 3 units in a 0.5 s frame.
    if (go_ || Input::getKey(key)) transform().translate(direction * (speed * Time::delta()), Space::World);
}

Routine TestMover::blinkRoutine(float seconds, int times) {
    // Each toggle follows a wait: 0.5 s and 3 times toggles near 0.5, 1.0 and 1.5 s, and an odd
    // count leaves the lamp inverted. The routine holds copies of its arguments, so editing the
    // fields mid-run affects just the next blink.
    for (int i = 0; i < times; ++i) {
        co_await sw::seconds(seconds);
        // Checked after each wait because the lamp may be gone by then; the count rises even
        // without one.
        if (lamp) lamp->setActive(!lamp->activeSelf());
        ++blinks;
    }
}
void TestMover::blink() { startRoutine("blink", blinkRoutine(blinkSeconds, blinkTimes)); }
void TestMover::stopBlink() { stopRoutine("blink"); }

void TestMover::spawn() {
    if (!spawnTemplate) return;
    SceneObject* copy = instantiate(*spawnTemplate, transform().position(), Quaternion::identity());
    // The counter rises before it is used, so copies of "Crate" are named Crate1, Crate2 and so
    // on.
    copy->setName(spawnTemplate->name() + std::to_string(++spawned));
}

void TestMover::destroyLater(float seconds) { destroy(&object(), seconds); }

Routine TestMover::destroyRoutine() {
    co_await nextFrame();
    destroy(&object());
    // The object goes at the end of the frame; the routine dies with it at this wait.
    co_await nextFrame();
    // This would run only if the routine outlived its object, so an unchanged count shows that it
    // was stopped.
    ++blinks;
}
void TestMover::destroyFromRoutine() { startRoutine("destroy", destroyRoutine()); }

void TestButton::describe(TypeBuilder<TestButton>& t) {
    t.field("onPress", &TestButton::onPress)
        .field("onRelease", &TestButton::onRelease)
        .field("onClick", &TestButton::onClick)
        .field("onValueChanged", &TestButton::onValueChanged)
        .field("isOn", &TestButton::isOn)
        .field("value", &TestButton::value)
        .state("pressed", &TestButton::pressed);
}
SW_REGISTER_COMPONENT(TestButton)

bool TestButton::pointerDown() {
    // Set before the events run, so a listener that reads the state sees the new value.
    pressed = true;
    invokeEvents(onPress);
    return true;
}
bool TestButton::pointerUp() {
    pressed = false;
    invokeEvents(onRelease);
    return true;
}
bool TestButton::click() {
    invokeEvents(onClick);
    return true;
}
bool TestButton::setToggle(bool on) {
    isOn = on;
    invokeEvents(onValueChanged, Value(on));
    return true;
}
bool TestButton::setSlider(float v) {
    value = v;
    invokeEvents(onValueChanged, Value(v));
    return true;
}

} // namespace sw::test
