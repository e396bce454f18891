#pragma once
// The truck crane's superstructure: slewing, luffing, telescoping, outriggers, hoist and hook,
// driven by on-screen hold buttons and, in crane mode, by the keyboard.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/CarControllerCrane.h"
#include "game/carrier/ComponentCache.h"
#include "game/carrier/KeyController.h"
#include "game/crane/HookCrane.h"
#include "game/crane/InfoPanelCrane.h"

#include <array>
#include <vector>

namespace sw {

class ConstantForce;
class GenericJoint;
class RigidBody;
class LineRenderer;
class ONOFFTruckCrane;

/// Works the crane superstructure kinematically every frame; only the released hook is
/// simulated, hanging from a GenericJoint under the boom tip. Angles in degrees, positions in
/// local scene units, speeds per second of scaled time.
class CraneController : public Component {
    SW_COMPONENT(CraneController)
  public:
    /// Key codes of the keyboard path.
    Ref<KeyController> keyControllerScript;
    /// The carrier's power and mode controller; gets the hook-state report every frame.
    Ref<ONOFFTruckCrane> oNOFFTruckCraneScripr;
    /// Crane information panel whose readouts the motions move.
    Ref<InfoPanelCrane> InfoPanelCraneScript;
    /// Carrier drivetrain; crane motion raises the pitch of its audioSourceCar.
    Ref<CarControllerCrane> carControllerCraneScript;
    /// Slewing superstructure, turned about the world vertical axis.
    Ref<SceneObject> rotationCrane;
    /// Slewing rate, degrees per second (positive: clockwise from above).
    float speedRotationCrane = 0;
    /// The boom's luffing pivot.
    Ref<SceneObject> arrow0;
    /// Lower limit of the stored boom angle, degrees, compared without wrapping.
    float minValueArrow0 = 0;
    /// Upper limit of the stored boom angle, degrees.
    float maxValueArrow0 = 0;
    /// Luffing rate, degrees per second.
    float speedArrow0 = 0;
    /// Optional luffing cylinder barrel; aimed at pisB after every frame.
    Ref<SceneObject> pisA;
    /// Optional luffing cylinder rod; aimed at pisA after every frame.
    Ref<SceneObject> pisB;
    /// The four telescopic boom sections (elements 0 to 3 used; missing ones are skipped).
    std::vector<Ref<SceneObject>> arrowFor;
    /// Local position of section 0 when extended.
    Vector3 forArrow_0{};
    /// Local position of section 0 when retracted.
    Vector3 backArrow_0{};
    /// Section 1 extended.
    Vector3 forArrow_1{};
    /// Section 1 retracted.
    Vector3 backArrow_1{};
    /// Section 2 extended.
    Vector3 forArrow_2{};
    /// Section 2 retracted.
    Vector3 backArrow_2{};
    /// Section 3 extended.
    Vector3 forArrow_3{};
    /// Section 3 retracted.
    Vector3 backArrow_3{};
    /// Telescoping speed, units per second.
    float speedArrowFor = 0;
    /// The hook is stowed: chooses what the keyboard hook toggle does.
    bool onHook_Bool = true;
    /// Boom-tip body the released hook's joint connects to.
    Ref<RigidBody> arrowToHook;
    /// Extra cable shown while the hook is stowed by key.
    Ref<SceneObject> dopCable;
    /// Hook block: carries a RigidBody and receives the joint and the constant force.
    Ref<SceneObject> hook;
    /// Rest point: stowing puts the hook on its world pose.
    Ref<SceneObject> onHookPoint;
    /// Hoist cable length: the joint's linear limit, units; no bounds of its own.
    float limitHook = 0;
    /// Hoist rate, units per second.
    float speedHoock = 0;
    /// The hook block's component that applies limitHook to the joint.
    Ref<HookCrane> hookCraneScript;
    /// Front-left outrigger rack and its open / closed local positions.
    Ref<SceneObject> rackFL;
    /// Open position of rackFL.
    Vector3 uPRackFL{};
    /// Closed position of rackFL.
    Vector3 downRackFL{};
    /// Front-right rack.
    Ref<SceneObject> rackFR;
    /// Open position of rackFR.
    Vector3 uPRackFR{};
    /// Closed position of rackFR.
    Vector3 downRackFR{};
    /// Back-left rack.
    Ref<SceneObject> rackBL;
    /// Open position of rackBL.
    Vector3 uPRackBL{};
    /// Closed position of rackBL.
    Vector3 downRackBL{};
    /// Back-right rack.
    Ref<SceneObject> rackBR;
    /// Open position of rackBR.
    Vector3 uPRackBR{};
    /// Closed position of rackBR.
    Vector3 downRackBR{};
    /// Front-left outrigger support and its widened / narrowed local positions.
    Ref<SceneObject> supportFL;
    /// Widened position of supportFL.
    Vector3 forSupportFL{};
    /// Narrowed position of supportFL.
    Vector3 backSupportFL{};
    /// Front-right support.
    Ref<SceneObject> supportFR;
    /// Widened position of supportFR.
    Vector3 forSupportFR{};
    /// Narrowed position of supportFR.
    Vector3 backSupportFR{};
    /// Back-left support.
    Ref<SceneObject> supportBL;
    /// Widened position of supportBL.
    Vector3 forSupportBL{};
    /// Narrowed position of supportBL.
    Vector3 backSupportBL{};
    /// Back-right support.
    Ref<SceneObject> supportBR;
    /// Widened position of supportBR.
    Vector3 forSupportBR{};
    /// Narrowed position of supportBR.
    Vector3 backSupportBR{};
    /// Rack speed, units per second.
    float speedRack = 0;
    /// Support speed, units per second.
    float speedSupport = 0;
    /// The crane's keyboard controls are live (set by the power controller in crane mode).
    bool onOffCrane_Bool = false;
    /// Boom cable, redrawn every frame between pointCable_1A and pointCable_2A.
    Ref<LineRenderer> cableArrow1;
    /// Hook cable 1 (pointHook1A → pointHook2A).
    Ref<LineRenderer> cableHook1;
    /// Hook cable 2 (pointHook1B → pointHook2B); its width multiplier is kept at 0.017.
    Ref<LineRenderer> cableHook2;
    /// Hook cable 3 (pointHook1C → pointHook2C).
    Ref<LineRenderer> cableHook3;
    /// Hook cable 4 (pointHook1D → pointHook2D).
    Ref<LineRenderer> cableHook4;
    /// Boom cable end points.
    Ref<SceneObject> pointCable_1A, pointCable_2A;
    /// Hook cable end points, A to D for cables 1 to 4.
    Ref<SceneObject> pointHook1A, pointHook2A, pointHook1B, pointHook2B, pointHook1C, pointHook2C, pointHook1D,
        pointHook2D;
    /// Metres of slack rope that still count as taut (the hook catching up as the cable pays
    /// out); past it the hook cables droop by the slack beyond it. >= 0.
    float slackTolerance = 0.1f;
    /// Points of a drooping hook cable (a taut one has two).
    static constexpr int kSagPoints = 16;

    /// Metres of hoist rope lying slack: the cable length less the hook's distance from the
    /// boom tip's holding point while the hook rests on the ground or a load (0 while stowed
    /// or hanging). Measured every frame before the cables are drawn.
    float ropeSlack() const { return ropeSlack_; }

    /// Reads the boom's local Euler triple (each in [0, 360)) once.
    void onFirstFrame() override;
    /// Hold-flag steps, cable lines, stopHook, then the keyboard path.
    void onFrame() override;
    /// Aims the luffing cylinder pair at each other.
    void onLateFrame() override;

    // ---- on-screen hold handlers: press sets the flag, release clears it ----------------
    /// Hold: widen all supports.
    void ayakgenisac() { ayakgenislet = true; }
    /// Release of ayakgenisac.
    void ayakgenisacdur() { ayakgenislet = false; }
    /// Hold: narrow all supports.
    void ayakdaraltkapat() { ayakdaralt = true; }
    /// Release of ayakdaraltkapat.
    void ayakdaraltkapatdur() { ayakdaralt = false; }
    /// Hold: open all racks.
    void ayaklariactir() { ayaklarac = true; }
    /// Release of ayaklariactir.
    void ayaklaractirdur() { ayaklarac = false; }
    /// Hold: close all racks.
    void ayaklarikapattir() { ayaklarkapat = true; }
    /// Release of ayaklarikapattir.
    void ayaklarkapattirdur() { ayaklarkapat = false; }
    /// Hold: extend the boom.
    void koluzatac() { koluzat = true; }
    /// Release of koluzatac.
    void koluzaltdur() { koluzat = false; }
    /// Hold: shorten the boom.
    void kolkisaltac() { kolkisalt = true; }
    /// Release of kolkisaltac.
    void kolkisaltdur() { kolkisalt = false; }
    /// Hold: luff down.
    void koluindir() { kolindir = true; }
    /// Release of koluindir.
    void kolindirdur() { kolindir = false; }
    /// Hold: luff up.
    void kolukaldir() { kolkaldir = true; }
    /// Release of kolukaldir.
    void kolkaldirdur() { kolkaldir = false; }
    /// Hold: slew by a positive angle.
    void kabinsagac() { kabinsag = true; }
    /// Release of kabinsagac.
    void kabinsagacdur() { kabinsag = false; }
    /// Hold: slew by a negative angle.
    void kabinsolac() { kabinsol = true; }
    /// Release of kabinsolac.
    void kabinsolacdur() { kabinsol = false; }
    /// Hold: pay out the hoist cable.
    void halatindirac() { halatindir = true; }
    /// Release of halatindirac.
    void halatindiracdur() { halatindir = false; }
    /// Hold: haul in the hoist cable.
    void halatkaldirac() { halatkaldir = true; }
    /// Release of halatkaldirac.
    void halatkaldiracdur() { halatkaldir = false; }

    // ---- one-shot handlers and steps -----------------------------------------------------
    /// Releases the hook (no flag or dopCable change).
    void hokac();
    /// Stows the hook on its rest point (no flag or dopCable change).
    void hokkapat();
    /// Release when onHook_Bool is true, else stow; the caller updates the flags.
    void OnOffHook();
    /// Copies the hook body's kinematic flag into the power controller (skipped while unset).
    void CheckIsKin();
    /// Positive slewing step, with sound and panel rotZ readout.
    void kabinsagcalistir();
    /// Negative slewing step.
    void kabinsolcalistir();
    /// Luff-up step: boom angle, sound, panel luffing readouts.
    void kolsistemkaldir();
    /// Luff-down step.
    void kolsistemindir();
    /// Stored boom angle + speedArrow0 × delta, clamped, written to arrow0.
    void Arron0UP();
    /// Stored boom angle − speedArrow0 × delta, clamped, written to arrow0.
    void Arron0DOWN();
    /// Extend step: sections, sound, panel telescope readouts, then direction ← extended.
    void kolsistemuzat();
    /// Shorten step: as kolsistemuzat, then direction ← retracted.
    void kolsistemkisalt();
    /// Slides the four sections one step in the stored direction.
    void ArrowFor();
    /// Opens all racks, with a sound after each.
    void ayaksistemac();
    /// Closes all racks, with a sound after each.
    void ayaksistemkapat();
    /// Widens all supports (no sound).
    void ayaksistemgenislet();
    /// Narrows all supports (no sound).
    void ayaksistemdaralt();
    /// One rack step toward its flag's end; RackBR closes only while rackBL_Bool is false.
    void RackFL();
    /// See RackFL.
    void RackFR();
    /// See RackFL.
    void RackBL();
    /// See RackFL.
    void RackBR();
    /// One support step toward its flag's end.
    void SupportFL();
    /// See SupportFL.
    void SupportFR();
    /// See SupportFL.
    void SupportBL();
    /// See SupportFL.
    void SupportBR();
    /// Pay-out step: limitHook grows, then UpDownHook and sound while the hook hangs.
    void halatsistemindir();
    /// Haul-in step: limitHook shrinks, then UpDownHook and sound while the hook hangs.
    void halatsistemkaldir();
    /// Pulls the engine pitch toward 1.89 by delta × 0.8.
    void SoundPitchCraneON();
    /// Redraws the boom cable.
    void ArrowCableLine();
    /// Redraws hook cable 1.
    void HookCableLine1();
    /// Redraws hook cable 2 and resets its width multiplier.
    void HookCableLine2();
    /// Redraws hook cable 3.
    void HookCableLine3();
    /// Redraws hook cable 4.
    void HookCableLine4();

  private:
    void slew(float s);
    void luffPanel(float s);
    void telescope(float s);
    void hoist(float s);
    void keyboardPath();
    void rackKey(Key ab, Key a, Key b, bool& flag, void (CraneController::*step)());
    void supportKey(Key ab, Key a, Key b, bool& flag, void (CraneController::*step)());

    void measureSlack();

    // One cable's last drawn shape: the ends, slack and bow it was drawn from and the points
    // written, so a cable whose ends and slack did not move keeps its line untouched.
    struct CableShape {
        Vector3 from, to, side;
        float slack = 0;
        bool drawn = false;
        std::array<Vector3, kSagPoints> points{};
    };
    void drawCable(const Ref<LineRenderer>& line, const Ref<SceneObject>& a, const Ref<SceneObject>& b,
                   CableShape& shape, float slack = 0, const SceneObject* centre = nullptr);
    // The slack the hook cables droop by: what lies beyond the tolerance.
    float drooping() const { return ropeSlack_ > slackTolerance ? ropeSlack_ - slackTolerance : 0; }

    Vector3 myRotationArrow0{};
    float ropeSlack_ = 0;
    ComponentCache<GenericJoint> hookJoint_;
    ComponentCache<ConstantForce> hookForce_;
    std::array<CableShape, 5> cables_{}; // the boom cable, then hook cables 1 to 4
    bool arrowFor_Bool = true;
    bool stopHook = true;
    bool startArrow_Bool = false;
    bool rackFL_Bool = true;
    bool rackFR_Bool = true;
    bool rackBL_Bool = true;
    bool rackBR_Bool = true;
    bool supportFL_Bool = true;
    bool supportFR_Bool = true;
    bool supportBL_Bool = true;
    bool supportBR_Bool = true;
    bool kolindir = false, kolkaldir = false, kabinsag = false, kabinsol = false, halatindir = false,
         halatkaldir = false, koluzat = false, kolkisalt = false, ayaklarac = false, ayaklarkapat = false,
         ayakgenislet = false, ayakdaralt = false;
};

} // namespace sw
