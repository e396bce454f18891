/*
 * Turns the settings of wheel components into forces on their rigid bodies, by ray casts and an
 * iterative contact solve. Enabled wheels register with a per-world system, which groups them by
 * body and, before the physics solver steps, casts a ray down from each mount, predicts the
 * bodies' velocities and solves suspension, sideways grip and rolling together. The accumulated
 * impulses reach Bullet as forces over the step. Slip and spin are written back to the wheels, and
 * the next step starts from them, so the solve carries state between steps. The component side
 * declares fields, registers and unregisters, and reads the stored results.
 */
#include "engine/physics/Wheel.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace sw::physics_detail {

namespace {

// Gauss-Seidel passes over a vehicle's wheels each step: enough for four to eight wheels
// sharing one body to agree on a slope with the brakes held.
constexpr int kIterations = 8;
// Share of a bottomed-out suspension's overlap pushed out per step.
constexpr float kBumpStopErp = 0.2f;
// Spin inertia never drops below this (kg·m²), so a massless wheel still has a spin to solve.
constexpr float kMinInertia = 1e-3f;
// A wheel whose last ray found nothing and whose ray has moved less than this (metres) since
// that cast skips it, for at most kMaxSkippedCasts steps in a row: a machine standing on its
// outriggers holds its wheels in the air and nearly still, and anything that moves under one
// is still found within a few steps.
constexpr float kStillRay = 1e-3f;
// With 3, a still airborne wheel that casts and misses on step 1 skips steps 2, 3 and 4 and casts
// again on step 5.
constexpr int kMaxSkippedCasts = 3;
// rad/s: no wheel spins faster (some 19,000 rpm), so an absurd torque cannot run the spin off
// to infinity.
constexpr float kMaxSpin = 2000;

/// A body's velocities as the step will see them, and the impulses the wheels put on it.
struct SolverBody {
    btRigidBody* body = nullptr;
    btVector3 v{0, 0, 0}, w{0, 0, 0};
    btVector3 com{0, 0, 0};
    // Zero marks a body the wheels can't move: invEffective then returns 0 and apply does nothing.
    btScalar invMass = 0;
    btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
    btMatrix3x3 invInertia = btMatrix3x3::getIdentity();
    // Running totals of what apply added, the angular one taken about com. The end of solveGroup
    // divides them by dt to get force and torque.
    btVector3 impulse{0, 0, 0}, angularImpulse{0, 0, 0};

    btVector3 velocityAt(const btVector3& p) const { return v + w.cross(p - com); }
    /// Inverse effective mass at world point `p` along unit `dir`.
    btScalar invEffective(const btVector3& p, const btVector3& dir) const {
        if (invMass == 0) return 0;
        const btVector3 rc = (p - com).cross(dir);
        // Speed gained at p along dir per unit of impulse along dir. A push through the centre of
        // a free 1000 kg body gives 0.001; off the centre, the rotation term adds to it. The
        // factors must be used as in apply, or the impulses solved from this value would miss
        // their target speed.
        return invMass * dir.dot(dir * linearFactor) + rc.dot(invInertia * (rc * angularFactor));
    }
    void apply(const btVector3& p, const btVector3& j) {
        if (invMass == 0) return;
        const btVector3 ang = (p - com).cross(j);
        // Velocities change at once, so the next row or wheel in the same pass already sees this
        // push.
        v += j * linearFactor * invMass;
        w += invInertia * (ang * angularFactor);
        // The totals stay unscaled by the linear and angular factors, because Bullet applies those
        // itself when it is given a force or torque.
        impulse += j;
        angularImpulse += ang;
    }
};

/// What a step works out for one wheel before handing it back.
struct WheelWork {
    bool active = false; // usable parameters
    bool grounded = false;
    btVector3 point{0, 0, 0}, normal{0, 1, 0}, fwd{0, 0, 1}, side{1, 0, 0};
    // Compression stays within 0..travel; penetration is how far the ground reaches past the fully
    // compressed wheel, which the bump stop handles. Both are in world metres, with the object's
    // scale applied.
    float radius = 0, travel = 0, compression = 0, penetration = 0;
    // spin0 is the spin after motor, damping and, in the air, brakes, before the ground acts; spin
    // is the result of the latest pass.
    float inertia = 1, spin0 = 0, spin = 0;
    wheelmodel::SuspensionRow row;
    float load = 0, bump = 0;   // suspension and bump-stop impulses, N·s
    float gripF = 0, gripS = 0; // friction coefficients available this step
    FrictionCurve sideCurve;
    // Totals over the passes, not increments: the limits hold for the total, so a later pass may
    // take back part of an earlier push.
    float tyreF = 0, tyreS = 0, brake = 0; // accumulated friction impulses
    float brakeLimit = 0;
    int ground = -1;                                                  // solver body of a dynamic ground, or −1
    btVector3 groundV{0, 0, 0}, groundW{0, 0, 0}, groundCom{0, 0, 0}; // non-dynamic ground motion
    float shareX = 0, shareZ = 0, share = 0;
    Collider* collider = nullptr;
};

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

btVector3 safeNormalized(const btVector3& v, const btVector3& fallback) {
    const btScalar len = v.length();
    // A NaN length fails the first comparison and an infinite one the second, so both end up at
    // the fallback, as do vectors too short to have a usable direction.
    return len > btScalar(1e-6) && std::isfinite(len) ? v / len : fallback;
}

/// The body's velocities after this step's forces and gravity, before any contact: what the
/// wheels have to work against, so a held car does not creep by a step of gravity each step.
void predict(SolverBody& sb, btRigidBody& body, float dt) {
    sb.body = &body;
    sb.com = body.getCenterOfMassPosition();
    sb.invMass = body.getInvMass();
    sb.linearFactor = body.getLinearFactor();
    sb.angularFactor = body.getAngularFactor();
    sb.invInertia = body.getInvInertiaTensorWorld();
    sb.impulse.setZero();
    sb.angularImpulse.setZero();
    sb.v = body.getLinearVelocity();
    sb.w = body.getAngularVelocity();
    if (sb.invMass == 0) return;
    // Damping leaves this share of the velocity after dt: 0.1 over 0.02 s keeps 0.9^0.02, about
    // 0.998.
    const btScalar keepV = btPow(btScalar(1) - body.getLinearDamping(), dt);
    const btScalar keepW = btPow(btScalar(1) - body.getAngularDamping(), dt);
    // The world adds gravity as a force inside the step; the body's gravity is zero without it.
    const btVector3 force = body.getTotalForce() + body.getGravity() / sb.invMass * sb.linearFactor;
    // Gravity was turned from an acceleration into a force above, and invMass turns it back here.
    // With no other force, 9.81 m/s² over 0.02 s adds about 0.196 m/s downwards, whatever the
    // mass.
    sb.v = sb.v * keepV + force * sb.invMass * dt;
    sb.w = sb.w * keepW + sb.invInertia * body.getTotalTorque() * dt;
}

} // namespace

/// Every wheel of one world, solved per body right before the solver steps.
class VehicleSystem final : public StepListener, public BodyListener, public PerWorld<VehicleSystem> {
  public:
    void add(Wheel* w) {
        wheels_.push_back(w);
        dirty_ = true;
    }
    void remove(Wheel* w) {
        wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
        // ordered_ still holds the removed pointer at this point. The flag makes beforeSolve
        // rebuild the groups before it reads them, so it must be set on every change to wheels_.
        dirty_ = true;
    }

    void beforeSolve(float dt) override {
        // Regrouping waits until here, so a burst of wheels or bodies coming and going costs one
        // rebuild.
        if (dirty_) regroup();
        for (const Group& g : groups_)
            solveGroup(g, dt);
    }

    // The three listener calls just mark the groups stale; the bodies are looked up again at the
    // next step, when the change is complete.
    void bodyChanged(RigidBody&, btRigidBody&) override { dirty_ = true; }
    void bodyRemoving(RigidBody&, btRigidBody&) override { dirty_ = true; }
    void worldClearing() override { dirty_ = true; }

  private:
    struct Group {
        Ref<RigidBody> body;
        // A slice of ordered_: the group's wheels are ordered_[first] up to ordered_[first + count
        // - 1].
        int first = 0, count = 0;
    };

    friend class PerWorld<VehicleSystem>;
    explicit VehicleSystem(PhysicsWorld& world) : world_(world) {
        addStepListener(world_, this);
        addBodyListener(world_, this);
    }
    ~VehicleSystem() override {
        removeStepListener(world_, this);
        removeBodyListener(world_, this);
    }

    /// Wheels grouped by body, bodies in the order their first wheel registered, wheels in
    /// registration order: the same scene gives the same order every run.
    void regroup() {
        dirty_ = false;
        groups_.clear();
        ordered_.clear();
        std::vector<RigidBody*> bodyOf(wheels_.size());
        for (std::size_t i = 0; i < wheels_.size(); ++i)
            bodyOf[i] = wheels_[i]->attachedRigidBody();
        std::vector<bool> taken(wheels_.size(), false);
        for (std::size_t i = 0; i < wheels_.size(); ++i) {
            if (taken[i]) continue;
            Group g;
            g.body = bodyOf[i];
            g.first = static_cast<int>(ordered_.size());
            // Wheels a, b, c on bodies X, Y, X give ordered_ = a, c, b with the slices X (0, 2)
            // and Y (2, 1). Wheels without a body compare equal on null and share one group, which
            // solveGroup treats as airborne.
            for (std::size_t k = i; k < wheels_.size(); ++k)
                if (!taken[k] && bodyOf[k] == bodyOf[i]) {
                    taken[k] = true;
                    ordered_.push_back(wheels_[k]);
                }
            g.count = static_cast<int>(ordered_.size()) - g.first;
            groups_.push_back(g);
        }
        std::size_t largest = 0;
        for (const Group& g : groups_)
            largest = std::max(largest, static_cast<std::size_t>(g.count));
        // Groups are solved one after another and reuse the same scratch arrays, so the largest
        // group sets their size.
        work_.assign(largest, WheelWork{});
        // One slot for the vehicle and one for each wheel, since a wheel stands on at most one
        // dynamic body. That is the bound that keeps bodyCount inside the array in solveGroup.
        bodies_.assign(largest + 1, SolverBody{});
        xs_.assign(largest, 0.0f);
        zs_.assign(largest, 0.0f);
        shares_.assign(largest, 0.0f);
    }

    void solveGroup(const Group& g, float dt);
    void airborne(Wheel& w, float travel);
    /// The ground under any wheel (as last seen) moves or was moved this step.
    bool groundMoves(Wheel* const* wheels, int n) const;

    PhysicsWorld& world_;
    std::vector<Wheel*> wheels_;  // registration order
    std::vector<Wheel*> ordered_; // grouped by body
    std::vector<Group> groups_;
    std::vector<WheelWork> work_;
    std::vector<SolverBody> bodies_; // [0] the vehicle, then dynamic grounds
    std::vector<float> xs_, zs_, shares_;
    bool dirty_ = true;
};

// Works from the hit colliders stored by the last step that cast rays, because a sleeping vehicle
// casts none. Wheels that were in the air or whose collider has gone are passed over.
bool VehicleSystem::groundMoves(Wheel* const* wheels, int n) const {
    for (int i = 0; i < n; ++i) {
        const Wheel& w = *wheels[i];
        if (!w.grounded_) continue;
        const Collider* c = w.hitCollider_.get();
        const btCollisionObject* ground = c ? collisionObjectOf(*c) : nullptr;
        if (!ground) continue;
        if (movedThisStep(ground)) return true;
        if (const btRigidBody* other = btRigidBody::upcast(ground); other && other->isActive())
            if (!other->getLinearVelocity().fuzzyZero() || !other->getAngularVelocity().fuzzyZero()) return true;
    }
    return false;
}

// Leaves the wheel hanging at full travel with its contact results cleared. Spin is left alone, so
// a wheel that lifts off keeps turning.
void VehicleSystem::airborne(Wheel& w, float travel) {
    w.grounded_ = false;
    w.extension_ = travel;
    w.compression_ = 0;
    w.hitPoint_ = w.hitNormal_ = w.forwardDir_ = w.sidewaysDir_ = Vector3{};
    w.forwardSlip_ = w.sidewaysSlip_ = w.hitForce_ = 0;
    w.hitCollider_.reset();
}

void VehicleSystem::solveGroup(const Group& group, float dt) {
    Wheel* const* wheels = ordered_.data() + group.first;
    const int n = group.count;
    RigidBody* rb = group.body.get();
    btRigidBody* body = rb ? bulletBody(*rb) : nullptr;

    for (int i = 0; i < n; ++i) {
        Wheel& w = *wheels[i];
        WheelWork& k = work_[i];
        k = WheelWork{};
        // The absolute value lets a mirrored object keep a positive radius. At scale 2, a radius
        // of 0.35 and a travel of 0.2 become 0.7 and 0.4.
        const float scale = std::fabs(finiteOr(w.transform().lossyScale().y, 1.0f));
        k.radius = finiteOr(w.radius, 0) * scale;
        k.travel = std::max(0.0f, finiteOr(w.suspensionDistance, 0)) * scale;
        k.active = k.radius > 0 && std::isfinite(w.mass) && w.center.isFinite() && scale > 0;
        if (!k.active && !w.loggedBad_) {
            Log::warning("Wheel on " + w.object().path() + ": radius, mass or center unusable; the wheel does nothing");
            // The torque warning further down shares this flag, so whichever of the two comes
            // first silences the other.
            w.loggedBad_ = true;
        }
    }
    if (!body) {
        for (int i = 0; i < n; ++i)
            airborne(*wheels[i], work_[i].travel);
        return;
    }

    const btTransform bodyFrame = body->getWorldTransform();
    // Takes the body frame's placement within the object back out, so that up, forward and right
    // are the object's axes even where the body's frame is turned against them.
    const btMatrix3x3 axes = (bodyFrame * bodyFrameInObject(*rb).inverse()).getBasis();
    const btVector3 up = axes.getColumn(1), bodyFwd = axes.getColumn(2), bodyRight = axes.getColumn(0);
    const Transform& bodyTransform = rb->transform();
    const bool dynamic = !body->isStaticOrKinematicObject() && body->getInvMass() > 0;

    // What the driver asks of each wheel; a change wakes a sleeping body.
    bool inputsChanged = false;
    // A net drive on any wheel keeps the body awake: a slow start under a steady throttle
    // must not fall asleep before it picks up speed.
    bool driving = false;
    // Slot 0 belongs to the vehicle and is filled after the ray casts; dynamic grounds found by
    // the rays take slots from 1 on.
    int bodyCount = 1;
    for (int i = 0; i < n; ++i) {
        Wheel& w = *wheels[i];
        WheelWork& k = work_[i];
        const float motor = finiteOr(w.motorTorque, 0), brake = std::max(0.0f, finiteOr(w.brakeTorque, 0));
        const float steer = finiteOr(w.steerAngle, 0);
        if ((motor != w.motorTorque || steer != w.steerAngle || !std::isfinite(w.brakeTorque)) && !w.loggedBad_) {
            Log::warning("Wheel on " + w.object().path() + ": non-finite torque or steer angle read as 0");
            w.loggedBad_ = true;
        }
        if (motor != w.lastMotor_ || brake != w.lastBrake_ || steer != w.lastSteer_) inputsChanged = true;
        // A motor of 300 N·m against a brake of 200 counts as driving; against a brake of 300 it
        // doesn't, and the body may fall asleep.
        if (std::fabs(motor) > brake) driving = true;
        // The cleaned values are stored, not the raw ones: a NaN kept here would differ from
        // itself at the next comparison and wake the body every step.
        w.lastMotor_ = motor;
        w.lastBrake_ = brake;
        w.lastSteer_ = steer;
        k.brakeLimit = brake * dt;
        // Half m·r², a solid disc: 20 kg at a radius of 0.35 m gives 1.225 kg·m². The floor also
        // keeps the divisions by inertia below finite.
        k.inertia = std::max(kMinInertia, 0.5f * std::max(0.0f, w.mass) * k.radius * k.radius);
        k.spin0 = finiteOr(w.spin_, 0);
        if (!k.active) airborne(w, k.travel);
    }
    // A sleeping vehicle casts no rays and solves nothing until something wakes it: the
    // driver, or the ground it stood on when it fell asleep moving or being moved.
    if (dynamic && !body->isActive()) {
        // Returning here leaves the wheels' last contact results in place, and groundMoves depends
        // on them in the following steps.
        if (!inputsChanged && !driving && !groundMoves(wheels, n)) return;
        body->activate(true);
    }
    for (int i = 0; i < n; ++i) {
        Wheel& w = *wheels[i];
        WheelWork& k = work_[i];
        if (!k.active) continue;
        const float steer = w.lastSteer_;
        // The scene transforms give the wheel's place relative to the object, and the body's own
        // pose then carries it into the world, so the ray starts from where the physics has the
        // body.
        const Vector3 objectLocal = bodyTransform.inverseTransformPoint(w.transform().transformPoint(w.center));
        const btVector3 mountInBody = localPointToBody(*rb, objectLocal);
        const btVector3 mount = bodyFrame * mountInBody;
        k.shareX = static_cast<float>(mountInBody.x());
        k.shareZ = static_cast<float>(mountInBody.z());
        const btScalar steerRad = steer * mathf::kDeg2Rad;
        // A positive angle turns the wheel to the right: at 90 degrees, forward becomes bodyRight.
        const btVector3 fwd = bodyFwd * btCos(steerRad) + bodyRight * btSin(steerRad);
        BulletHit hit;
        const Vector3 from = fromBt(mount), to = fromBt(mount - up * (k.travel + k.radius));
        // Both ends are compared with the last ray really cast, not with the previous step's, so a
        // slow drift adds up and ends the skipping once it reaches kStillRay.
        if (w.castMissed_ && w.castsSkipped_ < kMaxSkippedCasts &&
            (from - w.castFrom_).sqrMagnitude() < kStillRay * kStillRay &&
            (to - w.castTo_).sqrMagnitude() < kStillRay * kStillRay) {
            ++w.castsSkipped_;
            airborne(w, k.travel);
            continue;
        }
        w.castFrom_ = from;
        w.castTo_ = to;
        w.castsSkipped_ = 0;
        // A hit with an unusable normal counts as a miss, since the whole contact frame is built
        // from that normal.
        w.castMissed_ = !raycastIgnoring(world_, from, to, rb, hit) || !hit.normal.isFinite();
        if (w.castMissed_) {
            airborne(w, k.travel);
            continue;
        }
        k.grounded = true;
        k.point = toBt(hit.point);
        k.normal = safeNormalized(toBt(hit.normal), up);
        // Forward is laid into the contact plane, so rolling and sideways forces don't lift or
        // press the wheel. If the steered direction points along the normal, nothing is left of it
        // and the body's forward stands in.
        k.fwd = safeNormalized(fwd - k.normal * k.normal.dot(fwd), bodyFwd);
        k.side = k.normal.cross(k.fwd);
        // With radius 0.35 and travel 0.2, a hit at 0.45 gives extension 0.1, compression 0.1 and
        // no penetration. A hit at 0.30 gives extension 0, compression 0.2 and penetration 0.05.
        const float extension = mathf::clamp(hit.distance - k.radius, 0.0f, k.travel);
        k.compression = k.travel - extension;
        k.penetration = std::max(0.0f, k.radius - hit.distance);
        k.collider = hit.collider;
        w.extension_ = extension;
        w.grounded_ = true;
        // A wheel without travel reads as fully compressed while grounded, which avoids dividing
        // by zero.
        w.compression_ = k.travel > 0 ? k.compression / k.travel : 1.0f;
        w.hitPoint_ = hit.point;
        w.hitNormal_ = fromBt(k.normal);
        w.forwardDir_ = fromBt(k.fwd);
        w.sidewaysDir_ = fromBt(k.side);
        w.hitCollider_ = hit.collider;
        if (dynamic && hit.dynamicBody && hit.dynamicBody != body) {
            int found = -1;
            // Wheels standing on the same body must share one entry, so that each feels what the
            // others push into it and its impulses are handed over once.
            for (int b = 1; b < bodyCount; ++b)
                if (bodies_[b].body == hit.dynamicBody) found = b;
            if (found < 0) {
                found = bodyCount++;
                predict(bodies_[found], *hit.dynamicBody, dt);
            }
            k.ground = found;
        } else if (const btRigidBody* other = btRigidBody::upcast(hit.object)) {
            // Ground that takes no push from the wheels: its motion is read once and stays fixed
            // through the passes. Ground that is not a rigid body keeps the zero velocities set at
            // the start.
            k.groundV = other->getLinearVelocity();
            k.groundW = other->getAngularVelocity();
            k.groundCom = other->getCenterOfMassPosition();
        }
    }

    auto groundVelocity = [&](const WheelWork& k) {
        if (k.ground >= 0) return bodies_[k.ground].velocityAt(k.point);
        return k.groundV + k.groundW.cross(k.point - k.groundCom);
    };

    if (!dynamic) {
        // Kinematic carriers: the wheels roll along with the ground, nothing pushes back.
        for (int i = 0; i < n; ++i) {
            WheelWork& k = work_[i];
            Wheel& w = *wheels[i];
            if (k.grounded) {
                const btVector3 vp = body->getLinearVelocity() +
                                     body->getAngularVelocity().cross(k.point - body->getCenterOfMassPosition());
                // Rolling without slip: 10 m/s along the wheel at a radius of 0.5 m is 20 rad/s,
                // about 191 rpm. Wheels in the air keep the spin they had.
                w.spin_ = static_cast<float>((vp - groundVelocity(k)).dot(k.fwd) / k.radius);
            }
            w.sprungMass_ = 0;
            w.rpm_ = w.spin_ * 60.0f / (2.0f * mathf::kPi);
            w.spinAngle_ = mathf::repeat(w.spinAngle_ + w.spin_ * dt * mathf::kRad2Deg, 360.0f);
        }
        return;
    }
    if (driving) body->activate(true);

    SolverBody& car = bodies_[0];
    predict(car, *body, dt);
    // The ray results are already stored at this point, but a body with non-finite velocities gets
    // no wheel forces this step.
    if (!std::isfinite(car.v.length2()) || !std::isfinite(car.w.length2())) return;

    // Static load shares of the wheels on the ground.
    int grounded = 0;
    for (int i = 0; i < n; ++i)
        if (work_[i].grounded) {
            // Grounded wheels are packed without gaps, so shares_ comes back in that order and gi
            // in the suspension loop below must advance for grounded wheels alone.
            xs_[grounded] = work_[i].shareX;
            zs_[grounded] = work_[i].shareZ;
            ++grounded;
        }
    wheelmodel::loadShares(xs_.data(), zs_.data(), grounded, shares_.data());
    const btVector3 gravity = body->getGravity();
    const float g = static_cast<float>(gravity.length());
    // Cosine of the body's tilt: 1 when level, 0.5 at 60 degrees, and held at 0 on its side or
    // upside down, where the suspension carries no resting weight.
    const float upright = g > 0 ? std::max(0.0f, static_cast<float>(up.dot(-gravity / g))) : 0.0f;
    const float mass = static_cast<float>(1 / car.invMass);

    // Suspension rows: solved with the friction below, so the wheels of one body share the load.
    for (int i = 0, gi = 0; i < n; ++i) {
        WheelWork& k = work_[i];
        Wheel& w = *wheels[i];
        w.sprungMass_ = 0;
        if (!k.grounded) continue;
        k.share = shares_[gi++];
        wheelmodel::SuspensionState s;
        s.spring = finiteOr(w.spring, 0);
        s.damper = finiteOr(w.damper, 0);
        s.compression = k.compression;
        s.targetCompression = mathf::clamp01(finiteOr(w.targetPosition, 0.5f)) * k.travel;
        // The weight this wheel carries at rest, along its suspension.
        s.staticLoad = k.share * mass * g * upright;
        s.dt = dt;
        k.row = wheelmodel::suspensionRow(s);
        w.sprungMass_ = k.share * mass;
    }

    // Motor and axle damping on the spin; airborne wheels also brake here.
    for (int i = 0; i < n; ++i) {
        WheelWork& k = work_[i];
        Wheel& w = *wheels[i];
        float spin = mathf::clamp(k.spin0 + w.lastMotor_ * dt / k.inertia, -kMaxSpin, kMaxSpin);
        // Dividing by one plus the damping, rather than subtracting it, slows the spin without
        // ever reversing it, however large the rate or the step.
        spin /= 1.0f + std::max(0.0f, finiteOr(w.wheelDampingRate, 0)) * dt / k.inertia;
        if (!k.grounded) {
            // The angular impulse that would stop the wheel. At 10 rad/s and 1.225 kg·m² it is
            // 12.25; a brakeLimit of 10 falls short and leaves about 1.84 rad/s, while 12.25 or
            // more stops it dead.
            const float stop = spin * k.inertia;
            if (std::fabs(stop) <= k.brakeLimit)
                spin = 0;
            else
                spin -= std::copysign(k.brakeLimit, stop) / k.inertia;
        }
        k.spin0 = k.spin = spin;
        if (k.grounded) {
            // Grip follows from the slip stored at the end of the previous step and stays fixed
            // through the passes; a wheel that has just landed starts from zero slip.
            k.gripF = wheelmodel::gripLimit(w.forwardFriction(), w.forwardSlip_);
            k.sideCurve = w.sidewaysFriction();
            k.gripS = wheelmodel::gripLimit(k.sideCurve, w.sidewaysSlip_);
        }
    }

    // Within a pass, the suspension goes first because its load sets the limits for the friction
    // that follows. Later passes correct for what the other wheels have pushed since.
    for (int it = 0; it < kIterations; ++it) {
        for (int i = 0; i < n; ++i) {
            WheelWork& k = work_[i];
            if (!k.grounded) continue;
            SolverBody* ground = k.ground >= 0 ? &bodies_[k.ground] : nullptr;
            auto relVel = [&] { return car.velocityAt(k.point) - groundVelocity(k); };
            auto invEff = [&](const btVector3& d) {
                return car.invEffective(k.point, d) + (ground ? ground->invEffective(k.point, d) : btScalar(0));
            };
            auto push = [&](const btVector3& j) {
                car.apply(k.point, j);
                if (ground) ground->apply(k.point, -j);
            };

            {
                const btScalar a = invEff(k.normal);
                const float next = wheelmodel::suspensionImpulse(
                    k.row, k.load, static_cast<float>(relVel().dot(k.normal)), static_cast<float>(a));
                // The solver function returns the new total, so just the difference from the last
                // pass is pushed; pushing the total would count earlier passes again.
                push(k.normal * (next - k.load));
                k.load = next;
            }
            if (k.penetration > 0) {
                const btScalar a = invEff(k.normal);
                if (a > 0) {
                    // Speed at which the overlap is pushed out: 0.05 m at a share of 0.2 over 0.02
                    // s asks for 0.5 m/s. The total is held at zero or above, so the stop pushes
                    // the wheel off the ground but can't pull it down.
                    const float target = kBumpStopErp * k.penetration / dt;
                    const float next =
                        std::max(0.0f, k.bump + static_cast<float>((target - relVel().dot(k.normal)) / a));
                    push(k.normal * (next - k.bump));
                    k.bump = next;
                }
            }
            const float load = k.load + k.bump;
            const float capF = k.gripF * load, capS = k.gripS * load;

            // Sideways: a soft row at the curve's slope, so a long vehicle's unsteered axles give
            // enough to turn; rigid when standing, capped by the grip left.
            const btVector3 rel = relVel();
            const float softness =
                wheelmodel::sidewaysSoftness(k.sideCurve, load / dt, static_cast<float>(rel.dot(k.fwd)), dt);
            const btScalar aS = invEff(k.side);
            float side = 0;
            if (aS > 0 && std::isfinite(softness)) {
                // Settles where the sideways speed equals -softness * tyreS, so a softer row
                // allows more slip for the same force; zero softness demands no sideways speed at
                // all. Infinite softness skips this and leaves side at 0, which takes back earlier
                // sideways impulse.
                const double delta = -(rel.dot(k.side) + softness * k.tyreS) / (aS + softness);
                side = mathf::clamp(static_cast<float>(k.tyreS + delta), -capS, capS);
            }

            const btScalar aF = invEff(k.fwd);
            wheelmodel::RollingState roll;
            // The speed without this wheel's own rolling impulse so far, so that solveRolling
            // works out the whole impulse anew instead of an addition to it.
            roll.groundSpeed = static_cast<float>(relVel().dot(k.fwd) - k.tyreF * aF);
            roll.spin = k.spin0;
            roll.invBodyMass = static_cast<float>(aF);
            roll.inertia = k.inertia;
            roll.radius = k.radius;
            roll.tyreLimit = capF;
            roll.brakeLimit = k.brakeLimit;
            wheelmodel::RollingResult r = wheelmodel::solveRolling(roll);
            // Grip is one budget for both directions: scale onto the friction ellipse.
            const float uF = capF > 0 ? r.tyreImpulse / capF : 0, uS = capS > 0 ? side / capS : 0;
            const float e = uF * uF + uS * uS;
            if (e > 1) {
                // Both directions at full use give e = 2 and s of about 0.707, so each keeps about
                // 71 percent. Rolling is then solved again under the lower limit, because spin and
                // brake must match the tyre impulse that is really applied.
                const float s = 1.0f / std::sqrt(e);
                side *= s;
                roll.tyreLimit = std::fabs(r.tyreImpulse) * s;
                r = wheelmodel::solveRolling(roll);
            }
            push(k.side * (side - k.tyreS) + k.fwd * (r.tyreImpulse - k.tyreF));
            k.tyreS = side;
            k.tyreF = r.tyreImpulse;
            k.brake = r.brakeImpulse;
            k.spin = r.spin;
        }
    }

    for (int i = 0; i < n; ++i) {
        WheelWork& k = work_[i];
        Wheel& w = *wheels[i];
        if (!k.active) continue;
        w.spin_ = std::isfinite(k.spin) ? mathf::clamp(k.spin, -kMaxSpin, kMaxSpin) : 0.0f;
        w.rpm_ = w.spin_ * 60.0f / (2.0f * mathf::kPi);
        w.spinAngle_ = mathf::repeat(w.spinAngle_ + w.spin_ * dt * mathf::kRad2Deg, 360.0f);
        if (!k.grounded) continue;
        // Measured after the last pass, so the slips describe what the solve left over; the next
        // step's grip limits are read from them.
        const btVector3 rel = car.velocityAt(k.point) - groundVelocity(k);
        const float along = static_cast<float>(rel.dot(k.fwd));
        w.forwardSlip_ = wheelmodel::forwardSlip(along, w.spin_ * k.radius);
        w.sidewaysSlip_ = wheelmodel::sidewaysSlip(static_cast<float>(rel.dot(k.side)), along);
        // Impulse back to force: 60 N·s over 0.02 s is 3000 N.
        w.hitForce_ = (k.load + k.bump) / dt;
    }

    // Hand the impulses to the solver as forces over the step, so they integrate with gravity
    // and everything else pushing on the bodies.
    const btScalar inv = btScalar(1) / dt;
    for (int b = 0; b < bodyCount; ++b) {
        SolverBody& sb = bodies_[b];
        if (!std::isfinite(sb.impulse.length()) || !std::isfinite(sb.angularImpulse.length())) continue;
        sb.body->applyCentralForce(sb.impulse * inv);
        sb.body->applyTorque(sb.angularImpulse * inv);
        // The ground has to be awake to take the push. The vehicle is left out, since activating
        // it each step would keep it from ever falling asleep.
        if (b > 0) sb.body->activate(true);
    }
}

} // namespace sw::physics_detail

namespace sw {

using physics_detail::VehicleSystem;

void Wheel::describe(TypeBuilder<Wheel>& t) {
    // NaN fails the comparison here and in the checks below, so it is refused along with values
    // out of range.
    auto positive = [](const Value& v) -> std::string {
        return v.isNumber() && v.asNumber() > 0 ? "" : "must be greater than 0";
    };
    auto nonNegative = [](const Value& v) -> std::string {
        return v.isNumber() && v.asNumber() >= 0 ? "" : "must not be negative";
    };
    t.field("mass", &Wheel::mass).check(positive);
    t.field("radius", &Wheel::radius).check(positive);
    t.field("wheelDampingRate", &Wheel::wheelDampingRate).check(nonNegative);
    t.field("suspensionDistance", &Wheel::suspensionDistance).check(nonNegative);
    t.field("center", &Wheel::center);
    t.field("spring", &Wheel::spring).check(nonNegative);
    t.field("damper", &Wheel::damper).check(nonNegative);
    t.field("targetPosition", &Wheel::targetPosition).check([](const Value& v) -> std::string {
        return v.isNumber() && v.asNumber() >= 0 && v.asNumber() <= 1 ? "" : "must be between 0 and 1";
    });
    t.field("forwardExtremumSlip", &Wheel::forwardExtremumSlip).check(nonNegative);
    t.field("forwardExtremumValue", &Wheel::forwardExtremumValue).check(nonNegative);
    t.field("forwardAsymptoteSlip", &Wheel::forwardAsymptoteSlip).check(nonNegative);
    t.field("forwardAsymptoteValue", &Wheel::forwardAsymptoteValue).check(nonNegative);
    t.field("forwardStiffness", &Wheel::forwardStiffness).check(nonNegative);
    t.field("sidewaysExtremumSlip", &Wheel::sidewaysExtremumSlip).check(nonNegative);
    t.field("sidewaysExtremumValue", &Wheel::sidewaysExtremumValue).check(nonNegative);
    t.field("sidewaysAsymptoteSlip", &Wheel::sidewaysAsymptoteSlip).check(nonNegative);
    t.field("sidewaysAsymptoteValue", &Wheel::sidewaysAsymptoteValue).check(nonNegative);
    t.field("sidewaysStiffness", &Wheel::sidewaysStiffness).check(nonNegative);
    // Torque and steering may have either sign, so they carry no check; solveGroup reads
    // non-finite values as 0.
    t.field("motorTorque", &Wheel::motorTorque);
    t.field("brakeTorque", &Wheel::brakeTorque).check(nonNegative);
    t.field("steerAngle", &Wheel::steerAngle);
    // Results from here on are written by the step, not set by the user; the fields above are its
    // inputs.
    t.state("rpm", &Wheel::rpm_);
    t.state("isGrounded", &Wheel::grounded_);
    t.state("hitPoint", &Wheel::hitPoint_);
    t.state("hitNormal", &Wheel::hitNormal_);
    t.state("forwardSlip", &Wheel::forwardSlip_);
    t.state("sidewaysSlip", &Wheel::sidewaysSlip_);
    t.state("hitForce", &Wheel::hitForce_);
    t.state("hitCollider", &Wheel::hitCollider_);
    t.state("compression", &Wheel::compression_);
    t.state("sprungMass", &Wheel::sprungMass_);
}
SW_REGISTER_COMPONENT(Wheel)

Wheel::Wheel(const Wheel& o)
    : Component(o), mass(o.mass), radius(o.radius), wheelDampingRate(o.wheelDampingRate),
      suspensionDistance(o.suspensionDistance), center(o.center), spring(o.spring), damper(o.damper),
      targetPosition(o.targetPosition), forwardExtremumSlip(o.forwardExtremumSlip),
      forwardExtremumValue(o.forwardExtremumValue), forwardAsymptoteSlip(o.forwardAsymptoteSlip),
      forwardAsymptoteValue(o.forwardAsymptoteValue), forwardStiffness(o.forwardStiffness),
      sidewaysExtremumSlip(o.sidewaysExtremumSlip), sidewaysExtremumValue(o.sidewaysExtremumValue),
      sidewaysAsymptoteSlip(o.sidewaysAsymptoteSlip), sidewaysAsymptoteValue(o.sidewaysAsymptoteValue),
      sidewaysStiffness(o.sidewaysStiffness), motorTorque(o.motorTorque), brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle) {}

// The system keeps a plain pointer to the wheel, so a wheel destroyed while registered must take
// itself out first.
Wheel::~Wheel() {
    if (system_) onDisable();
}

void Wheel::onEnable() {
    // Guards against registering twice, which would put the wheel into its group twice and double
    // its forces.
    if (system_) return;
    PhysicsWorld* world = PhysicsWorld::ensure();
    if (!world) return;
    system_ = &VehicleSystem::acquire(*world);
    system_->add(this);
    // Forgets the miss from an earlier spell, so the first step casts a ray instead of skipping
    // it.
    castMissed_ = false;
    // Starts at full travel, so getWorldPose shows a hanging wheel until the first step finds the
    // ground.
    extension_ = std::max(0.0f, suspensionDistance) * std::fabs(transform().lossyScale().y);
}

void Wheel::onDisable() {
    if (!system_) return;
    // Must come before release, after which the system may no longer be there to call.
    system_->remove(this);
    system_->release();
    system_ = nullptr;
    // The other contact results keep their old values; getGroundHit goes by this flag and doesn't
    // hand them out.
    grounded_ = false;
}

RigidBody* Wheel::attachedRigidBody() const {
    return object().getComponentInParent<RigidBody>();
}

bool Wheel::getGroundHit(WheelHit& out) const {
    // Cleared before the test, so a caller that ignores the return value sees an empty hit and not
    // an old one.
    out = WheelHit{};
    if (!grounded_) return false;
    out.point = hitPoint_;
    out.normal = hitNormal_;
    out.forwardDir = forwardDir_;
    out.sidewaysDir = sidewaysDir_;
    out.forwardSlip = forwardSlip_;
    out.sidewaysSlip = sidewaysSlip_;
    out.force = hitForce_;
    out.collider = hitCollider_.get();
    return true;
}

// Uses the scene transforms as they stand now with the extension and spin angle of the last step.
// The extension is already in world metres, so it isn't scaled again.
void Wheel::getWorldPose(Vector3& position, Quaternion& rotation) const {
    const RigidBody* rb = attachedRigidBody();
    const Transform& frame = rb ? rb->transform() : transform();
    const Quaternion base = frame.rotation();
    const Vector3 mount = transform().transformPoint(center);
    position = mount - (base * Vector3::up()) * extension_;
    const float steer = std::isfinite(steerAngle) ? steerAngle : 0.0f;
    // Read from right to left: the wheel spins about its axle, then steers, then takes the body's
    // rotation. With spin and steer swapped, the steered axle would swing round as the wheel
    // turns.
    rotation = base * Quaternion::angleAxis(steer, Vector3::up()) * Quaternion::angleAxis(spinAngle_, Vector3::right());
}

FrictionCurve Wheel::forwardFriction() const {
    // Filled by position, so the order here must match the order of FrictionCurve's members.
    return {forwardExtremumSlip, forwardExtremumValue, forwardAsymptoteSlip, forwardAsymptoteValue, forwardStiffness};
}

void Wheel::setForwardFriction(const FrictionCurve& c) {
    forwardExtremumSlip = c.extremumSlip;
    forwardExtremumValue = c.extremumValue;
    forwardAsymptoteSlip = c.asymptoteSlip;
    forwardAsymptoteValue = c.asymptoteValue;
    forwardStiffness = c.stiffness;
}

FrictionCurve Wheel::sidewaysFriction() const {
    return {sidewaysExtremumSlip, sidewaysExtremumValue, sidewaysAsymptoteSlip, sidewaysAsymptoteValue,
            sidewaysStiffness};
}

void Wheel::setSidewaysFriction(const FrictionCurve& c) {
    sidewaysExtremumSlip = c.extremumSlip;
    sidewaysExtremumValue = c.extremumValue;
    sidewaysAsymptoteSlip = c.asymptoteSlip;
    sidewaysAsymptoteValue = c.asymptoteValue;
    sidewaysStiffness = c.stiffness;
}

} // namespace sw
