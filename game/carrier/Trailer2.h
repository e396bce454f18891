#pragma once
// The covered trailer's three swinging covers (left, right, back), opened and shut together.
#include "engine/math/Quaternion.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/KeyController.h"

namespace sw {

/// openTrailer swings the side covers about their local forward axis and the back cover
/// about its local left axis, open on one press and shut on the next; the covers ease.
class Trailer2 : public Component {
    SW_COMPONENT(Trailer2)
  public:
    /// Source of the openTrailer binding.
    Ref<KeyController> keyControllerScript;
    /// Left cover.
    Ref<SceneObject> cover0;
    /// Right cover.
    Ref<SceneObject> cover1;
    /// Back cover.
    Ref<SceneObject> cover2;
    /// Swing of the left cover, degrees (opens by −angle about local +z).
    float angelFB_coverLeft = 0;
    /// Swing of the right cover, degrees (opens by +angle about local +z).
    float angelFB_coverRight = 0;
    /// Swing of the back cover, degrees (opens by −angle about local −x).
    float angelFB_coverBack = 0;
    /// Easing rate factor (fraction smooth × 10 per second).
    float smooth = 0.3f;
    /// Target local rotation of cover0 (its start rotation before the first frame).
    Quaternion tRotation_coverLeft;
    /// Target local rotation of cover1.
    Quaternion tRotation_coverRight;
    /// Target local rotation of cover2.
    Quaternion tRotation_coverBack;
    /// Covers closed: the next press opens them.
    bool a = true;

    /// Targets from the covers' current local rotations.
    void onFirstFrame() override;
    /// A press swings the targets, then every cover eases toward its target.
    void onFrame() override;
};

} // namespace sw
