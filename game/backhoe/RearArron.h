#pragma once
// The backhoe loader's rear equipment: the two rear lift legs, the side slide, the four turning
// joints of the digging arm, a fifth sliding part and the arm's hydraulic cylinders. Hold
// buttons and key chords move the parts kinematically; the machine's working sound lives here.
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>

namespace sw {

/// Works the rear legs, slides and digging arm every frame. Angles in degrees, positions in the
/// parts' local space, speeds per second of scaled time. The parts move independently: no step
/// looks at another part's pose.
class RearArron : public Component {
    SW_COMPONENT(RearArron)
  public:
    /// Which component of a joint's stored triple its controls drive.
    enum class RotAxis_Arrow1 : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };
    /// See RotAxis_Arrow1.
    enum class RotAxis_Arrow2 : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };
    /// See RotAxis_Arrow1.
    enum class RotAxis_Arrow3 : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };
    /// See RotAxis_Arrow1.
    enum class RotAxis_Arrow4 : std::int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };

    /// Left rear lift leg.
    Ref<SceneObject> targetA_L{};
    /// Right rear lift leg.
    Ref<SceneObject> targetB_R{};
    /// Slide speed of both legs, distance units per second.
    float speed = 0;
    /// Forward key of the left leg chord (raise).
    Key KeyFOR_L = Key::None;
    /// Hold key of the left leg chord.
    Key KeyAB_L = Key::None;
    /// Back key of the left leg chord (lower).
    Key KeyBAK_L = Key::None;
    /// Left leg local position the raise controls drive toward.
    Vector3 forwardPos_L{};
    /// Left leg local position the lower controls drive toward.
    Vector3 rearPos_L{};
    /// Forward key of the right leg chord (raise).
    Key KeyFOR_R = Key::None;
    /// Hold key of the right leg chord.
    Key KeyAB_R = Key::None;
    /// Back key of the right leg chord (lower).
    Key KeyBAK_R = Key::None;
    /// Right leg local position the raise controls drive toward.
    Vector3 forwardPos_R{};
    /// Right leg local position the lower controls drive toward.
    Vector3 rearPos_R{};
    /// The side slide.
    Ref<SceneObject> arrow0{};
    /// Forward key of the side slide chord.
    Key KeyFOR_Arrow = Key::None;
    /// Hold key of the side slide chord.
    Key KeyAB_Arrow = Key::None;
    /// Back key of the side slide chord.
    Key KeyBAK_Arrow = Key::None;
    /// Side slide local end the left-hand button drives toward.
    Vector3 forwardPos_Arrow{};
    /// Side slide local end the right-hand button drives toward.
    Vector3 rearPos_Arrow{};
    /// Side slide speed, distance units per second.
    float speedRear_Arron = 0;
    /// Rotating joint 1 of the digging arm.
    Ref<SceneObject> Arrow1{};
    /// Forward key of joint 1's chord (+).
    Key KeyFOR_Arrow1 = Key::None;
    /// Hold key of joint 1's chord.
    Key KeyAB_Arrow1 = Key::None;
    /// Back key of joint 1's chord (−).
    Key KeyBAK_Arrow1 = Key::None;
    /// Angular speed of joint 1, degrees per second.
    float speedRear_Arrow1 = 0;
    /// Lower limit of joint 1's driven angle, degrees, compared without wrapping.
    float minValue_Arrow1 = 0;
    /// Upper limit of joint 1's driven angle, degrees.
    float maxValue_Arrow1 = 0;
    /// Which component of joint 1's stored triple the controls drive.
    RotAxis_Arrow1 myRotAxis_Arrow1 = RotAxis_Arrow1::XAxis;
    /// Rotating joint 2 of the digging arm.
    Ref<SceneObject> Arrow2{};
    /// Forward key of joint 2's chord (+).
    Key KeyFOR_Arrow2 = Key::None;
    /// Hold key of joint 2's chord.
    Key KeyAB_Arrow2 = Key::None;
    /// Back key of joint 2's chord (−).
    Key KeyBAK_Arrow2 = Key::None;
    /// Angular speed of joint 2, degrees per second.
    float speedRear_Arrow2 = 0;
    /// Lower limit of joint 2's driven angle, degrees, compared without wrapping.
    float minValue_Arrow2 = 0;
    /// Upper limit of joint 2's driven angle, degrees.
    float maxValue_Arrow2 = 0;
    /// Which component of joint 2's stored triple the controls drive.
    RotAxis_Arrow2 myRotAxis_Arrow2 = RotAxis_Arrow2::XAxis;
    /// Rotating joint 3 of the digging arm.
    Ref<SceneObject> Arrow3{};
    /// Forward key of joint 3's chord (+).
    Key KeyFOR_Arrow3 = Key::None;
    /// Hold key of joint 3's chord.
    Key KeyAB_Arrow3 = Key::None;
    /// Back key of joint 3's chord (−).
    Key KeyBAK_Arrow3 = Key::None;
    /// Angular speed of joint 3, degrees per second.
    float speedRear_Arrow3 = 0;
    /// Lower limit of joint 3's driven angle, degrees, compared without wrapping.
    float minValue_Arrow3 = 0;
    /// Upper limit of joint 3's driven angle, degrees.
    float maxValue_Arrow3 = 0;
    /// Which component of joint 3's stored triple the controls drive.
    RotAxis_Arrow3 myRotAxis_Arrow3 = RotAxis_Arrow3::XAxis;
    /// Rotating joint 4 of the digging arm.
    Ref<SceneObject> Arrow4{};
    /// Forward key of joint 4's chord (+).
    Key KeyFOR_Arrow4 = Key::None;
    /// Hold key of joint 4's chord.
    Key KeyAB_Arrow4 = Key::None;
    /// Back key of joint 4's chord (−).
    Key KeyBAK_Arrow4 = Key::None;
    /// Angular speed of joint 4, degrees per second.
    float speedRear_Arrow4 = 0;
    /// Lower limit of joint 4's driven angle, degrees, compared without wrapping.
    float minValue_Arrow4 = 0;
    /// Upper limit of joint 4's driven angle, degrees.
    float maxValue_Arrow4 = 0;
    /// Which component of joint 4's stored triple the controls drive.
    RotAxis_Arrow4 myRotAxis_Arrow4 = RotAxis_Arrow4::XAxis;
    /// The fifth part, a slide (key chord only).
    Ref<SceneObject> arrow5{};
    /// Forward key of the fifth part's chord.
    Key KeyFOR_Arrow5 = Key::None;
    /// Hold key of the fifth part's chord.
    Key KeyAB_Arrow5 = Key::None;
    /// Back key of the fifth part's chord.
    Key KeyBAK_Arrow5 = Key::None;
    /// Fifth part's local forward end.
    Vector3 forwardPos_Arrow5{};
    /// Fifth part's local rear end.
    Vector3 rearPos_Arrow5{};
    /// Fifth part's speed, distance units per second.
    float speedRear_Arron5 = 0;
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston1F{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston2F{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston1G{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston2G{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston1B{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston2B{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston1D{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston2D{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston1C{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Piston2C{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Det1D{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Det2D{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Det1C{};
    /// Cylinder piece, aimed at its partner after every frame.
    Ref<SceneObject> Det2C{};
    /// The machine's working sound: replaced before the first frame by the AudioSource on this object.
    Ref<AudioSource> audioF{};

    /// Takes the sound on this object and reads the four joints' stored triples.
    void onFirstFrame() override;
    /// Hold-flag steps, then the key chords.
    void onFrame() override;
    /// Aims the seven cylinder pairs.
    void onLateFrame() override;

    // ---- on-screen hold handlers: press sets the flag(s), release clears them -------------
    /// Hold: both legs up (toward forwardPos_L / forwardPos_R).
    void arkakaldirbuton() { sagkaldir = solkaldir = true; }
    /// Release of arkakaldirbuton.
    void arkakaldirbutondur() { sagkaldir = solkaldir = false; }
    /// Hold: both legs down (toward rearPos_L / rearPos_R).
    void arkaindirbuton() { solindir = sagindir = true; }
    /// Release of arkaindirbuton.
    void arkaindirdurbuton() { solindir = sagindir = false; }
    /// Hold: joint 1 +.
    void kepcebirac() { kepceac = true; }
    /// Release of kepcebirac.
    void kepcebiracdur() { kepceac = false; }
    /// Hold: joint 1 −.
    void kepcekapats() { kepcekapat = true; }
    /// Release of kepcekapats.
    void kepcekapatdur() { kepcekapat = false; }
    /// Hold: side slide toward forwardPos_Arrow.
    void arkakepcesabirsol() { kepcesol = true; }
    /// Release of arkakepcesabirsol.
    void arkakepcesabirsoldur() { kepcesol = false; }
    /// Hold: side slide toward rearPos_Arrow.
    void arkakepcesabitsag() { kepcesag = true; }
    /// Release of arkakepcesabitsag.
    void arkakepcesabitsagdur() { kepcesag = false; }
    /// Hold: joint 2 + (first boom).
    void bombirileriac() { bombirileri = true; }
    /// Release of bombirileriac.
    void bombirileriacdur() { bombirileri = false; }
    /// Hold: joint 2 −.
    void bombirgeriac() { bombirgeri = true; }
    /// Release of bombirgeriac.
    void bombirgeriacdur() { bombirgeri = false; }
    /// Hold: joint 3 + (second boom).
    void bomikiileriac() { bomikiileri = true; }
    /// Release of bomikiileriac.
    void bomikiileriacdur() { bomikiileri = false; }
    /// Hold: joint 3 −.
    void bomikigeriac() { bomikigeri = true; }
    /// Release of bomikigeriac.
    void bomikigeriacdur() { bomikigeri = false; }
    /// Hold: joint 2 + as well (the boom root button).
    void bomkokac() { bombac = true; }
    /// Release of bomkokac.
    void bombacdur() { bombac = false; }
    /// Hold: joint 2 − as well.
    void bomkokkapat() { bombkapat = true; }
    /// Release of bomkokkapat.
    void bombkokkapatdur() { bombkapat = false; }
    /// Hold: joint 4 + (rear bucket).
    void arkabomacs() { arkakovaac = true; }
    /// Release of arkabomacs.
    void arkabomacdur() { arkakovaac = false; }
    /// Hold: joint 4 −.
    void arkabomkapat() { arkakovakapat = true; }
    /// Release of arkabomkapat.
    void arkabomkapatdur() { arkakovakapat = false; }

    // ---- one frame's step of one part in one direction ------------------------------------
    /// Left leg slide toward forwardPos_L.
    void RearliftupL();
    /// Left leg slide toward rearPos_L.
    void RearliftdowenL();
    /// Right leg slide toward forwardPos_R.
    void RearliftupR();
    /// Right leg slide toward rearPos_R.
    void RearliftdowenR();
    /// Side slide toward forwardPos_Arrow.
    void Arrow0up();
    /// Side slide toward rearPos_Arrow.
    void Arrow0dowen();
    /// Joint 1: stored angle + speed × delta, clamped to its limits.
    void Arrow1up();
    /// Joint 1: stored angle − speed × delta, clamped.
    void Arrow1dowen();
    /// Joint 2 +.
    void Arrow2up();
    /// Joint 2 −.
    void Arrow2dowen();
    /// Joint 3 +.
    void Arrow3up();
    /// Joint 3 −.
    void Arrow3dowen();
    /// Joint 4 +.
    void Arrow4up();
    /// Joint 4 −.
    void Arrow4dowen();
    /// Fifth part toward forwardPos_Arrow5.
    void Arrow5up();
    /// Fifth part toward rearPos_Arrow5.
    void Arrow5dowen();

  private:
    Vector3 myRotation_Arrow1{};
    Vector3 myRotation_Arrow2{};
    Vector3 myRotation_Arrow3{};
    Vector3 myRotation_Arrow4{};
    bool solkaldir = false;
    bool solindir = false;
    bool sagkaldir = false;
    bool sagindir = false;
    bool kepceac = false;
    bool kepcekapat = false;
    bool kepcesol = false;
    bool kepcesag = false;
    bool bombirileri = false;
    bool bombirgeri = false;
    bool bomikiileri = false;
    bool bomikigeri = false;
    bool bombac = false;
    bool bombkapat = false;
    bool arkakovaac = false;
    bool arkakovakapat = false;
};

} // namespace sw
