#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/WheelModel.h"
#include "engine/scene/Component.h"

namespace sw {

class Collider;
class RigidBody;

namespace physics_detail {
class VehicleSystem;
}

/// Where a wheel touches the ground, as of the last physics step.
struct WheelHit {
    Vector3 point;          ///< world space, metres
    Vector3 normal;         ///< world space, unit
    Vector3 forwardDir;     ///< world space, unit: the wheel's rolling direction on the ground
    Vector3 sidewaysDir;    ///< world space, unit: the wheel's right on the ground
    float forwardSlip = 0;  ///< see wheelmodel::forwardSlip; positive while spinning faster than rolling
    float sidewaysSlip = 0; ///< see wheelmodel::sidewaysSlip; positive while sliding to the right
    float force = 0;        ///< newtons the suspension pushed with
    Collider* collider = nullptr;
};

/// A raycast wheel on a child object of a RigidBody (or on the body's own object). Its ray
/// starts at the object's position + `center` and points down the body's −y over
/// suspensionDistance + radius. Positive motorTorque drives toward the body's +z, rpm is
/// positive when rolling forward, brake torque opposes the spin, steerAngle turns about the
/// body's +y like any positive yaw. At rest the suspension sits at targetPosition. Lengths
/// scale with the object's world scale (y). Fields take effect at the next physics step.
class Wheel : public Component {
    SW_COMPONENT(Wheel)
  public:
    /// kg: spin inertia is mass · radius² / 2.
    float mass = 20;
    /// Metres (local units), > 0.
    float radius = 0.5f;
    /// N·m·s: spin lost to the axle per rad/s.
    float wheelDampingRate = 0.25f;
    /// Metres (local units) of suspension travel, ≥ 0.
    float suspensionDistance = 0.3f;
    /// Object-local offset of the suspension's top, metres (local units).
    Vector3 center{};
    /// N/m.
    float spring = 35000;
    /// N·s/m.
    float damper = 4500;
    /// 0–1 of the travel where the wheel rests: 0 fully extended, 1 fully compressed.
    float targetPosition = 0.5f;

    /// Forward (rolling) friction curve, see FrictionCurve: slip where grip peaks.
    float forwardExtremumSlip = 0.4f;
    /// Friction coefficient at the peak.
    float forwardExtremumValue = 1;
    /// Slip from which the grip stays at the asymptote.
    float forwardAsymptoteSlip = 0.8f;
    /// Friction coefficient of a sliding tyre.
    float forwardAsymptoteValue = 0.5f;
    /// Scales the whole forward curve (0 is ice).
    float forwardStiffness = 1;
    /// Sideways friction curve, as the forward one: slip where grip peaks.
    float sidewaysExtremumSlip = 0.2f;
    /// Friction coefficient at the peak.
    float sidewaysExtremumValue = 1;
    /// Slip from which the grip stays at the asymptote.
    float sidewaysAsymptoteSlip = 0.5f;
    /// Friction coefficient of a sliding tyre.
    float sidewaysAsymptoteValue = 0.75f;
    /// Scales the whole sideways curve.
    float sidewaysStiffness = 1;

    /// N·m on the axle; positive drives toward the body's +z.
    float motorTorque = 0;
    /// N·m opposing the spin, ≥ 0.
    float brakeTorque = 0;
    /// Degrees about the body's +y.
    float steerAngle = 0;

    // ---- read by the game -------------------------------------------------------------------
    /// Revolutions per minute, positive rolling toward the body's +z.
    float rpm() const { return rpm_; }
    /// Touching the ground in the last step.
    bool isGrounded() const { return grounded_; }
    /// The last step's ground contact; false (and `out` zeroed) when airborne.
    bool getGroundHit(WheelHit& out) const;
    /// World position and rotation of the wheel (suspension travel, steer and spin applied),
    /// for wheel meshes. Rotation: the body's, yawed by steerAngle, turned about x by the spin.
    void getWorldPose(Vector3& position, Quaternion& rotation) const;
    /// The body this wheel acts on (the nearest RigidBody on its object or above), or nullptr.
    RigidBody* attachedRigidBody() const;
    /// kg of the body this wheel carried at rest in the last step.
    float sprungMass() const { return sprungMass_; }
    /// The forward friction fields as a curve, and back.
    FrictionCurve forwardFriction() const;
    void setForwardFriction(const FrictionCurve& c);
    /// The sideways friction fields as a curve, and back.
    FrictionCurve sidewaysFriction() const;
    void setSidewaysFriction(const FrictionCurve& c);

    /// A car-sized wheel: 0.5 m radius, 0.3 m of travel.
    Wheel() = default;
    /// A copy has the source's fields but no simulation state.
    Wheel(const Wheel& o);
    /// Leaves the world's wheels if still there.
    ~Wheel() override;
    /// Joins the world's wheels; acts from the next physics step.
    void onEnable() override;
    /// Leaves them: no more forces, and it reads as airborne.
    void onDisable() override;

  private:
    friend class physics_detail::VehicleSystem;

    // Simulation state, written every step by the vehicle system.
    float spin_ = 0;      // rad/s
    float spinAngle_ = 0; // degrees in [0, 360)
    float rpm_ = 0;
    bool grounded_ = false;
    float extension_ = 0;   // metres below the suspension top, world units
    float compression_ = 0; // 0–1 of the travel
    Vector3 hitPoint_{}, hitNormal_{}, forwardDir_{}, sidewaysDir_{};
    float forwardSlip_ = 0, sidewaysSlip_ = 0, hitForce_ = 0;
    Ref<Collider> hitCollider_;
    float sprungMass_ = 0;
    // The last ray cast, and how many steps since it found nothing and was not cast again.
    Vector3 castFrom_{}, castTo_{};
    bool castMissed_ = false;
    int castsSkipped_ = 0;
    // Inputs seen at the last step, so a change wakes a sleeping body.
    float lastMotor_ = 0, lastBrake_ = 0, lastSteer_ = 0;
    bool loggedBad_ = false;
    physics_detail::VehicleSystem* system_ = nullptr;
};

} // namespace sw
