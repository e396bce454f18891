/*
 * Advances the car by one step per Move, which poses the models, sets steering, drive and brake
 * torque, caps the velocity and ends with revs, gear, downforce and traction control. The private
 * steps share their results through fields: m_CurrentTorque is trimmed at the end of one Move and
 * spent by ApplyDrive in the next, and m_GearNum and m_GearFactor carry the gearbox over in the
 * same way. onCreate has to run before the first Move, since it finds the body and sets the
 * starting torque. The static functions hold the arithmetic and change no state.
 */
#include "game/car/NewCarController.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sw {

namespace {

// Used before clamping, which alone need not stop a NaN from reaching the torques. An infinite
// input takes the fallback too, so infinite throttle reads 0 and not 1.
float finiteOr(float v, float fallback) {
    return mathf::isFinite(v) ? v : fallback;
}

} // namespace

void NewCarController::describe(TypeBuilder<NewCarController>& t) {
    t.field("colWheels", &NewCarController::colWheels)
        .check(ui_rules::atLeast(0))
        .field("FrontSteerWheels", &NewCarController::FrontSteerWheels)
        .enumField("m_CarDriveType", &NewCarController::m_CarDriveType,
                   {"FrontWheelDrive", "RearWheelDrive", "FourWheelDrive"})
        .field("m_WheelColliders", &NewCarController::m_WheelColliders)
        .field("m_WheelMeshes", &NewCarController::m_WheelMeshes)
        .field("m_CentreOfMassOffset", &NewCarController::m_CentreOfMassOffset)
        .field("m_MaximumSteerAngle", &NewCarController::m_MaximumSteerAngle)
        .field("m_SteerHelper", &NewCarController::m_SteerHelper)
        .check(ui_rules::between(0, 1))
        .field("m_TractionControl", &NewCarController::m_TractionControl)
        .check(ui_rules::between(0, 1))
        .field("m_FullTorqueOverAllWheels", &NewCarController::m_FullTorqueOverAllWheels)
        .check(ui_rules::atLeast(0))
        .field("m_ReverseTorque", &NewCarController::m_ReverseTorque)
        .check(ui_rules::atLeast(0))
        .field("m_MaxHandbrakeTorque", &NewCarController::m_MaxHandbrakeTorque)
        .check(ui_rules::atLeast(0))
        .field("m_Downforce", &NewCarController::m_Downforce)
        .enumField("m_SpeedType", &NewCarController::m_SpeedType, {"MPH", "KPH"})
        .field("m_Topspeed", &NewCarController::m_Topspeed)
        .check(ui_rules::atLeast(0))
        .field("m_RevRangeBoundary", &NewCarController::m_RevRangeBoundary)
        .field("m_SlipLimit", &NewCarController::m_SlipLimit)
        .field("m_BrakeTorque", &NewCarController::m_BrakeTorque)
        .check(ui_rules::atLeast(0))
        .field("steeringWheel", &NewCarController::steeringWheel)
        .optional()
        .state("m_SteerAngle", &NewCarController::m_SteerAngle)
        .state("m_GearNum", &NewCarController::m_GearNum)
        .state("m_GearFactor", &NewCarController::m_GearFactor)
        .state("m_OldRotation", &NewCarController::m_OldRotation)
        .state("m_CurrentTorque", &NewCarController::m_CurrentTorque)
        .state("m_Rigidbody", &NewCarController::m_Rigidbody)
        .state("BrakeInput", &NewCarController::BrakeInput)
        .state("Revs", &NewCarController::Revs)
        .state("AccelInput", &NewCarController::AccelInput)
        .warnings([](const NewCarController& c, std::vector<std::string>& out) { checkWheels(c, out); });
}
SW_REGISTER_COMPONENT(NewCarController)

void NewCarController::checkWheels(const NewCarController& c, std::vector<std::string>& out) {
    // The steering, handbrake and traction steps address slots 0 to 3 by number, so at least four
    // colliders are needed however small colWheels is: 2 still needs 4, while 6 needs 6.
    const std::size_t need = static_cast<std::size_t>(std::max(4, c.colWheels));
    if (c.m_WheelColliders.size() < need)
        out.push_back("m_WheelColliders has " + std::to_string(c.m_WheelColliders.size()) + " of the " +
                      std::to_string(need) + " wheels the car drives; missing slots are skipped");
    // Only the model loop in Move uses the models, so colWheels alone sets their number. A
    // negative value is raised to 0 first, as the cast to an unsigned type would make it huge.
    const std::size_t models = static_cast<std::size_t>(std::max(0, c.colWheels));
    if (c.m_WheelMeshes.size() < models)
        out.push_back("m_WheelMeshes has " + std::to_string(c.m_WheelMeshes.size()) + " of the " +
                      std::to_string(models) + " models colWheels names; wheels past it get no model");
}

void NewCarController::onCreate() {
    Instance = Ref<NewCarController>(this);
    // The body is reached through the wheel in slot 0, so with that slot empty the centre of mass
    // stays as it was.
    if (Wheel* w = collider(0))
        if (RigidBody* b = w->attachedRigidBody()) b->setCenterOfMass(m_CentreOfMassOffset);
    m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
    m_Rigidbody = getComponent<RigidBody>();
    // Stronger traction control starts with less torque: 2500 at strength 0.5 gives 1250, and at
    // strength 1 the car starts from 0 and builds up through AdjustTorque.
    m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
}

// Gives null for an index outside the list as well as for an empty slot. Callers rely on this,
// since colWheels may exceed the list's length, and they test the result before use.
Wheel* NewCarController::collider(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= m_WheelColliders.size()) return nullptr;
    return m_WheelColliders[static_cast<std::size_t>(i)].get();
}

float NewCarController::CurrentSpeed() const {
    const RigidBody* b = m_Rigidbody.get();
    return b ? b->velocity.magnitude() * kMph : 0.0f;
}

float NewCarController::CurveFactor(float factor) {
    return 1 - (1 - factor) * (1 - factor);
}

float NewCarController::ULerp(float from, float to, float value) {
    return (1.0f - value) * from + value * to;
}

// Both bounds come from the gear on entry, so one call moves by one gear at most. With five gears
// a band is 0.2 wide: gear 1 covers 0.2 to 0.4, so f = 0.45 gives gear 2 and f = 0.1 gives gear 0.
// A jump from rest to f = 0.9 takes four calls to reach gear 4, the highest.
int NewCarController::nextGear(int gear, float f) {
    const float band = 1.0f / NoOfGears;
    const float up = band * static_cast<float>(gear + 1);
    const float down = band * static_cast<float>(gear);
    if (gear > 0 && f < down) --gear;
    if (f > up && gear < NoOfGears - 1) ++gear;
    return gear;
}

float NewCarController::gearBandPosition(int gear, float f) {
    const float band = 1.0f / NoOfGears;
    // For example, f = 0.3 in gear 1 lies halfway between 0.2 and 0.4 and gives 0.5.
    return mathf::inverseLerp(band * static_cast<float>(gear), band * static_cast<float>(gear + 1), f);
}

float NewCarController::revsFor(int gear, float gearFactor, float revRangeBoundary) {
    const float g = static_cast<float>(gear) / NoOfGears;
    // The low end of the range rises with the gear, so revs drop less at each later change. With a
    // boundary of 1, gear 1 has g = 0.2 and low = 1 - 0.8 * 0.8 = 0.36, with high = 1; a
    // gearFactor of 0.5 then gives 0.68.
    const float low = ULerp(0, revRangeBoundary, CurveFactor(g));
    const float high = ULerp(revRangeBoundary, 1, g);
    return ULerp(low, high, gearFactor);
}

float NewCarController::adjustedTorque(float current, float forwardSlip, float slipLimit, float tractionControl,
                                       float fullTorque) {
    // Strength 0.5 makes each step 5 N·m. The torque can dip just below zero, as from 3 to -2, but
    // the test on current then sends the next call to the raising branch even if the wheel still
    // slips.
    if (forwardSlip >= slipLimit && current >= 0) return current - 10 * tractionControl;
    return std::min(current + 10 * tractionControl, fullTorque);
}

Vector3 NewCarController::cappedVelocity(const Vector3& v, SpeedType unit, float topSpeed) {
    float factor = 0;
    switch (unit) {
    case SpeedType::MPH:
        factor = kMph;
        break;
    case SpeedType::KPH:
        factor = kKph;
        break;
    default:
        return v;
    }
    const float s = v.magnitude();
    // Keeps the direction and shortens the length, converting the cap back to metres per second:
    // at 200 mph, a speed of 100 m/s (about 224 mph) becomes about 89.4 m/s.
    if (s * factor > topSpeed) return v.normalized() * (topSpeed / factor);
    return v;
}

void NewCarController::Move(float steering, float accel, float footbrake, float handbrake) {
    // The models take the pose the wheels have on entry, before this call changes steering or
    // torque. A wheel without a model is skipped here but still drives and brakes.
    for (int i = 0; i < colWheels; ++i) {
        Wheel* c = collider(i);
        if (!c || static_cast<std::size_t>(i) >= m_WheelMeshes.size()) continue;
        SceneObject* model = m_WheelMeshes[static_cast<std::size_t>(i)].get();
        if (!model) continue;
        Vector3 p;
        Quaternion q;
        c->getWorldPose(p, q);
        model->transform().setPosition(p);
        model->transform().setRotation(q);
    }

    steering = mathf::clamp(finiteOr(steering, 0), -1.0f, 1.0f);
    (void)steering; // the steering wheel steers
    // Throttle and brake keep opposite halves of the range, so a caller may pass one signed pedal
    // value for both: 1 gives accel 1 and footbrake 0, -1 gives accel 0 and footbrake 1. The sign
    // of footbrake is flipped here, and the steps below expect it from 0 to 1.
    accel = mathf::clamp(finiteOr(accel, 0), 0.0f, 1.0f);
    footbrake = -mathf::clamp(finiteOr(footbrake, 0), -1.0f, 0.0f);
    handbrake = mathf::clamp(finiteOr(handbrake, 0), 0.0f, 1.0f);

    AccelInput = accel;
    BrakeInput = footbrake;

    const SteeringWheel* wheel = steeringWheel.get();
    m_SteerAngle = (wheel ? wheel->value() : 0.0f) * m_MaximumSteerAngle;
    for (int i = FrontSteerWheels ? 0 : 2, end = i + 2; i < end; ++i)
        if (Wheel* c = collider(i)) c->steerAngle = m_SteerAngle;

    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();

    // Has to follow ApplyDrive, which writes brakeTorque on these wheels too and would replace the
    // handbrake's value. As handbrake is at most 1, the product with the largest float stays
    // finite.
    if (handbrake > 0)
        for (int i = 2; i < 4; ++i)
            if (Wheel* c = collider(i)) c->brakeTorque = handbrake * m_MaxHandbrakeTorque;

    // The revs are worked out from the gear of the previous step; a gear change made in
    // GearChanging shows in them from the next Move.
    CalculateRevs();
    GearChanging();
    AddDownForce();
    TractionControl();
}

// Turns the velocity by a share of the yaw change since the last grounded step, so the car slides
// less in a bend: a turn of 2 degrees at 0.644 rotates it by about 1.29 degrees. One present wheel
// without ground contact is enough to skip the step, and m_OldRotation then keeps its earlier
// value.
void NewCarController::SteerHelper() {
    for (int i = 0; i < 4; ++i) {
        const Wheel* c = collider(i);
        if (!c) continue;
        WheelHit hit;
        c->getGroundHit(hit);
        // In the air the heading change is not the road's doing.
        if (hit.normal == Vector3::zero()) return;
    }
    const float yaw = transform().eulerAngles().y;
    // Where the yaw angle wraps around, a small turn reads as a jump of nearly 360 degrees. The
    // limit keeps such a jump from swinging the velocity.
    if (std::fabs(m_OldRotation - yaw) < 10.0f)
        if (RigidBody* b = m_Rigidbody.get())
            b->setVelocity(Quaternion::angleAxis((yaw - m_OldRotation) * m_SteerHelper, Vector3::up()) * b->velocity);
    m_OldRotation = yaw;
}

void NewCarController::ApplyDrive(float accel, float footbrake) {
    auto motor = [this](int i, float torque) {
        if (Wheel* c = collider(i)) c->motorTorque = torque;
    };
    // A driven pair gets half the torque per wheel, and four-wheel drive a quarter: 1250 at full
    // throttle gives 625 or 312.5 each. The quarter is fixed and does not follow colWheels.
    switch (m_CarDriveType) {
    case CarDriveType::FrontWheelDrive:
        motor(0, m_CurrentTorque * 0.5f * accel);
        motor(1, m_CurrentTorque * 0.5f * accel);
        break;
    case CarDriveType::RearWheelDrive:
        motor(2, m_CurrentTorque * 0.5f * accel);
        motor(3, m_CurrentTorque * 0.5f * accel);
        break;
    case CarDriveType::FourWheelDrive:
        for (int i = 0; i < colWheels; ++i)
            motor(i, m_CurrentTorque * 0.25f * accel);
        break;
    }

    bool forward = false;
    if (const RigidBody* b = m_Rigidbody.get())
        forward = CurrentSpeed() > 5 && Vector3::angle(transform().forward(), b->velocity) < 50.0f;
    // Runs after the motor torques are set because reversing overwrites them. With the default
    // torques, a footbrake of 0.5 brakes each wheel with 10000 N·m while the car rolls forward,
    // and otherwise drives it backwards with 250 N·m.
    for (int i = 0; i < colWheels; ++i) {
        Wheel* c = collider(i);
        if (!c) continue;
        if (forward) {
            c->brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0) {
            c->brakeTorque = 0;
            c->motorTorque = -m_ReverseTorque * footbrake;
        }
    }
}

void NewCarController::CapSpeed() {
    RigidBody* b = m_Rigidbody.get();
    if (!b) return;
    const Vector3 v = cappedVelocity(b->velocity, m_SpeedType, m_Topspeed);
    if (!(v == b->velocity)) b->setVelocity(v);
}

float NewCarController::speedFraction() const {
    // A top speed of 0 would divide by zero: the gearbox then stays in first.
    return m_Topspeed > 0 ? std::fabs(CurrentSpeed() / m_Topspeed) : 0.0f;
}

void NewCarController::GearChanging() {
    m_GearNum = nextGear(m_GearNum, speedFraction());
}

void NewCarController::CalculateGearFactor() {
    const float target = gearBandPosition(m_GearNum, speedFraction());
    // Closes part of the gap per call, so the revs glide through a gear change; a delta of 0.02
    // closes a tenth.
    m_GearFactor = mathf::lerp(m_GearFactor, target, Time::delta() * 5);
}

void NewCarController::CalculateRevs() {
    CalculateGearFactor();
    Revs = revsFor(m_GearNum, m_GearFactor, m_RevRangeBoundary);
}

void NewCarController::AddDownForce() {
    Wheel* c = collider(0);
    RigidBody* b = c ? c->attachedRigidBody() : nullptr;
    if (!b) return;
    // The force acts along the body's own down axis, so it tilts with the car. At 20 m/s and a
    // factor of 100 it is 2000 N.
    b->addForce(-b->transform().up() * (m_Downforce * b->velocity.magnitude()));
}

void NewCarController::TractionControl() {
    auto look = [this](int i) {
        const Wheel* c = collider(i);
        if (!c) return;
        WheelHit hit;
        c->getGroundHit(hit);
        // Each look changes the one shared torque, so the changes add up: four gripping wheels at
        // strength 0.5 raise it by up to 20 N·m per Move.
        AdjustTorque(hit.forwardSlip);
    };
    switch (m_CarDriveType) {
    case CarDriveType::FourWheelDrive:
        for (int i = 0; i < 4; ++i)
            look(i);
        break;
    case CarDriveType::RearWheelDrive:
        look(2);
        look(3);
        break;
    case CarDriveType::FrontWheelDrive:
        look(0);
        look(1);
        break;
    }
}

void NewCarController::AdjustTorque(float forwardSlip) {
    m_CurrentTorque =
        adjustedTorque(m_CurrentTorque, forwardSlip, m_SlipLimit, m_TractionControl, m_FullTorqueOverAllWheels);
}

} // namespace sw
