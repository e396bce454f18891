#pragma once
// The arcade car: one Move call a step turns throttle, brake and handbrake into wheel
// torques, with a steer helper, a speed cap, downforce, traction control and a simulated
// gearbox on top of the raycast wheels. Steering comes from the on-screen steering wheel.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/SteeringWheel.h"

#include <string>
#include <vector>

namespace sw {

/// Which wheels are driven (and watched by traction control).
enum class CarDriveType : int { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };
/// Unit of the top speed.
enum class SpeedType : int { MPH = 0, KPH = 1 };

/// Drives a body on four wheels. Slots 0 and 1 are the front pair, 2 and 3 the rear pair;
/// the model list pairs with the collider list by index. Missing slots are skipped.
class NewCarController : public Component {
    SW_COMPONENT(NewCarController)
  public:
    /// Miles per hour per metre per second.
    static constexpr float kMph = 2.2369363f;
    /// Kilometres per hour per metre per second.
    static constexpr float kKph = 3.6f;

    /// The car created last; null once it is gone.
    static inline Ref<NewCarController> Instance;

    /// Wheel slots the model, four-wheel-drive and braking loops run over.
    int colWheels = 4;
    /// True: slots 0 and 1 steer; false: slots 2 and 3.
    bool FrontSteerWheels = true;
    CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
    /// The physics wheels, front pair first.
    std::vector<Ref<Wheel>> m_WheelColliders = std::vector<Ref<Wheel>>(4);
    /// The visible wheel models, paired by index.
    std::vector<Ref<SceneObject>> m_WheelMeshes = std::vector<Ref<SceneObject>>(4);
    /// Centre of mass, metres in the body's local axes.
    Vector3 m_CentreOfMassOffset{};
    /// Degrees at full steering-wheel deflection.
    float m_MaximumSteerAngle = 25;
    /// Share of the heading change passed on to the velocity, 0–1.
    float m_SteerHelper = 0.644f;
    /// Traction-control strength, 0–1; also sets the starting torque.
    float m_TractionControl = 0.5f;
    /// N·m: the highest drive torque, shared over the driven wheels.
    float m_FullTorqueOverAllWheels = 2500;
    /// N·m per wheel when reversing at full brake input.
    float m_ReverseTorque = 500;
    /// N·m per rear wheel at full handbrake; the largest finite float once created.
    float m_MaxHandbrakeTorque = 0;
    /// Newtons of downforce per metre per second.
    float m_Downforce = 100;
    SpeedType m_SpeedType = SpeedType::MPH;
    /// Speed cap in the unit of m_SpeedType (≥ 0).
    float m_Topspeed = 200;
    /// Simulated gears.
    static constexpr int NoOfGears = 5;
    /// Revolution-curve boundary.
    float m_RevRangeBoundary = 1;
    /// Forward slip from which traction control trims the torque.
    float m_SlipLimit = 0.3f;
    /// N·m of foot brake per wheel at full brake input.
    float m_BrakeTorque = 20000;
    /// The on-screen steering wheel read for the steer angle; unset steers nothing.
    Ref<SteeringWheel> steeringWheel;

    /// Degrees written in the last Move.
    float CurrentSteerAngle() const { return m_SteerAngle; }
    /// The body's speed in miles per hour, whatever m_SpeedType says.
    float CurrentSpeed() const;
    float MaxSpeed() const { return m_Topspeed; }
    /// Simulated engine revolutions, 0–1.
    float revs() const { return Revs; }
    float accelInput() const { return AccelInput; }
    float brakeInput() const { return BrakeInput; }
    int gear() const { return m_GearNum; }
    float currentTorque() const { return m_CurrentTorque; }

    /// One drive step. accel in [0, 1], footbrake in [−1, 0] (−1: full brake, or reverse
    /// below 5 mph), handbrake in [0, 1]; values outside are clamped, non-numbers read 0.
    /// `steering` is clamped but unused: the steering wheel steers.
    void Move(float steering, float accel, float footbrake, float handbrake);

    // ---- pure steps, shared with the tests ----------------------------------------------
    /// 1 − (1 − factor)².
    static float CurveFactor(float factor);
    /// (1 − value) · from + value · to, unclamped.
    static float ULerp(float from, float to, float value);
    /// The gear after one change at most, for f = |speed / top speed|.
    static int nextGear(int gear, float f);
    /// Where f lies in the gear's band, 0–1.
    static float gearBandPosition(int gear, float f);
    /// Revs for a gear and its smoothed band position.
    static float revsFor(int gear, float gearFactor, float revRangeBoundary);
    /// The drive torque after one traction-control look at a wheel.
    static float adjustedTorque(float current, float forwardSlip, float slipLimit, float tractionControl,
                                float fullTorque);
    /// The velocity after the speed cap.
    static Vector3 cappedVelocity(const Vector3& v, SpeedType unit, float topSpeed);

    /// Level-data check: wheel lists shorter than the slots the steps address.
    static void checkWheels(const NewCarController& c, std::vector<std::string>& out);

    /// Publishes Instance, sets the centre of mass and the starting torque.
    void onCreate() override;

  private:
    Wheel* collider(int i) const;
    void SteerHelper();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void CalculateRevs();
    void CalculateGearFactor();
    void GearChanging();
    void AddDownForce();
    void TractionControl();
    void AdjustTorque(float forwardSlip);
    /// |CurrentSpeed / m_Topspeed|; 0 when there is no top speed.
    float speedFraction() const;

    float m_SteerAngle = 0;
    int m_GearNum = 0;
    float m_GearFactor = 0;
    float m_OldRotation = 0;
    float m_CurrentTorque = 0;
    Ref<RigidBody> m_Rigidbody;
    float BrakeInput = 0;
    float Revs = 0;
    float AccelInput = 0;
};

} // namespace sw
