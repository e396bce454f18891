/*
 * Turns key chords and on-screen hold buttons into movement of machine parts, one step per frame
 * scaled by the frame's delta. The turning drivers copy their parts' Euler angles once on the
 * first frame and then step that copy, so the first-frame read has to come before any step. The
 * sliding drivers keep no position of their own and just move a part toward a fixed local end
 * point. Cylinder aiming runs in the late frame, after the frame's movement is done.
 */
#include "game/backhoe/JointDrivers.h"

#include "engine/core/Time.h"
#include "game/backhoe/WorkSteps.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/PartSteps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sw {

namespace {

// A part left unset is skipped here, while its stored angles go on being stepped, so linked parts
// still move as if it were present.
void write(const Ref<SceneObject>& part, const Vector3& euler) {
    if (SceneObject* o = part.get()) o->transform().setLocalEulerAngles(euler);
}

// A linked arm whose stored z reading lies outside its limits never moves: every step is refused.
void warnLinked(const Ref<SceneObject>& part, float min, float max, const char* field, std::vector<std::string>& out) {
    // Index 2 is the z component, the one the linked arm steps drive. The limits are sorted for
    // the check because onFrame puts them in order too, so a reversed pair in level data does not
    // raise a false warning.
    parts::warnReadingOutside(part, 2, std::min(min, max), std::max(min, max), field,
                              "every step is refused until it is brought back inside", out);
}

} // namespace

// ---- RotatePosA ------------------------------------------------------------------------------

void RotatePosA::describe(TypeBuilder<RotatePosA>& t) {
    using C = RotatePosA;
    // The axis names stand in the order of RotAxis, whose number is also used as the index into
    // the stored triple (0 is x, 2 is z). Reordering one without the other would drive the wrong
    // axis.
    t.field("KeyFOR", &C::KeyFOR)
        .field("KeyAB", &C::KeyAB)
        .field("KeyBAK", &C::KeyBAK)
        .field("speed", &C::speed)
        .field("minValue", &C::minValue)
        .field("maxValue", &C::maxValue)
        .state("myRotation", &C::myRotation)
        .field("target", &C::target)
        .state("ucac", &C::ucac)
        .state("uckapat", &C::uckapat)
        .enumField("myRotAxis", &C::myRotAxis, {"XAxis", "YAxis", "ZAxis"})
        .warnings([](const C& r, std::vector<std::string>& out) {
            // The limits are put in order before the first step.
            parts::warnReadingOutside(r.target, static_cast<int>(r.myRotAxis), std::min(r.minValue, r.maxValue),
                                      std::max(r.minValue, r.maxValue), "target", parts::kJumpsToLimit, out);
        });
    // The button handlers only flip flags that onFrame reads, so they act for as long as they are
    // held. ucacma and uckapatma are callable as well, and each call makes a single step sized by
    // the current delta.
    t.handler("ucacbuton", &C::ucacbuton)
        .handler("ucacbutondur", &C::ucacbutondur)
        .handler("uckapatbuton", &C::uckapatbuton)
        .handler("uckapatbutondur", &C::uckapatbutondur)
        .handler("ucacma", &C::ucacma)
        .handler("uckapatma", &C::uckapatma);
}

// This is the only read of target's angles in the class. If something else turns target later,
// myRotation does not learn of it here.
void RotatePosA::onFirstFrame() {
    myRotation = parts::readTriple(target, myRotation);
}

void RotatePosA::onFrame() {
    // Sorting comes before any step because the clamp needs low and high in order: limits entered
    // as 40 and -10 become -10 and 40.
    backhoe::order(minValue, maxValue);
    if (ucac) ucacma();
    if (uckapat) uckapatma();
    // Buttons and chord are tested independently, so holding both for the same direction steps
    // twice in a frame. At speed 30 and delta 0.02 that is 1.2 degrees instead of 0.6.
    if (KeyController::chordHeld(KeyAB, KeyFOR)) ucacma();
    if (KeyController::chordHeld(KeyAB, KeyBAK)) uckapatma();
}

// The step is clamped, not refused: at 39.8 with an upper limit of 40, a step of 0.6 ends at 40.
void RotatePosA::ucacma() {
    parts::clampedAxisStep(myRotation, static_cast<int>(myRotAxis), speed * Time::delta(), minValue, maxValue, target);
}
// Only the sign differs from ucacma, so a negative speed swaps what the two directions do.
void RotatePosA::uckapatma() {
    parts::clampedAxisStep(myRotation, static_cast<int>(myRotAxis), -speed * Time::delta(), minValue, maxValue, target);
}

// ---- RotatePosB ------------------------------------------------------------------------------

void RotatePosB::describe(TypeBuilder<RotatePosB>& t) {
    using C = RotatePosB;
    t.field("KeyFOR1", &C::KeyFOR1)
        .field("KeyAB1", &C::KeyAB1)
        .field("KeyBAK1", &C::KeyBAK1)
        .field("KeyFOR2", &C::KeyFOR2)
        .field("KeyAB2", &C::KeyAB2)
        .field("KeyBAK2", &C::KeyBAK2)
        .field("Det", &C::Det)
        .field("arm", &C::arm)
        .field("plate", &C::plate)
        .state("armRot", &C::armRot)
        .state("plateRot", &C::plateRot)
        .state("DetRot", &C::DetRot)
        .field("armSpeed", &C::armSpeed)
        .field("plateSpeed", &C::plateSpeed)
        .field("minArmAngle", &C::minArmAngle)
        .field("maxArmAngle", &C::maxArmAngle)
        .field("minPlateAngle", &C::minPlateAngle)
        .field("maxPlateAngle", &C::maxPlateAngle)
        .field("DetSpeed", &C::DetSpeed)
        .field("minDetAngle", &C::minDetAngle)
        .field("maxDetAngle", &C::maxDetAngle)
        .state("indir", &C::indir)
        .state("kaldir", &C::kaldir)
        .state("onkolindir", &C::onkolindir)
        .state("onkolkaldir", &C::onkolkaldir)
        .warnings([](const C& r, std::vector<std::string>& out) {
            // Det gets no such check, because no limits of its own are passed to the steps that
            // turn it.
            warnLinked(r.arm, r.minArmAngle, r.maxArmAngle, "arm", out);
            warnLinked(r.plate, r.minPlateAngle, r.maxPlateAngle, "plate", out);
        });
    // The first eight handlers set or clear hold flags; the last four make one step at once, in
    // the stored angles only, which reach the parts at the next onFrame write.
    t.handler("anakolindirbuton", &C::anakolindirbuton)
        .handler("anakolindirbutondur", &C::anakolindirbutondur)
        .handler("anakolkaldirbuton", &C::anakolkaldirbuton)
        .handler("anakolkaldirdur", &C::anakolkaldirdur)
        .handler("onkovaindirbuton", &C::onkovaindirbuton)
        .handler("onkovaindirbutondur", &C::onkovaindirbutondur)
        .handler("onkovakaldirbuton", &C::onkovakaldirbuton)
        .handler("onkovakaldirbutondur", &C::onkovakaldirbutondur)
        .handler("anakolkaldir", &C::anakolkaldir)
        .handler("anakolindir", &C::anakolindir)
        .handler("onkovakaldir", &C::onkovakaldir)
        .handler("onkovaindir", &C::onkovaindir);
}

// All three triples must be loaded before the first onFrame, which writes them back even without
// input. A skipped read would snap the part to its default angles.
void RotatePosB::onFirstFrame() {
    armRot = parts::readTriple(arm, armRot);
    plateRot = parts::readTriple(plate, plateRot);
    DetRot = parts::readTriple(Det, DetRot);
}

// One arm step changes three stored angles: with armSpeed 20 and delta 0.05 the arm turns by 1
// degree while plate and Det turn 1 degree the other way. Only the arm's limits are passed, so the
// plate's own limits have no say here.
bool RotatePosB::armBy(float sign) {
    return backhoe::armStep(armRot.z, plateRot.z, &DetRot.z, sign * armSpeed * Time::delta(), minArmAngle, maxArmAngle);
}

// With plateSpeed 40, armSpeed 20 and delta 0.05, the plate turns 2 degrees and Det 1 degree in
// the same direction. The arm is left alone.
bool RotatePosB::plateBy(float sign) {
    // Det follows a plate step at the arm's rate, not the plate's.
    return backhoe::plateStep(plateRot.z, &DetRot.z, sign * plateSpeed * Time::delta(), sign * armSpeed * Time::delta(),
                              minPlateAngle, maxPlateAngle);
}

void RotatePosB::onFrame() {
    // Each flag is tested by itself, so opposite buttons held together both step in the same
    // frame, down before up.
    if (indir) anakolindir();
    if (kaldir) anakolkaldir();
    if (onkolindir) onkovaindir();
    if (onkolkaldir) onkovakaldir();
    backhoe::order(minArmAngle, maxArmAngle);
    backhoe::order(minPlateAngle, maxPlateAngle);
    // The arm chord goes first. It has already counter-turned plateRot.z by the time the plate
    // step compares that angle with the plate limits.
    backhoe::forwardWins(
        KeyAB1, KeyFOR1, KeyBAK1, [this] { return armBy(+1); }, [this] { armBy(-1); });
    backhoe::forwardWins(
        KeyAB2, KeyFOR2, KeyBAK2, [this] { return plateBy(+1); }, [this] { plateBy(-1); });
    // The steps change only the stored triples, so a single write after all of them shows the
    // combined result. It happens every frame, which overwrites any rotation given to these parts
    // from elsewhere.
    write(arm, armRot);
    write(plate, plateRot);
    write(Det, DetRot);
}

// ---- RotatePosC ------------------------------------------------------------------------------

void RotatePosC::describe(TypeBuilder<RotatePosC>& t) {
    using C = RotatePosC;
    t.field("KeyFOR1", &C::KeyFOR1)
        .field("KeyAB1", &C::KeyAB1)
        .field("KeyBAK1", &C::KeyBAK1)
        .field("KeyFOR2", &C::KeyFOR2)
        .field("KeyAB2", &C::KeyAB2)
        .field("KeyBAK2", &C::KeyBAK2)
        .field("arm", &C::arm)
        .field("plate", &C::plate)
        .state("armRot", &C::armRot)
        .state("plateRot", &C::plateRot)
        .field("armSpeed", &C::armSpeed)
        .field("plateSpeed", &C::plateSpeed)
        .field("minArmAngle", &C::minArmAngle)
        .field("maxArmAngle", &C::maxArmAngle)
        .field("minPlateAngle", &C::minPlateAngle)
        .field("maxPlateAngle", &C::maxPlateAngle)
        .warnings([](const C& r, std::vector<std::string>& out) {
            warnLinked(r.arm, r.minArmAngle, r.maxArmAngle, "arm", out);
            warnLinked(r.plate, r.minPlateAngle, r.maxPlateAngle, "plate", out);
        });
}

// As in RotatePosB, onFrame writes these triples back unconditionally, so they have to hold the
// parts' real angles first.
void RotatePosC::onFirstFrame() {
    armRot = parts::readTriple(arm, armRot);
    plateRot = parts::readTriple(plate, plateRot);
}

void RotatePosC::onFrame() {
    backhoe::order(minArmAngle, maxArmAngle);
    backhoe::order(minPlateAngle, maxPlateAngle);
    const float a = armSpeed * Time::delta();
    const float p = plateSpeed * Time::delta();
    // The null pointer stands in for Det's angle, as this driver has no third part. The lambdas
    // capture the locals by reference and must not outlive this call.
    backhoe::forwardWins(
        KeyAB1, KeyFOR1, KeyBAK1,
        [&] { return backhoe::armStep(armRot.z, plateRot.z, nullptr, a, minArmAngle, maxArmAngle); },
        [&] { backhoe::armStep(armRot.z, plateRot.z, nullptr, -a, minArmAngle, maxArmAngle); });
    // The follow rate is 0 because there is no linked part to carry along with the plate.
    backhoe::forwardWins(
        KeyAB2, KeyFOR2, KeyBAK2,
        [&] { return backhoe::plateStep(plateRot.z, nullptr, p, 0, minPlateAngle, maxPlateAngle); },
        [&] { backhoe::plateStep(plateRot.z, nullptr, -p, 0, minPlateAngle, maxPlateAngle); });
    write(arm, armRot);
    write(plate, plateRot);
}

// ---- MovePos, moveposyeni ----------------------------------------------------------------------

template <class T> void MovePos::describeSlide(TypeBuilder<T>& t) {
    // Both slide types register the same field and handler names through this one template, so a
    // field added here appears in both. Its body lives in this source file, so it can only be
    // instantiated here.
    t.field("target", &T::target)
        .field("speed", &T::speed)
        .field("KeyFOR", &T::KeyFOR)
        .field("KeyAB", &T::KeyAB)
        .field("KeyBAK", &T::KeyBAK)
        .field("forwardPos", &T::forwardPos)
        .field("rearPos", &T::rearPos)
        .state("uzat", &MovePos::uzat)
        .state("kisalt", &MovePos::kisalt);
    t.handler("birincikoluzaltbuton", &T::birincikoluzaltbuton)
        .handler("birincikoluzaltbutondur", &T::birincikoluzaltbutondur)
        .handler("birincikolkisaltbuton", &T::birincikolkisaltbuton)
        .handler("birincikolkisaltbutondur", &T::birincikolkisaltbutondur)
        .handler("birincikoluzalt", &T::birincikoluzalt)
        .handler("birincikolkisalt", &T::birincikolkisalt);
}

void MovePos::describe(TypeBuilder<MovePos>& t) {
    describeSlide(t);
}

void moveposyeni::describe(TypeBuilder<moveposyeni>& t) {
    describeSlide(t);
}

// Flag steps and chord steps add up within a frame, as in RotatePosA. Extend runs before shorten,
// so shorten has the last word when both are held.
void MovePos::onFrame() {
    if (uzat) birincikoluzalt();
    if (kisalt) birincikolkisalt();
    if (KeyController::chordHeld(KeyAB, KeyFOR)) birincikoluzalt();
    if (KeyController::chordHeld(KeyAB, KeyBAK)) birincikolkisalt();
}

// The goal is an absolute local position, not an offset. With speed 0.5 and delta 0.02, one call
// moves the part by 0.01 units.
void MovePos::birincikoluzalt() {
    parts::slide(target, forwardPos, speed * Time::delta());
}
void MovePos::birincikolkisalt() {
    parts::slide(target, rearPos, speed * Time::delta());
}

// ---- MovePos2 ----------------------------------------------------------------------------------

void MovePos2::describe(TypeBuilder<MovePos2>& t) {
    using C = MovePos2;
    t.field("targetB", &C::targetB)
        .field("target", &C::target)
        .field("speed", &C::speed)
        .field("KeyFOR", &C::KeyFOR)
        .field("KeyAB", &C::KeyAB)
        .field("KeyBAK", &C::KeyBAK)
        .field("forwardPos", &C::forwardPos)
        .field("rearPos", &C::rearPos)
        .field("forwardPosB", &C::forwardPosB)
        .field("rearPosB", &C::rearPosB);
}

// Both parts take the same step length, so unequal travels finish at different times: at speed 1,
// a travel of 2 units takes 2 seconds and one of 3 takes 3.
void MovePos2::onFrame() {
    const float step = speed * Time::delta();
    if (KeyController::chordHeld(KeyAB, KeyFOR)) {
        parts::slide(target, forwardPos, step);
        parts::slide(targetB, forwardPosB, step);
    }
    if (KeyController::chordHeld(KeyAB, KeyBAK)) {
        parts::slide(target, rearPos, step);
        parts::slide(targetB, rearPosB, step);
    }
}

// ---- KinematicP --------------------------------------------------------------------------------

void KinematicP::describe(TypeBuilder<KinematicP>& t) {
    // Both pieces are optional, so either may be left unset in level data.
    t.field("Stan_1", &KinematicP::Stan_1).optional().field("Stan_2", &KinematicP::Stan_2).optional();
}

// Aiming waits for the late frame so that it uses the positions the drivers set in onFrame; done
// earlier, the pieces could point at where the other was a frame ago.
void KinematicP::onLateFrame() {
    parts::aimPair(Stan_1, Stan_2);
}

SW_REGISTER_COMPONENT(RotatePosA)
SW_REGISTER_COMPONENT(RotatePosB)
SW_REGISTER_COMPONENT(RotatePosC)
SW_REGISTER_COMPONENT(MovePos)
SW_REGISTER_COMPONENT(moveposyeni)
SW_REGISTER_COMPONENT(MovePos2)
SW_REGISTER_COMPONENT(KinematicP)

} // namespace sw
