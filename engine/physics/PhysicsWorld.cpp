#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeRay.h"
#include "engine/scene/SceneObject.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

namespace sw {

using namespace physics_detail;

namespace {

// Bullet allocates through btAlignedAlloc, and frees and re-allocates small blocks all the
// time (broadphase tree nodes, per-pair child arrays of compounds). Small blocks are recycled
// through per-size free lists, so steady steps stay off the heap once the high-water mark is
// reached; everything else goes through operator new, where the allocation counters see it.
// Main thread only, like the rest of physics.
constexpr std::size_t kGranule = 16;     // also the header size, keeping Bullet's alignment maths intact
constexpr std::size_t kSizeClasses = 33; // blocks up to 512 bytes are recycled
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_freeBlocks[kSizeClasses] = {};

void* bulletAlloc(std::size_t n) {
    const std::size_t cls = (n + kGranule - 1) / kGranule;
    if (cls > 0 && cls < kSizeClasses) {
        if (FreeBlock* b = g_freeBlocks[cls]) {
            g_freeBlocks[cls] = b->next;
            return b;
        }
        auto* raw = static_cast<unsigned char*>(::operator new(kGranule + cls * kGranule));
        *reinterpret_cast<std::size_t*>(raw) = cls;
        return raw + kGranule;
    }
    auto* raw = static_cast<unsigned char*>(::operator new(kGranule + n));
    *reinterpret_cast<std::size_t*>(raw) = 0;
    return raw + kGranule;
}

void bulletFree(void* p) {
    if (!p) return;
    unsigned char* raw = static_cast<unsigned char*>(p) - kGranule;
    const std::size_t cls = *reinterpret_cast<std::size_t*>(raw);
    if (cls == 0) {
        ::operator delete(raw);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_freeBlocks[cls];
    g_freeBlocks[cls] = b;
}

// Must run before the first Bullet object exists, and only once.
struct BulletAllocatorHook {
    BulletAllocatorHook() {
        static const bool installed = [] {
            btAlignedAllocSetCustom(bulletAlloc, bulletFree);
            return true;
        }();
        (void)installed;
    }
};

// Restitution of a contact: the bouncier side wins, so a bouncy ball bounces on a dead floor.
btScalar combineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// Poses this far out are a blow-up, not a level: the body is reset like a NaN one.
constexpr float kWorldLimit = 1e6f;
constexpr float kMaxRayLength = 1e6f;
// Resting bodies fall asleep only when really still (Bullet's defaults freeze slow slides).
constexpr float kSleepLinear = 0.05f, kSleepAngular = 0.05f;
// Scenery arriving in batches of at least this many pieces has the resting tree rebuilt.
constexpr int kMinSceneryBatch = 64;
// Leaves per group at the bottom of a rebuilt tree (grouped bottom up, cubic in this size).
constexpr int kTreeLeafGroup = 16;

std::string pathOf(const Component& c) {
    return c.object().path();
}

// Shortest text that reads back as the same float, whatever the locale ("20", "-0.5", "nan").
std::string num(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool finiteTransform(const btTransform& t) {
    const btVector3& p = t.getOrigin();
    const btQuaternion q = t.getRotation();
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()) && std::fabs(p.x()) < kWorldLimit &&
           std::fabs(p.y()) < kWorldLimit && std::fabs(p.z()) < kWorldLimit && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// The highest cap on a body's spin, rad/s: Bullet never turns a body more than a quarter turn
// in one 0.02 s step (78.5 rad/s), so a higher cap only lets contacts fling it.
constexpr float kMaxAngularVelocityLimit = 75.0f;

// Speeds past this are a blow-up too (m/s, rad/s); Bullet itself gives up on such bodies.
constexpr float kSpeedLimit = 1e5f;

bool saneVec(const btVector3& v) {
    return std::fabs(v.x()) < kSpeedLimit && std::fabs(v.y()) < kSpeedLimit && std::fabs(v.z()) < kSpeedLimit;
}

btVector3 freezeFactor(int bits, int x, int y, int z) {
    return btVector3((bits & x) ? 0.f : 1.f, (bits & y) ? 0.f : 1.f, (bits & z) ? 0.f : 1.f);
}

} // namespace

// ---- the world's state ----------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // Who owns a collision object, for the broadphase filter.
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const bool groups = (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
                                (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
            if (!groups) return false;
            const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            if (a->getUserIndex() == kUnknownObject || b->getUserIndex() == kUnknownObject) return true;
            BodySlot *ba = nullptr, *bb = nullptr;
            bool ta = false, tb = false, da = false, db = false;
            info(a, ba, ta, da);
            info(b, bb, tb, db);
            if (ba && ba == bb) return false;                               // parts of one body never meet
            const bool wanted = (ta || tb) ? ba != nullptr || bb != nullptr // a trigger needs a body on one side
                                           : da || db;                      // solid pairs need something simulated
            if (!wanted) return false;
            if (cache && static_cast<std::size_t>(cache->getNumOverlappingPairs()) >= kMaxContactPairs) {
                capped = true;
                return false;
            }
            return true;
        }
        const btOverlappingPairCache* cache = nullptr;
        mutable bool capped = false; // a pair was refused for the cap since the last step
        bool cappedLogged = false;   // said once per scene
        static void info(const btCollisionObject* o, BodySlot*& body, bool& trigger, bool& dynamic) {
            if (o->getUserIndex() == kBodyObject) {
                body = static_cast<BodySlot*>(o->getUserPointer());
                dynamic = !body->kinematic;
            } else {
                auto* c = static_cast<ColliderSlot*>(o->getUserPointer());
                body = c->owner;
                trigger = c->isTrigger;
            }
        }
    };

    BulletAllocatorHook hook;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
    btEmptyShape noShape; // what a body points at while its shape is being rebuilt

    std::vector<std::unique_ptr<BodySlot>> bodies;        // registration order
    std::vector<std::unique_ptr<ColliderSlot>> colliders; // registration order
    std::vector<ColliderSlot*> polled;                    // colliders of bodies: synced every step
    std::vector<ColliderSlot*> quietQueue;                // static colliders told of a change since the last step
    bool polledDirty = true;
    std::vector<BodySlot*> movedBodies;        // moved by code or a kinematic parent this step
    std::vector<ColliderSlot*> movedColliders; // static colliders moved this step
    std::vector<BodyListener*> bodyListeners;
    std::vector<StepListener*> stepListeners;
    int listenerDepth = 0;
    bool listenersDirty = false;

    std::vector<BodySlot*> changed;            // bodyChanged to deliver
    std::vector<ColliderSlot*> overlapScratch; // overlap queries' broadphase candidates
    std::vector<const btDbvtNode*> rayStack;   // ray queries' tree walk
    btDbvtProxy* newestScenery = nullptr;      // the last scenery proxy made, until it settles
    int sceneryUnsorted = 0;                   // scenery proxies made since the last tree rebuild
    bool delivering = false;
    bool flushing = false;
    bool structureChanged = false;        // something registered, left or needs rebuilding
    std::uint64_t triggerRestVersion = 0; // membershipVersion() when body triggers last rested

    std::vector<TriggerPair> current, found, next, leaving;
    std::vector<TriggerEvent> events; // pair indexes: current (Enter/Stay), leaving (Leave)
    bool dispatching = false;

    Vector3 gravity{0, -9.81f, 0};
    std::uint32_t epoch = 1;
    std::uint64_t nextSerial = 1;
    std::uint64_t steps = 0;

    Impl() {
        world.setGravity(toBt(gravity));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        filter.cache = world.getPairCache();
        // Sleeping objects keep their boxes; moved statics are refreshed by hand.
        world.setForceUpdateAllAabbs(false);
        gCalculateCombinedRestitutionCallback = combineRestitution;
        bodies.reserve(64);
        colliders.reserve(64);
        polled.reserve(64);
        quietQueue.reserve(64);
        movedBodies.reserve(16);
        movedColliders.reserve(16);
        current.reserve(32);
        found.reserve(32);
        next.reserve(32);
        leaving.reserve(32);
        events.reserve(64);
        changed.reserve(16);
        overlapScratch.reserve(64);
    }
    ~Impl() { clear(); }

    // ---- listeners ----------------------------------------------------------------------------
    template <class L, class F> void each(std::vector<L*>& list, F&& f) {
        ++listenerDepth;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]) f(*list[i]);
        --listenerDepth;
        if (listenerDepth == 0 && listenersDirty) {
            listenersDirty = false;
            std::erase(bodyListeners, nullptr);
            std::erase(stepListeners, nullptr);
        }
    }
    template <class L> void removeListener(std::vector<L*>& list, L* l) {
        for (auto& p : list)
            if (p == l) p = nullptr;
        if (listenerDepth == 0)
            std::erase(list, nullptr);
        else
            listenersDirty = true;
    }

    void deliverChanged() {
        if (delivering) return;
        delivering = true;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            BodySlot* b = changed[i];
            if (!b || !b->body) continue;
            each(bodyListeners, [&](BodyListener& l) {
                if (changed[i]) l.bodyChanged(*b->rb, *b->body);
            });
        }
        changed.clear();
        delivering = false;
    }
    void forgetChanged(BodySlot* b) {
        for (auto& p : changed)
            if (p == b) p = nullptr;
    }

    // ---- lookups ------------------------------------------------------------------------------
    static ColliderSlot* colliderFor(const btCollisionObject* o, int child) {
        if (!o) return nullptr;
        if (o->getUserIndex() == kColliderObject) return static_cast<ColliderSlot*>(o->getUserPointer());
        if (o->getUserIndex() != kBodyObject) return nullptr;
        auto* b = static_cast<BodySlot*>(o->getUserPointer());
        if (child >= 0 && static_cast<std::size_t>(child) < b->parts.size()) return b->parts[child];
        return b->parts.size() == 1 ? b->parts[0] : nullptr;
    }

    BodySlot* findOwner(const Collider& c) const {
        for (const SceneObject* o = &c.object(); o; o = o->parent())
            for (const auto& comp : o->components())
                if (comp->isKind(RigidBody::listKind()) && !comp->isBeingDestroyed())
                    if (BodySlot* slot = static_cast<RigidBody*>(comp.get())->slot()) return slot;
        return nullptr;
    }

    // ---- which colliders are synced --------------------------------------------------------------
    void queue(ColliderSlot& c) {
        if (c.queued || !c.quiet) return;
        c.queued = true;
        quietQueue.push_back(&c);
    }

    // A collider with a body is synced every step with it; a static one is quiet and watches
    // its object's pose instead.
    void classify(ColliderSlot& c) {
        const bool quiet = c.owner == nullptr;
        if (quiet && !c.watching) {
            c.watching = &c.collider->object();
            c.watching->addPoseWatcher(&c);
        } else if (!quiet && c.watching) {
            unwatch(c);
        }
        if (quiet != c.quiet) {
            c.quiet = quiet;
            polledDirty = true;
        }
    }

    static void unwatch(ColliderSlot& c) {
        if (c.watching) c.watching->removePoseWatcher(&c);
        c.watching = nullptr;
    }

    // Bodies came or went: every static collider may have gained or lost its owner.
    void queueAllQuiet() {
        for (auto& c : colliders)
            queue(*c);
    }

    void rebuildPolled() {
        polled.clear();
        for (auto& c : colliders)
            if (!c->quiet) polled.push_back(c.get());
        polledDirty = false;
    }

    // ---- placement of colliders -----------------------------------------------------------------
    bool inCompound(const ColliderSlot& c) const { return c.owner && !c.isTrigger && c.hasShape; }

    void removeBodyFromWorld(BodySlot& b) {
        structureChanged = true;
        if (b.inWorld && b.body) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        b.dirty = true;
    }

    void removeObject(ColliderSlot& c) {
        if (!c.objectInWorld) return;
        c.objectInWorld = false;
        if (!c.sceneryOnly) {
            world.removeCollisionObject(c.object.get());
            return;
        }
        c.sceneryOnly = false;
        btCollisionObject& o = *c.object;
        if (btBroadphaseProxy* bp = o.getBroadphaseHandle()) {
            if (bp == newestScenery) newestScenery = nullptr;
            world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(bp, world.getDispatcher());
            world.getBroadphase()->destroyProxy(bp, world.getDispatcher());
            o.setBroadphaseHandle(nullptr);
        }
    }

    // What btCollisionWorld::addCollisionObject does, less the entry in its object list.
    void addScenery(ColliderSlot& c, int group) {
        btCollisionObject& o = *c.object;
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        o.setBroadphaseHandle(world.getBroadphase()->createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o,
                                                                 group, btBroadphaseProxy::AllFilter,
                                                                 world.getDispatcher()));
        c.sceneryOnly = true;
        newestScenery = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
        ++sceneryUnsorted;
    }

    // Bullet keeps what rests (scenery, sleeping bodies) in a tree of its own and, whenever
    // anything comes to rest in it, re-sorts 1% of that tree every step for the next hundred
    // steps: with 10,000 props every body that fell asleep cost a hundred re-insertions a
    // step. Instead the tree is rebuilt once, top down, after a batch of scenery has settled
    // in it (a level loading, props placed at run time), and otherwise left as it is: the
    // few bodies that nap in it do not spoil it.
    void tendRestingTree() {
        broadphase.m_fixedleft = 0;
        if (!newestScenery || newestScenery->stage != btDbvtBroadphase::STAGECOUNT) return;
        btDbvt& resting = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
        // A batch worth sorting: an eighth of the tree or more (amortised, so scenery added
        // one piece at a time rebuilds the tree only as it grows by that much).
        if (sceneryUnsorted >= kMinSceneryBatch && sceneryUnsorted * 8 >= resting.m_leaves) {
            resting.optimizeTopDown(kTreeLeafGroup);
            sceneryUnsorted = 0;
        }
        newestScenery = nullptr;
    }

    // Takes a collider out of whatever it is part of (before its shape, owner or kind change).
    void detach(ColliderSlot& c) {
        if (c.childIndex >= 0 && c.owner) {
            removeBodyFromWorld(*c.owner);
            // The body may be using this very shape, which is about to change.
            if (c.owner->body) c.owner->body->setCollisionShape(&noShape);
        }
        c.childIndex = -1;
        removeObject(c);
    }

    void setOwner(ColliderSlot& c, BodySlot* owner) {
        if (c.owner == owner) return;
        detach(c);
        if (c.owner && !c.isTrigger) removeBodyFromWorld(*c.owner);
        c.owner = owner;
        if (owner && !c.isTrigger) owner->dirty = true;
    }

    btTransform colliderWorldPose(const ColliderSlot& c) const {
        const Transform& t = c.collider->transform();
        return btTransform(toBt(t.rotation()), toBt(t.transformPoint(c.collider->center)));
    }

    // Puts a static collider or a trigger into the world as an object of its own.
    void placeObject(ColliderSlot& c) {
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserPointer(&c);
            c.object->setUserIndex(kColliderObject);
        }
        btCollisionObject& o = *c.object;
        o.setCollisionShape(c.shape.get());
        int flags =
            o.getCollisionFlags() & ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (!c.owner)
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        else
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.setFriction(c.friction);
        o.setRestitution(c.bounciness);
        o.setWorldTransform(colliderWorldPose(c));
        c.poseMoved = true; // a body's trigger just placed or reshaped is tested in its next step
        // Triggers stay awake so bodies resting inside them keep reporting; static solids sleep
        // so resting bodies on them cost nothing.
        if (c.isTrigger || c.owner)
            o.forceActivationState(DISABLE_DEACTIVATION);
        else
            o.forceActivationState(ISLAND_SLEEPING);
        const int group = c.isTrigger ? btBroadphaseProxy::SensorTrigger
                          : c.owner   ? btBroadphaseProxy::KinematicFilter
                                      : btBroadphaseProxy::StaticFilter;
        if (!c.isTrigger && !c.owner)
            addScenery(c, group);
        else
            world.addCollisionObject(&o, group, btBroadphaseProxy::AllFilter);
        c.objectInWorld = true;
    }

    void place(ColliderSlot& c) {
        if (!c.hasShape) return;
        if (inCompound(c)) {
            if (c.childIndex < 0) removeBodyFromWorld(*c.owner);
        } else if (!c.objectInWorld) {
            placeObject(c);
        }
    }

    void logBadShape(ColliderSlot& c, const std::string& why, bool fatal) {
        if (c.loggedBadShape && fatal) return;
        c.loggedBadShape = fatal;
        Log::warning(std::string(c.collider->typeInfo().name) + " on '" + pathOf(*c.collider) + "': " + why +
                     (fatal ? "; it takes no part in physics until fixed" : ""));
    }

    void rebuildShape(ColliderSlot& c, const Vector3& scale) {
        detach(c);
        readShapeParams(*c.collider, scale, c.params);
        std::string why;
        std::unique_ptr<btConvexShape> shape;
        c.hasShape = buildShape(c.params, shape, c.volume, why);
        if (!why.empty()) logBadShape(c, why, !c.hasShape);
        if (c.hasShape) {
            shape->setUserPointer(&c);
            c.loggedBadShape = false;
        }
        if (c.object) c.object->setCollisionShape(nullptr);
        c.shape = std::move(shape);
        if (c.owner && !c.isTrigger) c.owner->dirty = true;
    }

    // Checks a collider's fields, scale, owner and pose in its body, and puts it in place.
    void syncCollider(ColliderSlot& c) {
        Collider& col = *c.collider;
        // Material and layer: rejected values are put back with a log line.
        if (col.friction != c.friction) {
            if (!std::isfinite(col.friction) || col.friction < 0) {
                Log::warning(std::string(col.typeInfo().name) + " on '" + pathOf(col) +
                             "': friction must be a finite number >= 0; keeping the previous value");
                col.friction = c.friction;
            } else {
                c.friction = col.friction;
                applyMaterial(c);
            }
        }
        if (col.bounciness != c.bounciness) {
            if (!std::isfinite(col.bounciness) || col.bounciness < 0 || col.bounciness > 1) {
                Log::warning(std::string(col.typeInfo().name) + " on '" + pathOf(col) +
                             "': bounciness must be in [0, 1]; keeping the previous value");
                col.bounciness = c.bounciness;
            } else {
                c.bounciness = col.bounciness;
                applyMaterial(c);
            }
        }
        if (col.layer != c.layer) {
            if (col.layer < 0 || col.layer > 31) {
                Log::warning(std::string(col.typeInfo().name) + " on '" + pathOf(col) +
                             "': layer must be 0-31; keeping the previous value");
                col.layer = c.layer;
            } else {
                c.layer = col.layer;
            }
        }
        const SceneObject* parent = col.object().parent();
        // A quiet collider is only synced when told of a change, which may be a new parent
        // further up: it looks for its owner again each time.
        if (!c.ownerResolved || c.quiet || c.epochSeen != epoch || c.parentSeen != parent) {
            setOwner(c, findOwner(col));
            c.ownerResolved = true;
            c.epochSeen = epoch;
            c.parentSeen = const_cast<SceneObject*>(parent);
        }
        if (col.isTrigger != c.isTrigger) {
            detach(c);
            if (c.owner) c.owner->dirty = true;
            c.isTrigger = col.isTrigger;
        }
        const Vector3 scale = col.transform().lossyScale();
        if (shapeParamsChanged(col, scale, c.params)) rebuildShape(c, scale);
        place(c);
        // A part on a child object that code moved relative to its body.
        if (c.childIndex >= 0 && c.owner && c.owner->inWorld && &col.object() != &c.owner->rb->object()) {
            const btTransform pose = partPose(c, *c.owner);
            if (pose.getOrigin() != c.childPose.getOrigin() || pose.getBasis() != c.childPose.getBasis()) {
                c.childPose = pose;
                BodySlot& b = *c.owner;
                if (b.direct) {
                    removeBodyFromWorld(b);
                } else {
                    btTransform shifted = pose;
                    shifted.setOrigin(pose.getOrigin() - toBt(b.com));
                    static_cast<btCompoundShape*>(b.shape.get())->updateChildTransform(c.childIndex, shifted, true);
                    b.body->activate(true);
                }
            }
        }
        classify(c);
    }

    // A part's pose in its body object's frame (metres, unscaled axes), from the local
    // transforms between them: exact and steady however the body moves.
    static btTransform partPose(const ColliderSlot& c, const BodySlot& b) {
        return poseInAncestor(c.collider->object(), c.collider->center, b.rb->object());
    }

    void applyMaterial(ColliderSlot& c) {
        if (c.object) {
            c.object->setFriction(c.friction);
            c.object->setRestitution(c.bounciness);
        }
        if (c.owner && !c.isTrigger) applyBodyMaterial(*c.owner);
    }

    // A body has one material: its first solid collider's.
    void applyBodyMaterial(BodySlot& b) {
        if (!b.body) return;
        for (ColliderSlot* p : b.parts) {
            b.body->setFriction(p->friction);
            b.body->setRestitution(p->bounciness);
            return;
        }
        b.body->setFriction(0.6f);
        b.body->setRestitution(0);
    }

    // ---- bodies -------------------------------------------------------------------------------
    void validateBodyFields(BodySlot& b) {
        RigidBody& rb = *b.rb;
        auto warn = [&](const std::string& m) { Log::warning("RigidBody on '" + pathOf(rb) + "': " + m); };
        if (rb.mass != b.mass && !(std::isfinite(rb.mass) && rb.mass > 0)) {
            warn("mass must be > 0 (got " + num(rb.mass) + "); keeping " + num(b.mass));
            rb.mass = b.mass;
        }
        if (rb.drag != b.drag && !(std::isfinite(rb.drag) && rb.drag >= 0)) {
            warn("drag must be >= 0; keeping the previous value");
            rb.drag = b.drag;
        }
        if (rb.angularDrag != b.angularDrag && !(std::isfinite(rb.angularDrag) && rb.angularDrag >= 0)) {
            warn("angularDrag must be >= 0; keeping the previous value");
            rb.angularDrag = b.angularDrag;
        }
        if (rb.maxAngularVelocity != b.maxAngularVelocity &&
            !(std::isfinite(rb.maxAngularVelocity) && rb.maxAngularVelocity > 0)) {
            warn("maxAngularVelocity must be > 0; keeping the previous value");
            rb.maxAngularVelocity = b.maxAngularVelocity;
        }
        if (rb.maxAngularVelocity > kMaxAngularVelocityLimit) {
            warn("maxAngularVelocity " + num(rb.maxAngularVelocity) + " rad/s is past the limit; using " +
                 num(kMaxAngularVelocityLimit));
            rb.maxAngularVelocity = kMaxAngularVelocityLimit;
        }
        if (rb.centerOfMass != b.com && !rb.centerOfMass.isFinite()) {
            warn("centerOfMass is not finite; keeping the previous value");
            rb.centerOfMass = b.com;
        }
        if (rb.velocity != b.lastVelocity && !rb.velocity.isFinite()) {
            warn("velocity is not finite; keeping the previous value");
            rb.velocity = b.lastVelocity;
        }
        if (rb.angularVelocity != b.lastAngularVelocity && !rb.angularVelocity.isFinite()) {
            warn("angularVelocity is not finite; keeping the previous value");
            rb.angularVelocity = b.lastAngularVelocity;
        }
    }

    // Diagonal inertia of the parts about the centre of mass, per kilogram of body mass.
    btVector3 inertiaPerKg(const BodySlot& b, float totalVolume) const {
        btVector3 sum(0, 0, 0);
        for (const ColliderSlot* p : b.parts) {
            const float share = totalVolume > 0 ? p->volume / totalVolume : 1.0f / b.parts.size();
            btVector3 local;
            p->shape->calculateLocalInertia(share, local);
            const btMatrix3x3& r = p->childPose.getBasis();
            const btVector3 d = p->childPose.getOrigin() - toBt(b.com);
            for (int i = 0; i < 3; ++i) {
                float v = 0;
                for (int k = 0; k < 3; ++k)
                    v += r[i][k] * r[i][k] * local[k];
                v += share * (d.length2() - d[i] * d[i]);
                sum[i] += v;
            }
        }
        if (b.parts.empty()) sum = btVector3(0.1f, 0.1f, 0.1f); // a 1 kg ball of 0.5 m
        const float floor = 1e-4f;
        for (int i = 0; i < 3; ++i)
            sum[i] = std::max(sum[i], floor);
        return sum;
    }

    void applyMassProps(BodySlot& b) {
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Awake while it moves (see syncBody); a still one may sleep, so what rests on it can.
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(b.mass, b.inertia * b.mass);
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.updateInertiaTensor();
        body.setGravity(b.useGravity && !b.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
    }

    void applyConstraints(BodySlot& b) {
        const int c = b.constraints;
        b.body->setLinearFactor(freezeFactor(c, FreezePositionX, FreezePositionY, FreezePositionZ));
        b.body->setAngularFactor(freezeFactor(c, FreezeRotationX, FreezeRotationY, FreezeRotationZ));
    }

    btTransform bodyPoseFromObject(const BodySlot& b) const {
        const Transform& t = b.rb->transform();
        const Quaternion q = t.rotation();
        return btTransform(toBt(q), toBt(t.position() + q * b.com));
    }

    void addBodyToWorld(BodySlot& b) {
        const int group = b.kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
        // A body without colliders collides with nothing.
        const int mask = b.parts.empty() ? 0 : btBroadphaseProxy::AllFilter;
        world.addRigidBody(b.body.get(), group, mask);
        b.inWorld = true;
    }

    // (Re)builds a body's compound, centre of mass and mass properties; keeps the btRigidBody.
    void rebuildBody(BodySlot& b) {
        RigidBody& rb = *b.rb;
        if (b.inWorld) {
            world.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        validateBodyFields(b);
        b.mass = rb.mass;
        b.kinematic = rb.isKinematic;
        b.useGravity = rb.useGravity;

        b.parts.clear();
        for (auto& c : colliders)
            if (c->owner == &b && !c->isTrigger && c->hasShape) b.parts.push_back(c.get());

        const Transform& t = rb.transform();
        float totalVolume = 0;
        Vector3 weighted{};
        for (ColliderSlot* p : b.parts) {
            p->childPose = partPose(*p, b);
            totalVolume += p->volume;
            weighted += fromBt(p->childPose.getOrigin()) * p->volume;
        }
        if (rb.centerOfMass != b.com) b.comExplicit = true;
        if (!b.comExplicit) {
            Vector3 auto_{};
            if (totalVolume > 0)
                auto_ = weighted / totalVolume;
            else if (!b.parts.empty())
                auto_ = fromBt(b.parts[0]->childPose.getOrigin());
            rb.centerOfMass = auto_;
        }
        b.com = rb.centerOfMass;

        std::unique_ptr<btCollisionShape> shape;
        btCollisionShape* use = nullptr;
        const btVector3 shift = toBt(b.com);
        b.direct = false;
        if (b.parts.empty()) {
            shape = std::make_unique<btEmptyShape>();
        } else if (b.parts.size() == 1 && (b.parts[0]->childPose.getOrigin() - shift).length2() < 1e-12f &&
                   std::fabs(b.parts[0]->childPose.getRotation().w()) >= 1 - 1e-6f) {
            // One collider centred on the centre of mass: its shape is the body's. A one-child
            // compound would do the same, but resting capsules and cylinders creep in one.
            use = b.parts[0]->shape.get();
            b.parts[0]->childIndex = 0;
            b.direct = true;
        } else {
            // No child tree: small compounds iterate faster, and tree queries allocate.
            auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.parts.size()));
            for (std::size_t i = 0; i < b.parts.size(); ++i) {
                ColliderSlot* p = b.parts[i];
                btTransform child = p->childPose;
                child.setOrigin(child.getOrigin() - shift);
                compound->addChildShape(child, p->shape.get());
                p->childIndex = static_cast<int>(i);
            }
            shape = std::move(compound);
        }
        if (!use) use = shape.get();
        for (auto& c : colliders)
            if (c->owner == &b && (c->isTrigger || !c->hasShape)) c->childIndex = -1;
        b.inertia = inertiaPerKg(b, totalVolume);

        const btTransform pose = bodyPoseFromObject(b);
        const bool fresh = !b.body;
        if (fresh) {
            btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, use, b.inertia * b.mass);
            info.m_linearDamping = 0;
            info.m_angularDamping = 0;
            info.m_linearSleepingThreshold = kSleepLinear;
            info.m_angularSleepingThreshold = kSleepAngular;
            info.m_startWorldTransform = pose;
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.body->setUserIndex(kBodyObject);
            b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        } else {
            b.body->setCollisionShape(use);
        }
        b.shape = std::move(shape);
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        if (!b.poseKnown) {
            b.lastGood = pose;
            b.prevPosition = b.curPosition = t.position();
            b.prevRotation = b.curRotation = t.rotation();
            b.lastLocalPosition = t.localPosition();
            b.lastLocalRotation = t.localRotation();
            b.poseKnown = true;
        }
        applyMassProps(b);
        b.constraints = rb.constraints;
        applyConstraints(b);
        applyBodyMaterial(b);
        if (fresh && !b.kinematic) {
            b.body->setLinearVelocity(toBt(rb.velocity) * b.body->getLinearFactor());
            b.body->setAngularVelocity(toBt(rb.angularVelocity) * b.body->getAngularFactor());
        }
        b.lastVelocity = rb.velocity;
        b.lastAngularVelocity = rb.angularVelocity;
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.maxAngularVelocity = rb.maxAngularVelocity;
        addBodyToWorld(b);
        b.dirty = false;
        changed.push_back(&b);
    }

    // Builds whatever registration and field changes left pending.
    // Builds whatever registration and field changes left pending. Steps check every field;
    // queries (wheels cast several rays a step) only catch up on added and removed parts.
    void flush(bool full = false) {
        if (flushing || (!full && !structureChanged)) return;
        flushing = true;
        structureChanged = false;
        if (polledDirty) rebuildPolled();
        for (std::size_t i = 0; i < polled.size(); ++i)
            syncCollider(*polled[i]);
        // Index loop: a sync can queue more (a collider that just lost its body).
        for (std::size_t i = 0; i < quietQueue.size(); ++i)
            syncCollider(*quietQueue[i]);
        if (polledDirty) rebuildPolled();
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->dirty) rebuildBody(*bodies[i]);
        flushing = false;
        deliverChanged();
    }

    // Field changes, teleports and requests of one body, before the solver runs.
    void syncBody(BodySlot& b, float dt) {
        RigidBody& rb = *b.rb;
        btRigidBody& body = *b.body;
        validateBodyFields(b);
        if (rb.centerOfMass != b.com) {
            b.comExplicit = true;
            rebuildBody(b);
        }
        if (rb.isKinematic != b.kinematic) {
            world.removeRigidBody(&body);
            b.inWorld = false;
            b.kinematic = rb.isKinematic;
            applyMassProps(b);
            // Either way it starts where the transform is, at rest: a kinematic body placed
            // somewhere else in the same frame (a hook stowed on its rest point) jumps there
            // instead of sweeping through everything on the way.
            rb.velocity = rb.angularVelocity = Vector3{};
            const btTransform pose = bodyPoseFromObject(b);
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            b.lastVelocity = rb.velocity;
            b.lastAngularVelocity = rb.angularVelocity;
            addBodyToWorld(b);
            changed.push_back(&b);
        }
        if (rb.mass != b.mass) {
            b.mass = rb.mass;
            if (!b.kinematic) {
                body.setMassProps(b.mass, b.inertia * b.mass);
                body.updateInertiaTensor();
                body.setGravity(b.useGravity ? toBt(gravity) : btVector3(0, 0, 0));
                body.activate(true);
            }
        }
        if (rb.useGravity != b.useGravity) {
            b.useGravity = rb.useGravity;
            body.setGravity(b.useGravity && !b.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
            body.activate(true);
        }
        if (rb.constraints != b.constraints) {
            b.constraints = rb.constraints;
            applyConstraints(b);
            body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
            body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        }
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.maxAngularVelocity = rb.maxAngularVelocity;

        Transform& t = rb.transform();
        if (b.movePositionPending) t.setPosition(b.movePositionTarget);
        if (b.moveRotationPending) t.setRotation(b.moveRotationTarget);
        const bool moved = b.movePositionPending || b.moveRotationPending;
        b.movePositionPending = b.moveRotationPending = false;

        if (b.kinematic) {
            // Follows the transform; the solver derives its velocity from the move.
            const btTransform pose = bodyPoseFromObject(b);
            const btTransform& now = body.getWorldTransform();
            if (pose.getOrigin() != now.getOrigin() || pose.getBasis() != now.getBasis()) {
                body.setWorldTransform(pose);
                // A jump starts the step where it lands: no speed derived from the way there.
                if (b.jumpPending) body.setInterpolationWorldTransform(pose);
                body.activate(true);
                markMoved(b);
            }
            b.jumpPending = false;
        } else {
            if (moved || t.localPosition() != b.lastLocalPosition || t.localRotation() != b.lastLocalRotation) {
                btTransform pose = bodyPoseFromObject(b);
                if (!finiteTransform(pose)) {
                    // Placed past the world's edge (or at NaN) by code or a script: put back.
                    Log::warning("RigidBody on '" + pathOf(rb) + "': moved to " + num(t.position().x) + ", " +
                                 num(t.position().y) + ", " + num(t.position().z) +
                                 ", past the world's limit; put back at its last good pose");
                    pose = b.lastGood;
                    const Quaternion q = fromBt(pose.getRotation());
                    t.setPosition(fromBt(pose.getOrigin()) - q * b.com);
                    t.setRotation(q);
                }
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
                b.lastLocalPosition = t.localPosition();
                b.lastLocalRotation = t.localRotation();
                b.lastGood = pose;
                markMoved(b);
            }
            if (rb.velocity != b.lastVelocity) {
                body.setLinearVelocity(toBt(rb.velocity) * body.getLinearFactor());
                body.activate(true);
            }
            if (rb.angularVelocity != b.lastAngularVelocity) {
                body.setAngularVelocity(toBt(rb.angularVelocity) * body.getAngularFactor());
                body.activate(true);
            }
            applyPending(b);
            if (b.wantSleep) {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                body.setActivationState(ISLAND_SLEEPING);
            } else if (b.wantWake) {
                body.activate(true);
            }
            if (body.isActive()) {
                // Damping as 1 / (1 + c·dt): stable for any drag, unlike Bullet's [0, 1] factor.
                body.setLinearVelocity(body.getLinearVelocity() * (1 / (1 + b.drag * dt)));
                btVector3 w = body.getAngularVelocity() * (1 / (1 + b.angularDrag * dt));
                const float speed = w.length();
                if (speed > b.maxAngularVelocity) w *= b.maxAngularVelocity / speed;
                body.setAngularVelocity(w);
            }
        }
        b.wantSleep = b.wantWake = false;
        b.pendingForce = b.pendingTorque = b.pendingImpulse = b.pendingTorqueImpulse = btVector3(0, 0, 0);
        b.pendingDv = b.pendingDw = btVector3(0, 0, 0);
    }

    void applyPending(BodySlot& b) {
        btRigidBody& body = *b.body;
        const btVector3 zero(0, 0, 0);
        if (b.pendingForce == zero && b.pendingTorque == zero && b.pendingImpulse == zero &&
            b.pendingTorqueImpulse == zero && b.pendingDv == zero && b.pendingDw == zero)
            return;
        body.activate(true);
        body.applyCentralForce(b.pendingForce);
        body.applyTorque(b.pendingTorque);
        body.applyCentralImpulse(b.pendingImpulse + b.pendingDv * b.mass);
        body.applyTorqueImpulse(b.pendingTorqueImpulse);
        body.setAngularVelocity(body.getAngularVelocity() + b.pendingDw * body.getAngularFactor());
    }

    // After the solver: NaN guard, pose and velocity write-back, interpolation, sleep state.
    void writeBack(BodySlot& b) {
        RigidBody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            b.prevPosition = b.curPosition;
            b.prevRotation = b.curRotation;
            b.curPosition = rb.transform().position();
            b.curRotation = rb.transform().rotation();
            const bool still = body.getActivationState() == ISLAND_SLEEPING;
            rb.velocity = still ? Vector3{} : fromBt(body.getLinearVelocity());
            rb.angularVelocity = still ? Vector3{} : fromBt(body.getAngularVelocity());
            b.lastVelocity = rb.velocity;
            b.lastAngularVelocity = rb.angularVelocity;
            PhysicsWorldAccess::sleeping(rb) = still;
            return;
        }
        const bool asleep = body.getActivationState() == ISLAND_SLEEPING;
        PhysicsWorldAccess::sleeping(rb) = asleep;
        b.prevPosition = b.curPosition;
        b.prevRotation = b.curRotation;
        if (asleep) return;
        btTransform pose = body.getWorldTransform();
        // Bullet drops a body whose bounds overflow from the simulation for good: catch that too.
        if (!finiteTransform(pose) || !saneVec(body.getLinearVelocity()) || !saneVec(body.getAngularVelocity()) ||
            body.getActivationState() == DISABLE_SIMULATION) {
            if (!b.loggedNonFinite)
                Log::warning("RigidBody on '" + pathOf(rb) +
                             "': pose or velocity left the finite range; reset to its last good pose, at rest");
            b.loggedNonFinite = true;
            pose = b.lastGood;
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
            world.updateSingleAabb(&body);
        } else {
            b.lastGood = pose;
        }
        const Quaternion q = fromBt(pose.getRotation());
        const Vector3 p = fromBt(pose.getOrigin()) - q * b.com;
        Transform& t = rb.transform();
        t.setPosition(p);
        t.setRotation(q);
        b.lastLocalPosition = t.localPosition();
        b.lastLocalRotation = t.localRotation();
        b.curPosition = p;
        b.curRotation = q;
        rb.velocity = fromBt(body.getLinearVelocity());
        rb.angularVelocity = fromBt(body.getAngularVelocity());
        b.lastVelocity = rb.velocity;
        b.lastAngularVelocity = rb.angularVelocity;
    }

    // Static colliders and triggers follow their objects.
    void syncObjectPose(ColliderSlot& c) {
        if (!c.objectInWorld) return;
        const btTransform pose = colliderWorldPose(c);
        btCollisionObject& o = *c.object;
        if (pose.getOrigin() == o.getWorldTransform().getOrigin() &&
            pose.getBasis() == o.getWorldTransform().getBasis())
            return;
        o.setWorldTransform(pose);
        c.poseMoved = true;
        if (!c.owner && !c.isTrigger) {
            world.updateSingleAabb(&o);
            if (!c.movedThisStep) {
                c.movedThisStep = true;
                movedColliders.push_back(&c);
            }
        }
    }

    void markMoved(BodySlot& b) {
        if (b.movedThisStep) return;
        b.movedThisStep = true;
        movedBodies.push_back(&b);
    }

    static bool movedThisStep(const btCollisionObject* o) {
        if (!o) return false;
        if (o->getUserIndex() == kBodyObject) return static_cast<const BodySlot*>(o->getUserPointer())->movedThisStep;
        if (o->getUserIndex() == kColliderObject)
            return static_cast<const ColliderSlot*>(o->getUserPointer())->movedThisStep;
        return false;
    }

    // The one wake-up path for things moved by code: a static collider moved, a body
    // teleported, a kinematic part carried along by its parent. Bodies touching them and
    // bodies jointed to them wake (the solver wakes neither: a kinematic end does not join
    // its partner's island, and a moved static has no velocity), and wheels standing on them
    // hear of it through movedThisStep() in this step's beforeSolve.
    void wakeAroundMoved() {
        if (movedBodies.empty() && movedColliders.empty()) return;
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o[2] = {m->getBody0(), m->getBody1()};
            for (int k = 0; k < 2; ++k)
                if (movedThisStep(o[k]) && o[1 - k]->getUserIndex() == kBodyObject)
                    const_cast<btCollisionObject*>(o[1 - k])->activate(true);
        }
        if (movedBodies.empty()) return;
        for (int i = 0, c = world.getNumConstraints(); i < c; ++i) {
            btTypedConstraint* j = world.getConstraint(i);
            if (!j->isEnabled()) continue;
            btRigidBody& a = j->getRigidBodyA();
            btRigidBody& b = j->getRigidBodyB();
            if (movedThisStep(&a) && !b.isStaticOrKinematicObject()) b.activate(true);
            if (movedThisStep(&b) && !a.isStaticOrKinematicObject()) a.activate(true);
        }
    }

    void forgetMoves() {
        for (BodySlot* b : movedBodies)
            b->movedThisStep = false;
        for (ColliderSlot* c : movedColliders)
            c->movedThisStep = false;
        movedBodies.clear();
        movedColliders.clear();
    }

    // Changes whenever a collider or body joins or leaves the world.
    std::uint64_t membershipVersion() const { return nextSerial * 1000003u + colliders.size() * 31u + bodies.size(); }

    // ---- triggers -------------------------------------------------------------------------------
    // A trigger riding on a body sleeps with it: nothing it touches can change while neither
    // side moves, and Bullet then skips the pair and keeps its contacts, so what lies in the
    // trigger still reports as staying (a crate's trigger resting on the ground cost a box
    // test every step). It wakes with its body (anything waking the body wakes it first,
    // since this runs after every wake-up path of the step), when its pose changes, and for
    // a step in which code moved a static collider or colliders came or went (either may
    // have come into it).
    void restTriggersOfSleepers(bool staticsMoved) {
        const std::uint64_t version = membershipVersion();
        if (version != triggerRestVersion) {
            triggerRestVersion = version;
            staticsMoved = true;
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            ColliderSlot& c = *polled[i];
            if (!c.isTrigger || !c.objectInWorld || !c.owner) continue;
            const bool moved = c.poseMoved;
            c.poseMoved = false;
            const btRigidBody* owner = c.owner->body.get();
            const bool rest =
                !moved && !staticsMoved && c.owner->inWorld && owner && owner->getActivationState() == ISLAND_SLEEPING;
            btCollisionObject& o = *c.object;
            if (rest != (o.getActivationState() == ISLAND_SLEEPING))
                o.forceActivationState(rest ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        }
    }

    void gatherOverlaps() {
        found.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            const bool t0 =
                o0->getUserIndex() == kColliderObject && static_cast<ColliderSlot*>(o0->getUserPointer())->isTrigger;
            const bool t1 =
                o1->getUserIndex() == kColliderObject && static_cast<ColliderSlot*>(o1->getUserPointer())->isTrigger;
            if (!t0 && !t1) continue;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() > 0) continue;
                ColliderSlot* a = colliderFor(o0, pt.m_index0);
                ColliderSlot* b = colliderFor(o1, pt.m_index1);
                if (!a || !b || a == b) continue;
                if (a->serial > b->serial) std::swap(a, b);
                found.push_back({a, b, a->serial, b->serial, false, false});
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end(),
                                [](const TriggerPair& x, const TriggerPair& y) { return x.sameKey(y); }),
                    found.end());
    }

    void diffTriggers() {
        next.clear();
        leaving.clear();
        events.clear();
        std::size_t i = 0, j = 0;
        while (i < current.size() || j < found.size()) {
            if (i < current.size() && current[i].dead) {
                ++i;
                continue;
            }
            if (j >= found.size() || (i < current.size() && current[i] < found[j])) {
                leaving.push_back(current[i++]);
                events.push_back({leaving.size() - 1, TriggerPhase::Leave});
            } else if (i >= current.size() || found[j] < current[i]) {
                next.push_back(found[j++]);
                events.push_back({next.size() - 1, TriggerPhase::Enter});
            } else {
                TriggerPair p = found[j++];
                p.announced = current[i++].announced;
                next.push_back(p);
                events.push_back({next.size() - 1, p.announced ? TriggerPhase::Stay : TriggerPhase::Enter});
            }
        }
        current.swap(next);
    }

    static void sendOne(SceneObject& target, TriggerPhase phase, Collider& other) {
        // An object going inactive hears nothing more, whatever order its components go down in.
        if (!target.activeInHierarchy()) return;
        if (Scene* s = target.scene()) s->sendTrigger(target, phase, other);
    }

    // Who hears of a pair, taken before sending: handlers may free either side's slot.
    struct Targets {
        Collider* ca;
        Collider* cb;
        SceneObject* ba; // a's body object when a is a compound part of a child object
        SceneObject* bb;
    };
    static Targets targetsOf(const TriggerPair& p) {
        Targets t{p.a->collider, p.b->collider, nullptr, nullptr};
        if (p.a->owner && &p.a->owner->rb->object() != &t.ca->object()) t.ba = &p.a->owner->rb->object();
        if (p.b->owner && &p.b->owner->rb->object() != &t.cb->object()) t.bb = &p.b->owner->rb->object();
        return t;
    }
    // Both sides hear of the other; stops early when `dead` turns true (the pair ended and
    // its leave was sent by the removal). `skip` is an object being torn down.
    static void sendAll(const Targets& t, TriggerPhase phase, const bool* dead, const SceneObject* skip = nullptr) {
        auto send = [&](SceneObject& o, Collider& other) {
            if (&o != skip) sendOne(o, phase, other);
        };
        send(t.ca->object(), *t.cb);
        if (dead && *dead) return;
        if (t.ba) send(*t.ba, *t.cb);
        if (dead && *dead) return;
        send(t.cb->object(), *t.ca);
        if (dead && *dead) return;
        if (t.bb) send(*t.bb, *t.ca);
    }

    void dispatchTriggers() {
        dispatching = true;
        for (std::size_t e = 0; e < events.size(); ++e) {
            const TriggerEvent ev = events[e];
            if (ev.phase == TriggerPhase::Leave) {
                TriggerPair& p = leaving[ev.pair];
                if (p.dead) continue;
                p.dead = true; // a removal during the handlers must not send it again
                sendAll(targetsOf(p), TriggerPhase::Leave, nullptr);
            } else {
                TriggerPair& p = current[ev.pair];
                if (p.dead) continue;
                if (ev.phase == TriggerPhase::Enter) p.announced = true;
                sendAll(targetsOf(p), ev.phase, &p.dead);
            }
        }
        dispatching = false;
    }

    // A collider leaves the world: every overlap it had ends now, with a leave to both sides
    // (but not to its own object when that object is being destroyed).
    void endPairsOf(ColliderSlot& c) {
        const SceneObject& own = c.collider->object();
        const SceneObject* skip = c.collider->isBeingDestroyed() && own.destroyPending() ? &own : nullptr;
        for (auto* list : {&current, &leaving}) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                TriggerPair& p = (*list)[i];
                if (p.dead || (p.a != &c && p.b != &c)) continue;
                p.dead = true;
                // A pending enter that never went out needs no leave.
                if (list == &leaving || p.announced) sendAll(targetsOf(p), TriggerPhase::Leave, nullptr, skip);
            }
        }
    }

    // ---- registration ---------------------------------------------------------------------------
    void addBody(RigidBody& rb) {
        structureChanged = true;
        auto slot = std::make_unique<BodySlot>();
        slot->rb = &rb;
        slot->serial = nextSerial++;
        slot->mass = (std::isfinite(rb.mass) && rb.mass > 0) ? rb.mass : 1.0f;
        if (slot->mass != rb.mass) {
            Log::warning("RigidBody on '" + pathOf(rb) + "': mass must be > 0 (got " + num(rb.mass) + "); using 1");
            rb.mass = slot->mass;
        }
        if (!(std::isfinite(rb.drag) && rb.drag >= 0)) rb.drag = 0;
        if (!(std::isfinite(rb.angularDrag) && rb.angularDrag >= 0)) rb.angularDrag = 0.05f;
        if (!(std::isfinite(rb.maxAngularVelocity) && rb.maxAngularVelocity > 0)) rb.maxAngularVelocity = 50;
        if (rb.maxAngularVelocity > kMaxAngularVelocityLimit) {
            Log::warning("RigidBody on '" + pathOf(rb) + "': maxAngularVelocity " + num(rb.maxAngularVelocity) +
                         " rad/s is past the limit; using " + num(kMaxAngularVelocityLimit));
            rb.maxAngularVelocity = kMaxAngularVelocityLimit;
        }
        if (!rb.velocity.isFinite()) rb.velocity = {};
        if (!rb.angularVelocity.isFinite()) rb.angularVelocity = {};
        if (!rb.centerOfMass.isFinite()) rb.centerOfMass = {};
        // A centre given before the body starts is the level's choice; zero means "compute".
        slot->comExplicit = rb.centerOfMass != Vector3{};
        slot->com = rb.centerOfMass;
        slot->lastVelocity = rb.velocity;
        slot->lastAngularVelocity = rb.angularVelocity;
        PhysicsWorldAccess::slot(rb) = slot.get();
        bodies.push_back(std::move(slot));
        ++epoch;
        queueAllQuiet();
    }

    void removeBody(RigidBody& rb) {
        structureChanged = true;
        BodySlot* b = rb.slot();
        if (!b) return;
        forgetChanged(b);
        if (b->body) each(bodyListeners, [&](BodyListener& l) { l.bodyRemoving(rb, *b->body); });
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        for (auto& c : colliders)
            if (c->owner == b) {
                removeObject(*c);
                c->childIndex = -1;
                c->owner = nullptr;
                c->ownerResolved = false;
                // Synced as a static until it finds another body (or stays one).
                c->quiet = true;
                polledDirty = true;
            }
        PhysicsWorldAccess::slot(rb) = nullptr;
        PhysicsWorldAccess::sleeping(rb) = false;
        for (auto it = bodies.begin(); it != bodies.end(); ++it)
            if (it->get() == b) {
                bodies.erase(it);
                break;
            }
        std::erase(movedBodies, b);
        ++epoch;
        queueAllQuiet();
    }

    void addCollider(Collider& col) {
        structureChanged = true;
        auto slot = std::make_unique<ColliderSlot>();
        ColliderSlot& c = *slot;
        c.collider = &col;
        c.serial = nextSerial++;
        c.isTrigger = col.isTrigger;
        c.friction = (std::isfinite(col.friction) && col.friction >= 0) ? col.friction : 0.6f;
        c.bounciness = (std::isfinite(col.bounciness) && col.bounciness >= 0 && col.bounciness <= 1)
                           ? col.bounciness
                           : std::clamp(std::isfinite(col.bounciness) ? col.bounciness : 0.0f, 0.0f, 1.0f);
        c.layer = std::clamp(col.layer, 0, 31);
        if (c.friction != col.friction || c.bounciness != col.bounciness || c.layer != col.layer)
            Log::warning(std::string(col.typeInfo().name) + " on '" + pathOf(col) +
                         "': friction, bounciness or layer out of range; using " + num(c.friction) + ", " +
                         num(c.bounciness) + ", " + std::to_string(c.layer));
        col.friction = c.friction;
        col.bounciness = c.bounciness;
        col.layer = c.layer;
        rebuildShape(c, col.transform().lossyScale());
        PhysicsWorldAccess::slot(col) = &c;
        // Quiet and queued: the first sync finds its owner and puts it in its list.
        c.quiet = true;
        queue(c);
        colliders.push_back(std::move(slot));
    }

    void removeCollider(Collider& col) {
        structureChanged = true;
        ColliderSlot* c = col.slot();
        if (!c) return;
        endPairsOf(*c);
        // The handlers above may have removed it already.
        c = col.slot();
        if (!c) return;
        detach(*c);
        if (c->owner && !c->isTrigger) removeBodyFromWorld(*c->owner);
        if (c->owner) {
            auto& parts = c->owner->parts;
            std::erase(parts, c);
        }
        PhysicsWorldAccess::slot(col) = nullptr;
        unwatch(*c);
        if (c->queued) std::erase(quietQueue, c);
        if (c->movedThisStep) std::erase(movedColliders, c);
        if (!c->quiet) polledDirty = true;
        for (auto it = colliders.begin(); it != colliders.end(); ++it)
            if (it->get() == c) {
                colliders.erase(it);
                break;
            }
    }

    // Everything goes: joints first (listeners), then objects, then bodies.
    void clear() {
        filter.cappedLogged = false;
        sceneryUnsorted = 0;
        each(bodyListeners, [](BodyListener& l) { l.worldClearing(); });
        for (int i = world.getNumConstraints() - 1; i >= 0; --i)
            world.removeConstraint(world.getConstraint(i));
        current.clear();
        found.clear();
        next.clear();
        leaving.clear();
        events.clear();
        changed.clear();
        for (auto& c : colliders) {
            removeObject(*c);
            unwatch(*c);
            PhysicsWorldAccess::slot(*c->collider) = nullptr;
        }
        polled.clear();
        quietQueue.clear();
        polledDirty = true;
        movedBodies.clear();
        movedColliders.clear();
        for (auto& b : bodies) {
            if (b->inWorld) world.removeRigidBody(b->body.get());
            b->inWorld = false;
            PhysicsWorldAccess::slot(*b->rb) = nullptr;
            PhysicsWorldAccess::sleeping(*b->rb) = false;
        }
        // Bodies hold the compounds that point at collider shapes: bodies go first.
        bodies.clear();
        colliders.clear();
    }

    // ---- the step ---------------------------------------------------------------------------------
    void step(float dt) {
        flush(true);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            BodySlot& b = *bodies[i];
            if (b.body && b.inWorld) syncBody(b, dt);
        }
        for (std::size_t i = 0; i < polled.size(); ++i)
            syncObjectPose(*polled[i]);
        for (std::size_t i = 0; i < quietQueue.size(); ++i) {
            syncObjectPose(*quietQueue[i]);
            quietQueue[i]->queued = false;
        }
        quietQueue.clear();
        wakeAroundMoved();
        deliverChanged();
        each(stepListeners, [&](StepListener& l) { l.beforeSolve(dt); });
        restTriggersOfSleepers(!movedColliders.empty());
        forgetMoves();
        world.stepSimulation(dt, 0, dt);
        tendRestingTree();
        if (filter.capped && !filter.cappedLogged) {
            filter.cappedLogged = true;
            Log::warning("physics: more than " + std::to_string(kMaxContactPairs) +
                         " overlapping pairs at once; objects heaped past that pass through each other");
        }
        filter.capped = false;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            BodySlot& b = *bodies[i];
            if (b.body && b.inWorld) writeBack(b);
        }
        each(stepListeners, [&](StepListener& l) { l.afterSolve(dt); });
        ++steps;
        gatherOverlaps();
        diffTriggers();
        dispatchTriggers();
    }
};

// ---- registration entry points ------------------------------------------------------------------

namespace physics_detail {

void ColliderSlot::poseChanged(SceneObject&) {
    if (world) world->impl().queue(*this);
}

void registerBody(RigidBody& rb) {
    if (rb.slot()) return;
    if (PhysicsWorld* w = PhysicsWorld::ensure()) {
        w->impl().addBody(rb);
        rb.slot()->world = w;
    }
}
// Removal goes to the world the slot lives in, even when another engine is current now.
void unregisterBody(RigidBody& rb) {
    if (BodySlot* b = rb.slot()) b->world->impl().removeBody(rb);
}
void registerCollider(Collider& c) {
    if (c.slot()) return;
    if (PhysicsWorld* w = PhysicsWorld::ensure()) {
        w->impl().addCollider(c);
        c.slot()->world = w;
    }
}
void unregisterCollider(Collider& c) {
    if (ColliderSlot* s = c.slot()) s->world->impl().removeCollider(c);
}
void colliderChanged(ColliderSlot& c) {
    if (c.world) c.world->impl().queue(c);
}
const btCollisionObject* collisionObjectOf(const Collider& collider) {
    const ColliderSlot* c = collider.slot();
    if (!c) return nullptr;
    if (c->objectInWorld) return c->object.get();
    if (c->owner && c->owner->inWorld && c->childIndex >= 0) return c->owner->body.get();
    return nullptr;
}
bool movedThisStep(const btCollisionObject* object) {
    return PhysicsWorld::Impl::movedThisStep(object);
}

} // namespace physics_detail

// ---- PhysicsWorld -------------------------------------------------------------------------------------

namespace {
// What PhysicsWorld passes as its backend tag.
const char kWorldTag = 0;

PhysicsWorld* worldOf(PhysicsBackend* b) {
    return b && b->tag() == &kWorldTag ? static_cast<PhysicsWorld*>(b) : nullptr;
}
} // namespace

PhysicsWorld::PhysicsWorld()
    : PhysicsBackend(&kWorldTag), impl_(std::make_unique<Impl>()), bounds_(physics_detail::makeBoundsKeeper(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::current() {
    Engine* e = Engine::current();
    return e ? worldOf(e->physics()) : nullptr;
}

PhysicsWorld* PhysicsWorld::ensure() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    if (PhysicsWorld* w = worldOf(e->physics())) return w;
    auto w = std::make_unique<PhysicsWorld>();
    PhysicsWorld* raw = w.get();
    e->setPhysics(std::move(w));
    return raw;
}

void PhysicsWorld::step(Scene&, float dt) {
    impl_->step(dt);
}
void PhysicsWorld::sceneUnloading(Scene&) {
    impl_->clear();
}

Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::setGravity(const Vector3& g) {
    if (!g.isFinite()) {
        Log::warning("PhysicsWorld: non-finite gravity ignored");
        return;
    }
    impl_->gravity = g;
    impl_->world.setGravity(toBt(g));
    for (auto& b : impl_->bodies)
        if (b->body && !b->kinematic) {
            b->body->setGravity(b->useGravity ? toBt(g) : btVector3(0, 0, 0));
            b->body->activate(true);
        }
}

std::size_t PhysicsWorld::overlappingPairs() const {
    return static_cast<std::size_t>(impl_->world.getPairCache()->getNumOverlappingPairs());
}

std::uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

// ---- queries ------------------------------------------------------------------------------------------

namespace {

bool layerOk(const ColliderSlot& c, std::uint32_t mask) {
    return (mask >> c.layer) & 1u;
}

btVector3 worldNormal(const btVector3& n, bool inWorldSpace, const btCollisionObject& o) {
    btVector3 w = inWorldSpace ? n : o.getWorldTransform().getBasis() * n;
    if (w.length2() > 0) w.normalize();
    return w;
}

RaycastHit hitOn(const ColliderSlot& c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit h;
    h.point = fromBt(point);
    h.normal = fromBt(normal);
    h.distance = distance;
    h.collider = c.collider;
    h.rigidBody = c.owner ? c.owner->rb : nullptr;
    return h;
}

// Lists of all hits hold one per collider, the nearest; true when `h` is a new collider's.
bool addNearest(std::vector<RaycastHit>& all, const RaycastHit& h) {
    for (RaycastHit& e : all)
        if (e.collider == h.collider) {
            if (h.distance < e.distance) e = h;
            return false;
        }
    all.push_back(h);
    return true;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    std::uint32_t mask = kAllLayers;
    bool hitTriggers = false;
    const BodySlot* ignore = nullptr;
    std::vector<RaycastHit>* all = nullptr;
    btVector3 from, to;
    float length = 0;
    // Closest hit so far.
    ColliderSlot* best = nullptr;
    btVector3 bestNormal{0, 1, 0};
    const btCollisionObject* bestObject = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyObject) return static_cast<const BodySlot*>(o->getUserPointer()) != ignore;
        if (o->getUserIndex() != kColliderObject) return false;
        const auto* c = static_cast<const ColliderSlot*>(o->getUserPointer());
        if (c->isTrigger && !hitTriggers) return false;
        if (ignore && c->owner == ignore) return false;
        return layerOk(*c, mask);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* c = PhysicsWorld::Impl::colliderFor(r.m_collisionObject, child);
        if (!c || !layerOk(*c, mask)) return m_closestHitFraction;
        const btVector3 n = worldNormal(r.m_hitNormalLocal, normalInWorldSpace, *r.m_collisionObject);
        if (all) {
            if (addNearest(*all, hitOn(*c, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction * length)))
                m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        if (r.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = c;
            bestNormal = n;
            bestObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }
};

// A compound child's hits as Bullet's compound test passes them on (its LocalInfoAdder2):
// tagged with the child's index, the closest fraction kept in step with the caller's.
struct ChildRayResult : btCollisionWorld::RayResultCallback {
    RayCallback& user;
    int child;
    ChildRayResult(RayCallback& u, int i) : user(u), child(i) {
        m_closestHitFraction = u.m_closestHitFraction;
        m_flags = u.m_flags;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
    btCollisionWorld::LocalShapeInfo info;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        r.m_localShapeInfo = &info;
        const btScalar f = user.addSingleResult(r, normalInWorldSpace);
        m_closestHitFraction = user.m_closestHitFraction;
        return f;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    std::uint32_t mask = kAllLayers;
    bool hitTriggers = false;
    std::vector<RaycastHit>* all = nullptr;
    float length = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyObject) return true;
        if (o->getUserIndex() != kColliderObject) return false;
        const auto* c = static_cast<const ColliderSlot*>(o->getUserPointer());
        if (c->isTrigger && !hitTriggers) return false;
        return layerOk(*c, mask);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* c = PhysicsWorld::Impl::colliderFor(r.m_hitCollisionObject, child);
        if (!c || (c->isTrigger && !hitTriggers) || !layerOk(*c, mask)) return m_closestHitFraction;
        const btVector3 n = worldNormal(r.m_hitNormalLocal, normalInWorldSpace, *r.m_hitCollisionObject);
        addNearest(*all, hitOn(*c, r.m_hitPointLocal, n, r.m_hitFraction * length));
        // Keeps the sweep going past this hit, so every collider along the way is reported.
        return m_closestHitFraction;
    }
};

// Bullet's ray query (btCollisionWorld::rayTest) walked here rather than through the
// broadphase's own walker: the same two trees in the same order, the same box test per node
// and the same filters, so ties and nearest-first lists keep Bullet's order. What it saves: the
// walker's per-node overhead, and the convex cast (the costliest step) for every box, sphere and
// capsule, which get the closed-form test instead.
constexpr std::size_t kRayStackRoom = 128; // Bullet's own start; a balanced tree needs its depth

struct RayWalk {
    RayCallback& cb;
    btTransform fromT, toT;
    btVector3 inverseDir;
    unsigned signs[3];
    btScalar reach;
    std::vector<const btDbvtNode*>& stack;

    RayWalk(RayCallback& c, std::vector<const btDbvtNode*>& scratch)
        : cb(c), fromT(btQuaternion::getIdentity(), c.from), toT(btQuaternion::getIdentity(), c.to), stack(scratch) {
        // As btSingleRayCallback sets them up.
        btVector3 dir = c.to - c.from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            inverseDir[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverseDir[i] < 0;
        }
        reach = dir.dot(c.to - c.from);
    }

    // btDbvt::rayTestInternal's walk: depth first, the second child first, each node's box
    // tested as btRayAabb2 tests it, term for term (so the same nodes pass), without the copies
    // and calls around it.
    void walk(const btDbvt& tree) {
        if (!tree.m_root) return;
        const btScalar fx = cb.from.x(), fy = cb.from.y(), fz = cb.from.z();
        const btScalar ix = inverseDir.x(), iy = inverseDir.y(), iz = inverseDir.z();
        const bool sx = signs[0] != 0, sy = signs[1] != 0, sz = signs[2] != 0;
        // The stack grows only past its reserved room (a tree deeper than any balanced one).
        std::size_t depth = 1;
        stack.resize(std::max(stack.size(), kRayStackRoom));
        stack[0] = tree.m_root;
        while (depth) {
            const btDbvtNode* node = stack[--depth];
            const btVector3& lo = node->volume.Mins();
            const btVector3& hi = node->volume.Maxs();
            btScalar tmin = ((sx ? hi : lo).x() - fx) * ix;
            btScalar tmax = ((sx ? lo : hi).x() - fx) * ix;
            const btScalar tymin = ((sy ? hi : lo).y() - fy) * iy;
            const btScalar tymax = ((sy ? lo : hi).y() - fy) * iy;
            if ((tmin > tymax) || (tymin > tmax)) continue;
            if (tymin > tmin) tmin = tymin;
            if (tymax < tmax) tmax = tymax;
            const btScalar tzmin = ((sz ? hi : lo).z() - fz) * iz;
            const btScalar tzmax = ((sz ? lo : hi).z() - fz) * iz;
            if ((tmin > tzmax) || (tzmin > tmax)) continue;
            if (tzmin > tmin) tmin = tzmin;
            if (tzmax < tmax) tmax = tzmax;
            if (!((tmin < reach) && (tmax > btScalar(0)))) continue;
            if (node->isinternal()) {
                if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
                stack[depth++] = node->childs[0];
                stack[depth++] = node->childs[1];
            } else {
                object(static_cast<btBroadphaseProxy*>(node->data));
            }
        }
    }

    // The closed-form test in place of Bullet's convex cast: the exact surface, where the cast
    // stops up to 1 mm short on curves and its normals wander by up to 0.002 on large boxes.
    void exact(btCollisionObject* o, const btCollisionShape& shape, const btTransform& pose, int child) {
        btScalar f;
        btVector3 n;
        if (!rayConvex(shape, pose, cb.from, cb.to, f, n) || !(f < cb.m_closestHitFraction)) return;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult r(o, child >= 0 ? &info : nullptr, n, f);
        cb.addSingleResult(r, true);
    }

    // btSingleRayCallback::process.
    void object(btBroadphaseProxy* proxy) {
        if (cb.m_closestHitFraction == btScalar(0)) return; // nothing can be nearer
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(o->getBroadphaseHandle())) return;
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (!shape->isCompound()) {
            if (!rayConvexKnown(*shape))
                btCollisionWorld::rayTestSingle(fromT, toT, o, shape, pose, cb);
            else
                exact(o, *shape, pose, -1);
            return;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getDynamicAabbTree()) {
            // Bullet walks a compound's own tree in an order of its own: leave it all to Bullet.
            btCollisionWorld::rayTestSingle(fromT, toT, o, shape, pose, cb);
            return;
        }
        // Bullet's compound test: every child in order, hits tagged with the child's index.
        for (int i = 0, n = compound->getNumChildShapes(); i < n; ++i) {
            const btCollisionShape* part = compound->getChildShape(i);
            const btTransform partPose = pose * compound->getChildTransform(i);
            if (rayConvexKnown(*part)) {
                exact(o, *part, partPose, i);
                continue;
            }
            const btCollisionObjectWrapper wrap(nullptr, part, o, partPose, -1, i);
            ChildRayResult tagged(cb, i);
            btCollisionWorld::rayTestSingleInternal(fromT, toT, &wrap, tagged);
        }
    }
};

bool castRay(PhysicsWorld::Impl& impl, const Vector3& origin, const Vector3& direction, float maxDistance,
             RayCallback& cb) {
    if (!origin.isFinite() || !direction.isFinite() || std::isnan(maxDistance) || maxDistance <= 0) return false;
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0) return false;
    const float len = std::min(maxDistance, kMaxRayLength);
    cb.from = toBt(origin);
    cb.to = toBt(origin + dir * len);
    cb.length = len;
    // Bullet's default ray test against convex shapes (sub-simplex cast) is off by up to 5 cm
    // on a box; the GJK cast is exact, and wheels resting on that hit need it to be.
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl.flush();
    RayWalk walk(cb, impl.rayStack);
    walk.walk(impl.broadphase.m_sets[0]); // moving
    walk.walk(impl.broadphase.m_sets[1]); // resting
    return true;
}

// The world transform of a collider's shape, wherever it sits.
bool shapePose(const ColliderSlot& c, btTransform& out) {
    if (!c.hasShape) return false;
    if (c.objectInWorld) {
        out = c.object->getWorldTransform();
        return true;
    }
    if (c.owner && c.owner->inWorld && c.childIndex >= 0) {
        out = c.owner->body->getWorldTransform();
        if (!c.owner->direct)
            out = out * static_cast<btCompoundShape*>(c.owner->shape.get())->getChildTransform(c.childIndex);
        return true;
    }
    return false;
}

// Query result lists start with room for a crowd of hits, so a caller's list that first meets
// something mid-play (a camera's ray reaching a load) does not grow on a steady frame.
template <class T> void clearForHits(std::vector<T>& out) {
    constexpr std::size_t kHitRoom = 64;
    out.clear();
    if (out.capacity() < kHitRoom) out.reserve(kHitRoom);
}

std::size_t overlapShape(PhysicsWorld::Impl& impl, const btConvexShape& query, const btTransform& pose,
                         std::vector<Collider*>& out, std::uint32_t mask, bool hitTriggers) {
    clearForHits(out);
    impl.flush();
    btVector3 qMin, qMax;
    query.getAabb(pose, qMin, qMax);
    // The broadphase finds the objects whose boxes meet the query's, so scenery far away
    // costs nothing; results keep registration order.
    struct Near : btBroadphaseAabbCallback {
        std::vector<ColliderSlot*>* found = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kColliderObject) {
                found->push_back(static_cast<ColliderSlot*>(o->getUserPointer()));
            } else if (o->getUserIndex() == kBodyObject) {
                for (ColliderSlot* part : static_cast<BodySlot*>(o->getUserPointer())->parts)
                    found->push_back(part);
            }
            return true;
        }
    } near;
    impl.overlapScratch.clear();
    near.found = &impl.overlapScratch;
    impl.world.getBroadphase()->aabbTest(qMin, qMax, near);
    std::sort(impl.overlapScratch.begin(), impl.overlapScratch.end(),
              [](const ColliderSlot* a, const ColliderSlot* b) { return a->serial < b->serial; });
    impl.overlapScratch.erase(std::unique(impl.overlapScratch.begin(), impl.overlapScratch.end()),
                              impl.overlapScratch.end());
    for (ColliderSlot* cp : impl.overlapScratch) {
        const ColliderSlot& c = *cp;
        if ((c.isTrigger && !hitTriggers) || !layerOk(c, mask)) continue;
        btTransform t;
        if (!shapePose(c, t)) continue;
        btVector3 cMin, cMax;
        c.shape->getAabb(t, cMin, cMax);
        if (!TestAabbAgainstAabb2(qMin, qMax, cMin, cMax)) continue;
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver epa;
        btGjkPairDetector gjk(&query, c.shape.get(), &simplex, &epa);
        btGjkPairDetector::ClosestPointInput in;
        in.m_transformA = pose;
        in.m_transformB = t;
        btPointCollector result;
        gjk.getClosestPoints(in, result, nullptr);
        if (result.m_hasResult && result.m_distance <= 0)
            out.push_back(c.collider);
        else if (!result.m_hasResult)
            out.push_back(c.collider); // deep overlap where GJK gives up
    }
    return out.size();
}

} // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const {
    RayCallback cb;
    cb.mask = layerMask;
    cb.hitTriggers = hitTriggers;
    if (!castRay(*impl_, origin, direction, maxDistance, cb) || !cb.best) return std::nullopt;
    RaycastHit h;
    h.point = fromBt(cb.from.lerp(cb.to, cb.m_closestHitFraction));
    h.normal = fromBt(cb.bestNormal);
    h.distance = cb.m_closestHitFraction * cb.length;
    h.collider = cb.best->collider;
    h.rigidBody = cb.best->owner ? cb.best->owner->rb : nullptr;
    return h;
}

std::size_t PhysicsWorld::raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     std::vector<RaycastHit>& out, std::uint32_t layerMask, bool hitTriggers) const {
    clearForHits(out);
    RayCallback cb;
    cb.mask = layerMask;
    cb.hitTriggers = hitTriggers;
    cb.all = &out;
    if (!castRay(*impl_, origin, direction, maxDistance, cb)) return 0;
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out.size();
}

std::size_t PhysicsWorld::sphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                        float maxDistance, std::vector<RaycastHit>& out, std::uint32_t layerMask,
                                        bool hitTriggers) const {
    clearForHits(out);
    if (!origin.isFinite() || !direction.isFinite() || !std::isfinite(radius) || radius <= 0 ||
        std::isnan(maxDistance) || maxDistance <= 0)
        return 0;
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0) return 0;
    const float len = std::min(maxDistance, kMaxRayLength);
    SweepCallback cb;
    cb.mask = layerMask;
    cb.hitTriggers = hitTriggers;
    cb.all = &out;
    cb.length = len;
    impl_->flush();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * len));
    impl_->world.convexSweepTest(&sphere, from, to, cb);
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out.size();
}

std::size_t PhysicsWorld::overlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                        std::uint32_t layerMask, bool hitTriggers) const {
    if (!center.isFinite() || !std::isfinite(radius) || radius <= 0) {
        out.clear();
        return 0;
    }
    btSphereShape sphere(radius);
    return overlapShape(*impl_, sphere, btTransform(btQuaternion::getIdentity(), toBt(center)), out, layerMask,
                        hitTriggers);
}

std::size_t PhysicsWorld::overlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                                     std::vector<Collider*>& out, std::uint32_t layerMask, bool hitTriggers) const {
    if (!center.isFinite() || !halfExtents.isFinite() || !rotation.isFinite() || halfExtents.x <= 0 ||
        halfExtents.y <= 0 || halfExtents.z <= 0) {
        out.clear();
        return 0;
    }
    btBoxShape box(toBt(halfExtents));
    box.setMargin(std::min(0.04f, std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z)) * 0.5f));
    return overlapShape(*impl_, box, btTransform(toBt(rotation.normalized()), toBt(center)), out, layerMask,
                        hitTriggers);
}

namespace Physics {

std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  std::uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->raycast(origin, direction, maxDistance, layerMask, hitTriggers) : std::nullopt;
}
std::size_t raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::vector<RaycastHit>& out,
                       std::uint32_t layerMask, bool hitTriggers) {
    out.clear();
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->raycastAll(origin, direction, maxDistance, out, layerMask, hitTriggers) : 0;
}
std::size_t sphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                          std::vector<RaycastHit>& out, std::uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) {
        out.clear();
        return 0;
    }
    return w->sphereCastAll(origin, radius, direction, maxDistance, out, layerMask, hitTriggers);
}
std::size_t overlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, std::uint32_t layerMask,
                          bool hitTriggers) {
    out.clear();
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->overlapSphere(center, radius, out, layerMask, hitTriggers) : 0;
}
std::size_t overlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                       std::vector<Collider*>& out, std::uint32_t layerMask, bool hitTriggers) {
    out.clear();
    PhysicsWorld* w = PhysicsWorld::current();
    return w ? w->overlapBox(center, halfExtents, rotation, out, layerMask, hitTriggers) : 0;
}

} // namespace Physics

// ---- the bridge for joints and wheels --------------------------------------------------------------------

namespace physics_detail {

btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& w) {
    return w.impl().world;
}

btRigidBody* bulletBody(const RigidBody& rb) {
    BodySlot* s = rb.slot();
    return s && s->body && s->inWorld && !s->dirty ? s->body.get() : nullptr;
}

btRigidBody* ensureBulletBody(RigidBody& rb) {
    if (!rb.slot()) {
        if (!rb.isActiveAndEnabled() || rb.isBeingDestroyed()) return nullptr;
        registerBody(rb);
    }
    if (rb.slot()) rb.slot()->world->impl().flush();
    BodySlot* s = rb.slot();
    return s && s->body ? s->body.get() : nullptr;
}

btVector3 localPointToBody(const RigidBody& rb, const Vector3& p) {
    const Vector3 scaled = Vector3::scale(p, rb.transform().lossyScale());
    const Vector3 com = rb.slot() ? rb.slot()->com : rb.centerOfMass;
    return toBt(scaled - com);
}

btTransform poseInAncestor(const SceneObject& object, const Vector3& localPoint, const SceneObject& ancestor) {
    Vector3 p = localPoint;
    Quaternion q = Quaternion::identity();
    for (const SceneObject* o = &object; o && o != &ancestor; o = o->parent()) {
        const Transform& t = o->transform();
        p = t.localPosition() + t.localRotation() * Vector3::scale(t.localScale(), p);
        q = t.localRotation() * q;
    }
    p = Vector3::scale(ancestor.transform().lossyScale(), p);
    return btTransform(toBt(q.normalized()), toBt(p));
}

RigidBody* carryingBody(const RigidBody& part) {
    for (const SceneObject* o = part.object().parent(); o; o = o->parent())
        for (const auto& comp : o->components()) {
            if (!comp->isKind(RigidBody::listKind())) continue;
            auto* rb = static_cast<RigidBody*>(comp.get());
            if (!rb->slot() || rb->isBeingDestroyed()) continue;
            if (!rb->isKinematic) return rb;
            break; // a kinematic part on a kinematic part: look further up
        }
    return nullptr;
}

btTransform bodyFrameInObject(const RigidBody& rb) {
    const Vector3 com = rb.slot() ? rb.slot()->com : rb.centerOfMass;
    return btTransform(btQuaternion::getIdentity(), toBt(com));
}

Collider* colliderOf(const btCollisionObject* o, int child) {
    ColliderSlot* c = PhysicsWorld::Impl::colliderFor(o, child);
    return c ? c->collider : nullptr;
}

RigidBody* rigidBodyOf(const btCollisionObject* o) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kBodyObject) return static_cast<BodySlot*>(o->getUserPointer())->rb;
    if (o->getUserIndex() == kColliderObject) {
        auto* c = static_cast<ColliderSlot*>(o->getUserPointer());
        return c->owner ? c->owner->rb : nullptr;
    }
    return nullptr;
}

void addBodyListener(PhysicsWorld& w, BodyListener* l) {
    if (l && std::find(w.impl().bodyListeners.begin(), w.impl().bodyListeners.end(), l) == w.impl().bodyListeners.end())
        w.impl().bodyListeners.push_back(l);
}
void removeBodyListener(PhysicsWorld& w, BodyListener* l) {
    w.impl().removeListener(w.impl().bodyListeners, l);
}
void addStepListener(PhysicsWorld& w, StepListener* l) {
    if (l && std::find(w.impl().stepListeners.begin(), w.impl().stepListeners.end(), l) == w.impl().stepListeners.end())
        w.impl().stepListeners.push_back(l);
}
void removeStepListener(PhysicsWorld& w, StepListener* l) {
    w.impl().removeListener(w.impl().stepListeners, l);
}

std::size_t bodyCount(const PhysicsWorld& w) {
    return w.impl().bodies.size();
}
RigidBody* bodyAt(const PhysicsWorld& w, std::size_t i) {
    const auto& bodies = w.impl().bodies;
    return i < bodies.size() && bodies[i] ? bodies[i]->rb : nullptr;
}
void sceneryObjects(const PhysicsWorld& w, std::vector<const btCollisionObject*>& out) {
    out.clear();
    for (const auto& c : w.impl().colliders)
        if (c->objectInWorld && c->sceneryOnly) out.push_back(c->object.get());
}
bool staticColliderBounds(const PhysicsWorld& w, Vector3& min, Vector3& max) {
    bool any = false;
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    for (const auto& c : w.impl().colliders) {
        if (c->owner || c->isTrigger || !c->objectInWorld || !c->object) continue;
        btVector3 a, b;
        c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), a, b);
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            lo.setMin(a);
            hi.setMax(b);
        }
    }
    if (any) {
        min = fromBt(lo);
        max = fromBt(hi);
    }
    return any;
}
std::uint64_t colliderVersion(const PhysicsWorld& w) {
    return w.impl().membershipVersion();
}

bool raycastIgnoring(PhysicsWorld& w, const Vector3& from, const Vector3& to, const RigidBody* ignore, BulletHit& out,
                     std::uint32_t layerMask) {
    RayCallback cb;
    cb.mask = layerMask;
    cb.ignore = ignore ? ignore->slot() : nullptr;
    const Vector3 d = to - from;
    const float len = d.magnitude();
    if (!castRay(w.impl(), from, d, len, cb) || !cb.best) return false;
    out.point = fromBt(cb.from.lerp(cb.to, cb.m_closestHitFraction));
    out.normal = fromBt(cb.bestNormal);
    out.distance = cb.m_closestHitFraction * cb.length;
    out.collider = cb.best->collider;
    out.rigidBody = cb.best->owner ? cb.best->owner->rb : nullptr;
    out.object = cb.bestObject;
    out.dynamicBody = nullptr;
    if (cb.bestObject && cb.bestObject->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodySlot*>(cb.bestObject->getUserPointer());
        if (!b->kinematic) out.dynamicBody = b->body.get();
    }
    return true;
}

} // namespace physics_detail
} // namespace sw
