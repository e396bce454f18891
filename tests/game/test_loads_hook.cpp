// HookCrane on its own: the cable length reaches the hook's joint as a hard limit, and each
// piece the level or the release left out skips only its own step.
#include "engine/physics/ConstantForce.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "game/crane/CraneController.h"
#include "game/crane/HookCrane.h"

#include <gtest/gtest.h>

using namespace sw;

// Calls UpDownHook once on a fresh hook with all its pieces, then with the crane, the joint or the
// force component missing in turn. The crane's limitHook should reach the joint as its limit with
// no bounce, and the force should be set whatever else is absent.
TEST(HookCrane, UpDownHookSetsAHardLimitFromTheCableThenPushesTheForce) {
    struct Case {
        bool crane, joint, force;
    };
    for (const Case c :
         {Case{true, true, true}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        Engine engine;
        Scene& s = engine.scene();
        CraneController* crane = s.createObject("Crane")->addComponent<CraneController>();
        crane->limitHook = 2.5f;
        SceneObject* hook = s.createObject("Hook");
        hook->addComponent<RigidBody>()->setKinematic(true);
        HookCrane* hc = hook->addComponent<HookCrane>();
        if (c.crane) hc->craneControllerScript = crane;
        GenericJoint* j = c.joint ? hook->addComponent<GenericJoint>() : nullptr;
        if (j) {
            // Start values differ from what the crane would write, so a joint left alone is told
            // from one that was set: 0.7 and 0.5 stay without a crane, 2.5 and 0 replace them with
            // one.
            j->linearLimit = 0.7f;
            j->linearLimitBounciness = 0.5f;
        }
        ConstantForce* f = c.force ? hook->addComponent<ConstantForce>() : nullptr;

        hc->UpDownHook();

        if (j) {
            EXPECT_FLOAT_EQ(j->linearLimit, c.crane ? 2.5f : 0.7f) << c.crane;
            EXPECT_FLOAT_EQ(j->linearLimitBounciness, c.crane ? 0.f : 0.5f) << c.crane;
        }
        if (f) {
            EXPECT_FLOAT_EQ(f->force.x, 0);
            EXPECT_FLOAT_EQ(f->force.y, 0.01f);
            EXPECT_FLOAT_EQ(f->force.z, 0);
        }
    }
}
