/*
 * Hands the crane's cable length to the joint on the hook block and then sets the block's constant
 * force again, so one UpDownHook call covers both.
 */
#include "game/crane/HookCrane.h"

#include "engine/physics/ConstantForce.h"
#include "engine/physics/GenericJoint.h"
#include "engine/scene/SceneObject.h"
#include "game/crane/CraneController.h"

namespace sw {

void HookCrane::describe(TypeBuilder<HookCrane>& t) {
    t.field("craneControllerScript", &HookCrane::craneControllerScript)
        .handler("UpDownHook", &HookCrane::UpDownHook)
        .handler("Imp", &HookCrane::Imp)
        .handler("RotationHook", &HookCrane::RotationHook);
}

void HookCrane::UpDownHook() {
    const CraneController* crane = craneControllerScript.get();
    // Without a joint or a crane the limit is left alone, yet Imp below still sets the force.
    if (GenericJoint* j = joint_.get(&object()); j && crane) {
        j->linearLimit = crane->limitHook;
        j->linearLimitBounciness = 0;
    }
    Imp();
}

void HookCrane::Imp() {
    if (ConstantForce* f = force_.get(&object())) f->force = Vector3(0, 0.01f, 0);
}

SW_REGISTER_COMPONENT(HookCrane)

} // namespace sw
