/*
 * Adds up to four constant vectors to the RigidBody on the same object at each physics step, two
 * in world axes and two in the body's own.
 */
#include "engine/physics/ConstantForce.h"

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace sw {

void ConstantForce::describe(TypeBuilder<ConstantForce>& t) {
    t.field("force", &ConstantForce::force);
    t.field("relativeForce", &ConstantForce::relativeForce);
    t.field("torque", &ConstantForce::torque);
    t.field("relativeTorque", &ConstantForce::relativeTorque);
}
SW_REGISTER_COMPONENT(ConstantForce)

void ConstantForce::onPhysicsStep() {
    RigidBody* rb = getComponent<RigidBody>();
    // Looked up afresh each step, so no pointer outlives a removed body.
    if (!rb || !rb->isActiveAndEnabled()) return;
    const Vector3 zero{};
    if (force != zero) rb->addForce(force);
    if (relativeForce != zero) rb->addRelativeForce(relativeForce);
    if (torque != zero) rb->addTorque(torque);
    if (relativeTorque != zero) rb->addRelativeTorque(relativeTorque);
}

} // namespace sw
