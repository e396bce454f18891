#pragma once
// A heap of loose material that lies still as part of the ground until something reaches into
// it: resting pieces cost nothing per physics step, and the pieces a bucket, a leg or a wheel
// comes near, with everything resting on them, come loose as bodies.
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <vector>

namespace sw {

class Collider;

/// Its pieces are the active children of its object that carry a collider and no RigidBody.
/// They stay static until a collider of a body that is not one of the pieces overlaps the
/// trigger on this object and comes within `reach` metres of a piece (their world-axis boxes).
/// That piece, and every still piece resting on it or on one loosened with it (its centre more
/// than half a piece higher, less than a piece width across), becomes a body at rest at the
/// next physics step. Loose pieces stay bodies.
class LoosePile : public Component {
    SW_COMPONENT(LoosePile)
  public:
    /// Mass of each loosened piece, kg, > 0.
    float mass = 15;
    /// Its drag, 1/s.
    float drag = 0.1f;
    /// Its angular drag, 1/s.
    float angularDrag = 0.3f;
    /// How near a body's collider comes before a piece loosens, metres.
    float reach = 0.1f;

    /// Loosens every still piece at the next physics step.
    void loosen();

    /// Takes the pieces.
    void onFirstFrame() override;
    /// Makes the pieces due this step bodies.
    void onPhysicsStep() override;
    /// Marks the pieces within reach of a body's collider inside the trigger.
    void onTriggerStay(Collider& other) override;

  private:
    struct Piece {
        Ref<Collider> shape; // its solid collider
        Vector3 centre;      // world centre when still (still pieces do not move)
        Vector3 half;        // half extents of its world-axis box
        float across = 0;    // its width across the ground, metres
        bool due = false;    // loosens at the next step
    };
    void markNear(const Collider& other);
    void mark(std::size_t i);

    std::vector<Piece> still_;      // pieces not yet loose, in child order
    std::vector<std::size_t> work_; // pieces whose load is still to be loosened with them
    bool anyDue_ = false;
    int loosened = 0; // pieces made bodies so far
};

} // namespace sw
