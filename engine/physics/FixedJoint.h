#pragma once
#include "engine/physics/Joint.h"

namespace sw {

/// Holds its object's body rigidly to the connected body (or the world) in the pose the two
/// had when the joint was built.
class FixedJoint : public Joint {
    SW_COMPONENT(FixedJoint)
};

} // namespace sw
