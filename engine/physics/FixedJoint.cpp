/*
 * Registers a joint with no fields beyond those describeCommon adds.
 */
#include "engine/physics/FixedJoint.h"

namespace sw {

void FixedJoint::describe(TypeBuilder<FixedJoint>& t) {
    describeCommon(t);
}
SW_REGISTER_COMPONENT(FixedJoint)

} // namespace sw
