#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sw::physics_detail {

/// The solver's joint, told how fast its frame on body B moves across that body (a held
/// point on a kinematic part that slews, luffs or slides on the body carrying it): without
/// that the joint would only learn of the move from the position error and trail behind it.
class SixDofJoint final : public btGeneric6DofSpring2Constraint {
  public:
    using btGeneric6DofSpring2Constraint::btGeneric6DofSpring2Constraint;

    /// World space: velocity of frame B's origin relative to body B (m/s) and its turn rate
    /// relative to body B (rad/s). Zero for a frame fixed on its body.
    btVector3 frameVelocityB{0, 0, 0};
    btVector3 frameSpinB{0, 0, 0};

    void getInfo1(btConstraintInfo1* info) override {
        btGeneric6DofSpring2Constraint::getInfo1(info);
        rows_ = info->m_numConstraintRows;
    }
    void getInfo2(btConstraintInfo2* info) override {
        btGeneric6DofSpring2Constraint::getInfo2(info);
        if (frameVelocityB.isZero() && frameSpinB.isZero()) return;
        // Each row asks J1·vA + J2·vB = error; frame B moving across B by (u, w) adds J2·(u, w)
        // to the velocity body B's side must make up. Linear rows carry B's linear Jacobian.
        for (int r = 0; r < rows_; ++r) {
            const int i = r * info->rowskip;
            const btVector3 lin(info->m_J2linearAxis[i], info->m_J2linearAxis[i + 1], info->m_J2linearAxis[i + 2]);
            if (!lin.isZero()) {
                info->m_constraintError[i] -= lin.dot(frameVelocityB);
            } else {
                const btVector3 ang(info->m_J2angularAxis[i], info->m_J2angularAxis[i + 1],
                                    info->m_J2angularAxis[i + 2]);
                info->m_constraintError[i] -= ang.dot(frameSpinB);
            }
        }
    }

  private:
    int rows_ = 0;
};

// Solver passes per step: Bullet's 10, and 15 more for each multiple of a body's mass hung
// from it by joints (16 t on a 2 t hook block: 130), up to kMaxSolverIterations. A heavy body
// hung from a light one (a 5 t load on a 100 kg hook block) needs many passes before the
// weight reaches the anchor, or the joints sag and stretch by tens of centimetres; a light one
// on a heavy one (a 2 t hook block alone under a 24 t carrier, a trailer on its truck)
// settles in few.
constexpr int kWorldSolverIterations = 10;
constexpr float kPassesPerRatio = 15;
constexpr int kMaxSolverIterations = 160;

namespace {
/// Passes for a body with `ratio` times its own mass hung from it.
int passesForRatio(float ratio) {
    if (!std::isfinite(ratio)) return kMaxSolverIterations;
    const float passes = kWorldSolverIterations + kPassesPerRatio * ratio;
    return passes >= kMaxSolverIterations ? kMaxSolverIterations : static_cast<int>(std::ceil(passes));
}
} // namespace

/// A joint's solver side and the field values it was built from.
struct JointSlot {
    Joint* joint = nullptr;
    std::unique_ptr<SixDofJoint> constraint;
    btJointFeedback feedback{};
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr; // the solver's body B (the carrier's for a carried part); nullptr: the world
    RigidBody* rbA = nullptr;
    RigidBody* rbB = nullptr;
    // A kinematic connected body riding on a dynamic one (a boom tip on a crane carrier) is a
    // moving part of it: the joint acts on the carrier, at the part's current pose.
    RigidBody* rbCarrier = nullptr;
    btTransform frameOnPart = btTransform::getIdentity();    // frame B in the part's object frame
    btTransform frameOnCarrier = btTransform::getIdentity(); // frame B as last set, carrier's body frame
    // carryingBody(rbB) as last looked up, and for which part and world version.
    RigidBody* carrierOfPart = nullptr;
    RigidBody* carrierFor = nullptr;
    std::uint64_t carrierVersion = 0;
    bool carrierKnown = false;
    Handle connectedSeen{};
    bool needsBuild = true;

    // Where the connected side holds, fixed when the connection was made: a point in the
    // connected object's local space (world without one) and this object's rotation there.
    bool configured = false;
    Vector3 heldPoint{};
    btQuaternion relRotation = btQuaternion::getIdentity();

    // Values the constraint was built with.
    Vector3 anchor{};
    Vector3 connectedAnchor{};
    JointMotion motion[6] = {};
    float lowX = 0, highX = 0, limitY = 0, limitZ = 0;
    bool enableCollision = false;
    float linearLimit = 0, spring = 0, damper = 0, bounce = 0;
    int softAxes = 0; // linear axes whose limit is a spring
    bool slackErp = false; // the locked linear axes correct at kSlackLockedErp (a slack rope)

    bool loggedNoBody = false;
    bool loggedBadAnchor = false;
    bool broken = false;
};

/// The joints of one world: built and updated before each solver step, checked for breaking
/// after it, dropped when their bodies leave.
class JointSystem final : public StepListener, public BodyListener, public PerWorld<JointSystem> {
  public:
    void add(JointSlot* s) {
        // Several joints come and go at run time; keep their order (the solver's order) stable.
        slots_.push_back(s);
    }
    void remove(JointSlot* s) {
        destroyConstraint(*s, true);
        slots_.erase(std::remove(slots_.begin(), slots_.end(), s), slots_.end());
    }

    void beforeSolve(float dt) override {
        int passes = kWorldSolverIterations;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            sync(*slots_[i], dt);
            passes = std::max(passes, carriedPasses(*slots_[i]));
        }
        // A load hung from a carried part reaches the ground through its carrier's contacts:
        // they need as many passes as the joints, or what the joints' later passes push into
        // the carrier is never met and it rocks and walks on its pads; and every joint of the
        // chain (the load's on the hook too) needs them, or the cable stretches. Each joint
        // gets at least what hangs across it needs.
        dynamicsWorld(world_).getSolverInfo().m_numIterations = passes;
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]->constraint)
                slots_[i]->constraint->setOverrideNumSolverIterations(std::max(passes, jointPasses(*slots_[i])));
    }

    void afterSolve(float) override {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            JointSlot& s = *slots_[i];
            if (!s.constraint || !(s.joint->breakForce > 0)) continue;
            const float force = s.feedback.m_appliedForceBodyA.length();
            if (!(force > s.joint->breakForce)) continue;
            Log::info(std::string(s.joint->typeInfo().name) + " on " + s.joint->object().path() + " broke at " +
                      std::to_string(static_cast<int>(std::lround(force))) + " N");
            destroyConstraint(s, true);
            s.broken = true;
            if (Scene* scene = s.joint->object().scene()) scene->destroy(s.joint);
        }
    }

    void bodyChanged(RigidBody& rb, btRigidBody&) override {
        for (JointSlot* s : slots_) {
            if (s->rbA == &rb || s->rbB == &rb || s->rbCarrier == &rb) s->needsBuild = true;
            s->carrierKnown = false; // a body turned kinematic or dynamic may carry another now
        }
    }
    void bodyRemoving(RigidBody& rb, btRigidBody& body) override {
        for (JointSlot* s : slots_) {
            if (s->rbA == &rb || s->rbB == &rb || s->rbCarrier == &rb || s->a == &body || s->b == &body) {
                destroyConstraint(*s, false);
                s->needsBuild = true;
            }
            if (s->carrierOfPart == &rb) s->carrierKnown = false;
        }
    }
    void worldClearing() override {
        for (JointSlot* s : slots_) {
            destroyConstraint(*s, false);
            s->needsBuild = true;
        }
    }

  private:
    friend class PerWorld<JointSystem>;
    explicit JointSystem(PhysicsWorld& world) : world_(world) {
        addStepListener(world_, this);
        addBodyListener(world_, this);
        slots_.reserve(32);
    }
    ~JointSystem() override {
        removeStepListener(world_, this);
        removeBodyListener(world_, this);
    }

    void destroyConstraint(JointSlot& s, bool wake) {
        if (s.constraint) {
            dynamicsWorld(world_).removeConstraint(s.constraint.get());
            s.constraint.reset();
            // A body left hanging by a removed joint must fall, not sleep in the air.
            if (wake) {
                if (s.a) s.a->activate(true);
                if (s.b) s.b->activate(true);
            }
        }
        s.a = s.b = nullptr;
        s.rbCarrier = nullptr;
    }

    void sync(JointSlot& s, float dt);
    int carriedPasses(const JointSlot& s) const;
    float hungMass(const btRigidBody* body) const;
    int jointPasses(const JointSlot& s) const;
    void build(JointSlot& s, RigidBody& rbA, btRigidBody& a, RigidBody* rbB, btRigidBody* b, RigidBody* carrier,
               btRigidBody* c);
    void followPart(JointSlot& s, float dt);
    void applyLimits(JointSlot& s, const GenericJoint& g);
    void updateSoftLimits(JointSlot& s);
    void updateSlackErp(JointSlot& s);

    PhysicsWorld& world_;
    std::vector<JointSlot*> slots_;
};

namespace {

btTransform objectFrame(const RigidBody& rb, const btRigidBody& body) {
    return body.getWorldTransform() * bodyFrameInObject(rb).inverse();
}

/// Solver limits for one axis: lower > upper frees it, equal locks it.
void axisRange(JointMotion m, float lo, float hi, float& outLo, float& outHi) {
    outLo = 1;
    outHi = -1;
    switch (m) {
    case JointMotion::Locked:
        outLo = outHi = 0;
        break;
    case JointMotion::Limited:
        outLo = lo;
        outHi = hi;
        break;
    case JointMotion::Free:
        outLo = 1;
        outHi = -1;
        break;
    }
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

// Share of a hard limit's overshoot corrected per step. A shrinking limit (a hoist hauling in)
// trails by about speed × step / this share, so it sits above the solver's usual 0.2; past 0.5
// a heavy load on a light hook starts to shake.
constexpr float kHardStopErp = 0.4f;
// The same share for locked linear axes: the solver's usual 0.2. A hook resting slack on the
// ground hangs off the tip like a rod as long as its rope; contact tilts it, and at 0.4 the
// correction across that lever flung it metres into the air.
constexpr float kLockedErp = 0.2f;
// While a limited linear axis lies well inside its limit (a rope lying slack) and nothing hangs
// from the body, nothing pulls along it and the locked axes only hold the hook's line at the
// tip: they correct gently, or a hook resting on the ground under a luffed boom, its line held
// like a rod, is flung metres up every second or so.
constexpr float kSlackLockedErp = 0.05f;
// Slack (m) past which the gentle correction applies, and below which it ends.
constexpr float kSlackOn = 0.05f;
constexpr float kSlackOff = 0.02f;

// Equal, NaN included: a NaN written by code must not read as a change every step.
bool same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool structureChanged(const JointSlot& s, const GenericJoint& g) {
    const JointMotion m[6] = {g.xMotion, g.yMotion, g.zMotion, g.angularXMotion, g.angularYMotion, g.angularZMotion};
    for (int i = 0; i < 6; ++i)
        if (m[i] != s.motion[i]) return true;
    return !same(s.lowX, g.lowAngularXLimit) || !same(s.highX, g.highAngularXLimit) ||
           !same(s.limitY, g.angularYLimit) || !same(s.limitZ, g.angularZLimit);
}

bool limitsChanged(const JointSlot& s, const GenericJoint& g) {
    return !same(g.linearLimit, s.linearLimit) || !same(g.linearLimitSpring, s.spring) ||
           !same(g.linearLimitDamper, s.damper) || !same(g.linearLimitBounciness, s.bounce);
}

} // namespace

void JointSystem::sync(JointSlot& s, float dt) {
    Joint& j = *s.joint;
    if (s.broken) return;
    RigidBody* rbA = j.body();
    btRigidBody* a = rbA ? bulletBody(*rbA) : nullptr;
    if (rbA && !a) a = ensureBulletBody(*rbA);
    if (!a) {
        if (!rbA && !s.loggedNoBody) {
            Log::warning(std::string(j.typeInfo().name) + " on " + j.object().path() +
                         " needs a RigidBody on its object; it holds nothing");
            s.loggedNoBody = true;
        }
        destroyConstraint(s, true);
        s.rbA = rbA;
        return;
    }
    RigidBody* rbB = j.connectedBody.get();
    if (rbB == rbA) rbB = nullptr; // a body joined to itself is held to the world
    btRigidBody* b = rbB ? bulletBody(*rbB) : nullptr;
    if (rbB && !b) b = ensureBulletBody(*rbB);
    if (!b) rbB = nullptr;
    RigidBody* carrier = nullptr;
    if (rbB && rbB->isKinematic) {
        // The walk up the hierarchy is redone only when bodies come, go or change.
        const std::uint64_t version = colliderVersion(world_);
        if (!s.carrierKnown || s.carrierFor != rbB || s.carrierVersion != version) {
            s.carrierOfPart = carryingBody(*rbB);
            s.carrierFor = rbB;
            s.carrierVersion = version;
            s.carrierKnown = true;
        }
        carrier = s.carrierOfPart;
    }
    btRigidBody* c = carrier ? bulletBody(*carrier) : nullptr;
    if (!c || carrier == rbA) carrier = nullptr;
    if (carrier != s.rbCarrier) s.needsBuild = true;

    // A new connection (or a new body on either side) takes the current pose as its rest pose.
    const Handle seen = j.connectedBody.handle();
    if (rbB != s.rbB || rbA != s.rbA || !(seen == s.connectedSeen)) {
        s.configured = false;
        s.needsBuild = true;
    }
    auto* g = dynamic_cast<GenericJoint*>(&j);
    if (g && (!g->anchor.isFinite() || !g->connectedAnchor.isFinite())) {
        if (!s.loggedBadAnchor) {
            Log::warning("GenericJoint on " + j.object().path() + ": non-finite anchor; the joint holds nothing");
            s.loggedBadAnchor = true;
        }
        destroyConstraint(s, true);
        s.needsBuild = true;
        return;
    }
    if (g) {
        if (!(g->anchor == s.anchor)) {
            if (g->autoConnectedAnchor) s.configured = false;
            s.needsBuild = true;
        }
        if (!(g->connectedAnchor == s.connectedAnchor) || structureChanged(s, *g)) s.needsBuild = true;
    }
    if (j.enableCollision != s.enableCollision) s.needsBuild = true;
    if (s.needsBuild || !s.constraint || a != s.a || (c ? c : b) != s.b) {
        build(s, *rbA, *a, rbB, b, carrier, c);
        return;
    }
    if (carrier) followPart(s, dt);
    if (g && limitsChanged(s, *g)) {
        applyLimits(s, *g);
        // A hook asleep at its old limit has to start sinking.
        a->activate(true);
        if (s.b) s.b->activate(true);
        return;
    }
    updateSoftLimits(s);
    updateSlackErp(s);
}

int JointSystem::carriedPasses(const JointSlot& s) const {
    if (!s.constraint || !s.rbCarrier || !s.rbA || !s.a || s.a->isStaticOrKinematicObject()) return 0;
    // What hangs from this body by joints of its own (a load on the hook block).
    float hung = 0;
    for (const JointSlot* t : slots_)
        if (t != &s && t->constraint && t->rbB == s.rbA && t->a && !t->a->isStaticOrKinematicObject())
            hung += t->rbA->mass;
    const float own = s.rbA->mass;
    if (!(own > 0) || !std::isfinite(hung)) return kMaxSolverIterations;
    return passesForRatio(hung / own);
}

// kg of dynamic bodies held by joints whose solver body B is `body`.
float JointSystem::hungMass(const btRigidBody* body) const {
    float hung = 0;
    for (const JointSlot* t : slots_)
        if (t->constraint && t->b == body && t->a && !t->a->isStaticOrKinematicObject() && t->a->getInvMass() > 0)
            hung += 1 / t->a->getInvMass();
    return hung;
}

int JointSystem::jointPasses(const JointSlot& s) const {
    // The heaviest multiple of a body's own mass hung from either end: a load on the hook
    // block (the hook's joint and the load's alike), the hook block on the carrier.
    float ratio = 0;
    for (const btRigidBody* end : {s.a, s.b})
        if (end && !end->isStaticOrKinematicObject() && end->getInvMass() > 0)
            ratio = std::max(ratio, hungMass(end) * end->getInvMass());
    return passesForRatio(ratio);
}

namespace {

/// Frame B of a carried part's joint in the carrier's body frame, as the part stands now.
btTransform frameOnCarrier(const JointSlot& s, const RigidBody& part, const RigidBody& carrier) {
    return bodyFrameInObject(carrier).inverse() * poseInAncestor(part.object(), Vector3{}, carrier.object()) *
           s.frameOnPart;
}

} // namespace

// The part moved on its carrier (slewing, luffing, telescoping): frame B goes where the part
// now is, and the solver hears how fast it goes there.
void JointSystem::followPart(JointSlot& s, float dt) {
    SixDofJoint& j = *s.constraint;
    const btTransform now = frameOnCarrier(s, *s.rbB, *s.rbCarrier);
    const btTransform& was = s.frameOnCarrier;
    if (now.getOrigin() == was.getOrigin() && now.getBasis() == was.getBasis()) {
        j.frameVelocityB.setZero();
        j.frameSpinB.setZero();
        return;
    }
    const btMatrix3x3& toWorld = s.b->getWorldTransform().getBasis();
    btVector3 axis;
    btScalar angle = 0;
    btTransformUtil::calculateDiffAxisAngleQuaternion(was.getRotation(), now.getRotation(), axis, angle);
    const float rate = dt > 0 ? 1 / dt : 0;
    j.frameVelocityB = toWorld * (now.getOrigin() - was.getOrigin()) * rate;
    j.frameSpinB = toWorld * (axis * angle) * rate;
    j.setFrames(j.getFrameOffsetA(), now);
    s.frameOnCarrier = now;
    // Neither end moved in the world, so the solver would let both sleep on.
    s.a->activate(true);
    s.b->activate(true);
}

void JointSystem::build(JointSlot& s, RigidBody& rbA, btRigidBody& a, RigidBody* rbB, btRigidBody* b,
                        RigidBody* carrier, btRigidBody* c) {
    Joint& joint = *s.joint;
    auto* g = dynamic_cast<GenericJoint*>(&joint);
    destroyConstraint(s, false);

    const btTransform objA = objectFrame(rbA, a);
    const btTransform objB = b ? objectFrame(*rbB, *b) : btTransform::getIdentity();
    const Vector3 anchor = g ? g->anchor : Vector3{};
    const btVector3 anchorInA = localPointToBody(rbA, anchor);
    if (!s.configured) {
        s.relRotation = objB.getRotation().inverse() * objA.getRotation();
        const Vector3 worldAnchor = fromBt(a.getWorldTransform() * anchorInA);
        const Vector3 held = rbB ? rbB->transform().inverseTransformPoint(worldAnchor) : worldAnchor;
        if (!g || g->autoConnectedAnchor) {
            s.heldPoint = held;
            if (g) g->connectedAnchor = held;
        }
        s.configured = true;
    }
    if (g) s.heldPoint = g->connectedAnchor;

    // Frame A: the anchor with this object's axes, in A's centre-of-mass frame.
    btTransform frameA;
    frameA.setOrigin(anchorInA);
    frameA.setRotation(bodyFrameInObject(rbA).getRotation().inverse());
    // Frame B: the held point with the rotation this object had there, in B's frame.
    btTransform frameB;
    if (b) {
        frameB.setOrigin(localPointToBody(*rbB, s.heldPoint));
        frameB.setRotation(bodyFrameInObject(*rbB).getRotation().inverse() * s.relRotation);
    } else {
        frameB.setOrigin(toBt(s.heldPoint));
        frameB.setRotation(s.relRotation);
    }

    btRigidBody* solverB = b;
    if (carrier) {
        s.frameOnPart = bodyFrameInObject(*rbB) * frameB;
        frameB = frameOnCarrier(s, *rbB, *carrier);
        s.frameOnCarrier = frameB;
        solverB = c;
    }
    s.constraint = std::make_unique<SixDofJoint>(a, solverB ? *solverB : btTypedConstraint::getFixedBody(), frameA,
                                                 frameB, RO_XYZ);
    SixDofJoint& j = *s.constraint;
    if (g) {
        s.motion[0] = g->xMotion;
        s.motion[1] = g->yMotion;
        s.motion[2] = g->zMotion;
        s.motion[3] = g->angularXMotion;
        s.motion[4] = g->angularYMotion;
        s.motion[5] = g->angularZMotion;
        s.lowX = g->lowAngularXLimit;
        s.highX = g->highAngularXLimit;
        s.limitY = g->angularYLimit;
        s.limitZ = g->angularZLimit;
        // Frame A is this body: the solver's angles are this body's turn from the connected one.
        const float lowX = finiteOr(s.lowX, 0), highX = finiteOr(s.highX, 0);
        const float lo[3] = {std::min(lowX, highX), -std::fabs(finiteOr(s.limitY, 0)),
                             -std::fabs(finiteOr(s.limitZ, 0))};
        const float hi[3] = {std::max(lowX, highX), std::fabs(finiteOr(s.limitY, 0)), std::fabs(finiteOr(s.limitZ, 0))};
        for (int i = 0; i < 3; ++i) {
            float l = 1, h = -1;
            axisRange(s.motion[3 + i], lo[i] * mathf::kDeg2Rad, hi[i] * mathf::kDeg2Rad, l, h);
            j.setLimit(3 + i, l, h);
        }
        applyLimits(s, *g);
        s.anchor = g->anchor;
        s.connectedAnchor = g->connectedAnchor;
    } else {
        for (int i = 0; i < 6; ++i)
            j.setLimit(i, 0, 0);
    }
    j.setOverrideNumSolverIterations(dynamicsWorld(world_).getSolverInfo().m_numIterations);
    s.enableCollision = joint.enableCollision;
    s.feedback = btJointFeedback{};
    j.setJointFeedback(&s.feedback);
    // The carrier is not the connected body: what hangs from its part still meets it.
    dynamicsWorld(world_).addConstraint(&j, !joint.enableCollision && !carrier);
    a.activate(true);
    if (solverB) solverB->activate(true);
    s.a = &a;
    s.b = solverB;
    s.rbA = &rbA;
    s.rbB = rbB;
    s.rbCarrier = carrier;
    s.connectedSeen = joint.connectedBody.handle();
    s.needsBuild = false;
}

void JointSystem::applyLimits(JointSlot& s, const GenericJoint& g) {
    SixDofJoint& c = *s.constraint;
    s.linearLimit = g.linearLimit;
    s.spring = g.linearLimitSpring;
    s.damper = g.linearLimitDamper;
    s.bounce = g.linearLimitBounciness;
    const float limit = std::max(0.0f, finiteOr(s.linearLimit, 0));
    const float k = std::max(0.0f, finiteOr(s.spring, 0)), d = std::max(0.0f, finiteOr(s.damper, 0));
    s.softAxes = 0;
    s.slackErp = false;
    for (int i = 0; i < 3; ++i) {
        const bool limited = s.motion[i] == JointMotion::Limited;
        // A soft limit leaves the axis free and pulls back with a spring once past the limit
        // (updateSoftLimits); the solver's own soft stops fail for soft springs on heavy bodies.
        const bool soft = limited && k > 0;
        float lo = 1, hi = -1;
        axisRange(soft ? JointMotion::Free : s.motion[i], -limit, limit, lo, hi);
        c.setLimit(i, lo, hi);
        c.setParam(BT_CONSTRAINT_STOP_ERP, limited ? kHardStopErp : kLockedErp, i);
        c.setBounce(i, limited ? mathf::clamp01(finiteOr(s.bounce, 0)) : 0.0f);
        c.enableSpring(i, false);
        if (soft) {
            s.softAxes |= 1 << i;
            c.setStiffness(i, k, true);
            c.setDamping(i, d, true);
        }
    }
    updateSoftLimits(s);
    updateSlackErp(s);
}

void JointSystem::updateSlackErp(JointSlot& s) {
    int limited = 0, locked = 0;
    for (int i = 0; i < 3; ++i) {
        if (s.motion[i] == JointMotion::Limited && !(s.softAxes & (1 << i))) limited |= 1 << i;
        if (s.motion[i] == JointMotion::Locked) locked |= 1 << i;
    }
    if (!limited || !locked) return;
    SixDofJoint& c = *s.constraint;
    c.calculateTransforms();
    const float limit = std::max(0.0f, finiteOr(s.linearLimit, 0));
    float reach = 0;
    for (int i = 0; i < 3; ++i)
        if (limited & (1 << i)) reach = std::max(reach, std::fabs(static_cast<float>(c.getRelativePivotPosition(i))));
    const float slack = limit - reach;
    // Only a body with nothing hung from it: a load's weight on the hook keeps every axis firm.
    const bool slackNow = (s.slackErp ? !(slack < kSlackOff) : slack > kSlackOn) && !(hungMass(s.a) > 0);
    if (slackNow == s.slackErp) return;
    s.slackErp = slackNow;
    for (int i = 0; i < 3; ++i)
        if (locked & (1 << i)) c.setParam(BT_CONSTRAINT_STOP_ERP, slackNow ? kSlackLockedErp : kLockedErp, i);
}

void JointSystem::updateSoftLimits(JointSlot& s) {
    if (!s.softAxes) return;
    SixDofJoint& c = *s.constraint;
    c.calculateTransforms();
    const float limit = std::max(0.0f, finiteOr(s.linearLimit, 0));
    for (int i = 0; i < 3; ++i) {
        if (!(s.softAxes & (1 << i))) continue;
        const btScalar offset = c.getRelativePivotPosition(i);
        const bool past = offset > limit || offset < -limit;
        c.enableSpring(i, past);
        if (past) c.setEquilibriumPoint(i, offset > 0 ? limit : -limit);
    }
}

} // namespace sw::physics_detail

namespace sw {

using physics_detail::JointSlot;
using physics_detail::JointSystem;

Joint::Joint(const Joint& o)
    : Component(o), connectedBody(o.connectedBody), breakForce(o.breakForce), enableCollision(o.enableCollision) {}

Joint::~Joint() {
    if (slot_) onDisable();
}

RigidBody* Joint::body() const {
    return object().getComponent<RigidBody>();
}

bool Joint::isBuilt() const {
    return slot_ && slot_->constraint;
}

float Joint::currentForce() const {
    return isBuilt() ? slot_->feedback.m_appliedForceBodyA.length() : 0.0f;
}

Vector3 Joint::currentForceOnBody() const {
    return isBuilt() ? physics_detail::fromBt(slot_->feedback.m_appliedForceBodyA) : Vector3{};
}

void Joint::onEnable() {
    if (slot_) return;
    PhysicsWorld* world = PhysicsWorld::ensure();
    if (!world) return;
    slot_ = new JointSlot();
    slot_->joint = this;
    system_ = &JointSystem::acquire(*world);
    system_->add(slot_);
}

void Joint::onDisable() {
    if (!slot_) return;
    system_->remove(slot_);
    system_->release();
    delete slot_;
    slot_ = nullptr;
    system_ = nullptr;
}

} // namespace sw
