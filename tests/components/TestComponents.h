#pragma once
// Small components that exercise the engine in unit tests and scenario scripts.
#include "engine/scene/Component.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/SceneObject.h"

#include <string>
#include <vector>

namespace sw::test {

/// Every hook call of every HookProbe, as "label:hook", in call order.
std::vector<std::string>& hookLog();

/// Records its hooks and counts them; answers the "Ping" message.
class HookProbe : public Component {
    SW_COMPONENT(HookProbe)
public:
    std::string label;
    /// Frame (Time::frameCount) in which onFrame deactivates this object; 0: never.
    int deactivateAtFrame = 0;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onLateFrame() override;
    void onPhysicsStep() override;
    void onDestroy() override;

    void Ping(int n);
    void selfDestruct();

    int creates = 0, enables = 0, disables = 0, firstFrames = 0, frames = 0, lateFrames = 0, physicsSteps = 0;
    int pings = 0, lastPing = 0;
    float lastDelta = -1, lastPhysicsDelta = -1;

private:
    void note(const char* hook);
};

/// Moves along `direction` at `speed` while its key is held or its hold flag is set;
/// blinks a lamp from a routine; spawns copies of a template.
class TestMover : public Component {
    SW_COMPONENT(TestMover)
public:
    float speed = 1;
    Vector3 direction{0, 0, 1};
    Key key = Key::None;
    Ref<SceneObject> lamp;
    Ref<HookProbe> probe;
    Ref<SceneObject> spawnTemplate;
    Ref<SceneObject> self;
    std::vector<Ref<SceneObject>> waypoints;
    float blinkSeconds = 0.5f;
    int blinkTimes = 3;

    void onFrame() override;

    void goPress() { go_ = true; }
    void goRelease() { go_ = false; }
    void setSpeed(float s) { speed = s; }
    void blink();
    void stopBlink();
    void spawn();
    void destroyLater(float seconds);
    void destroyFromRoutine();
    void ReklamAc(bool on) { adverts = on ? adverts + 1 : adverts; }

    int blinks = 0;
    int spawned = 0;
    int adverts = 0;

private:
    bool go_ = false;
    Routine blinkRoutine(float seconds, int times);
    Routine destroyRoutine();
};

/// A minimal on-screen control: hold (press/release), click, toggle and slider events.
class TestButton : public Component, public PointerTarget {
    SW_COMPONENT(TestButton)
public:
    EventList onPress, onRelease, onClick, onValueChanged;
    bool isOn = false;
    float value = 0;

    bool pointerDown() override;
    bool pointerUp() override;
    bool click() override;
    bool setToggle(bool on) override;
    bool setSlider(float v) override;

    bool pressed = false;
};

} // namespace sw::test
