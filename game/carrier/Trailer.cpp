/*
 * Couples a trailer to the truck, places its wheel models and drives its wheels. Each frame seats
 * and spins the models, measures the gap between the coupling points, updates the hint and only
 * then looks at the key, so a press is judged by the current distance. Coupling and uncoupling set
 * the joint's connected body, the stand and motorTrailer together. The physics step passes that
 * torque on to the wheels.
 */
#include "game/carrier/Trailer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/carrier/TruckCranePower.h"

#include <algorithm>

namespace sw {

void Trailer::describe(TypeBuilder<Trailer>& t) {
    using C = Trailer;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("oNOFFTruckCraneScript", &C::oNOFFTruckCraneScript)
        .field("wTransform", &C::wTransform)
        .field("wCol", &C::wCol)
        .field("centerOfMass", &C::centerOfMass)
        .field("motorTrailer", &C::motorTrailer)
        .state("rotValue", &C::rotValue)
        .field("iconPoint", &C::iconPoint)
        .field("pointTruck", &C::pointTruck)
        .field("pointTrailer", &C::pointTrailer)
        .optional()
        .field("dist", &C::dist)
        .field("onKey", &C::onKey)
        .field("key_joinTrailer_Bool", &C::key_joinTrailer_Bool)
        .field("truck", &C::truck)
        .field("trailerJoint", &C::trailerJoint)
        .field("standTrailer", &C::standTrailer)
        .field("standTrailer_UP", &C::standTrailer_UP)
        .field("standTrailer_DOWN", &C::standTrailer_DOWN)
        .field("soundTrailer", &C::soundTrailer)
        .field("soundTrailer_Clip", &C::soundTrailer_Clip)
        .warnings([](const Trailer& tr, std::vector<std::string>& out) {
            if (tr.wTransform.size() < tr.wCol.size())
                out.push_back("wTransform has " + std::to_string(tr.wTransform.size()) + " of the " +
                              std::to_string(tr.wCol.size()) + " models wCol needs; wheels past it get no model");
        });
}

void Trailer::onFirstFrame() {
    // Sized here because WheelTrailer stops at the shortest of its three lists; an empty rotValue
    // would leave every model unplaced.
    rotValue.assign(wCol.size(), 0.0f);
    if (RigidBody* body = object().getComponent<RigidBody>(); body && centerOfMass.get())
        body->setCenterOfMass(Vector3::scale(centerOfMass->transform().localPosition(), transform().localScale()));
}

bool Trailer::truckRunning() const {
    const TruckCranePower* power = oNOFFTruckCraneScript.get();
    // The flag is inverted: the engine runs while startTruck_Bool is false. With no power
    // controller the truck counts as stopped and the coupling key does nothing.
    return power && !power->startTruck_Bool;
}

void Trailer::WheelTrailer() {
    const float s = transform().localScale().y;
    const float dt = Time::delta();
    // A model list shorter than the wheels is a level-data error (validate names it): only
    // the common indices are seated.
    const std::size_t n = std::min({wCol.size(), wTransform.size(), rotValue.size()});
    // The body of the first wheel stands for the whole trailer. If that wheel is unset, the
    // trailer counts as awake and the models are seated every frame.
    const RigidBody* body = n > 0 && wCol[0].get() ? wCol[0]->attachedRigidBody() : nullptr;
    const bool asleep = body && body->isSleeping();
    // The first frame asleep still seats the models, so they match the final resting pose; the
    // rays are skipped from the second frame on.
    const bool seat = !(asleep && seatedAsleep_);
    seatedAsleep_ = asleep;
    for (std::size_t i = 0; i < n; ++i) {
        Wheel* col = wCol[i].get();
        SceneObject* model = wTransform[i].get();
        if (!col || !model) continue;
        const Transform& ct = col->transform();
        Transform& mt = model->transform();
        if (seat) {
            const Vector3 o = ct.transformPoint(col->center);
            const Vector3 u = ct.up();
            // The ray reaches the bottom of the tyre at full droop. With suspensionDistance 0.3,
            // radius 0.5 and scale 1 it is 0.8 long: a hit at 0.6 puts the model 0.1 below the
            // wheel centre, and a miss hangs it 0.3 below.
            if (auto hit = Physics::raycast(o, -u, (col->suspensionDistance + col->radius) * s))
                mt.setPosition(hit->point + u * (col->radius * s));
            else
                mt.setPosition(o - u * (col->suspensionDistance * s));
        }
        const Quaternion q = ct.rotation();
        // The quaternion's z component read as degrees: the roll stays under one degree.
        mt.setRotation(q * Quaternion::euler(rotValue[i], 0, q.z));
        // Added after the rotation is set, so the new angle shows in the next frame. At 60 rpm and
        // dt 0.02 it grows by 4.8 degrees.
        rotValue[i] += col->rpm() * 4 * dt;
    }
}

void Trailer::JointTrailerTruckON() {
    if (GenericJoint* j = trailerJoint.get()) j->connectedBody = truck;
    if (SceneObject* st = standTrailer.get()) st->transform().setLocalPosition(standTrailer_UP);
    motorTrailer = kCoupledTorque;
}

void Trailer::JointTrailerTruckOFF() {
    if (GenericJoint* j = trailerJoint.get()) j->connectedBody.reset();
    if (SceneObject* st = standTrailer.get()) st->transform().setLocalPosition(standTrailer_DOWN);
    motorTrailer = 0;
}

void Trailer::onFrame() {
    WheelTrailer();
    if (SceneObject* a = pointTrailer.get(); a && pointTruck.get())
        dist = Vector3::distance(a->transform().position(), pointTruck->transform().position());
    // The hint does not depend on the engine: it can show while the truck is off, though the key
    // is then ignored.
    onKey = dist < kCoupleDistance && key_joinTrailer_Bool;
    if (Image* icon = iconPoint.get()) icon->setEnabled(onKey);

    const KeyController* keys = keyControllerScript.get();
    if (!keys || !Input::getKeyDown(keys->joinTrailer) || !truckRunning()) return;
    if (key_joinTrailer_Bool && onKey) {
        // The hint was enabled earlier in this frame, so it is hidden here at once and not one
        // frame later.
        if (Image* icon = iconPoint.get()) icon->setEnabled(false);
        key_joinTrailer_Bool = false;
        JointTrailerTruckON();
    } else if (!key_joinTrailer_Bool) {
        // Uncoupling does not look at the distance.
        key_joinTrailer_Bool = true;
        JointTrailerTruckOFF();
    } else {
        // Uncoupled and too far away: leaving here keeps the coupling sound from playing when
        // nothing was joined.
        return;
    }
    if (AudioSource* a = soundTrailer.get()) a->playOneShot(soundTrailer_Clip, 1);
}

void Trailer::onPhysicsStep() {
    // Written anew each physics step, so a wheel that leaves the ground loses its torque and a
    // change of motorTrailer takes effect at the next step.
    for (const Ref<Wheel>& w : wCol)
        if (Wheel* c = w.get()) c->motorTorque = c->isGrounded() ? motorTrailer : 0;
}

SW_REGISTER_COMPONENT(Trailer)

} // namespace sw
