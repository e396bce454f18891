#pragma once
// Keyboard-driven parts of the backhoe loader that share the rear arm's working sound: the front
// bucket, a second turning part (Ticks) and the two front lift legs.
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/backhoe/RearArron.h"

#include <cstdint>

namespace sw {

/// Turns the front bucket about one local axis between limits from a key chord, and aims its
/// cylinder pair. Sets the pitch of soundT's working sound.
class FrontBucket : public Component {
    SW_COMPONENT(FrontBucket)
  public:
    /// Which component of the stored triple the chord drives.
    enum class RotAxis : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };

    /// Cylinder barrel, aimed at Pis2T after every frame.
    Ref<SceneObject> Pis1T;
    /// Cylinder rod, aimed at Pis1T.
    Ref<SceneObject> Pis2T;
    /// Forward key of the chord (+).
    Key KeyFOR = Key::None;
    /// Hold key of the chord.
    Key KeyAB = Key::None;
    /// Back key of the chord (−).
    Key KeyBAK = Key::None;
    /// Angular speed, degrees per second.
    float speed = 0;
    /// Lower limit of the driven angle, degrees, compared without wrapping (not reordered).
    float minValue = 0;
    /// Upper limit of the driven angle, degrees.
    float maxValue = 0;
    /// The front bucket.
    Ref<SceneObject> target;
    /// The driven component of the stored triple.
    RotAxis myRotAxis = RotAxis::XAxis;
    /// The rear arm whose audioF is the machine's working sound.
    Ref<RearArron> soundT;

    /// Reads the stored triple from target.
    void onFirstFrame() override;
    /// The forward chord, then the back chord.
    void onFrame() override;
    /// Aims the cylinder pair.
    void onLateFrame() override;
    /// Clamped axis step of target, + speed × delta.
    void Frontbucketfor();
    /// Clamped axis step of target, − speed × delta.
    void Frontbucketrea();

  private:
    Vector3 myRotation{};
};

/// A second turning part with the front bucket's behaviour under its own names.
class Ticks : public Component {
    SW_COMPONENT(Ticks)
  public:
    /// Which component of the stored triple the chord drives.
    enum class RotAxis : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };

    /// Cylinder barrel, aimed at Piston2A after every frame.
    Ref<SceneObject> Piston1A;
    /// Cylinder rod, aimed at Piston1A.
    Ref<SceneObject> Piston2A;
    /// Forward key of the chord (+).
    Key KeyFOR = Key::None;
    /// Hold key of the chord.
    Key KeyAB = Key::None;
    /// Back key of the chord (−).
    Key KeyBAK = Key::None;
    /// Angular speed, degrees per second.
    float speed = 0;
    /// Lower limit of the driven angle, degrees, compared without wrapping (not reordered).
    float minValue = 0;
    /// Upper limit of the driven angle, degrees.
    float maxValue = 0;
    /// The driven part.
    Ref<SceneObject> target_Ticks;
    /// The driven component of the stored triple.
    RotAxis myRotAxis = RotAxis::XAxis;
    /// The rear arm whose audioF is the machine's working sound.
    Ref<RearArron> soundR;

    /// Reads the stored triple from target_Ticks.
    void onFirstFrame() override;
    /// The forward chord, then the back chord.
    void onFrame() override;
    /// Aims the cylinder pair.
    void onLateFrame() override;
    /// Clamped axis step of target_Ticks, + speed × delta.
    void Ticksup();
    /// Clamped axis step of target_Ticks, − speed × delta.
    void Ticksdowen();

  private:
    Vector3 myRotation{};
};

/// Slides the two front lift legs between their end positions from key chords. Sets the pitch
/// of soundG's working sound.
class FrontLift : public Component {
    SW_COMPONENT(FrontLift)
  public:
    /// Left front lift leg.
    Ref<SceneObject> targetA_L;
    /// Right front lift leg.
    Ref<SceneObject> targetB_R;
    /// Slide speed of both legs, distance units per second.
    float speed = 0;
    /// Forward key of the left leg chord (up).
    Key KeyFOR_L = Key::None;
    /// Hold key of the left leg chord.
    Key KeyAB_L = Key::None;
    /// Back key of the left leg chord (down).
    Key KeyBAK_L = Key::None;
    /// Left leg local position for up.
    Vector3 forwardPos_L{};
    /// Left leg local position for down.
    Vector3 rearPos_L{};
    /// Forward key of the right leg chord (up).
    Key KeyFOR_R = Key::None;
    /// Hold key of the right leg chord.
    Key KeyAB_R = Key::None;
    /// Back key of the right leg chord (down).
    Key KeyBAK_R = Key::None;
    /// Right leg local position for up.
    Vector3 forwardPos_R{};
    /// Right leg local position for down.
    Vector3 rearPos_R{};
    /// The rear arm whose audioF is the machine's working sound.
    Ref<RearArron> soundG;

    /// The four chord rows.
    void onFrame() override;
    /// Left leg toward forwardPos_L.
    void FrontliftupL();
    /// Left leg toward rearPos_L.
    void FrontliftdowenL();
    /// Right leg toward forwardPos_R.
    void FrontliftupR();
    /// Right leg toward rearPos_R.
    void FrontliftdowenR();
};

} // namespace sw
