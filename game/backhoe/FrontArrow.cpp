/*
 * Turns a loader arm, its tool plate and a linked part from on-screen hold flags and key chords,
 * using angles kept in the component rather than read back from the parts. Handlers only set or
 * clear flags or make a single step; the frame turns flags into steps, then runs the chords, then
 * writes all three rotations. Both input routes end in armBy or plateBy, which share the limits
 * and the working sound. The cylinder pairs are aimed in the late frame, once the parts have their
 * new angles.
 */
#include "game/backhoe/FrontArrow.h"

#include "engine/core/Time.h"
#include "game/backhoe/WorkSteps.h"
#include "game/carrier/PartSteps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sw {

namespace {

void write(const Ref<SceneObject>& part, const Vector3& euler) {
    if (SceneObject* o = part.get()) o->transform().setLocalEulerAngles(euler);
}

// The front arm and plate are driven from zero: a non-zero authored pose snaps away.
void warnNotZero(const Ref<SceneObject>& part, const char* field, std::vector<std::string>& out) {
    // Only the arm and the plate need this check, because Det's starting angles are read from the
    // part in onFirstFrame.
    const SceneObject* o = part.get();
    if (o && o->transform().localEulerAngles() != Vector3::zero())
        out.push_back(std::string(field) +
                      " has a non-zero local rotation: it snaps to zero in the first frame (rest it at zero)");
}

} // namespace

void FrontArrow::describe(TypeBuilder<FrontArrow>& t) {
    using C = FrontArrow;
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
        .field("Pis1T", &C::Pis1T)
        .optional()
        .field("Pis2T", &C::Pis2T)
        .optional()
        .field("Pis1J", &C::Pis1J)
        .optional()
        .field("Pis2J", &C::Pis2J)
        .optional()
        .field("Pis1K", &C::Pis1K)
        .optional()
        .field("Pis2K", &C::Pis2K)
        .optional()
        .field("Pis1H", &C::Pis1H)
        .optional()
        .field("Pis2H", &C::Pis2H)
        .optional()
        .field("Pis1C", &C::Pis1C)
        .optional()
        .field("Pis2C", &C::Pis2C)
        .optional()
        .field("audioF", &C::audioF)
        .optional()
        .state("pressing", &C::pressing)
        .state("presiki", &C::presiki)
        .state("kova", &C::kova)
        .state("kovaa", &C::kovaa)
        .warnings([](const C& f, std::vector<std::string>& out) {
            warnNotZero(f.arm, "arm", out);
            warnNotZero(f.plate, "plate", out);
            // The limits may be given in either order: 30 and -10 are taken as -10 to 30, which
            // contains 0 and gives no warning.
            const float lo = std::min(f.minArmAngle, f.maxArmAngle), hi = std::max(f.minArmAngle, f.maxArmAngle);
            if (f.arm.get() && !(0 >= lo && 0 <= hi))
                out.push_back("arm starts at 0, outside its limits: no arm step is ever accepted");
        });
    t.handler("indirbuton", &C::indirbuton)
        .handler("indirbutondur", &C::indirbutondur)
        .handler("kaldirbuton", &C::kaldirbuton)
        .handler("kaldirbutondur", &C::kaldirbutondur)
        .handler("butononkovakaldir", &C::butononkovakaldir)
        .handler("butononkovakaldirdur", &C::butononkovakaldirdur)
        .handler("butononkovaindir", &C::butononkovaindir)
        .handler("butononkovaindirdur", &C::butononkovaindirdur)
        .handler("indir", &C::indir)
        .handler("kaldir", &C::kaldir)
        .handler("kovaindir", &C::kovaindir)
        .handler("kovakaldir", &C::kovakaldir);
}

void FrontArrow::onFirstFrame() {
    // Keeps Det's authored angles as the base, so steps that change only its x leave y and z as
    // they were. armRot and plateRot are not read and start at zero.
    DetRot = parts::readTriple(Det, DetRot);
    audioF = getComponent<AudioSource>();
}

// Moves the plate alone: no second angle is handed over to counter-turn. The step is scaled by the
// frame time, so a plateSpeed of 30 over a 0.02 s frame asks for 0.6 degrees. The result tells the
// caller whether the step was accepted, and a refused one leaves the pitch alone.
bool FrontArrow::plateBy(float sign) {
    if (!backhoe::plateStep(plateRot.x, nullptr, sign * plateSpeed * Time::delta(), 0, minPlateAngle, maxPlateAngle))
        return false;
    backhoe::pitch(audioF.get(), backhoe::kWorkPitch);
    return true;
}

// Passes the plate and Det angles along with the arm's, so one accepted step changes all three
// together. The limits given are the arm's; the plate's own limits are not consulted, so an arm
// step can carry the plate angle past them.
bool FrontArrow::armBy(float sign) {
    if (!backhoe::armStep(armRot.x, plateRot.x, &DetRot.x, sign * armSpeed * Time::delta(), minArmAngle, maxArmAngle))
        return false;
    backhoe::pitch(audioF.get(), backhoe::kWorkPitch);
    return true;
}

void FrontArrow::onFrame() {
    // The four flags are independent. With both plate buttons held, the + step is tried first and
    // the − step after it, each against the limits on its own. A button and a chord for the same
    // part can both step it in one frame.
    if (pressing) indir();
    if (presiki) kaldir();
    if (kova) kovaindir();
    if (kovaa) kovakaldir();
    // The button steps of this frame ran against the limits as given.
    backhoe::order(minArmAngle, maxArmAngle);
    backhoe::order(minPlateAngle, maxPlateAngle);
    // The forward action reports whether its step was accepted, while the back action drops its
    // result.
    backhoe::forwardWins(
        KeyAB1, KeyFOR1, KeyBAK1, [this] { return armBy(+1); }, [this] { armBy(-1); });
    backhoe::forwardWins(
        KeyAB2, KeyFOR2, KeyBAK2, [this] { return plateBy(+1); }, [this] { plateBy(-1); });
    // This comes after all the steps, so a direction key released in this frame sets the rest
    // pitch even if a held button has just set the working one.
    if (Input::getKeyUp(KeyFOR1) || Input::getKeyUp(KeyBAK1) || Input::getKeyUp(KeyFOR2) || Input::getKeyUp(KeyBAK2))
        backhoe::pitch(audioF.get(), backhoe::kRestPitch);
    // Written every frame, even without a step, so a rotation given to these parts by other code
    // lasts only until the next write.
    write(arm, armRot);
    write(plate, plateRot);
    write(Det, DetRot);
}

void FrontArrow::onLateFrame() {
    // Aiming before the rotations are written would leave the cylinders pointing at the previous
    // frame's pose.
    parts::aimPair(Pis1T, Pis2T);
    parts::aimPair(Pis1J, Pis2J);
    parts::aimPair(Pis1H, Pis2H);
    parts::aimPair(Pis1K, Pis2K);
    parts::aimPair(Pis1C, Pis2C);
}

SW_REGISTER_COMPONENT(FrontArrow)

} // namespace sw
