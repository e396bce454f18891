/*
 * Gives game code its handle on one simulated body, with the solver side kept in a BodySlot that
 * exists only while the body is registered. Plain setters write fields, which the next physics
 * step compares with the last known values. Forces and torques act on the solver's body at once
 * when it is there and dynamic; otherwise they wait in the slot's pending sums. Moves and sleep
 * requests are also left in the slot as flags. Without a slot, moves go straight to the transform,
 * and forces and sleep requests are dropped.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace sw {

using namespace physics_detail;

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass);
    t.field("drag", &RigidBody::drag);
    t.field("angularDrag", &RigidBody::angularDrag);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("useGravity", &RigidBody::useGravity);
    t.field("centerOfMass", &RigidBody::centerOfMass);
    t.field("velocity", &RigidBody::velocity);
    t.field("angularVelocity", &RigidBody::angularVelocity);
    t.field("constraints", &RigidBody::constraints);
    t.field("maxAngularVelocity", &RigidBody::maxAngularVelocity);
    t.state("isSleeping", &RigidBody::sleeping_);
    t.handler("sleep", &RigidBody::sleep);
    t.handler("wakeUp", &RigidBody::wakeUp);
    // Only bodies that are not kinematic count towards the limit.
    t.budget("dynamic bodies", kMaxDynamicBodies, [](const RigidBody& b) { return !b.isKinematic; });
}
SW_REGISTER_COMPONENT(RigidBody)

int RigidBody::listKind() {
    // The kind is allocated on the first call and stays the same afterwards, so every body joins
    // the same list.
    static const int kind = Scene::newListKind();
    return kind;
}

// slot_ and sleeping_ are left out and start at their defaults: two bodies sharing a slot would
// both unregister it. A new public field must be added here by hand, or copies silently get its
// default.
RigidBody::RigidBody(const RigidBody& o)
    : Component(o), mass(o.mass), drag(o.drag), angularDrag(o.angularDrag), isKinematic(o.isKinematic),
      useGravity(o.useGravity), centerOfMass(o.centerOfMass), velocity(o.velocity), angularVelocity(o.angularVelocity),
      constraints(o.constraints), maxAngularVelocity(o.maxAngularVelocity) {}

RigidBody::~RigidBody() {
    if (slot_) unregisterBody(*this);
}

void RigidBody::onEnable() {
    registerBody(*this);
}
void RigidBody::onDisable() {
    unregisterBody(*this);
}

namespace {

bool checkFinite(const RigidBody& rb, const Vector3& v, const char* what) {
    if (v.isFinite()) return true;
    Log::warning("RigidBody on '" + rb.object().path() + "': " + what + " with a non-finite value ignored");
    return false;
}

bool checkFinite(const RigidBody& rb, const Quaternion& q, const char* what) {
    if (q.isFinite()) return true;
    Log::warning("RigidBody on '" + rb.object().path() + "': " + what + " with a non-finite value ignored");
    return false;
}

// The solver's body when it is there and simulated (forces on kinematic bodies do nothing).
btRigidBody* dynamicBody(const RigidBody& rb) {
    BodySlot* s = rb.slot();
    // Tests the slot's kinematic flag, not the field, because a changed field reaches the solver
    // only at the next step.
    if (!s || !s->body || !s->inWorld || s->kinematic) return nullptr;
    return s->body.get();
}

// Mirrors a velocity change the solver's body just took into the fields, so the next
// step's field check does not mistake it for a write from outside.
void mirrorVelocities(RigidBody& rb, btRigidBody& b, const btVector3& v0, const btVector3& w0) {
    // Adds the difference to both sides instead of copying the solver's value, so a field write
    // still waiting survives. With the solver at 0 and velocity just written as 5, an impulse
    // worth 2 leaves velocity 7 and lastVelocity 2: the step still sees the written 5 as a change.
    BodySlot* s = rb.slot();
    const Vector3 dv = fromBt(b.getLinearVelocity() - v0);
    const Vector3 dw = fromBt(b.getAngularVelocity() - w0);
    rb.velocity += dv;
    rb.angularVelocity += dw;
    s->lastVelocity += dv;
    s->lastAngularVelocity += dw;
}

} // namespace

void RigidBody::setCenterOfMass(const Vector3& local) {
    if (!checkFinite(*this, local, "setCenterOfMass")) return;
    centerOfMass = local;
    // The next step's field check applies a new value; the flag keeps it through collider changes.
    if (slot_) slot_->comExplicit = true;
}

void RigidBody::resetCenterOfMass() {
    if (!slot_) {
        centerOfMass = {};
        return;
    }
    slot_->comExplicit = false;
    // centerOfMass is not touched here, so reading it straight after still gives the old value.
    slot_->dirty = true;
}

void RigidBody::setVelocity(const Vector3& v) {
    if (checkFinite(*this, v, "setVelocity")) velocity = v;
}

void RigidBody::setAngularVelocity(const Vector3& w) {
    if (checkFinite(*this, w, "setAngularVelocity")) angularVelocity = w;
}

void RigidBody::addForce(const Vector3& f, ForceMode mode) {
    if (!checkFinite(*this, f, "addForce") || isKinematic) return;
    const btVector3 v = toBt(f);
    if (btRigidBody* b = dynamicBody(*this)) {
        b->activate(true);
        switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(v);
            return;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels the solver's division: 3 m/s² on a 2 kg body becomes
            // 6 N.
            b->applyCentralForce(v * slot_->mass);
            return;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // Both velocities are read before the impulse, so the mirror gets exactly the change
            // it made. The continuous modes above skip this, since they alter no velocity until
            // the step runs.
            const btVector3 v0 = b->getLinearVelocity(), w0 = b->getAngularVelocity();
            b->applyCentralImpulse(mode == ForceMode::Impulse ? v : v * slot_->mass);
            mirrorVelocities(*this, *b, v0, w0);
            return;
        }
        }
    }
    // A registered body that the solver is not yet simulating keeps the push in its slot.
    if (!slot_) return;
    switch (mode) {
    case ForceMode::Force:
        slot_->pendingForce += v;
        break;
    case ForceMode::Acceleration:
        slot_->pendingForce += v * mass;
        break;
    case ForceMode::Impulse:
        slot_->pendingImpulse += v;
        break;
    case ForceMode::VelocityChange:
        slot_->pendingDv += v;
        break;
    }
}

void RigidBody::addRelativeForce(const Vector3& f, ForceMode mode) {
    // Uses the rotation at the time of the call; turning the body later does not redirect the
    // force.
    if (checkFinite(*this, f, "addRelativeForce")) addForce(transform().rotation() * f, mode);
}

void RigidBody::addTorque(const Vector3& t, ForceMode mode) {
    if (!checkFinite(*this, t, "addTorque") || isKinematic) return;
    const btVector3 v = toBt(t);
    if (btRigidBody* b = dynamicBody(*this)) {
        b->activate(true);
        const btVector3 v0 = b->getLinearVelocity(), w0 = b->getAngularVelocity();
        switch (mode) {
        case ForceMode::Force:
            b->applyTorque(v);
            return;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(v);
            break;
        // Angular acceleration and velocity change ignore the inertia: act on the spin directly.
        case ForceMode::Acceleration:
            // A whole step's gain is added at once: with a step of 0.02 s, 10 rad/s² would add 0.2
            // rad/s. Setting the velocity directly bypasses the angular factor, so it is
            // multiplied in here to keep frozen axes still.
            b->setAngularVelocity(w0 + v * b->getAngularFactor() * Time::kFixedStep);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(w0 + v * b->getAngularFactor());
            break;
        }
        mirrorVelocities(*this, *b, v0, w0);
        return;
    }
    if (!slot_) return;
    switch (mode) {
    case ForceMode::Force:
        slot_->pendingTorque += v;
        break;
    case ForceMode::Impulse:
        slot_->pendingTorqueImpulse += v;
        break;
    case ForceMode::Acceleration:
        slot_->pendingDw += v * Time::kFixedStep;
        break;
    case ForceMode::VelocityChange:
        slot_->pendingDw += v;
        break;
    }
}

void RigidBody::addRelativeTorque(const Vector3& t, ForceMode mode) {
    if (checkFinite(*this, t, "addRelativeTorque")) addTorque(transform().rotation() * t, mode);
}

void RigidBody::addForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    // Both vectors are checked before either call, so a bad point cannot leave the force applied
    // without its torque.
    if (!checkFinite(*this, f, "addForceAtPosition") || !checkFinite(*this, p, "addForceAtPosition")) return;
    addForce(f, mode);
    // A force of (0, 10, 0) acting 1 m along +x from the centre gives a torque of (0, 0, 10).
    addTorque(Vector3::cross(p - worldCenterOfMass(), f), mode);
}

void RigidBody::movePosition(const Vector3& p) {
    if (!checkFinite(*this, p, "movePosition")) return;
    if (!slot_) {
        transform().setPosition(p);
        return;
    }
    // Only the latest target is kept: a second call before the step replaces the first.
    slot_->movePositionPending = true;
    slot_->movePositionTarget = p;
}

void RigidBody::moveRotation(const Quaternion& q) {
    if (!checkFinite(*this, q, "moveRotation")) return;
    if (!slot_) {
        transform().setRotation(q.normalized());
        return;
    }
    slot_->moveRotationPending = true;
    slot_->moveRotationTarget = q.normalized();
}

Vector3 RigidBody::position() const {
    return transform().position();
}
Quaternion RigidBody::rotation() const {
    return transform().rotation();
}

Vector3 RigidBody::worldCenterOfMass() const {
    // The slot holds the centre in use, which may come from the colliders; the field is the
    // fallback for an unregistered body.
    const Vector3 com = slot_ ? slot_->com : centerOfMass;
    return transform().position() + transform().rotation() * com;
}

Vector3 RigidBody::pointVelocity(const Vector3& p) const {
    // Spinning at (0, 0, 2), a point 3 m along +x from the centre gains (0, 6, 0) on top of the
    // linear velocity.
    return velocity + Vector3::cross(angularVelocity, p - worldCenterOfMass());
}

Vector3 RigidBody::interpolatedPosition(float alpha) const {
    // Until the slot has known poses there is nothing to blend, so the transform answers.
    if (!slot_ || !slot_->poseKnown) return transform().position();
    return Vector3::lerp(slot_->prevPosition, slot_->curPosition, alpha);
}

Quaternion RigidBody::interpolatedRotation(float alpha) const {
    if (!slot_ || !slot_->poseKnown) return transform().rotation();
    return Quaternion::slerp(slot_->prevRotation, slot_->curRotation, alpha);
}

void RigidBody::sleep() {
    if (slot_) {
        // Each request clears the opposite one, so the last call before the step wins. sleeping_
        // does not change here.
        slot_->wantSleep = true;
        slot_->wantWake = false;
    }
}

void RigidBody::jumpNextMove() {
    if (slot_) slot_->jumpPending = true;
}

void RigidBody::wakeUp() {
    if (!slot_) return;
    slot_->wantWake = true;
    slot_->wantSleep = false;
    // Unlike sleep, waking also acts at once, and isSleeping reports false straight away.
    if (slot_->body) slot_->body->activate(true);
    sleeping_ = false;
}

} // namespace sw
