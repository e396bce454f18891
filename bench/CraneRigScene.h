#pragma once
// The crane rig (levels/test/crane_rig.json) at work, shared by the benchmarks that time it.
#include "engine/physics/FixedJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "game/crane/CraneController.h"
#include "game/crane/Props.h"

#include <string>
#include <utility>

namespace sw::bench {

/// Seconds: the headless runner's default frame.
inline constexpr float kFrame = 1 / 60.0f;

/// One loaded scene on its own engine; `error` says why it is not usable.
struct Level {
    Engine engine;
    std::string error;

    explicit Level(LoadResult r) {
        if (!r.ok()) {
            error = "the scene did not load";
            return;
        }
        engine.setScene(std::move(r.scene));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kFrame);
    }
};

/// The crane rig with LoadB hanging from the released hook, the boom up and 2 m of cable out.
struct WorkingRig : Level {
    CraneController* crane = nullptr;
    SceneObject* load = nullptr;
    int frame = 0;
    float lowestLoadY = 1e9f; ///< metres, the load's lowest centre over the stepped frames

    WorkingRig() : Level(loadSceneFile("levels/test/crane_rig.json")) {
        if (!error.empty()) return;
        Scene& s = engine.scene();
        SceneObject* carrier = s.find("Carrier");
        SceneObject* hook = s.find("Hook");
        load = s.find("LoadB");
        crane = carrier ? carrier->getComponent<CraneController>() : nullptr;
        Props* props = load ? load->getComponent<Props>() : nullptr;
        if (!crane || !hook || !props) {
            error = "the rig lacks its crane, hook or LoadB";
            return;
        }
        frames(1);
        crane->hokac();
        crane->kolukaldir();
        frames(240); // 32 degrees up
        crane->kolkaldirdur();
        crane->halatindirac();
        frames(120); // 2 m of cable
        crane->halatindiracdur();
        frames(180); // hanging still
        // The load goes straight under the hook, touching it, and is attached there.
        load->transform().setPosition(hook->transform().position() - Vector3{0, 0.76f, 0});
        load->transform().setRotation(hook->transform().rotation());
        if (RigidBody* b = load->getComponent<RigidBody>()) b->setVelocity({});
        props->bagla();
        frames(60);
        crane->kabinsagac();
        if (!attached()) error = "the load did not attach";
    }
    bool attached() const { return load->getComponent<FixedJoint>() != nullptr; }
    /// One frame of `dt` seconds slewing all the time and luffing up and down in turns of 90
    /// frames (12 degrees at the runner's frame).
    void step(float dt = kFrame) {
        if (frame % 180 == 0) {
            crane->kolindirdur();
            crane->kolukaldir();
        } else if (frame % 180 == 90) {
            crane->kolkaldirdur();
            crane->koluindir();
        }
        ++frame;
        engine.frame(dt);
        const float y = load->transform().position().y;
        if (y < lowestLoadY) lowestLoadY = y;
    }
};

} // namespace sw::bench
