/*
 * Moves the rear legs, slides and arm joints of a backhoe in small per-frame steps, driven by
 * on-screen buttons and key chords. A button handler only sets or clears a flag; onFrame runs the
 * step method for each set flag, then checks the chords, which call the same step methods and also
 * change the sound's pitch. Slides step a part toward one of two local positions, while joints
 * step a remembered angle triple between limits. onFirstFrame has to fill those triples before any
 * step, and onLateFrame aims the cylinder pieces once the parts have moved.
 */
#include "game/backhoe/RearArron.h"

#include "engine/core/Time.h"
#include "game/backhoe/WorkSteps.h"
#include "game/carrier/PartSteps.h"

#include <string>
#include <vector>

namespace sw {

namespace {
// Labels for the four axis enums. Their order has to match the enumerator values 0, 1 and 2,
// because those same values are cast to int and passed to the joint steps as the component to
// drive.
std::vector<std::string> axes() {
    return {"XAxis", "YAxis", "ZAxis"};
}
} // namespace

// Being a member lets this take pointers to the private flags and triples as well as the public
// settings. Each quoted name is separate from the member it stands for, so renaming a member does
// not rename its entry.
void RearArron::describe(TypeBuilder<RearArron>& t) {
    using C = RearArron;
    // An optional() call applies to the field registered just before it, so keep the two together
    // when inserting or moving rows. The cylinder pieces and the sound are marked this way; the
    // moving parts are not.
    t.field("targetA_L", &C::targetA_L)
        .field("targetB_R", &C::targetB_R)
        .field("speed", &C::speed)
        .field("KeyFOR_L", &C::KeyFOR_L)
        .field("KeyAB_L", &C::KeyAB_L)
        .field("KeyBAK_L", &C::KeyBAK_L)
        .field("forwardPos_L", &C::forwardPos_L)
        .field("rearPos_L", &C::rearPos_L)
        .field("KeyFOR_R", &C::KeyFOR_R)
        .field("KeyAB_R", &C::KeyAB_R)
        .field("KeyBAK_R", &C::KeyBAK_R)
        .field("forwardPos_R", &C::forwardPos_R)
        .field("rearPos_R", &C::rearPos_R)
        .field("arrow0", &C::arrow0)
        .field("KeyFOR_Arrow", &C::KeyFOR_Arrow)
        .field("KeyAB_Arrow", &C::KeyAB_Arrow)
        .field("KeyBAK_Arrow", &C::KeyBAK_Arrow)
        .field("forwardPos_Arrow", &C::forwardPos_Arrow)
        .field("rearPos_Arrow", &C::rearPos_Arrow)
        .field("speedRear_Arron", &C::speedRear_Arron)
        .field("Arrow1", &C::Arrow1)
        .field("KeyFOR_Arrow1", &C::KeyFOR_Arrow1)
        .field("KeyAB_Arrow1", &C::KeyAB_Arrow1)
        .field("KeyBAK_Arrow1", &C::KeyBAK_Arrow1)
        .field("speedRear_Arrow1", &C::speedRear_Arrow1)
        .field("minValue_Arrow1", &C::minValue_Arrow1)
        .field("maxValue_Arrow1", &C::maxValue_Arrow1)
        .state("myRotation_Arrow1", &C::myRotation_Arrow1)
        .enumField("myRotAxis_Arrow1", &C::myRotAxis_Arrow1, axes())
        .field("Arrow2", &C::Arrow2)
        .field("KeyFOR_Arrow2", &C::KeyFOR_Arrow2)
        .field("KeyAB_Arrow2", &C::KeyAB_Arrow2)
        .field("KeyBAK_Arrow2", &C::KeyBAK_Arrow2)
        .field("speedRear_Arrow2", &C::speedRear_Arrow2)
        .field("minValue_Arrow2", &C::minValue_Arrow2)
        .field("maxValue_Arrow2", &C::maxValue_Arrow2)
        .state("myRotation_Arrow2", &C::myRotation_Arrow2)
        .enumField("myRotAxis_Arrow2", &C::myRotAxis_Arrow2, axes())
        .field("Arrow3", &C::Arrow3)
        .field("KeyFOR_Arrow3", &C::KeyFOR_Arrow3)
        .field("KeyAB_Arrow3", &C::KeyAB_Arrow3)
        .field("KeyBAK_Arrow3", &C::KeyBAK_Arrow3)
        .field("speedRear_Arrow3", &C::speedRear_Arrow3)
        .field("minValue_Arrow3", &C::minValue_Arrow3)
        .field("maxValue_Arrow3", &C::maxValue_Arrow3)
        .state("myRotation_Arrow3", &C::myRotation_Arrow3)
        .enumField("myRotAxis_Arrow3", &C::myRotAxis_Arrow3, axes())
        .field("Arrow4", &C::Arrow4)
        .field("KeyFOR_Arrow4", &C::KeyFOR_Arrow4)
        .field("KeyAB_Arrow4", &C::KeyAB_Arrow4)
        .field("KeyBAK_Arrow4", &C::KeyBAK_Arrow4)
        .field("speedRear_Arrow4", &C::speedRear_Arrow4)
        .field("minValue_Arrow4", &C::minValue_Arrow4)
        .field("maxValue_Arrow4", &C::maxValue_Arrow4)
        .state("myRotation_Arrow4", &C::myRotation_Arrow4)
        .enumField("myRotAxis_Arrow4", &C::myRotAxis_Arrow4, axes())
        .field("arrow5", &C::arrow5)
        .field("KeyFOR_Arrow5", &C::KeyFOR_Arrow5)
        .field("KeyAB_Arrow5", &C::KeyAB_Arrow5)
        .field("KeyBAK_Arrow5", &C::KeyBAK_Arrow5)
        .field("forwardPos_Arrow5", &C::forwardPos_Arrow5)
        .field("rearPos_Arrow5", &C::rearPos_Arrow5)
        .field("speedRear_Arron5", &C::speedRear_Arron5)
        .field("Piston1F", &C::Piston1F)
        .optional()
        .field("Piston2F", &C::Piston2F)
        .optional()
        .field("Piston1G", &C::Piston1G)
        .optional()
        .field("Piston2G", &C::Piston2G)
        .optional()
        .field("Piston1B", &C::Piston1B)
        .optional()
        .field("Piston2B", &C::Piston2B)
        .optional()
        .field("Piston1D", &C::Piston1D)
        .optional()
        .field("Piston2D", &C::Piston2D)
        .optional()
        .field("Piston1C", &C::Piston1C)
        .optional()
        .field("Piston2C", &C::Piston2C)
        .optional()
        .field("Det1D", &C::Det1D)
        .optional()
        .field("Det2D", &C::Det2D)
        .optional()
        .field("Det1C", &C::Det1C)
        .optional()
        .field("Det2C", &C::Det2C)
        .optional()
        .field("audioF", &C::audioF)
        .optional()
        .state("solkaldir", &C::solkaldir)
        .state("solindir", &C::solindir)
        .state("sagkaldir", &C::sagkaldir)
        .state("sagindir", &C::sagindir)
        .state("kepceac", &C::kepceac)
        .state("kepcekapat", &C::kepcekapat)
        .state("kepcesol", &C::kepcesol)
        .state("kepcesag", &C::kepcesag)
        .state("bombirileri", &C::bombirileri)
        .state("bombirgeri", &C::bombirgeri)
        .state("bomikiileri", &C::bomikiileri)
        .state("bomikigeri", &C::bomikigeri)
        .state("bombac", &C::bombac)
        .state("bombkapat", &C::bombkapat)
        .state("arkakovaac", &C::arkakovaac)
        .state("arkakovakapat", &C::arkakovakapat)
        .warnings([](const C& r, std::vector<std::string>& out) {
            // Only the four joints are checked, since the slides have no angle limits. Angles are
            // compared without wrapping: with limits -20 to 30, a stored 350 counts as outside
            // although it is the same direction as -10, and the first step either way would clamp
            // it to 30.
            parts::warnReadingOutside(r.Arrow1, static_cast<int>(r.myRotAxis_Arrow1), r.minValue_Arrow1,
                                      r.maxValue_Arrow1, "Arrow1", parts::kJumpsToLimit, out);
            parts::warnReadingOutside(r.Arrow2, static_cast<int>(r.myRotAxis_Arrow2), r.minValue_Arrow2,
                                      r.maxValue_Arrow2, "Arrow2", parts::kJumpsToLimit, out);
            parts::warnReadingOutside(r.Arrow3, static_cast<int>(r.myRotAxis_Arrow3), r.minValue_Arrow3,
                                      r.maxValue_Arrow3, "Arrow3", parts::kJumpsToLimit, out);
            parts::warnReadingOutside(r.Arrow4, static_cast<int>(r.myRotAxis_Arrow4), r.minValue_Arrow4,
                                      r.maxValue_Arrow4, "Arrow4", parts::kJumpsToLimit, out);
        });
    // Two kinds of handler are registered. The press and release pairs work on a flag, so a press
    // must be matched by its release or onFrame keeps stepping the part. The step methods at the
    // end of the list act at once, and one call moves the part by a single frame's worth.
    t.handler("arkakaldirbuton", &C::arkakaldirbuton)
        .handler("arkakaldirbutondur", &C::arkakaldirbutondur)
        .handler("arkaindirbuton", &C::arkaindirbuton)
        .handler("arkaindirdurbuton", &C::arkaindirdurbuton)
        .handler("kepcebirac", &C::kepcebirac)
        .handler("kepcebiracdur", &C::kepcebiracdur)
        .handler("kepcekapats", &C::kepcekapats)
        .handler("kepcekapatdur", &C::kepcekapatdur)
        .handler("arkakepcesabirsol", &C::arkakepcesabirsol)
        .handler("arkakepcesabirsoldur", &C::arkakepcesabirsoldur)
        .handler("arkakepcesabitsag", &C::arkakepcesabitsag)
        .handler("arkakepcesabitsagdur", &C::arkakepcesabitsagdur)
        .handler("bombirileriac", &C::bombirileriac)
        .handler("bombirileriacdur", &C::bombirileriacdur)
        .handler("bombirgeriac", &C::bombirgeriac)
        .handler("bombirgeriacdur", &C::bombirgeriacdur)
        .handler("bomikiileriac", &C::bomikiileriac)
        .handler("bomikiileriacdur", &C::bomikiileriacdur)
        .handler("bomikigeriac", &C::bomikigeriac)
        .handler("bomikigeriacdur", &C::bomikigeriacdur)
        .handler("bomkokac", &C::bomkokac)
        .handler("bombacdur", &C::bombacdur)
        .handler("bomkokkapat", &C::bomkokkapat)
        .handler("bombkokkapatdur", &C::bombkokkapatdur)
        .handler("arkabomacs", &C::arkabomacs)
        .handler("arkabomacdur", &C::arkabomacdur)
        .handler("arkabomkapat", &C::arkabomkapat)
        .handler("arkabomkapatdur", &C::arkabomkapatdur)
        .handler("RearliftupL", &C::RearliftupL)
        .handler("RearliftdowenL", &C::RearliftdowenL)
        .handler("RearliftupR", &C::RearliftupR)
        .handler("RearliftdowenR", &C::RearliftdowenR)
        .handler("Arrow0up", &C::Arrow0up)
        .handler("Arrow0dowen", &C::Arrow0dowen)
        .handler("Arrow1up", &C::Arrow1up)
        .handler("Arrow1dowen", &C::Arrow1dowen)
        .handler("Arrow2up", &C::Arrow2up)
        .handler("Arrow2dowen", &C::Arrow2dowen)
        .handler("Arrow3up", &C::Arrow3up)
        .handler("Arrow3dowen", &C::Arrow3dowen)
        .handler("Arrow4up", &C::Arrow4up)
        .handler("Arrow4dowen", &C::Arrow4dowen)
        .handler("Arrow5up", &C::Arrow5up)
        .handler("Arrow5dowen", &C::Arrow5dowen);
}

void RearArron::onFirstFrame() {
    // Whatever was assigned to audioF beforehand is overwritten here, so the sound has to sit on
    // this same object.
    audioF = getComponent<AudioSource>();
    // Joint steps add to these remembered triples, so they must hold the joints' real angles
    // before the first step. With a triple still at zero, a joint standing at 30 degrees would
    // jump to about 0 on its first step, or to the nearest limit.
    myRotation_Arrow1 = parts::readTriple(Arrow1, myRotation_Arrow1);
    myRotation_Arrow2 = parts::readTriple(Arrow2, myRotation_Arrow2);
    myRotation_Arrow3 = parts::readTriple(Arrow3, myRotation_Arrow3);
    myRotation_Arrow4 = parts::readTriple(Arrow4, myRotation_Arrow4);
}

void RearArron::onFrame() {
    // Each flag is tested on its own with no else, so opposite buttons held together both run, in
    // the order written. For a leg midway in its travel, the step down and the equal step up
    // cancel out within the frame.
    if (solindir) RearliftdowenL();
    if (solkaldir) RearliftupL();
    if (sagindir) RearliftdowenR();
    if (sagkaldir) RearliftupR();
    // With both joint 1 flags set the plus step runs first, which matters near the upper limit: at
    // a maximum of 40 and a step of 0.4, an angle of 39.8 is clamped to 40 and then lowered to
    // 39.6, where it stays while both are held.
    if (kepceac) Arrow1up();
    if (kepcekapat) Arrow1dowen();
    if (kepcesol) Arrow0up();
    if (kepcesag) Arrow0dowen();
    if (bombirileri) Arrow2up();
    if (bombirgeri) Arrow2dowen();
    if (bomikiileri) Arrow3up();
    if (bomikigeri) Arrow3dowen();
    // Joint 2 has a second pair of flags, and their steps add to those above. At 20 degrees per
    // second and a delta of 0.02, one flag turns it 0.4 degrees a frame, two turn it 0.8, and
    // holding the key chord too makes it 1.2, still within the limits.
    if (bombac) Arrow2up();
    if (bombkapat) Arrow2dowen();
    if (arkakovaac) Arrow4up();
    if (arkakovakapat) Arrow4dowen();

    // Every row acts on its own: a later row's pitch replaces an earlier one's.
    AudioSource* s = audioF.get();
    using backhoe::chordRow;
    // The only row whose result is used, and so the only one that starts the sound; the others
    // just change its pitch. chordRow returns true whenever both keys are held, even with no
    // sound, so the pointer needs its own test before play.
    if (chordRow(KeyAB_L, KeyFOR_L, s, [this] { RearliftupL(); }) && s) s->play();
    // Example of how rows interact: while the row above is held it sets the pitch to 1.14, and
    // letting go of KeyBAK_L then sets 1.0 here in the same frame. The key counts as released for
    // that one frame only, so the next frame is back at 1.14.
    chordRow(KeyAB_L, KeyBAK_L, s, [this] { RearliftdowenL(); });
    chordRow(KeyAB_R, KeyFOR_R, s, [this] { RearliftupR(); });
    chordRow(KeyAB_R, KeyBAK_R, s, [this] { RearliftdowenR(); });
    chordRow(KeyAB_Arrow, KeyFOR_Arrow, s, [this] { Arrow0up(); });
    chordRow(KeyAB_Arrow, KeyBAK_Arrow, s, [this] { Arrow0dowen(); });
    chordRow(KeyAB_Arrow1, KeyFOR_Arrow1, s, [this] { Arrow1up(); });
    chordRow(KeyAB_Arrow1, KeyBAK_Arrow1, s, [this] { Arrow1dowen(); });
    chordRow(KeyAB_Arrow2, KeyFOR_Arrow2, s, [this] { Arrow2up(); });
    chordRow(KeyAB_Arrow2, KeyBAK_Arrow2, s, [this] { Arrow2dowen(); });
    chordRow(KeyAB_Arrow3, KeyFOR_Arrow3, s, [this] { Arrow3up(); });
    chordRow(KeyAB_Arrow3, KeyBAK_Arrow3, s, [this] { Arrow3dowen(); });
    chordRow(KeyAB_Arrow4, KeyFOR_Arrow4, s, [this] { Arrow4up(); });
    chordRow(KeyAB_Arrow4, KeyBAK_Arrow4, s, [this] { Arrow4dowen(); });
    // The fifth part has no hold flags, so within onFrame these two rows are what moves it.
    chordRow(KeyAB_Arrow5, KeyFOR_Arrow5, s, [this] { Arrow5up(); });
    chordRow(KeyAB_Arrow5, KeyBAK_Arrow5, s, [this] { Arrow5dowen(); });
}

// Aiming waits for the late frame so that it sees the poses left by all of this frame's steps.
// Done before the steps in onFrame, the cylinders would point at where their partners stood one
// frame earlier.
void RearArron::onLateFrame() {
    parts::aimPair(Piston1F, Piston2F);
    parts::aimPair(Piston1G, Piston2G);
    parts::aimPair(Piston1B, Piston2B);
    parts::aimPair(Piston1C, Piston2C);
    parts::aimPair(Piston1D, Piston2D);
    parts::aimPair(Det1D, Det2D);
    parts::aimPair(Det1C, Det2C);
}

// The up and down steps differ only in the end position they head for, and those two positions
// mark the ends of travel in place of numeric limits. At a speed of 0.5 and a delta of 0.02, one
// call covers at most 0.01 units.
void RearArron::RearliftupL() {
    parts::slide(targetA_L, forwardPos_L, speed * Time::delta());
}
void RearArron::RearliftdowenL() {
    parts::slide(targetA_L, rearPos_L, speed * Time::delta());
}
void RearArron::RearliftupR() {
    parts::slide(targetB_R, forwardPos_R, speed * Time::delta());
}
void RearArron::RearliftdowenR() {
    parts::slide(targetB_R, rearPos_R, speed * Time::delta());
}
void RearArron::Arrow0up() {
    parts::slide(arrow0, forwardPos_Arrow, speedRear_Arron * Time::delta());
}
void RearArron::Arrow0dowen() {
    parts::slide(arrow0, rearPos_Arrow, speedRear_Arron * Time::delta());
}
// A step that would pass a limit is shortened to land on it: from 39.7 with a step of 0.6 and a
// maximum of 40, the angle becomes 40. backhoe::linkedStep follows another rule and would reject
// that step, leaving 39.7.
void RearArron::Arrow1up() {
    parts::clampedAxisStep(myRotation_Arrow1, static_cast<int>(myRotAxis_Arrow1), speedRear_Arrow1 * Time::delta(),
                           minValue_Arrow1, maxValue_Arrow1, Arrow1);
}
// Both limits are passed in either direction, and only the sign of the step differs from Arrow1up.
// A negative speedRear_Arrow1 would therefore swap the two controls while the limits still hold.
void RearArron::Arrow1dowen() {
    parts::clampedAxisStep(myRotation_Arrow1, static_cast<int>(myRotAxis_Arrow1), -speedRear_Arrow1 * Time::delta(),
                           minValue_Arrow1, maxValue_Arrow1, Arrow1);
}

void RearArron::Arrow2up() {
    parts::clampedAxisStep(myRotation_Arrow2, static_cast<int>(myRotAxis_Arrow2), speedRear_Arrow2 * Time::delta(),
                           minValue_Arrow2, maxValue_Arrow2, Arrow2);
}
void RearArron::Arrow2dowen() {
    parts::clampedAxisStep(myRotation_Arrow2, static_cast<int>(myRotAxis_Arrow2), -speedRear_Arrow2 * Time::delta(),
                           minValue_Arrow2, maxValue_Arrow2, Arrow2);
}

// Each joint has its own triple, axis, speed and limits, so when copying a step for another joint,
// every argument has to change together. A leftover triple from another joint would make the two
// share one angle.
void RearArron::Arrow3up() {
    parts::clampedAxisStep(myRotation_Arrow3, static_cast<int>(myRotAxis_Arrow3), speedRear_Arrow3 * Time::delta(),
                           minValue_Arrow3, maxValue_Arrow3, Arrow3);
}
void RearArron::Arrow3dowen() {
    parts::clampedAxisStep(myRotation_Arrow3, static_cast<int>(myRotAxis_Arrow3), -speedRear_Arrow3 * Time::delta(),
                           minValue_Arrow3, maxValue_Arrow3, Arrow3);
}

void RearArron::Arrow4up() {
    parts::clampedAxisStep(myRotation_Arrow4, static_cast<int>(myRotAxis_Arrow4), speedRear_Arrow4 * Time::delta(),
                           minValue_Arrow4, maxValue_Arrow4, Arrow4);
}
void RearArron::Arrow4dowen() {
    parts::clampedAxisStep(myRotation_Arrow4, static_cast<int>(myRotAxis_Arrow4), -speedRear_Arrow4 * Time::delta(),
                           minValue_Arrow4, maxValue_Arrow4, Arrow4);
}

// Uses speedRear_Arron5, while the side slide uses the similarly spelled speedRear_Arron; the two
// speeds are set independently.
void RearArron::Arrow5up() {
    parts::slide(arrow5, forwardPos_Arrow5, speedRear_Arron5 * Time::delta());
}
void RearArron::Arrow5dowen() {
    parts::slide(arrow5, rearPos_Arrow5, speedRear_Arron5 * Time::delta());
}

SW_REGISTER_COMPONENT(RearArron)

} // namespace sw
