#pragma once
// Small general-purpose drivers a level designer attaches to moving parts of a machine model:
// one part turned between limits, linked arms, slid parts and a cylinder pair. None makes a
// sound or looks at another component.
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>

namespace sw {

/// One part turned about one chosen local axis between limits (put in order every frame), from
/// tip open / close hold buttons and a key chord.
class RotatePosA : public Component {
    SW_COMPONENT(RotatePosA)
  public:
    /// Which component of the stored triple is driven.
    enum class RotAxis : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };

    /// Forward key of the chord (+).
    Key KeyFOR = Key::None;
    /// Hold key of the chord.
    Key KeyAB = Key::None;
    /// Back key of the chord (−).
    Key KeyBAK = Key::None;
    /// Angular speed, degrees per second.
    float speed = 0;
    /// Lower limit of the driven angle, degrees.
    float minValue = 0;
    /// Upper limit of the driven angle, degrees.
    float maxValue = 0;
    /// The driven part.
    Ref<SceneObject> target;
    /// The driven component of the stored triple.
    RotAxis myRotAxis = RotAxis::XAxis;

    /// Reads the stored triple from target.
    void onFirstFrame() override;
    /// Orders the limits, then hold-flag steps, then the chord's + and − steps.
    void onFrame() override;
    /// Hold: open (+).
    void ucacbuton() { ucac = true; }
    /// Release of ucacbuton.
    void ucacbutondur() { ucac = false; }
    /// Hold: close (−).
    void uckapatbuton() { uckapat = true; }
    /// Release of uckapatbuton.
    void uckapatbutondur() { uckapat = false; }
    /// Clamped axis step, + speed × delta.
    void ucacma();
    /// Clamped axis step, − speed × delta.
    void uckapatma();

  private:
    Vector3 myRotation{};
    bool ucac = false;
    bool uckapat = false;
};

/// An arm, a plate and a linked part Det turned about their local z axis with the linked arm
/// step, from four hold buttons and two key chords.
class RotatePosB : public Component {
    SW_COMPONENT(RotatePosB)
  public:
    /// Forward key of the arm chord (raise).
    Key KeyFOR1 = Key::None;
    /// Hold key of the arm chord.
    Key KeyAB1 = Key::None;
    /// Back key of the arm chord (lower).
    Key KeyBAK1 = Key::None;
    /// Forward key of the plate chord (raise).
    Key KeyFOR2 = Key::None;
    /// Hold key of the plate chord.
    Key KeyAB2 = Key::None;
    /// Back key of the plate chord (lower).
    Key KeyBAK2 = Key::None;
    /// Linked part: turns against the arm and with the plate, always at armSpeed.
    Ref<SceneObject> Det;
    /// The main arm.
    Ref<SceneObject> arm;
    /// The plate (bucket) at the arm's end.
    Ref<SceneObject> plate;
    /// Arm angular speed, degrees per second; also the rate Det and the plate follow at.
    float armSpeed = 0;
    /// Plate angular speed, degrees per second.
    float plateSpeed = 0;
    /// Limits of the arm's z angle, degrees.
    float minArmAngle = 0, maxArmAngle = 0;
    /// Limits of the plate's z angle for plate steps, degrees.
    float minPlateAngle = 0, maxPlateAngle = 0;
    /// Carried by level data; no motion reads them.
    float DetSpeed = 0, minDetAngle = 0, maxDetAngle = 0;

    /// Reads the three stored triples.
    void onFirstFrame() override;
    /// Hold-flag steps, limit ordering, the two chords, then writes arm, plate and Det.
    void onFrame() override;
    /// Hold: arm down.
    void anakolindirbuton() { indir = true; }
    /// Release of anakolindirbuton.
    void anakolindirbutondur() { indir = false; }
    /// Hold: arm up.
    void anakolkaldirbuton() { kaldir = true; }
    /// Release of anakolkaldirbuton.
    void anakolkaldirdur() { kaldir = false; }
    /// Hold: plate down.
    void onkovaindirbuton() { onkolindir = true; }
    /// Release of onkovaindirbuton.
    void onkovaindirbutondur() { onkolindir = false; }
    /// Hold: plate up.
    void onkovakaldirbuton() { onkolkaldir = true; }
    /// Release of onkovakaldirbuton.
    void onkovakaldirbutondur() { onkolkaldir = false; }
    /// Arm z + armSpeed × delta within the arm limits; plate and Det turn against it.
    void anakolkaldir() { armBy(+1); }
    /// Arm z − armSpeed × delta within the arm limits.
    void anakolindir() { armBy(-1); }
    /// Plate z + plateSpeed × delta within the plate limits; Det + armSpeed × delta.
    void onkovakaldir() { plateBy(+1); }
    /// Plate z − plateSpeed × delta within the plate limits; Det − armSpeed × delta.
    void onkovaindir() { plateBy(-1); }

  private:
    bool armBy(float sign);
    bool plateBy(float sign);

    Vector3 armRot{}, plateRot{}, DetRot{};
    bool indir = false, kaldir = false, onkolindir = false, onkolkaldir = false;
};

/// An arm and a plate turned about their local z axis with the linked arm step, from two key
/// chords only.
class RotatePosC : public Component {
    SW_COMPONENT(RotatePosC)
  public:
    /// Arm chord: forward, hold and back keys.
    Key KeyFOR1 = Key::None, KeyAB1 = Key::None, KeyBAK1 = Key::None;
    /// Plate chord: forward, hold and back keys.
    Key KeyFOR2 = Key::None, KeyAB2 = Key::None, KeyBAK2 = Key::None;
    /// The arm.
    Ref<SceneObject> arm;
    /// The plate at its end.
    Ref<SceneObject> plate;
    /// Arm angular speed, degrees per second; the plate counter-turns at the same rate.
    float armSpeed = 0;
    /// Plate angular speed, degrees per second.
    float plateSpeed = 0;
    /// Limits of the arm's z angle, degrees.
    float minArmAngle = 0, maxArmAngle = 0;
    /// Limits of the plate's z angle for plate steps, degrees.
    float minPlateAngle = 0, maxPlateAngle = 0;

    /// Reads the two stored triples.
    void onFirstFrame() override;
    /// Limit ordering, the two chords, then writes arm and plate.
    void onFrame() override;

  private:
    Vector3 armRot{}, plateRot{};
};

/// One part slid between two local end positions from first-arm extend / shorten hold buttons
/// and a key chord.
class MovePos : public Component {
    SW_COMPONENT(MovePos)
  public:
    /// The slid part.
    Ref<SceneObject> target;
    /// Distance units per second.
    float speed = 0;
    /// Forward key of the chord (extend).
    Key KeyFOR = Key::None;
    /// Hold key of the chord.
    Key KeyAB = Key::None;
    /// Back key of the chord (shorten).
    Key KeyBAK = Key::None;
    /// Local end position when extended.
    Vector3 forwardPos{};
    /// Local end position when shortened.
    Vector3 rearPos{};

    /// Hold-flag steps, then the chord's two directions.
    void onFrame() override;
    /// Hold: extend.
    void birincikoluzaltbuton() { uzat = true; }
    /// Release of birincikoluzaltbuton.
    void birincikoluzaltbutondur() { uzat = false; }
    /// Hold: shorten.
    void birincikolkisaltbuton() { kisalt = true; }
    /// Release of birincikolkisaltbuton.
    void birincikolkisaltbutondur() { kisalt = false; }
    /// Slide step toward forwardPos.
    void birincikoluzalt();
    /// Slide step toward rearPos.
    void birincikolkisalt();

  protected:
    /// The described fields and handlers, shared with moveposyeni.
    template <class T> static void describeSlide(TypeBuilder<T>& t);

    bool uzat = false;
    bool kisalt = false;
};

/// The same driver as MovePos under a second name, so one object can carry two.
class moveposyeni : public MovePos {
    SW_COMPONENT(moveposyeni)
};

/// Two parts slid together, each between its own two positions, from one key chord.
class MovePos2 : public Component {
    SW_COMPONENT(MovePos2)
  public:
    /// Second slid part.
    Ref<SceneObject> targetB;
    /// First slid part.
    Ref<SceneObject> target;
    /// Distance units per second, both parts.
    float speed = 0;
    /// Forward, hold and back keys of the chord.
    Key KeyFOR = Key::None, KeyAB = Key::None, KeyBAK = Key::None;
    /// target's local ends.
    Vector3 forwardPos{}, rearPos{};
    /// targetB's local ends.
    Vector3 forwardPosB{}, rearPosB{};

    /// The chord's two directions, target then targetB.
    void onFrame() override;
};

/// Two pieces turned to point at each other after every frame.
class KinematicP : public Component {
    SW_COMPONENT(KinematicP)
  public:
    /// First piece.
    Ref<SceneObject> Stan_1;
    /// Second piece.
    Ref<SceneObject> Stan_2;

    /// Cylinder pair aiming of Stan_1 and Stan_2.
    void onLateFrame() override;
};

} // namespace sw
