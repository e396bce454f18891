/*
 * Runs a truck crane: it slews, luffs and telescopes the boom, moves the outriggers, hoists,
 * releases and stows the hook, and draws the cables. Commands come in two ways, as held flags that
 * onFrame turns into one step per frame and as keys read in keyboardPath; for boom, slewing and
 * hoist both end in the same step methods. onFrame runs the flagged steps first, then publishes
 * the hook state, measures the rope slack, draws the cables and refreshes stopHook before it reads
 * the keys. A hook with both a joint and a constant force counts as released, and hoist goes past
 * the length change only then. Most motions also nudge the engine pitch and the info panel.
 */
#include "game/crane/CraneController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/SagCurve.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Widget.h"
#include "game/carrier/PartSteps.h"
#include "game/crane/ONOFFTruckCrane.h"

#include <array>
#include <cstring>
#include <span>

namespace sw {

void CraneController::describe(TypeBuilder<CraneController>& t) {
    using C = CraneController;
    t.field("keyControllerScript", &C::keyControllerScript)
        .field("oNOFFTruckCraneScripr", &C::oNOFFTruckCraneScripr)
        .optional()
        .field("InfoPanelCraneScript", &C::InfoPanelCraneScript)
        .field("carControllerCraneScript", &C::carControllerCraneScript)
        .field("rotationCrane", &C::rotationCrane)
        .field("speedRotationCrane", &C::speedRotationCrane)
        .field("arrow0", &C::arrow0)
        .field("minValueArrow0", &C::minValueArrow0)
        .field("maxValueArrow0", &C::maxValueArrow0)
        .field("speedArrow0", &C::speedArrow0)
        .state("myRotationArrow0", &C::myRotationArrow0)
        .field("pisA", &C::pisA)
        .optional()
        .field("pisB", &C::pisB)
        .optional()
        .field("arrowFor", &C::arrowFor)
        .field("forArrow_0", &C::forArrow_0)
        .field("backArrow_0", &C::backArrow_0)
        .field("forArrow_1", &C::forArrow_1)
        .field("backArrow_1", &C::backArrow_1)
        .field("forArrow_2", &C::forArrow_2)
        .field("backArrow_2", &C::backArrow_2)
        .field("forArrow_3", &C::forArrow_3)
        .field("backArrow_3", &C::backArrow_3)
        .field("speedArrowFor", &C::speedArrowFor)
        .state("arrowFor_Bool", &C::arrowFor_Bool)
        .field("onHook_Bool", &C::onHook_Bool)
        .field("arrowToHook", &C::arrowToHook)
        .field("dopCable", &C::dopCable)
        .field("hook", &C::hook)
        .field("onHookPoint", &C::onHookPoint)
        .field("limitHook", &C::limitHook)
        .state("stopHook", &C::stopHook)
        .field("slackTolerance", &C::slackTolerance)
        .check(ui_rules::atLeast(0))
        .state("ropeSlack", &C::ropeSlack_)
        .field("speedHoock", &C::speedHoock)
        .field("hookCraneScript", &C::hookCraneScript)
        .state("startArrow_Bool", &C::startArrow_Bool)
        .field("rackFL", &C::rackFL)
        .field("uPRackFL", &C::uPRackFL)
        .field("downRackFL", &C::downRackFL)
        .state("rackFL_Bool", &C::rackFL_Bool)
        .field("rackFR", &C::rackFR)
        .field("uPRackFR", &C::uPRackFR)
        .field("downRackFR", &C::downRackFR)
        .state("rackFR_Bool", &C::rackFR_Bool)
        .field("rackBL", &C::rackBL)
        .field("uPRackBL", &C::uPRackBL)
        .field("downRackBL", &C::downRackBL)
        .state("rackBL_Bool", &C::rackBL_Bool)
        .field("rackBR", &C::rackBR)
        .field("uPRackBR", &C::uPRackBR)
        .field("downRackBR", &C::downRackBR)
        .state("rackBR_Bool", &C::rackBR_Bool)
        .field("supportFL", &C::supportFL)
        .field("forSupportFL", &C::forSupportFL)
        .field("backSupportFL", &C::backSupportFL)
        .state("supportFL_Bool", &C::supportFL_Bool)
        .field("supportFR", &C::supportFR)
        .field("forSupportFR", &C::forSupportFR)
        .field("backSupportFR", &C::backSupportFR)
        .state("supportFR_Bool", &C::supportFR_Bool)
        .field("supportBL", &C::supportBL)
        .field("forSupportBL", &C::forSupportBL)
        .field("backSupportBL", &C::backSupportBL)
        .state("supportBL_Bool", &C::supportBL_Bool)
        .field("supportBR", &C::supportBR)
        .field("forSupportBR", &C::forSupportBR)
        .field("backSupportBR", &C::backSupportBR)
        .state("supportBR_Bool", &C::supportBR_Bool)
        .field("speedRack", &C::speedRack)
        .field("speedSupport", &C::speedSupport)
        .field("onOffCrane_Bool", &C::onOffCrane_Bool)
        .field("cableArrow1", &C::cableArrow1)
        .field("cableHook1", &C::cableHook1)
        .field("cableHook2", &C::cableHook2)
        .field("cableHook3", &C::cableHook3)
        .field("cableHook4", &C::cableHook4)
        .field("pointCable_1A", &C::pointCable_1A)
        .field("pointCable_2A", &C::pointCable_2A)
        .field("pointHook1A", &C::pointHook1A)
        .field("pointHook2A", &C::pointHook2A)
        .field("pointHook1B", &C::pointHook1B)
        .field("pointHook2B", &C::pointHook2B)
        .field("pointHook1C", &C::pointHook1C)
        .field("pointHook2C", &C::pointHook2C)
        .field("pointHook1D", &C::pointHook1D)
        .field("pointHook2D", &C::pointHook2D)
        .state("kolindir", &C::kolindir)
        .state("kolkaldir", &C::kolkaldir)
        .state("kabinsag", &C::kabinsag)
        .state("kabinsol", &C::kabinsol)
        .state("halatindir", &C::halatindir)
        .state("halatkaldir", &C::halatkaldir)
        .state("koluzat", &C::koluzat)
        .state("kolkisalt", &C::kolkisalt)
        .state("ayaklarac", &C::ayaklarac)
        .state("ayaklarkapat", &C::ayaklarkapat)
        .state("ayakgenislet", &C::ayakgenislet)
        .state("ayakdaralt", &C::ayakdaralt)
        .warnings([](const C& c, std::vector<std::string>& out) {
            // Axis 0 and the two limits are the ones Arron0UP and Arron0DOWN step with, so the
            // warning covers the same range that luffing is held to. Change them together.
            parts::warnReadingOutside(c.arrow0, 0, c.minValueArrow0, c.maxValueArrow0, "arrow0", parts::kJumpsToLimit,
                                      out);
        });

    // hokac and hokkapat are bound directly, without the toggle in keyboardPath, so a call through
    // these handlers leaves onHook_Bool, startArrow_Bool and dopCable as they were.
    t.handler("ayakgenisac", &C::ayakgenisac)
        .handler("ayakgenisacdur", &C::ayakgenisacdur)
        .handler("ayakdaraltkapat", &C::ayakdaraltkapat)
        .handler("ayakdaraltkapatdur", &C::ayakdaraltkapatdur)
        .handler("ayaklariactir", &C::ayaklariactir)
        .handler("ayaklaractirdur", &C::ayaklaractirdur)
        .handler("ayaklarikapattir", &C::ayaklarikapattir)
        .handler("ayaklarkapattirdur", &C::ayaklarkapattirdur)
        .handler("koluzatac", &C::koluzatac)
        .handler("koluzaltdur", &C::koluzaltdur)
        .handler("kolkisaltac", &C::kolkisaltac)
        .handler("kolkisaltdur", &C::kolkisaltdur)
        .handler("koluindir", &C::koluindir)
        .handler("kolindirdur", &C::kolindirdur)
        .handler("kolukaldir", &C::kolukaldir)
        .handler("kolkaldirdur", &C::kolkaldirdur)
        .handler("kabinsagac", &C::kabinsagac)
        .handler("kabinsagacdur", &C::kabinsagacdur)
        .handler("kabinsolac", &C::kabinsolac)
        .handler("kabinsolacdur", &C::kabinsolacdur)
        .handler("halatindirac", &C::halatindirac)
        .handler("halatindiracdur", &C::halatindiracdur)
        .handler("halatkaldirac", &C::halatkaldirac)
        .handler("halatkaldiracdur", &C::halatkaldiracdur)
        .handler("hokac", &C::hokac)
        .handler("hokkapat", &C::hokkapat);
}

namespace {

using parts::slide;

// Bit for bit: a shape drawn from exactly these numbers is the same shape.
bool same(const Vector3& a, const Vector3& b) {
    // Unlike a float comparison, this treats 0 and −0 as different and a NaN as equal to the same
    // NaN, so a bad coordinate does not force a redraw each frame. It relies on Vector3 having no
    // padding bytes.
    return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}
bool samePoints(const std::vector<Vector3>& line, std::span<const Vector3> pts) {
    // The sizes are compared first, so memcmp never reads past the shorter list.
    return line.size() == pts.size() && std::memcmp(line.data(), pts.data(), pts.size_bytes()) == 0;
}

} // namespace

void CraneController::onFirstFrame() {
    // Luffing steps this stored triple, so it has to match the boom's pose before the first step.
    myRotationArrow0 = parts::readTriple(arrow0, myRotationArrow0);
    // Room for the drooping curve now, so the first slack rope costs no allocation.
    for (const Ref<LineRenderer>* line : {&cableHook1, &cableHook2, &cableHook3, &cableHook4})
        if (LineRenderer* l = line->get()) l->reservePoints(kSagPoints);
}

void CraneController::onFrame() {
    // Each flag is tested alone, so several parts can move in one frame, and two opposite flags
    // both run. The gates onOffCrane_Bool and startArrow_Bool are read in keyboardPath, not here.
    if (ayakgenislet) ayaksistemgenislet();
    if (ayakdaralt) ayaksistemdaralt();
    if (ayaklarac) ayaksistemac();
    if (ayaklarkapat) ayaksistemkapat();
    if (koluzat) kolsistemuzat();
    if (kolkisalt) kolsistemkisalt();
    if (kolindir) kolsistemindir();
    if (kolkaldir) kolsistemkaldir();
    if (kabinsag) kabinsagcalistir();
    if (kabinsol) kabinsolcalistir();
    if (halatindir) halatsistemindir();
    if (halatkaldir) halatsistemkaldir();
    CheckIsKin();
    // Measured before the hook cables are drawn, so that they hang by this frame's slack and not
    // the last one's.
    measureSlack();
    ArrowCableLine();
    HookCableLine1();
    HookCableLine2();
    HookCableLine3();
    HookCableLine4();
    // Refreshed before the keys are read, because keyboardPath uses it to gate the shortening
    // step. Zero still counts as true, and so would a NaN, since the comparison is negated.
    stopHook = !(limitHook < 0);
    keyboardPath();
}

void CraneController::keyboardPath() {
    const KeyController* k = keyControllerScript.get();
    if (!k || !onOffCrane_Bool) return;
    // A copy taken before the hook key is handled: releasing the hook sets startArrow_Bool below,
    // and the boom keys answer from the next frame on.
    const bool boom = startArrow_Bool;
    // In each either-or pair of this method the first key wins while both are held; the second is
    // not even tested.
    if (Input::getKey(k->rotationCraneLeft)) {
        if (boom) kabinsagcalistir();
    } else if (Input::getKey(k->rotationCraneRight)) {
        if (boom) kabinsolcalistir();
    }
    if (Input::getKey(k->arrowUp)) {
        if (boom) kolsistemkaldir();
    } else if (Input::getKey(k->arrowDown)) {
        if (boom) kolsistemindir();
    }
    if (KeyController::chordHeld(k->arrow_AB, k->arrowForward_A)) {
        if (boom) kolsistemuzat();
    } else if (KeyController::chordHeld(k->arrow_AB, k->arrowBack_B)) {
        if (boom) kolsistemkisalt();
    }
    if (KeyController::chordHeld(k->hook_AB, k->hookUp_A)) {
        if (boom) halatsistemindir();
    } else if (KeyController::chordHeld(k->hook_AB, k->hookDown_B)) {
        // Only the step that reduces limitHook is gated. With limitHook at 0.02 and a step of 0.05
        // the length may reach −0.03; stopHook then turns false in the next frame and the key has
        // no more effect. The overshoot is thus at most one step.
        if (boom && stopHook) halatsistemkaldir();
    }
    if (Input::getKeyDown(k->onOffHook)) {
        if (onHook_Bool) {
            // OnOffHook picks release or stow from onHook_Bool, so the flag changes only after the
            // call. Flipped first, it would stow a hook that is already stowed.
            OnOffHook();
            if (SceneObject* d = dopCable.get()) d->setActive(false);
            startArrow_Bool = true;
            // Stowing asks for more than release does: the branch below also needs a panel whose
            // OnOffHoohIndicator_Bool is set, and without one the key does nothing.
            onHook_Bool = false;
        } else if (const InfoPanelCrane* p = InfoPanelCraneScript.get(); p && p->OnOffHoohIndicator_Bool) {
            OnOffHook();
            if (SceneObject* d = dopCable.get()) d->setActive(true);
            startArrow_Bool = false;
            onHook_Bool = true;
        }
    }
    // The outrigger keys do not look at boom, so they work while the hook is stowed and the boom
    // keys are locked. Flag and step are passed in together and must name the same corner, because
    // the step reads that flag to choose its end position.
    rackKey(k->supportsFL_AB, k->supportsFL_A, k->supportsFL_B, rackFL_Bool, &CraneController::RackFL);
    rackKey(k->supportsFR_AB, k->supportsFR_A, k->supportsFR_B, rackFR_Bool, &CraneController::RackFR);
    rackKey(k->supportsBL_AB, k->supportsBL_A, k->supportsBL_B, rackBL_Bool, &CraneController::RackBL);
    rackKey(k->supportsBR_AB, k->supportsBR_A, k->supportsBR_B, rackBR_Bool, &CraneController::RackBR);
    supportKey(k->supportsLiftFL_AB, k->supportsLiftFL_A, k->supportsLiftFL_B, supportFL_Bool,
               &CraneController::SupportFL);
    supportKey(k->supportsLiftFR_AB, k->supportsLiftFR_A, k->supportsLiftFR_B, supportFR_Bool,
               &CraneController::SupportFR);
    supportKey(k->supportsLiftBL_AB, k->supportsLiftBL_A, k->supportsLiftBL_B, supportBL_Bool,
               &CraneController::SupportBL);
    supportKey(k->supportsLiftBR_AB, k->supportsLiftBR_A, k->supportsLiftBR_B, supportBR_Bool,
               &CraneController::SupportBR);
}

void CraneController::rackKey(Key ab, Key a, Key b, bool& flag, void (CraneController::*step)()) {
    // The rack takes its new direction before it moves.
    if (KeyController::chordHeld(ab, a)) {
        flag = true;
        (this->*step)();
        SoundPitchCraneON();
    } else if (KeyController::chordHeld(ab, b)) {
        flag = false;
        (this->*step)();
        SoundPitchCraneON();
    }
}

void CraneController::supportKey(Key ab, Key a, Key b, bool& flag, void (CraneController::*step)()) {
    // The support moves once the old way and takes the new direction after the move.
    if (KeyController::chordHeld(ab, a)) {
        (this->*step)();
        SoundPitchCraneON();
        flag = true;
    } else if (KeyController::chordHeld(ab, b)) {
        (this->*step)();
        SoundPitchCraneON();
        flag = false;
    }
}

void CraneController::onLateFrame() {
    // Done in the late frame, once onFrame has moved the boom, so the pair is aimed for the pose
    // that will be shown.
    parts::aimPair(pisA, pisB);
}

// ---- slewing -------------------------------------------------------------------------------

void CraneController::slew(float s) {
    if (SceneObject* r = rotationCrane.get())
        r->transform().rotate(Vector3::up(), s * speedRotationCrane * Time::delta(), Space::World);
    // The pitch rises whether or not rotationCrane is set, as the sound does not depend on the
    // part having moved.
    SoundPitchCraneON();
    if (InfoPanelCrane* p = InfoPanelCraneScript.get()) {
        // The panel adds up its own rate instead of reading the crane's angle, and with the
        // opposite sign. Dial and crane therefore agree only while speesRotation fits
        // speedRotationCrane; tune the two together.
        p->rotZ -= s * p->speesRotation * Time::delta();
        p->IndicatorCraneRot();
    }
}

void CraneController::kabinsagcalistir() {
    slew(+1);
}
void CraneController::kabinsolcalistir() {
    slew(-1);
}

// ---- luffing -------------------------------------------------------------------------------

void CraneController::Arron0UP() {
    // The step goes into the x component of the stored triple and is held between the two limits.
    // At a speedArrow0 of 10 and a 0.02 s frame it is 0.2 degrees.
    parts::clampedAxisStep(myRotationArrow0, 0, speedArrow0 * Time::delta(), minValueArrow0, maxValueArrow0, arrow0);
}

void CraneController::Arron0DOWN() {
    parts::clampedAxisStep(myRotationArrow0, 0, -speedArrow0 * Time::delta(), minValueArrow0, maxValueArrow0, arrow0);
}

void CraneController::luffPanel(float s) {
    SoundPitchCraneON();
    InfoPanelCrane* p = InfoPanelCraneScript.get();
    if (!p) return;
    p->IndicatorCranePos2();
    // Raising lowers this value and lowering raises it, scaled by the frame time.
    p->arrowPos2 -= s * p->speesArrowPos2 * Time::delta();
    p->InMeter();
    p->IndicatorCranePos2();
    // s is exactly +1 or −1, so the cast loses nothing, and the meter moves by one count per call,
    // not by an amount scaled with the frame time as arrowPos2 is. A fractional s would be cut to
    // 0 here.
    p->meterArrowPos2 -= static_cast<int>(s);
}

void CraneController::kolsistemkaldir() {
    Arron0UP();
    luffPanel(+1);
}

void CraneController::kolsistemindir() {
    Arron0DOWN();
    luffPanel(-1);
}

// ---- telescoping ---------------------------------------------------------------------------

void CraneController::ArrowFor() {
    // Pointers spare copying the vectors. The index ties each end to the section at the same place
    // in arrowFor, so the order of that list matters.
    const std::array<const Vector3*, 4> ends =
        arrowFor_Bool ? std::array<const Vector3*, 4>{&forArrow_0, &forArrow_1, &forArrow_2, &forArrow_3}
                      : std::array<const Vector3*, 4>{&backArrow_0, &backArrow_1, &backArrow_2, &backArrow_3};
    // One step length serves all sections, so they travel together at the same speed and not one
    // after another.
    const float step = speedArrowFor * Time::delta();
    // A shorter section list is level data the validator reports; never read past it.
    for (std::size_t i = 0; i < ends.size() && i < arrowFor.size(); ++i)
        slide(arrowFor[i], *ends[i], step);
}

void CraneController::telescope(float s) {
    // s = −1 extends, +1 shortens (the panel counts down toward the extended end).
    ArrowFor();
    SoundPitchCraneON();
    if (InfoPanelCrane* p = InfoPanelCraneScript.get()) {
        p->arrowPos1 += s * p->speesArrowPos1 * Time::delta();
        p->InMeter();
        p->IndicatorCranePos1();
        p->meterArrowPos1 += static_cast<int>(s);
    }
    // Set after ArrowFor has moved the sections, so the first frame after a reversal still heads
    // for the previous end. If the boom was shortening and s becomes −1, this call still uses the
    // backArrow ends and the next one uses the forArrow ends.
    arrowFor_Bool = s < 0;
}

void CraneController::kolsistemuzat() {
    telescope(-1);
}
void CraneController::kolsistemkisalt() {
    telescope(+1);
}

// ---- outriggers ----------------------------------------------------------------------------

void CraneController::RackFL() {
    // A true flag picks the uPRack end, a false one the downRack end. The flag outlives the call,
    // so the last direction given is kept.
    slide(rackFL, rackFL_Bool ? uPRackFL : downRackFL, speedRack * Time::delta());
}
void CraneController::RackFR() {
    slide(rackFR, rackFR_Bool ? uPRackFR : downRackFR, speedRack * Time::delta());
}
void CraneController::RackBL() {
    slide(rackBL, rackBL_Bool ? uPRackBL : downRackBL, speedRack * Time::delta());
}

void CraneController::RackBR() {
    // The back-right rack closes only together with the back-left one.
    if (rackBR_Bool)
        slide(rackBR, uPRackBR, speedRack * Time::delta());
    else if (!rackBL_Bool)
        slide(rackBR, downRackBR, speedRack * Time::delta());
}

void CraneController::SupportFL() {
    slide(supportFL, supportFL_Bool ? forSupportFL : backSupportFL, speedSupport * Time::delta());
}
void CraneController::SupportFR() {
    slide(supportFR, supportFR_Bool ? forSupportFR : backSupportFR, speedSupport * Time::delta());
}
void CraneController::SupportBL() {
    slide(supportBL, supportBL_Bool ? forSupportBL : backSupportBL, speedSupport * Time::delta());
}
void CraneController::SupportBR() {
    slide(supportBR, supportBR_Bool ? forSupportBR : backSupportBR, speedSupport * Time::delta());
}

void CraneController::ayaksistemac() {
    rackFL_Bool = true;
    RackFL();
    // Called once per rack, so the pitch takes four easing steps in a frame: at 0.02 s each closes
    // 1.6 percent of the gap, together about 6.2 percent.
    SoundPitchCraneON();
    rackFR_Bool = true;
    RackFR();
    SoundPitchCraneON();
    rackBL_Bool = true;
    RackBL();
    SoundPitchCraneON();
    rackBR_Bool = true;
    RackBR();
    SoundPitchCraneON();
}

void CraneController::ayaksistemkapat() {
    rackFL_Bool = false;
    RackFL();
    SoundPitchCraneON();
    rackFR_Bool = false;
    RackFR();
    SoundPitchCraneON();
    // This has to be cleared before RackBR runs below, since RackBR refuses to close while
    // rackBL_Bool is true. In the other order the back-right rack would start a frame late.
    rackBL_Bool = false;
    RackBL();
    SoundPitchCraneON();
    rackBR_Bool = false;
    RackBR();
    SoundPitchCraneON();
}

// Drives the four supports straight to their extended ends and neither reads nor writes the
// supportFL_Bool group. Those flags keep the direction last given by key, and supportKey's next
// step starts from it.
void CraneController::ayaksistemgenislet() {
    const float step = speedSupport * Time::delta();
    slide(supportFL, forSupportFL, step);
    slide(supportFR, forSupportFR, step);
    slide(supportBL, forSupportBL, step);
    slide(supportBR, forSupportBR, step);
}

void CraneController::ayaksistemdaralt() {
    const float step = speedSupport * Time::delta();
    slide(supportFL, backSupportFL, step);
    slide(supportFR, backSupportFR, step);
    slide(supportBL, backSupportBL, step);
    slide(supportBR, backSupportBR, step);
}

// ---- hoist and hook ------------------------------------------------------------------------

void CraneController::hoist(float s) {
    limitHook += s * speedHoock * Time::delta();
    // Stowed (no joint or force yet): the length changes and the step ends here.
    SceneObject* h = hook.get();
    // Joint and force are both required, which is the state hokac leaves behind and hokkapat
    // removes.
    if (!h || !hookJoint_.get(h) || !hookForce_.get(h)) return;
    if (HookCrane* hc = hookCraneScript.get()) hc->UpDownHook();
    SoundPitchCraneON();
}

void CraneController::halatsistemindir() {
    hoist(+1);
}
void CraneController::halatsistemkaldir() {
    hoist(-1);
}

void CraneController::hokac() {
    SceneObject* h = hook.get();
    if (!h) return;
    RigidBody* body = h->getComponent<RigidBody>();
    // Physics has to own the body from here on, or the joint added below could not let the hook
    // hang and swing.
    if (body) body->setKinematic(false);
    // A second release keeps the one joint and force the hook already has.
    if (!h->getComponent<GenericJoint>()) {
        // Joint and force are checked separately, so a hook that has only one of them gets just
        // the other.
        GenericJoint* j = h->addComponent<GenericJoint>();
        j->xMotion = JointMotion::Locked;
        // Of the three linear axes only y has play, which makes it the rope direction; x and z
        // stay locked to the boom's body. Of the rotations only the y one is set here, the others
        // keep the joint's defaults.
        j->yMotion = JointMotion::Limited;
        j->zMotion = JointMotion::Locked;
        j->angularYMotion = JointMotion::Locked;
        j->connectedBody = arrowToHook;
        j->anchor = Vector3(0, 0.62f, 0);
    }
    // Damps the swing of the hanging hook. hokkapat does not reset it, which has no effect while
    // the body is kinematic.
    if (body) body->drag = 2;
    // hoist looks for this force as well as the joint; without it the hook would hang but the
    // hoist would stop after changing limitHook.
    if (!h->getComponent<ConstantForce>()) h->addComponent<ConstantForce>();
}

void CraneController::hokkapat() {
    SceneObject* h = hook.get();
    if (!h) return;
    Scene* scene = h->scene();
    // Every joint and force a repeated release may have left goes.
    std::vector<GenericJoint*> joints;
    h->getComponents(joints);
    std::vector<ConstantForce*> forces;
    h->getComponents(forces);
    // Both lists are collected before anything is destroyed, so the hook's components are not
    // changed while they are being searched. A hook outside a scene skips this but is still frozen
    // and placed.
    if (scene) {
        for (GenericJoint* j : joints)
            scene->destroy(j);
        for (ConstantForce* f : forces)
            scene->destroy(f);
    }
    // Made kinematic before it is placed, so that physics does not pull it off the rest pose.
    if (RigidBody* body = h->getComponent<RigidBody>()) body->setKinematic(true);
    // The pose is copied once and the hook is not attached to the rest point. With no rest point
    // it freezes where it hangs.
    if (SceneObject* rest = onHookPoint.get()) {
        h->transform().setPosition(rest->transform().position());
        h->transform().setRotation(rest->transform().rotation());
    }
}

void CraneController::OnOffHook() {
    // onHook_Bool means stowed, so true leads to a release.
    if (onHook_Bool)
        hokac();
    else
        hokkapat();
}

void CraneController::CheckIsKin() {
    ONOFFTruckCrane* power = oNOFFTruckCraneScripr.get();
    SceneObject* h = hook.get();
    RigidBody* body = h ? h->getComponent<RigidBody>() : nullptr;
    // A kinematic body is the sign of a stowed hook. If the board, the hook or its body is
    // missing, the flag keeps its last value.
    if (power && body) power->checkOoOffCraneTruck = body->isKinematic;
}

// ---- sound and cables ----------------------------------------------------------------------

void CraneController::SoundPitchCraneON() {
    CarControllerCrane* car = carControllerCraneScript.get();
    AudioSource* a = car ? car->audioSourceCar.get() : nullptr;
    if (!a) return;
    // Eases toward a fixed working pitch: from 1.0, a 0.02 s frame gives about 1.014. Nothing in
    // this class brings the pitch down again.
    a->setPitch(mathf::lerp(a->pitch(), 1.89f, Time::delta() * 0.8f));
}

void CraneController::measureSlack() {
    const SceneObject* h = hook.get();
    const GenericJoint* j = hookJoint_.get(h);
    // A stowed hook has no joint, which counts as no slack, so its cables are drawn straight.
    ropeSlack_ = j ? j->linearSlack() : 0;
}

// Two-point cable between the world positions of its ends; with `slack` metres more rope
// than the straight line it droops, bowing out from `centre` where it hangs straight down.
// An unset end or line skips it. The same ends and slack as last time, with the line still
// holding what was written, leave the line as it is.
void CraneController::drawCable(const Ref<LineRenderer>& line, const Ref<SceneObject>& a, const Ref<SceneObject>& b,
                                CableShape& shape, float slack, const SceneObject* centre) {
    LineRenderer* l = line.get();
    SceneObject* pa = a.get();
    SceneObject* pb = b.get();
    if (!l || !pa || !pb) return;
    const Vector3 from = pa->transform().position(), to = pb->transform().position();
    // Written as a negation so that zero, negative and NaN slack all take the straight path and
    // never reach sagCurve.
    if (!(slack > 0)) {
        const std::array<Vector3, 2> pts{from, to};
        // Compared with what the line holds now, not with a remembered copy, so a line altered
        // elsewhere is put right. shape stays untouched here.
        if (!samePoints(l->points(), pts)) l->setPositions(pts);
        return;
    }
    // Points from the centre to the cable's lower argument b, or is zero when no centre is given.
    const Vector3 side = centre ? to - centre->transform().position() : Vector3{};
    if (shape.drawn && same(shape.from, from) && same(shape.to, to) && same(shape.side, side) &&
        std::memcmp(&shape.slack, &slack, sizeof slack) == 0 && samePoints(l->points(), shape.points))
        return;
    // The inputs are stored next to the curve they produced, and the test above relies on that
    // pairing. After a taut spell they may still match, but the line then holds two points instead
    // of the curve, so samePoints fails and the droop is drawn again.
    sagCurve(from, to, slack, Vector3(0, -1, 0), side, shape.points);
    shape.from = from;
    shape.to = to;
    shape.side = side;
    shape.slack = slack;
    shape.drawn = true;
    l->setPositions(shape.points);
}

// Only the hook's falls carry the hoist's slack; the boom cable stays taut.
void CraneController::ArrowCableLine() {
    drawCable(cableArrow1, pointCable_1A, pointCable_2A, cables_[0]);
}
void CraneController::HookCableLine1() {
    // Each cable needs its own slot in cables_. Two lines sharing one would overwrite each other's
    // remembered shape and be rebuilt every frame while slack.
    drawCable(cableHook1, pointHook1A, pointHook2A, cables_[1], drooping(), hook.get());
}

void CraneController::HookCableLine2() {
    // Applied every frame before drawing, even when the points turn out to be unchanged, so a
    // width set elsewhere does not last.
    if (LineRenderer* l = cableHook2.get()) l->setWidthMultiplier(0.017f);
    drawCable(cableHook2, pointHook1B, pointHook2B, cables_[2], drooping(), hook.get());
}

void CraneController::HookCableLine3() {
    // Passing the hook as centre gives cables ending on opposite sides of it opposite bow
    // directions, so they spread apart when hanging slack.
    drawCable(cableHook3, pointHook1C, pointHook2C, cables_[3], drooping(), hook.get());
}
void CraneController::HookCableLine4() {
    drawCable(cableHook4, pointHook1D, pointHook2D, cables_[4], drooping(), hook.get());
}

SW_REGISTER_COMPONENT(CraneController)

} // namespace sw
