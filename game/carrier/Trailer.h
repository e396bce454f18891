#pragma once
// A trailer on its own wheels, coupled to the tow truck with a GenericJoint when the two
// coupling points meet, with a support stand that rises while coupled.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/KeyController.h"

#include <string>
#include <vector>

namespace sw {

class AudioSource;
class GenericJoint;
class Image;
class TruckCranePower;
class RigidBody;
class Wheel;

/// Coupling, stand, wheel drive and wheel models of one trailer. Distances in scene units.
class Trailer : public Component {
    SW_COMPONENT(Trailer)
  public:
    /// Coupling is possible below this distance between the points (exclusive), units.
    static constexpr float kCoupleDistance = 0.1f;
    /// Motor torque on each grounded wheel while coupled, N·m.
    static constexpr float kCoupledTorque = 0.01f;

    /// Binding joinTrailer.
    Ref<KeyController> keyControllerScript;
    /// Power controller: coupling and uncoupling need its truck engine running.
    Ref<TruckCranePower> oNOFFTruckCraneScript;
    /// Wheel models, paired by index with wCol.
    std::vector<Ref<SceneObject>> wTransform;
    /// The trailer's wheels.
    std::vector<Ref<Wheel>> wCol;
    /// Marker whose local position (times the trailer's local scale) is the centre of mass.
    Ref<SceneObject> centerOfMass;
    /// Motor torque given to each grounded wheel, N·m: kCoupledTorque coupled, 0 uncoupled.
    float motorTrailer = 0;
    /// Spin angle of each wheel model, degrees, not wrapped; one 0 per wheel at the first frame.
    std::vector<float> rotValue;
    /// Coupling hint, shown while coupling is possible.
    Ref<Image> iconPoint;
    /// The truck's coupling point.
    Ref<SceneObject> pointTruck;
    /// The trailer's coupling point; without it the stored dist is used.
    Ref<SceneObject> pointTrailer;
    /// Last measured distance between the coupling points, units.
    float dist = 0;
    /// Coupling possible now.
    bool onKey = false;
    /// Not coupled (ready to couple); the power controller reads it.
    bool key_joinTrailer_Bool = true;
    /// The truck body the joint connects to while coupled.
    Ref<RigidBody> truck;
    /// The coupling joint on the trailer; only its connected body is changed here.
    Ref<GenericJoint> trailerJoint;
    /// The support stand.
    Ref<SceneObject> standTrailer;
    /// The stand's local position while coupled.
    Vector3 standTrailer_UP{};
    /// The stand's local position while uncoupled.
    Vector3 standTrailer_DOWN{};
    /// Plays the coupling sound.
    Ref<AudioSource> soundTrailer;
    /// Coupling and uncoupling clip (asset name).
    std::string soundTrailer_Clip;

    /// Seats each wheel model on the ground found by a ray (or hangs it) and spins it.
    void WheelTrailer();
    /// Joins the joint to `truck`, raises the stand, gives the wheels kCoupledTorque.
    void JointTrailerTruckON();
    /// Clears the joint's connected body, lowers the stand, takes the torque off.
    void JointTrailerTruckOFF();

    /// One 0 per wheel in rotValue; the centre of mass from its marker.
    void onFirstFrame() override;
    /// Wheel models, distance, hint, then the coupling key.
    void onFrame() override;
    /// motorTrailer on each wheel with ground contact, 0 on the others.
    void onPhysicsStep() override;

  private:
    bool truckRunning() const;
    // The wheel models were seated since the trailer fell asleep: nothing under them moves
    // until it wakes, so the seat rays are skipped.
    bool seatedAsleep_ = false;
};

} // namespace sw
