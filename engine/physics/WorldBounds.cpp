/*
 * Watches bodies after each physics step and deals with those that leave the level. BoundsKeeper,
 * a step listener, gets one box per step from WorldBounds::current(): the first valid enabled
 * component, or a default built around the static colliders. A body outside it is handed to the
 * active Respawn on its object or above, and without one its object is destroyed. Respawn records
 * its start pose on the first frame, and both ways back, putBack and setUpright, need that record.
 * Enabled components sit in two file-wide lists whose order decides which one is found first.
 */
#include "engine/physics/WorldBounds.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonLines.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace sw {
namespace {

// Enabled components, in the order they were enabled.
std::vector<WorldBounds*> g_bounds;
std::vector<Respawn*> g_respawns;

// The default box of the world it was made for, until a collider joins or leaves.
struct DefaultCache {
    // Only compared, never dereferenced. It is part of the key because two worlds may have the
    // same version number.
    const PhysicsWorld* world = nullptr;
    std::uint64_t version = 0;
    WorldBounds::Box box;
};
DefaultCache g_default;

// Rounds to hundredths, then prints the shortest form: 12.3456 becomes 1235 / 100 and reads
// "12.35".
std::string num(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100);
    return std::string(buf, r.ptr);
}

std::string where(const Vector3& p) {
    return "(" + num(p.x) + ", " + num(p.y) + ", " + num(p.z) + ")";
}

std::string quoted(const SceneObject& o) {
    return "'" + escapeBytes(o.path(), false) + "'";
}

WorldBounds::Box defaultBox(PhysicsWorld* world) {
    // Without a world there are no colliders to measure, so only the floor at −kDefaultDrop really
    // limits anything. This answer is not cached.
    if (!world) return {{-1e30f, -WorldBounds::kDefaultDrop, -1e30f}, {1e30f, 1e30f, 1e30f}, false};
    const std::uint64_t version = physics_detail::colliderVersion(*world);
    if (g_default.world == world && g_default.version == version) return g_default.box;
    WorldBounds::Box box;
    Vector3 lo, hi;
    if (physics_detail::staticColliderBounds(*world, lo, hi)) {
        // The margin widens the box on x and z only; height has its own drop and ceiling. If the
        // lowest static point is at y = 2, the floor of the box is 2 − kDefaultDrop.
        const Vector3 m{WorldBounds::kDefaultMargin, 0, WorldBounds::kDefaultMargin};
        box.min = lo - m - Vector3{0, WorldBounds::kDefaultDrop, 0};
        box.max = hi + m + Vector3{0, WorldBounds::kDefaultCeiling, 0};
    } else {
        box.min = {-1e30f, -WorldBounds::kDefaultDrop, -1e30f};
        box.max = {1e30f, 1e30f, 1e30f};
    }
    g_default = {world, version, box};
    return box;
}

// After every step: machines outside the box go back to their start, loose bodies go.
class BoundsKeeper : public physics_detail::StepListener {
  public:
    // Registers itself here and unregisters in the destructor through the stored reference, so the
    // world must outlive the keeper.
    explicit BoundsKeeper(PhysicsWorld& w) : world_(w) { physics_detail::addStepListener(w, this); }
    ~BoundsKeeper() override { physics_detail::removeStepListener(world_, this); }

    void afterSolve(float) override {
        const std::size_t n = physics_detail::bodyCount(world_);
        if (n == 0) return;
        const WorldBounds::Box box = WorldBounds::current();
        // The count is read again on each turn because handling a body may shorten the list.
        // Bodies added during the pass wait for the next step, as `n` is fixed at the start.
        for (std::size_t i = 0; i < n && i < physics_detail::bodyCount(world_); ++i) {
            RigidBody* rb = physics_detail::bodyAt(world_, i);
            // Kinematic, sleeping and inactive bodies are left where they are, even outside the
            // box.
            if (!rb || rb->isKinematic || rb->isSleeping() || !rb->isActiveAndEnabled()) continue;
            SceneObject& o = rb->object();
            // An object already marked for destruction can still have its body in the list;
            // skipping it avoids a second warning and a second destroy.
            if (o.destroyPending()) continue;
            const Vector3 p = rb->transform().position();
            // Tests the object's position, not the extent of its colliders.
            if (box.contains(p)) continue;
            // With several bodies of one machine outside in the same step, each gets here, but
            // putBack acts on the first call only. A disabled Respawn does not protect its bodies:
            // they are removed like loose ones.
            if (Respawn* machine = o.getComponentInParent<Respawn>(); machine && machine->isActiveAndEnabled()) {
                machine->putBack(p);
                continue;
            }
            Log::warning("WorldBounds: " + quoted(o) + " left the level's bounds at " + where(p) + "; removed");
            destroy(&o);
        }
    }

  private:
    PhysicsWorld& world_;
};

} // namespace

namespace physics_detail {
std::unique_ptr<StepListener> makeBoundsKeeper(PhysicsWorld& world) {
    return std::make_unique<BoundsKeeper>(world);
}
} // namespace physics_detail

// ---- WorldBounds ------------------------------------------------------------------------------

void WorldBounds::describe(TypeBuilder<WorldBounds>& t) {
    t.field("min", &WorldBounds::min);
    t.field("max", &WorldBounds::max);
    t.warnings([](const WorldBounds& b, std::vector<std::string>& out) {
        if (!b.valid())
            out.push_back("min " + where(b.min) + " is not below max " + where(b.max) +
                          " on every axis; the level's default bounds apply");
    });
}
SW_REGISTER_COMPONENT(WorldBounds)

bool WorldBounds::Box::contains(const Vector3& p) const {
    // Both faces count as inside. A NaN coordinate fails its comparisons, so a body with a broken
    // position is treated as having left.
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

bool WorldBounds::valid() const {
    // Strict on each axis: min (0, 0, 0) with max (10, 0, 10) has no height and is refused.
    return min.isFinite() && max.isFinite() && min.x < max.x && min.y < max.y && min.z < max.z;
}

WorldBounds::Box WorldBounds::current() {
    for (WorldBounds* b : g_bounds) {
        if (b->valid()) return {b->min, b->max, true};
        if (!b->warned_)
            Log::warning("WorldBounds on " + quoted(b->object()) + ": min " + where(b->min) + " is not below max " +
                         where(b->max) + " on every axis; the level's default bounds apply");
        // current() runs on every step that has bodies, so the flag keeps a bad box from filling
        // the log.
        b->warned_ = true;
    }
    return defaultBox(PhysicsWorld::current());
}

void WorldBounds::onEnable() {
    g_bounds.push_back(this);
}

void WorldBounds::onDisable() {
    std::erase(g_bounds, this);
}

// ---- Respawn ------------------------------------------------------------------------------------

void Respawn::describe(TypeBuilder<Respawn>& t) {
    t.state("respawns", &Respawn::respawns);
    t.field("tippedAngle", &Respawn::tippedAngle);
    t.warnings([](const Respawn& r, std::vector<std::string>& out) {
        if (!r.object().getComponentInChildren<RigidBody>())
            out.push_back("no RigidBody on this object or below it: nothing to put back");
        // Written as a negated range so that NaN is reported too; tipped() falls back to 35 under
        // the same condition.
        if (!(r.tippedAngle > 0 && r.tippedAngle <= 180))
            out.push_back("tippedAngle " + num(r.tippedAngle) + " is outside (0, 180]; 35 applies");
    });
}
SW_REGISTER_COMPONENT(Respawn)

void Respawn::onEnable() {
    g_respawns.push_back(this);
}

void Respawn::onDisable() {
    std::erase(g_respawns, this);
}

void Respawn::onFirstFrame() {
    // The start pose is taken once. Should this run again later, the machine's current place must
    // not replace it.
    if (started_) return;
    started_ = true;
    startPosition_ = transform().position();
    startRotation_ = transform().rotation();
    // Read only after the walk, so this relies on getComponents appending to the list.
    std::vector<RigidBody*> found;
    std::vector<const SceneObject*> stack{&object()};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        o->getComponents(found);
        for (const auto& c : o->children())
            stack.push_back(c.get());
    }
    // World poses, held with a Ref so that putBackOne can tell when a body has gone since.
    bodies_.clear();
    for (RigidBody* rb : found)
        bodies_.push_back({Ref<RigidBody>(rb), rb->transform().position(), rb->transform().rotation()});
}

bool Respawn::joinedTo(const Respawn& other) const {
    auto joins = [](const SceneObject& from, const SceneObject& to) {
        std::vector<const SceneObject*> stack{&from};
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            for (const auto& c : o->components())
                if (auto* j = dynamic_cast<const Joint*>(c.get()); j && j->isActiveAndEnabled())
                    if (RigidBody* rb = j->connectedBody.get(); rb && rb->object().isChildOf(&to)) return true;
            for (const auto& ch : o->children())
                stack.push_back(ch.get());
        }
        return false;
    };
    // A joint is stored on one of the two machines only, so both directions are searched.
    return joins(object(), other.object()) || joins(other.object(), object());
}

void Respawn::putBack(const Vector3& at) {
    PhysicsWorld* w = PhysicsWorld::current();
    const std::uint64_t step = w ? w->stepCount() : 0;
    // The step number marks who has already gone back. It stops repeat calls for other bodies of
    // this machine, and for machines taken along as part of a group.
    if (lastPutBackStep_ == step) return;
    std::vector<Respawn*> group{this};
    lastPutBackStep_ = step;
    // Whole trains: what is coupled to a machine going back goes back with it.
    for (std::size_t i = 0; i < group.size(); ++i)
        for (Respawn* r : g_respawns)
            if (r->lastPutBackStep_ != step && r->isActiveAndEnabled() && group[i]->joinedTo(*r)) {
                // Marked before it is queued, so a ring of couplings cannot add a machine twice.
                // For a chain A–B–C with A out, A brings in B, B brings in C, and C finds nobody
                // new.
                r->lastPutBackStep_ = step;
                group.push_back(r);
            }
    std::string also;
    for (std::size_t i = 1; i < group.size(); ++i)
        also += (i == 1 ? " with " : ", ") + quoted(group[i]->object());
    Log::warning("Respawn: " + quoted(object()) + " left the level's bounds at " + where(at) +
                 "; put back at its start" + also);
    for (Respawn* r : group)
        r->putBackOne();
}

float Respawn::tilt() const {
    return transform().tilt();
}

bool Respawn::tipped() const {
    // The limit itself is still upright: with 35, a tilt of 35 is not tipped and 35.1 is. A
    // setting of 0 or 200 also gives 35.
    const float limit = tippedAngle > 0 && tippedAngle <= 180 ? tippedAngle : 35.0f;
    return tilt() > limit;
}

Respawn* Respawn::firstTipped() {
    // Goes in the order of enabling and skips machines without a recorded start, which setUpright
    // could not move.
    for (Respawn* r : g_respawns)
        if (r->isActiveAndEnabled() && r->started_ && r->tipped()) return r;
    return nullptr;
}

namespace {

// Covers the root itself and skips bodies already in `out`, so addWhatHangsOn can call it
// repeatedly on one growing list.
void bodiesBelow(const SceneObject& root, std::vector<RigidBody*>& out) {
    std::vector<const SceneObject*> stack{&root};
    std::vector<RigidBody*> found;
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        o->getComponents(found);
        for (RigidBody* rb : found)
            if (std::find(out.begin(), out.end(), rb) == out.end()) out.push_back(rb);
        for (const auto& c : o->children())
            stack.push_back(c.get());
    }
}

// Objects anywhere in the scene whose joint holds them to one of `bodies`, and everything
// below them, until nothing more hangs on.
void addWhatHangsOn(const Scene& scene, std::vector<RigidBody*>& bodies) {
    std::vector<Joint*> joints;
    // Repeats because the walk may meet a load before the hook it hangs from: the first pass then
    // adds the hook, the second the load, and a third finds nothing and ends. Each repeat needs at
    // least one new body, so the loop must stop.
    for (bool grew = true; grew;) {
        grew = false;
        std::vector<const SceneObject*> stack;
        for (const auto& r : scene.roots())
            stack.push_back(r.get());
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            for (const auto& c : o->children())
                stack.push_back(c.get());
            o->getComponents(joints);
            for (const Joint* j : joints) {
                RigidBody* own = j->body();
                RigidBody* held = j->connectedBody.get();
                if (!j->isActiveAndEnabled() || !own || !held) continue;
                const bool ownIn = std::find(bodies.begin(), bodies.end(), own) != bodies.end();
                // Works one way only: the joint's own body follows its connected body, never the
                // reverse. A machine jointed to something outside the list does not drag that
                // along.
                if (ownIn || std::find(bodies.begin(), bodies.end(), held) == bodies.end()) continue;
                bodiesBelow(own->object(), bodies);
                grew = true;
            }
        }
    }
}

} // namespace

void Respawn::setUpright() {
    if (!started_) return;
    std::vector<RigidBody*> bodies;
    bodiesBelow(object(), bodies);
    if (const Scene* scene = object().scene()) addWhatHangsOn(*scene, bodies);
    // One rigid move takes the root from where it lies to its start; the rest keep their
    // pose relative to it.
    const Vector3 from = transform().position();
    // Chosen so that turn * current rotation = startRotation_.
    const Quaternion turn = startRotation_ * transform().rotation().inverse();
    struct Target {
        RigidBody* body;
        Vector3 position;
        Quaternion rotation;
    };
    // Worked out before anything moves: setting the root's transform carries its children, and
    // their poses read after that would be moved twice.
    std::vector<Target> targets;
    // With no turn, a root lying at (50, 0, 0) and starting at the origin takes a body from (52,
    // 1, 0) to (2, 1, 0).
    for (RigidBody* rb : bodies)
        targets.push_back(
            {rb, startPosition_ + turn * (rb->transform().position() - from), turn * rb->transform().rotation()});
    Log::info("Respawn: " + quoted(object()) + " tipped over at " + where(from) + "; set upright at its start");
    ++respawns;
    transform().setPosition(startPosition_);
    transform().setRotation(startRotation_);
    for (const Target& t : targets) {
        if (t.body->isKinematic) {
            // The boom tip the hook hangs from rides along: a jump, or it would sling the hook.
            t.body->jumpNextMove();
            continue;
        }
        // The root's own body already has its pose from the transform set above.
        if (&t.body->object() != &object()) {
            t.body->movePosition(t.position);
            t.body->moveRotation(t.rotation);
        }
        // Clears the motion left from the fall, then wakes the body, since a machine lying still
        // may be asleep.
        t.body->setVelocity(Vector3{});
        t.body->setAngularVelocity(Vector3{});
        t.body->wakeUp();
    }
}

// Unlike setUpright, which keeps the current pose of the parts, this restores each recorded body
// to its own start pose, so whatever bent or swung on the way is undone.
void Respawn::putBackOne() {
    if (!started_) return;
    ++respawns;
    // Joints are rebuilt in the start pose: one that was stretched on the way out would
    // otherwise fling the machine when it snaps back.
    std::vector<Joint*> joints;
    std::vector<const SceneObject*> stack{&object()};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        o->getComponents(joints);
        for (const auto& ch : o->children())
            stack.push_back(ch.get());
    }
    // Joints that were already off are dropped from the list, or the last loop would switch them
    // on.
    std::erase_if(joints, [](const Joint* j) { return !j->enabled(); });
    for (Joint* j : joints)
        j->setEnabled(false);
    transform().setPosition(startPosition_);
    transform().setRotation(startRotation_);
    for (const BodyStart& b : bodies_) {
        RigidBody* rb = b.body.get();
        // A kinematic body gets no move of its own here, and a body destroyed since the first
        // frame reads as null.
        if (!rb || rb->isKinematic) continue;
        // Bodies below the root keep their own start pose (a hook block hanging off the boom).
        if (&rb->object() != &object()) {
            rb->movePosition(b.position);
            rb->moveRotation(b.rotation);
        }
        rb->setVelocity(Vector3{});
        rb->setAngularVelocity(Vector3{});
        rb->wakeUp();
    }
    // Comes last, once this machine's bodies have been given their start poses.
    for (Joint* j : joints)
        j->setEnabled(true);
}

} // namespace sw
