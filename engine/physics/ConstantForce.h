#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace sw {

/// Pushes the RigidBody on its object every physics step while enabled; without a body it
/// does nothing.
class ConstantForce : public Component {
    SW_COMPONENT(ConstantForce)
  public:
    /// World space, newtons.
    Vector3 force{};
    /// The body's local axes, newtons.
    Vector3 relativeForce{};
    /// World space, N·m.
    Vector3 torque{};
    /// The body's local axes, N·m.
    Vector3 relativeTorque{};

    void onPhysicsStep() override;
};

} // namespace sw
