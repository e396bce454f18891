#pragma once
// The backhoe loader's front loader: the loader arm, the tool plate at its end and a linked part
// that turns with them, plus the loader's hydraulic cylinders. Hold buttons and key chords
// turn the arm and the plate about their local x axis.
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace sw {

/// Works the front loader every frame with the linked arm step: a step is made only when its
/// guarded angle stays within its limits. The arm and the plate are held at local Euler
/// (x, 0, 0) counted from zero, so their rest pose must have zero local rotation.
class FrontArrow : public Component {
    SW_COMPONENT(FrontArrow)
  public:
    /// Forward key of the arm chord (arm +).
    Key KeyFOR1 = Key::None;
    /// Hold key of the arm chord.
    Key KeyAB1 = Key::None;
    /// Back key of the arm chord (arm −).
    Key KeyBAK1 = Key::None;
    /// Forward key of the plate chord (plate +).
    Key KeyFOR2 = Key::None;
    /// Hold key of the plate chord.
    Key KeyAB2 = Key::None;
    /// Back key of the plate chord (plate −).
    Key KeyBAK2 = Key::None;
    /// The linked part: counter-turns with the arm.
    Ref<SceneObject> Det;
    /// The loader arm.
    Ref<SceneObject> arm;
    /// The tool plate at the arm's end.
    Ref<SceneObject> plate;
    /// Arm angular speed, degrees per second; the plate and Det counter-turn at the same rate.
    float armSpeed = 0;
    /// Plate angular speed, degrees per second.
    float plateSpeed = 0;
    /// Lower limit of the arm's x angle, degrees.
    float minArmAngle = 0;
    /// Upper limit of the arm's x angle, degrees.
    float maxArmAngle = 0;
    /// Lower limit of the plate's x angle for plate steps, degrees.
    float minPlateAngle = 0;
    /// Upper limit of the plate's x angle for plate steps, degrees.
    float maxPlateAngle = 0;
    /// Cylinder pieces, each aimed at its partner after every frame.
    Ref<SceneObject> Pis1T, Pis2T, Pis1J, Pis2J, Pis1K, Pis2K, Pis1H, Pis2H, Pis1C, Pis2C;
    /// The loader's working sound: replaced before the first frame by the AudioSource on this object.
    Ref<AudioSource> audioF;

    /// Reads Det's stored triple and takes the sound on this object.
    void onFirstFrame() override;
    /// Hold-flag steps, limit ordering, the two chords, then writes the three parts.
    void onFrame() override;
    /// Aims the five cylinder pairs.
    void onLateFrame() override;

    // ---- on-screen hold handlers ------------------------------------------------------------
    /// Hold: plate + (runs indir).
    void indirbuton() { pressing = true; }
    /// Release of indirbuton.
    void indirbutondur() { pressing = false; }
    /// Hold: plate − (runs kaldir).
    void kaldirbuton() { presiki = true; }
    /// Release of kaldirbuton.
    void kaldirbutondur() { presiki = false; }
    /// Hold: arm + (runs kovaindir).
    void butononkovakaldir() { kova = true; }
    /// Release of butononkovakaldir.
    void butononkovakaldirdur() { kova = false; }
    /// Hold: arm − (runs kovakaldir).
    void butononkovaindir() { kovaa = true; }
    /// Release of butononkovaindir.
    void butononkovaindirdur() { kovaa = false; }

    // ---- steps: each is one frame's linked arm step, pitch 1.14 when accepted ---------------
    /// Plate x + plateSpeed × delta, made only within the plate limits.
    void indir() { plateBy(+1); }
    /// Plate x − plateSpeed × delta, made only within the plate limits.
    void kaldir() { plateBy(-1); }
    /// Arm x + armSpeed × delta within the arm limits; plate and Det turn against it.
    void kovaindir() { armBy(+1); }
    /// Arm x − armSpeed × delta within the arm limits; plate and Det turn against it.
    void kovakaldir() { armBy(-1); }

  private:
    bool plateBy(float sign);
    bool armBy(float sign);

    Vector3 armRot{};
    Vector3 plateRot{};
    Vector3 DetRot{};
    bool pressing = false;
    bool presiki = false;
    bool kova = false;
    bool kovaa = false;
};

} // namespace sw
