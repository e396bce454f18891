#pragma once
// The hook block's own component: turns the crane's cable length into the joint's limit.
#include "engine/scene/Component.h"
#include "game/carrier/ComponentCache.h"

namespace sw {

class ConstantForce;
class CraneController;
class GenericJoint;

/// On the hook block; applies the crane's limitHook to the GenericJoint on the same object.
class HookCrane : public Component {
    SW_COMPONENT(HookCrane)
  public:
    /// The crane whose limitHook is the cable length.
    Ref<CraneController> craneControllerScript;

    /// Joint linear limit ← limitHook (units; negative acts as 0), bounciness 0; then Imp.
    void UpDownHook();
    /// The ConstantForce on this object pushes (0, 0.01, 0) newtons, world space.
    void Imp();
    /// Turning the hook is not bound to anything.
    void RotationHook() {}

  private:
    ComponentCache<GenericJoint> joint_;
    ComponentCache<ConstantForce> force_;
};

} // namespace sw
