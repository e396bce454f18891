#include "engine/physics/GenericJoint.h"

namespace sw {

void GenericJoint::describe(TypeBuilder<GenericJoint>& t) {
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

} // namespace sw
