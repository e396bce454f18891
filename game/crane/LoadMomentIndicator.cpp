#include "game/crane/LoadMomentIndicator.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/crane/LoadChart.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

namespace sw {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kNotRated = 999;
const Color kGreen{0.20f, 0.70f, 0.30f, 1}, kAmber{0.95f, 0.65f, 0.10f, 1}, kRed{0.85f, 0.15f, 0.12f, 1};

} // namespace

void LoadMomentIndicator::describe(TypeBuilder<LoadMomentIndicator>& t) {
    using L = LoadMomentIndicator;
    t.field("chart", &L::chart)
        .field("superstructure", &L::superstructure)
        .field("boomPivot", &L::boomPivot)
        .field("boomTip", &L::boomTip)
        .field("hook", &L::hook)
        .field("slewZero", &L::slewZero)
        .field("groundHeight", &L::groundHeight)
        .field("readout", &L::readout)
        .field("bar", &L::bar)
        .optional()
        .field("alarm", &L::alarm)
        .optional()
        .field("amberPercent", &L::amberPercent)
        .field("redPercent", &L::redPercent)
        .field("massSmoothing", &L::massSmoothing)
        .field("slackTolerance", &L::slackTolerance)
        .check(ui_rules::atLeast(0))
        .state("slewAngle", &L::slewAngle_)
        .state("boomAngle", &L::boomAngle_)
        .state("boomLength", &L::boomLength_)
        .state("radius", &L::radius_)
        .state("hookHeight", &L::hookHeight_)
        .state("suspendedMass", &L::suspendedMass_)
        .state("loadMass", &L::loadMass_)
        .state("capacity", &L::capacity_)
        .state("percent", &L::percent_)
        .state("level", &L::level_)
        .state("slack", &L::slack_)
        .state("slackRope", &L::slackRope_);
}
SW_REGISTER_COMPONENT(LoadMomentIndicator)

void LoadMomentIndicator::onLateFrame() {
    const SceneObject* super = superstructure.get();
    const SceneObject* pivot = boomPivot.get();
    const SceneObject* tip = boomTip.get();
    if (super) {
        float yaw = std::fmod(super->transform().localEulerAngles().y - slewZero, 360.0f);
        if (yaw > 180) yaw -= 360;
        if (yaw <= -180) yaw += 360;
        if (std::isfinite(yaw)) slewAngle_ = yaw;
    }
    if (pivot && tip) {
        // Along the boom itself, whichever local axis the level built it on.
        const Vector3 f = tip->transform().position() - pivot->transform().position();
        boomLength_ = f.magnitude();
        if (boomLength_ > 0) boomAngle_ = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * kRadToDeg;
    }
    if (super && tip) {
        const Vector3 d = tip->transform().position() - super->transform().position();
        radius_ = std::sqrt(d.x * d.x + d.z * d.z);
    }

    float carried = 0, blockMass = 0;
    slack_ = 0;
    if (const SceneObject* h = hook.get()) {
        hookHeight_ = h->transform().position().y - groundHeight;
        if (const RigidBody* body = h->getComponent<RigidBody>()) blockMass = body->mass;
        if (const GenericJoint* j = hookJoint_.get(h)) {
            const PhysicsWorld* world = PhysicsWorld::current();
            const float g = world ? world->gravity().magnitude() : 9.81f;
            // What the rope carries is its pull along itself, the hook block's own up axis (the
            // joint's only free line): its sideways hold (a hook pressed against something as it
            // hangs) weighs nothing on the hoist.
            const float pull = Vector3::dot(j->currentForceOnBody(), h->transform().up());
            if (g > 0) carried = std::max(0.0f, pull) / g;
            slack_ = j->linearSlack();
        }
    }
    const float dt = Time::delta();
    const float k = massSmoothing > 0 ? std::min(1.0f, dt / massSmoothing) : 1.0f;
    // Not while paused: the joint keeps its last force, the reading keeps its last value.
    if (dt > 0 && std::isfinite(carried)) suspendedMass_ += (carried - suspendedMass_) * k;
    loadMass_ = std::max(0.0f, suspendedMass_ - blockMass);

    const LoadChart* c = chart.get();
    capacity_ = c ? c->capacityAt(radius_, boomLength_) : 0;
    percent_ = capacity_ > 0 ? suspendedMass_ / capacity_ * 100 : (suspendedMass_ > 1 ? kNotRated : 0);
    level_ = percent_ >= redPercent ? 2 : percent_ >= amberPercent ? 1 : 0;
    slackRope_ = slack_ > slackTolerance;
    show();
}

namespace {

// How printf shows `v` with 10^-digits resolution: v × scale rounded half to even, as
// printf rounds (a float times 1, 10 or 100 is exact in double), its sign kept for "-0.0".
std::uint64_t printedAs(float v, double scale) {
    return std::bit_cast<std::uint64_t>(std::rint(static_cast<double>(v) * scale));
}

// Whole degrees without a "-0".
float whole(float deg) {
    return std::fabs(deg) < 0.5f ? 0.0f : deg;
}

} // namespace

// The readout line put together piece by piece; false once a piece does not fit or a number
// cannot be written the way printf would (the caller then lets printf write the whole line).
struct ReadoutLine {
    char text[192];
    std::size_t size = 0;
    bool ok = true;

    ReadoutLine& operator<<(std::string_view s) {
        if (ok && s.size() < sizeof text - size) {
            std::memcpy(text + size, s.data(), s.size());
            size += s.size();
        } else {
            ok = false;
        }
        return *this;
    }
    ReadoutLine& number(float v, int decimals, int width, bool plusSign = false) {
        const int n =
            ok ? printFixed(std::span<char>(text + size, sizeof text - 1 - size), v, decimals, width, plusSign) : -1;
        if (n < 0)
            ok = false;
        else
            size += static_cast<std::size_t>(n);
        return *this;
    }
};

void LoadMomentIndicator::showReadout(Text& t) {
    const float slew = whole(slewAngle_), boom = whole(boomAngle_);
    const float rated = capacity_ / 1000;
    const float load = suspendedMass_ / 1000;
    const float shownPercent = std::min(percent_, kNotRated);
    const ReadoutKey key{printedAs(slew, 1),
                         printedAs(boom, 1),
                         printedAs(boomLength_, 10),
                         printedAs(radius_, 10),
                         printedAs(hookHeight_, 10),
                         printedAs(rated, 100),
                         slackRope_ ? printedAs(slack_, 10) : printedAs(load, 100),
                         slackRope_ ? 0 : printedAs(shownPercent, 1)};
    // Unchanged digits, and the text still the one written here (a script may have set it).
    if (!shownText_.empty() && key == shownKey_ && slackRope_ == shownSlack_ && t.text() == shownText_) return;

    ReadoutLine line;
    line << "SLEW ";
    line.number(slew, 0, 5, true) << "\xC2\xB0  BOOM ";
    line.number(boom, 0, 3) << "\xC2\xB0  LENGTH ";
    line.number(boomLength_, 1, 4) << " m\nRADIUS ";
    line.number(radius_, 1, 4) << " m  HOOK ";
    line.number(hookHeight_, 1, 4) << " m\n";
    // A resting hook weighs nothing on the rope: the load line says why.
    if (slackRope_) {
        line << "SLACK ROPE ";
        line.number(slack_, 1, 4) << " m  RATED ";
        line.number(rated, 2, 5) << " t";
    } else {
        line << "LOAD ";
        line.number(load, 2, 5) << " t  RATED ";
        line.number(rated, 2, 5) << " t  ";
        line.number(shownPercent, 0, 3) << "%";
    }
    if (line.ok) {
        t.setText(std::string_view(line.text, line.size));
    } else {
        // Not a plain number somewhere (NaN, infinite, huge): printf words it.
        char text[192];
        const int n =
            std::snprintf(text, sizeof text,
                          "SLEW %+5.0f\xC2\xB0  BOOM %3.0f\xC2\xB0  LENGTH %4.1f m\nRADIUS %4.1f m  HOOK %4.1f m\n",
                          slew, boom, boomLength_, radius_, hookHeight_);
        if (n > 0 && static_cast<std::size_t>(n) < sizeof text) {
            if (slackRope_)
                std::snprintf(text + n, sizeof text - n, "SLACK ROPE %4.1f m  RATED %5.2f t", slack_, rated);
            else
                std::snprintf(text + n, sizeof text - n, "LOAD %5.2f t  RATED %5.2f t  %3.0f%%", load, rated,
                              shownPercent);
        }
        t.setText(text);
    }
    shownText_.assign(t.text());
    shownKey_ = key;
    shownSlack_ = slackRope_;
}

void LoadMomentIndicator::show() {
    if (Text* t = readout.get()) showReadout(*t);
    if (Image* b = bar.get()) {
        b->setFillAmount(mathf::clamp(percent_ / 100, 0.0f, 1.0f));
        b->setColor(level_ == 2 ? kRed : level_ == 1 ? kAmber : kGreen);
    }
    if (AudioSource* a = alarm.get()) {
        if (level_ == 0) {
            if (a->isPlaying()) a->stop();
        } else {
            a->setPitch(level_ == 2 ? 1.6f : 1.0f);
            if (!a->isPlaying()) a->play();
        }
    }
}

} // namespace sw
