/*
 * Drives three machine attachments from key chords and on-screen handlers: two that rotate a part
 * about a chosen axis between limits, and one that slides a left and a right part between end
 * positions. Each frame passes the chords to chordRow, which runs the same public step methods the
 * handlers call, so both inputs move a part alike. The rotating ones keep their angles in
 * myRotation, read from the part in the first frame; the sliding one keeps no running value. Sound
 * is borrowed from the rear arm component each refers to.
 */
#include "game/backhoe/FrontBucket.h"

#include "engine/core/Time.h"
#include "game/backhoe/WorkSteps.h"
#include "game/carrier/PartSteps.h"

#include <string>
#include <vector>

namespace sw {

namespace {

// The order matters, since myRotAxis is cast to an int to choose the component of the angle triple
// that is stepped.
std::vector<std::string> axes() {
    return {"XAxis", "YAxis", "ZAxis"};
}

// Looked up again on each call rather than stored, so a sound assigned to the arm later is picked
// up. Null when the arm is missing or has no sound.
AudioSource* workSound(const Ref<RearArron>& arm) {
    const RearArron* r = arm.get();
    return r ? r->audioF.get() : nullptr;
}

// The front bucket's and Ticks' frame: the forward chord, then the back chord, each setting the
// working pitch while it acts and the rest pitch when its direction key goes up.
template <class Up, class Down>
void turnChords(Key hold, Key forward, Key back, const Ref<RearArron>& arm, Up&& up, Down&& down) {
    // The two rows know nothing of each other, so with both direction keys held the up step runs
    // first and the down step after it. Away from the limits the two cancel out; at an upper limit
    // of 40 with a step of 1, the first is clamped to 40 and the second leaves 39.
    backhoe::chordRow(hold, forward, workSound(arm), up);
    backhoe::chordRow(hold, back, workSound(arm), down);
}

} // namespace

void FrontBucket::describe(TypeBuilder<FrontBucket>& t) {
    using C = FrontBucket;
    t.field("Pis1T", &C::Pis1T)
        .optional()
        .field("Pis2T", &C::Pis2T)
        .optional()
        .field("KeyFOR", &C::KeyFOR)
        .field("KeyAB", &C::KeyAB)
        .field("KeyBAK", &C::KeyBAK)
        .field("speed", &C::speed)
        .field("minValue", &C::minValue)
        .field("maxValue", &C::maxValue)
        .state("myRotation", &C::myRotation)
        .field("target", &C::target)
        .enumField("myRotAxis", &C::myRotAxis, axes())
        .field("soundT", &C::soundT)
        .warnings([](const C& b, std::vector<std::string>& out) {
            // Steps clamp the angle, so a part resting outside its range would leap to the nearest
            // limit on its first step. The warning reads only the chosen axis.
            parts::warnReadingOutside(b.target, static_cast<int>(b.myRotAxis), b.minValue, b.maxValue, "target",
                                      parts::kJumpsToLimit, out);
        });
    // Each call makes one frame's step, so a handler has to be called every frame for continuous
    // motion. The pitch is set by the chord rows, not by these methods, so calling them directly
    // moves the part without touching the sound.
    t.handler("Frontbucketfor", &C::Frontbucketfor).handler("Frontbucketrea", &C::Frontbucketrea);
}

void FrontBucket::onFirstFrame() {
    // Starting from the part's own angles lets the first step continue from the authored pose and
    // keeps the two axes that are not driven.
    myRotation = parts::readTriple(target, myRotation);
}

void FrontBucket::onFrame() {
    turnChords(
        KeyAB, KeyFOR, KeyBAK, soundT, [this] { Frontbucketfor(); }, [this] { Frontbucketrea(); });
}

void FrontBucket::onLateFrame() {
    parts::aimPair(Pis1T, Pis2T);
}

// The step is speed times frame time: a speed of 20 over 0.02 s gives 0.4 degrees. Near a limit
// the step is shortened rather than refused, so from 39.8 with a maxValue of 40 the part ends at
// exactly 40.
void FrontBucket::Frontbucketfor() {
    parts::clampedAxisStep(myRotation, static_cast<int>(myRotAxis), speed * Time::delta(), minValue, maxValue, target);
}
void FrontBucket::Frontbucketrea() {
    // Only the sign differs from the forward step; both limits are still passed, so the clamp
    // holds at either end.
    parts::clampedAxisStep(myRotation, static_cast<int>(myRotAxis), -speed * Time::delta(), minValue, maxValue, target);
}

void Ticks::describe(TypeBuilder<Ticks>& t) {
    using C = Ticks;
    t.field("Piston1A", &C::Piston1A)
        .optional()
        .field("Piston2A", &C::Piston2A)
        .optional()
        .field("KeyFOR", &C::KeyFOR)
        .field("KeyAB", &C::KeyAB)
        .field("KeyBAK", &C::KeyBAK)
        .field("speed", &C::speed)
        .field("minValue", &C::minValue)
        .field("maxValue", &C::maxValue)
        .state("myRotation", &C::myRotation)
        .field("target_Ticks", &C::target_Ticks)
        .enumField("myRotAxis", &C::myRotAxis, axes())
        .field("soundR", &C::soundR)
        .warnings([](const C& k, std::vector<std::string>& out) {
            parts::warnReadingOutside(k.target_Ticks, static_cast<int>(k.myRotAxis), k.minValue, k.maxValue,
                                      "target_Ticks", parts::kJumpsToLimit, out);
        });
    t.handler("Ticksup", &C::Ticksup).handler("Ticksdowen", &C::Ticksdowen);
}

// Must run before any step: myRotation is what the steps add to, and without this reading the part
// would turn from the stored value instead of its real pose.
void Ticks::onFirstFrame() {
    myRotation = parts::readTriple(target_Ticks, myRotation);
}

void Ticks::onFrame() {
    turnChords(
        KeyAB, KeyFOR, KeyBAK, soundR, [this] { Ticksup(); }, [this] { Ticksdowen(); });
}

void Ticks::onLateFrame() {
    // Done in the late frame so that the pistons follow the angle this frame's chords have just
    // set.
    parts::aimPair(Piston1A, Piston2A);
}

// Works on its own myRotation and limits, so it moves independently of the bucket even when both
// use the same arm's sound.
void Ticks::Ticksup() {
    parts::clampedAxisStep(myRotation, static_cast<int>(myRotAxis), speed * Time::delta(), minValue, maxValue,
                           target_Ticks);
}
void Ticks::Ticksdowen() {
    parts::clampedAxisStep(myRotation, static_cast<int>(myRotAxis), -speed * Time::delta(), minValue, maxValue,
                           target_Ticks);
}

void FrontLift::describe(TypeBuilder<FrontLift>& t) {
    using C = FrontLift;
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
        .field("soundG", &C::soundG);
    t.handler("FrontliftupL", &C::FrontliftupL)
        .handler("FrontliftdowenL", &C::FrontliftdowenL)
        .handler("FrontliftupR", &C::FrontliftupR)
        .handler("FrontliftdowenR", &C::FrontliftdowenR);
}

void FrontLift::onFrame() {
    // One lookup serves all four rows, since both sides share a single sound. When several rows
    // act in one frame, the last to set the pitch decides what is heard.
    AudioSource* s = workSound(soundG);
    backhoe::chordRow(KeyAB_L, KeyFOR_L, s, [this] { FrontliftupL(); });
    backhoe::chordRow(KeyAB_L, KeyBAK_L, s, [this] { FrontliftdowenL(); });
    backhoe::chordRow(KeyAB_R, KeyFOR_R, s, [this] { FrontliftupR(); });
    backhoe::chordRow(KeyAB_R, KeyBAK_R, s, [this] { FrontliftdowenR(); });
}

// No limits are passed: the end position is the only bound given, and the last argument is the
// distance for this frame, 0.01 for a speed of 0.5 over 0.02 s. Both sides use the same speed but
// have their own end positions.
void FrontLift::FrontliftupL() {
    parts::slide(targetA_L, forwardPos_L, speed * Time::delta());
}
void FrontLift::FrontliftdowenL() {
    parts::slide(targetA_L, rearPos_L, speed * Time::delta());
}
void FrontLift::FrontliftupR() {
    parts::slide(targetB_R, forwardPos_R, speed * Time::delta());
}
void FrontLift::FrontliftdowenR() {
    parts::slide(targetB_R, rearPos_R, speed * Time::delta());
}

SW_REGISTER_COMPONENT(FrontBucket)
SW_REGISTER_COMPONENT(Ticks)
SW_REGISTER_COMPONENT(FrontLift)

} // namespace sw
