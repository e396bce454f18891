/*
 * Drives the forklift's lift and a shuttling platform from physics steps, and draws placement
 * outlines in the debug view. The lift first pulls carriage and mast back between their markers,
 * then turns lever or keys into one move through moveFork. The platform alternates between
 * travelling and waiting: setDestination fixes a heading once per leg, and onPhysicsStep follows
 * it until the point is less than one step away.
 */
#include "game/forklift/ForkLift.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/DebugLines.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widget.h"

#include <algorithm>

namespace sw {

// ---- ForkController -----------------------------------------------------------------------------

void ForkController::describe(TypeBuilder<ForkController>& t) {
    using C = ForkController;
    t.field("fork", &C::fork)
        .field("mast", &C::mast)
        .field("pos1", &C::pos1)
        .field("pos2", &C::pos2)
        .field("mastPos", &C::mastPos)
        .field("_forkSlide", &C::_forkSlide)
        .field("speedTranslate", &C::speedTranslate)
        .check(ui_rules::atLeast(0))
        .state("mastMoveTrue", &C::mastMoveTrue);
}

SW_REGISTER_COMPONENT(ForkController)

void ForkController::onPhysicsStep() {
    SceneObject* f = fork.get();
    SceneObject* m = mast.get();
    const SceneObject* lo = pos1.get();
    const SceneObject* hi = pos2.get();
    const SceneObject* top = mastPos.get();
    const Slider* lever = _forkSlide.get();
    if (!f || !m || !lo || !hi || !top || !lever) return;

    // Heights from before this step's motion; at equal heights the mast stays.
    mastMoveTrue = f->transform().localPosition().y > top->transform().position().y;

    // Limits are applied before the move, so a step can carry the carriage past a marker by one
    // step's travel until the next step pulls it back. std::clamp needs its lower bound no higher
    // than its upper one, hence std::max: with pos1 at 2 and pos2 at 1 the carriage is held at 2.
    const float low = lo->transform().localPosition().y;
    Vector3 fp = f->transform().localPosition();
    fp.y = std::clamp(fp.y, low, std::max(low, hi->transform().localPosition().y));
    f->transform().setLocalPosition(fp);
    Vector3 mp = m->transform().localPosition();
    mp.y = std::clamp(mp.y, low, std::max(low, top->transform().localPosition().y));
    mp.z = top->transform().localPosition().z;
    m->transform().setLocalPosition(mp);

    // Only the exact end values count as lever input; a lever at 0.5 leaves the keys in charge,
    // just as at 0.
    const float v = lever->value();
    bool up = false;
    bool down = false;
    if (v == 1) {
        up = true;
    } else if (v == -1) {
        down = true;
    } else {
        // A lever at rest (0 included) leaves the lift to the keys: the keyboard player never
        // touches the lever.
        up = Input::getKey(Key::PageUp);
        down = Input::getKey(Key::PageDown);
    }
    moveFork(up, down);
}

void ForkController::moveFork(bool up, bool down) {
    SceneObject* f = fork.get();
    SceneObject* m = mast.get();
    const float d = speedTranslate * Time::delta();
    // The first pass is up, the second down. At speedTranslate 0.5 and a step of 0.02 s, each pass
    // moves 0.01 units.
    for (const float sign : {1.0f, -1.0f}) {
        if (sign > 0 ? !up : !down) continue;
        if (f) f->transform().translate(Vector3(0, sign * d, 0), Space::Self);
        if (m && mastMoveTrue) m->transform().translate(Vector3(0, sign * d, 0), Space::Self);
    }
}

// ---- MovingPlatform -----------------------------------------------------------------------------

void MovingPlatform::describe(TypeBuilder<MovingPlatform>& t) {
    using C = MovingPlatform;
    t.field("platformMesh", &C::platformMesh)
        .field("platform", &C::platform)
        .field("startPos", &C::startPos)
        .field("endPos", &C::endPos)
        .field("platformSpeed", &C::platformSpeed)
        .check(ui_rules::atLeast(0))
        .field("timerDown", &C::timerDown)
        .field("isMoved", &C::isMoved)
        .state("timerDownConst", &C::timerDownConst)
        .state("direction", &C::direction)
        .state("destination", &C::destination);
}

SW_REGISTER_COMPONENT(MovingPlatform)

void MovingPlatform::onCreate() {
    // Each wait uses up timerDown, so its starting length is kept to refill it.
    timerDownConst = timerDown;
    setDestination(startPos.get());
}

// Stores the target before checking it, so a null one clears destination and onPhysicsStep then
// leaves the platform alone. The heading starts from where the platform stands, so a small miss at
// one stop does not build up over the legs.
void MovingPlatform::setDestination(SceneObject* d) {
    destination = Ref<SceneObject>(d);
    const SceneObject* p = platform.get();
    if (!d || !p) return;
    const Vector3 leg = d->transform().position() - p->transform().position();
    const float len = leg.magnitude();
    // Already there: no heading (the arrival test starts the next leg).
    direction = len > 1e-6f ? leg / len : Vector3();
}

void MovingPlatform::onPhysicsStep() {
    SceneObject* p = platform.get();
    const SceneObject* d = destination.get();
    if (!p || !d) return;
    const float step = platformSpeed * Time::delta();
    RigidBody* body = p->getComponent<RigidBody>();
    Vector3 at = body ? body->position() : p->transform().position();
    if (isMoved) {
        at = at + direction * step;
        if (body)
            body->movePosition(at);
        else
            p->transform().setPosition(at);
    }
    // Arrival means closer than one step, without snapping onto the point. At speed 2 and 0.02 s a
    // step is 0.04: from 0.1 away the platform goes to 0.06, then to 0.02, and stops there.
    if ((d->transform().position() - at).magnitude() >= step) return;
    isMoved = false;
    timerDown -= Time::delta();
    // The arriving step already counts toward the wait, so a timerDown of 0 turns the platform
    // round at once.
    if (timerDown >= 0) return;
    setDestination(d == startPos.get() ? endPos.get() : startPos.get());
    isMoved = true;
    timerDown = timerDownConst;
}

void MovingPlatform::onLateFrame() {
    if (DebugLines::visible()) drawPlacementGuide(platformMesh, platform.get(), startPos.get(), endPos.get());
}

// ---- HelpedFork ---------------------------------------------------------------------------------

void drawPlacementGuide(const std::string& mesh, const SceneObject* sized, const SceneObject* start,
                        const SceneObject* end) {
    // The outline is sized by the platform, so a marker's own scale has no effect.
    if (!sized) return;
    const Vector3 scale = sized->transform().lossyScale();
    if (start)
        DebugLines::wireMesh(mesh, start->transform().position(), start->transform().rotation(), scale,
                             Color(0, 1, 0, 1));
    if (end)
        DebugLines::wireMesh(mesh, end->transform().position(), end->transform().rotation(), scale, Color(1, 0, 0, 1));
}

void HelpedFork::onLateFrame() {
    if (DebugLines::visible()) drawPlacementGuide(platformMesh, fork.get(), startPos.get(), endPos.get());
}

void HelpedFork::describe(TypeBuilder<HelpedFork>& t) {
    using C = HelpedFork;
    t.field("platformMesh", &C::platformMesh)
        .field("fork", &C::fork)
        .field("mast", &C::mast)
        .field("startPos", &C::startPos)
        .field("endPos", &C::endPos);
}

SW_REGISTER_COMPONENT(HelpedFork)

} // namespace sw
