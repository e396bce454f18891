// A 5-tonne load on the crane rig's 100 kg hook block, worked by keys (held still, slewing,
// luffing, paying out and hauling in): nothing blows up, the load hangs clear of the ground
// where it was attached, and the cable (the hook's anchor to its held point under the boom tip)
// never stretches more than 5% past limitHook.
#include "engine/input/Input.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "game/crane/CraneController.h"
#include "game/crane/Props.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

using namespace sw;

namespace {

constexpr float kDt = 1 / 60.0f;

struct HeavyLoadRig {
    Engine engine;
    CraneController* crane = nullptr;
    SceneObject* hook = nullptr;
    RigidBody* hookBody = nullptr;
    RigidBody* tip = nullptr;
    RigidBody* load = nullptr;
    Props* props = nullptr;

    explicit HeavyLoadRig(float loadMass) {
        Input::reset();
        LoadResult r = loadSceneFile("levels/test/crane_rig.json");
        if (!r.ok()) return;
        engine.setScene(std::move(r.scene));
        Scene& s = engine.scene();
        SceneObject* carrier = s.find("Carrier");
        hook = s.find("Hook");
        SceneObject* loadObject = s.find("LoadB");
        if (!carrier || !hook || !loadObject) return;
        crane = carrier->getComponent<CraneController>();
        hookBody = hook->getComponent<RigidBody>();
        load = loadObject->getComponent<RigidBody>();
        props = loadObject->getComponent<Props>();
        if (!crane || !hookBody || !load || !props || !crane->arrowToHook.get()) return;
        tip = crane->arrowToHook.get();
        load->setMass(loadMass);
        crane->onOffCrane_Bool = true;
        frames(1);
        Input::tapKey(Key::O); // release by key: boom and hoist keys live
        frames(1);
    }
    bool ready() const { return tip != nullptr; }

    GenericJoint* joint() const { return hook->getComponent<GenericJoint>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
    void hold(std::initializer_list<Key> keys, bool down) {
        for (Key k : keys)
            Input::setKey(k, down);
    }

    /// Metres between the hook's anchor and the point under the tip it is held to.
    float cable() const {
        const GenericJoint* j = joint();
        if (!j) return NAN;
        const Vector3 held = tip->transform().transformPoint(j->connectedAnchor);
        const Vector3 anchor = hook->transform().transformPoint(j->anchor);
        return (anchor - held).magnitude();
    }
    /// Metres between the hook's and the load's origins.
    float loadBelowHook() const {
        return (hook->transform().position() - load->object().transform().position()).magnitude();
    }
    /// Hangs the load straight under the resting hook, touching it, and attaches it.
    void attachUnderHook() {
        const Vector3 hookAt = hook->transform().position();
        load->object().transform().setPosition(hookAt - Vector3{0, 0.25f + 0.5f + 0.01f, 0});
        load->object().transform().setRotation(hook->transform().rotation());
        load->setVelocity({});
        load->setAngularVelocity({});
        props->bagla();
    }
};

/// Worst values seen over a stretch of frames.
struct Watch {
    float maxStretch = 0;      ///< cable / limitHook − 1
    float maxSpeed = 0;        ///< m/s, hook or load
    float maxSlip = 0;         ///< metres the load moved off where it was attached, against the hook
    float minClearance = 1e9f; ///< metres between the load's bottom and the ground
    bool finite = true;
    bool attached = true;

    void see(const HeavyLoadRig& rig, float held) {
        maxSlip = std::max(maxSlip, std::fabs(rig.loadBelowHook() - held));
        minClearance = std::min(minClearance, rig.load->object().transform().position().y - 0.5f);
        const float cable = rig.cable();
        const float limit = std::max(rig.crane->limitHook, 0.0f);
        if (!std::isfinite(cable))
            finite = false;
        else if (limit > 0)
            maxStretch = std::max(maxStretch, cable / limit - 1);
        for (const RigidBody* b : {rig.hookBody, rig.load}) {
            const Vector3 p = b->object().transform().position();
            if (!p.isFinite() || !b->velocity.isFinite())
                finite = false;
            else
                maxSpeed = std::max(maxSpeed, b->velocity.magnitude());
        }
        attached = attached && rig.load->object().getComponent<FixedJoint>() != nullptr;
    }
};

} // namespace

TEST(CraneHeavyLoad, FiveTonnesOnTheLightHookStayOnTheirCableThroughEveryMotion) {
    HeavyLoadRig rig(5000);
    ASSERT_TRUE(rig.ready());
    ASSERT_NE(rig.joint(), nullptr);

    // Boom up 32 degrees, then 2 m of cable out: the hook hangs clear of the ground.
    rig.hold({Key::R}, true);
    rig.frames(240);
    rig.hold({Key::R}, false);
    rig.hold({Key::LeftControl, Key::Y}, true);
    rig.frames(120);
    rig.hold({Key::LeftControl, Key::Y}, false);
    rig.frames(180);
    ASSERT_GT(rig.crane->limitHook, 1.9f);
    rig.attachUnderHook();
    rig.frames(2);
    ASSERT_NE(rig.load->object().getComponent<FixedJoint>(), nullptr);

    struct Phase {
        const char* what;
        std::initializer_list<Key> keys;
        int frames;
    };
    const float held = rig.loadBelowHook();
    for (const Phase& p :
         {Phase{"held still", {}, 1200}, Phase{"slewing", {Key::Z}, 180}, Phase{"luffing down", {Key::F}, 90},
          Phase{"luffing up", {Key::R}, 90}, Phase{"slewing back", {Key::X}, 180},
          Phase{"paying out", {Key::LeftControl, Key::Y}, 60}, Phase{"hauling in", {Key::LeftControl, Key::H}, 90},
          Phase{"slewing while paying out", {Key::Z, Key::LeftControl, Key::Y}, 60},
          Phase{"slewing while hauling in", {Key::X, Key::LeftControl, Key::H}, 60}}) {
        Watch w;
        rig.hold(p.keys, true);
        for (int i = 0; i < p.frames; ++i) {
            rig.frames(1);
            w.see(rig, held);
        }
        rig.hold(p.keys, false);
        for (int i = 0; i < 120; ++i) { // and 2 s of it swinging out
            rig.frames(1);
            w.see(rig, held);
        }
        EXPECT_TRUE(w.finite) << p.what;
        EXPECT_TRUE(w.attached) << p.what;
        EXPECT_LT(w.maxSpeed, 8.0f) << p.what;
        EXPECT_GT(w.minClearance, 0.1f) << p.what << ": the load must hang clear of the ground";
        EXPECT_LT(w.maxSlip, 0.05f) << p.what << ": the load must stay where it was attached";
        EXPECT_LE(w.maxStretch, 0.05f) << p.what << " at limitHook " << rig.crane->limitHook;
    }
    Input::reset();
}
