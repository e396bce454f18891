#pragma once
#include "engine/math/Vector3.h"
#include "engine/physics/Joint.h"

namespace sw {

/// How a joint lets one axis move.
enum class JointMotion : int {
    Locked,  ///< no motion along (or about) the axis
    Limited, ///< within the axis's limit
    Free,    ///< unconstrained
};

/// A joint with six axes (three linear, three angular) along the body's local axes, each
/// locked, limited or free. Linear limits are ±linearLimit from where the anchors met when the
/// joint was built; angular limits are degrees of this body's turn relative to the connected
/// body (or the world), positive as any positive turn about that axis.
class GenericJoint : public Joint {
    SW_COMPONENT(GenericJoint)
  public:
    /// Metres in this object's local space: where the joint holds this body.
    Vector3 anchor{};
    /// Metres in the connected body's local space (world space without one): where the joint
    /// holds it. Filled in from the current pose when the joint is built, unless
    /// autoConnectedAnchor is false.
    Vector3 connectedAnchor{};
    /// Fill connectedAnchor in from the pose at each (re)connection.
    bool autoConnectedAnchor = true;

    JointMotion xMotion = JointMotion::Free;        ///< along this body's local x
    JointMotion yMotion = JointMotion::Free;        ///< along this body's local y
    JointMotion zMotion = JointMotion::Free;        ///< along this body's local z
    JointMotion angularXMotion = JointMotion::Free; ///< about local x
    JointMotion angularYMotion = JointMotion::Free; ///< about local y
    JointMotion angularZMotion = JointMotion::Free; ///< about local z

    /// Metres each limited linear axis may move either way (a box when several are limited);
    /// negative reads as 0. Changes apply at the next step without rebuilding the joint.
    float linearLimit = 0;
    /// N/m: 0 makes the linear limit hard; above 0 it gives like a spring past the limit (one
    /// too stiff for the step on this body acts as the stiffest the step can carry).
    float linearLimitSpring = 0;
    /// N·s/m: damping of a soft linear limit (ignored while the spring is 0).
    float linearLimitDamper = 0;
    /// 0–1: how much speed a hard linear limit gives back on impact.
    float linearLimitBounciness = 0;

    /// Degrees: the lower end of a limited angular x axis's range.
    float lowAngularXLimit = 0;
    /// Degrees: its upper end.
    float highAngularXLimit = 0;
    /// Degrees either way for a limited angular y axis.
    float angularYLimit = 0;
    /// Degrees either way for a limited angular z axis.
    float angularZLimit = 0;

    /// World position of `anchor` on this body now.
    Vector3 worldAnchor() const;
    /// World position of the point the connected side holds (`connectedAnchor` on the
    /// connected body, or in the world) now.
    Vector3 worldConnectedAnchor() const;
    /// Metres the limited linear axes can still stretch before the limit holds: `linearLimit`
    /// less the distance between the two anchors, never below 0 (a rope lying slack). 0 while
    /// the joint is not built, its body is kinematic or no linear axis is limited.
    float linearSlack() const;
};

} // namespace sw
