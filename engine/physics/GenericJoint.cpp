/*
 * Registers the six-axis joint's settings and works out, from the objects' current transforms,
 * where its two anchors lie and how much slack is left between them. These queries change nothing:
 * JointSystem reads the same fields before each solver step and builds or updates the constraint
 * from them.
 */
#include "engine/physics/GenericJoint.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace sw {

void GenericJoint::describe(TypeBuilder<GenericJoint>& t) {
    // Listed in JointMotion's order (Locked 0, Limited 1, Free 2); keep the two in step.
    const std::vector<std::string> motions = {"locked", "limited", "free"};
    describeCommon(t);
    t.field("anchor", &GenericJoint::anchor);
    t.field("connectedAnchor", &GenericJoint::connectedAnchor);
    t.field("autoConnectedAnchor", &GenericJoint::autoConnectedAnchor);
    t.enumField("xMotion", &GenericJoint::xMotion, motions);
    t.enumField("yMotion", &GenericJoint::yMotion, motions);
    t.enumField("zMotion", &GenericJoint::zMotion, motions);
    t.enumField("angularXMotion", &GenericJoint::angularXMotion, motions);
    t.enumField("angularYMotion", &GenericJoint::angularYMotion, motions);
    t.enumField("angularZMotion", &GenericJoint::angularZMotion, motions);
    t.field("linearLimit", &GenericJoint::linearLimit);
    t.field("linearLimitSpring", &GenericJoint::linearLimitSpring);
    t.field("linearLimitDamper", &GenericJoint::linearLimitDamper);
    t.field("linearLimitBounciness", &GenericJoint::linearLimitBounciness);
    t.field("lowAngularXLimit", &GenericJoint::lowAngularXLimit);
    t.field("highAngularXLimit", &GenericJoint::highAngularXLimit);
    t.field("angularYLimit", &GenericJoint::angularYLimit);
    t.field("angularZLimit", &GenericJoint::angularZLimit);
}
SW_REGISTER_COMPONENT(GenericJoint)

Vector3 GenericJoint::worldAnchor() const {
    return transform().transformPoint(anchor);
}

Vector3 GenericJoint::worldConnectedAnchor() const {
    const RigidBody* other = connectedBody.get();
    return other ? other->transform().transformPoint(connectedAnchor) : connectedAnchor;
}

float GenericJoint::linearSlack() const {
    // The connected anchor is filled in when the joint is built; before that it means nothing.
    // A kinematic body hangs on nothing (a hook just stowed, its joint going at the frame's end).
    const RigidBody* own = body();
    if (!isBuilt() || !own || own->isKinematic) return 0;
    if (xMotion != JointMotion::Limited && yMotion != JointMotion::Limited && zMotion != JointMotion::Limited) return 0;
    // A negative or non-finite limit counts as 0, just as JointSystem::applyLimits reads it.
    const float limit = std::isfinite(linearLimit) ? std::max(0.0f, linearLimit) : 0.0f;
    // Straight-line distance over all three axes: a limit of 10 with the anchors 7 apart leaves 3,
    // and 12 apart gives -2, returned as 0.
    const float slack = limit - (worldAnchor() - worldConnectedAnchor()).magnitude();
    // The finite test turns a NaN or infinite anchor distance into 0.
    return std::isfinite(slack) && slack > 0 ? slack : 0;
}

} // namespace sw
