// The engine's physics overhead as a ratio in one run: the crane yard, played for a while so
// the crane is working (crane mode, outriggers set, hook out), is stepped by the engine's
// physics world, and the same world is stepped by Bullet alone: a fresh dynamics world built
// here from the loaded level's bodies and colliders (same shapes, masses, poses, velocities,
// sleep states, materials and broadphase groups), its 6-DoF joints (same frames, limits and
// springs) and one ray per wheel of each awake wheeled body with a plain spring on it (the
// same ray choices as the engine's wheels: a sleeping body casts none). Game logic does not
// run in either, so both step the same state. Prints CSV rows.
// bench_raw_bullet [LEVEL.json] [benchmark flags]; run from the repository root.
#include "engine/physics/BulletBridge.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"

#include "bench/BenchReport.h"
#include "bench/LevelPlay.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace sw;
using namespace sw::physics_detail;

namespace {

std::string g_level = "levels/crane_yard.json";
/// Seconds of the minute played before stepping: the crane slews, luffs and hoists then.
constexpr double kPlayedSeconds = 24.0;
constexpr float kStep = 0.02f;

std::unique_ptr<Scene> loadOrDie() { return bench::loadLevelOrDie(g_level, "bench_raw_bullet"); }

void collectWheels(const SceneObject& o, std::vector<Wheel*>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<Wheel*>(c.get()); w && w->enabled()) out.push_back(w);
    for (const auto& ch : o.children())
        collectWheels(*ch, out);
}

/// Closest non-trigger hit that is not the wheel's own body, as the engine's wheel ray asks.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRayResultCallback(from, to), self(own) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

/// The same world in Bullet alone.
struct RawWorld {
    struct RawWheel {
        btRigidBody* body;
        btVector3 mount; // in the body's frame
        float length, radius, spring, damper;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<RawWheel> wheels;
    int bodies = 0, statics = 0;

    RawWorld(PhysicsWorld& engineWorld, Scene& scene) {
        btDiscreteDynamicsWorld& from = dynamicsWorld(engineWorld);
        world.setGravity(from.getGravity());
        world.setForceUpdateAllAabbs(false);
        std::unordered_map<const btCollisionObject*, btCollisionObject*> map;
        // The engine keeps static solids out of Bullet's object list; a plain world has them in it.
        std::vector<const btCollisionObject*> all;
        sceneryObjects(engineWorld, all);
        const btCollisionObjectArray& listed = from.getCollisionObjectArray();
        for (int i = 0; i < listed.size(); ++i)
            all.push_back(listed[i]);
        for (const btCollisionObject* src : all) {
            const btBroadphaseProxy* proxy = src->getBroadphaseHandle();
            const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
            const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
            if (const btRigidBody* rb = btRigidBody::upcast(src)) {
                const btScalar mass = rb->getInvMass() > 0 ? 1 / rb->getInvMass() : 0;
                const btVector3 inv = rb->getInvInertiaDiagLocal();
                const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                                        inv.z() > 0 ? 1 / inv.z() : 0);
                btRigidBody::btRigidBodyConstructionInfo info(
                    mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()), inertia);
                info.m_startWorldTransform = rb->getWorldTransform();
                info.m_linearDamping = info.m_angularDamping = 0;
                info.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
                info.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
                info.m_friction = rb->getFriction();
                info.m_restitution = rb->getRestitution();
                auto body = std::make_unique<btRigidBody>(info);
                body->setCollisionFlags(rb->getCollisionFlags());
                body->setFlags(rb->getFlags());
                body->setGravity(rb->getGravity());
                body->setLinearFactor(rb->getLinearFactor());
                body->setAngularFactor(rb->getAngularFactor());
                body->setLinearVelocity(rb->getLinearVelocity());
                body->setAngularVelocity(rb->getAngularVelocity());
                body->forceActivationState(rb->getActivationState());
                body->setDeactivationTime(rb->getDeactivationTime());
                world.addRigidBody(body.get(), group, mask);
                map[src] = body.get();
                objects.push_back(std::move(body));
                ++bodies;
            } else {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(const_cast<btCollisionShape*>(src->getCollisionShape()));
                o->setWorldTransform(src->getWorldTransform());
                o->setCollisionFlags(src->getCollisionFlags());
                o->setFriction(src->getFriction());
                o->setRestitution(src->getRestitution());
                o->forceActivationState(src->getActivationState());
                world.addCollisionObject(o.get(), group, mask);
                map[src] = o.get();
                objects.push_back(std::move(o));
                ++statics;
            }
        }
        for (int i = 0; i < from.getNumConstraints(); ++i) {
            auto* src = dynamic_cast<btGeneric6DofSpring2Constraint*>(from.getConstraint(i));
            if (!src) continue;
            auto mapped = [&](const btRigidBody& body) -> btRigidBody* {
                auto it = map.find(&body);
                return it == map.end() ? nullptr : btRigidBody::upcast(it->second);
            };
            btRigidBody* a = mapped(src->getRigidBodyA());
            btRigidBody* b = mapped(src->getRigidBodyB());
            std::unique_ptr<btGeneric6DofSpring2Constraint> c;
            if (a && b)
                c = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, src->getFrameOffsetA(),
                                                                     src->getFrameOffsetB(), src->getRotationOrder());
            else if (a)
                c = std::make_unique<btGeneric6DofSpring2Constraint>(*a, src->getFrameOffsetA(),
                                                                     src->getRotationOrder());
            else
                continue;
            *c->getTranslationalLimitMotor() = *src->getTranslationalLimitMotor();
            for (int k = 0; k < 3; ++k)
                *c->getRotationalLimitMotor(k) = *src->getRotationalLimitMotor(k);
            world.addConstraint(c.get(), true);
            constraints.push_back(std::move(c));
        }
        std::vector<Wheel*> found;
        for (const auto& root : scene.roots())
            collectWheels(*root, found);
        for (Wheel* w : found) {
            RigidBody* rb = w->attachedRigidBody();
            btRigidBody* src = rb ? bulletBody(*rb) : nullptr;
            auto it = src ? map.find(src) : map.end();
            btRigidBody* body = it == map.end() ? nullptr : btRigidBody::upcast(it->second);
            if (!body || body->isStaticOrKinematicObject()) continue;
            const Vector3 mount = w->transform().transformPoint(w->center);
            const float scale = w->transform().lossyScale().y;
            wheels.push_back({body, src->getWorldTransform().inverse() * toBt(mount),
                              (w->suspensionDistance + w->radius) * scale, w->radius * scale, w->spring, w->damper});
        }
    }

    ~RawWorld() {
        for (auto& c : constraints)
            world.removeConstraint(c.get());
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }

    void step() {
        for (const RawWheel& w : wheels) {
            if (!w.body->isActive()) continue;
            const btTransform& t = w.body->getWorldTransform();
            const btVector3 up = t.getBasis().getColumn(1);
            const btVector3 from = t * w.mount;
            const btVector3 to = from - up * w.length;
            WheelRay ray(from, to, w.body);
            world.rayTest(from, to, ray);
            if (!ray.hasHit()) continue;
            const float travel = w.length - w.radius;
            const float compression = travel - (ray.m_closestHitFraction * w.length - w.radius);
            const btVector3 rel = from - w.body->getCenterOfMassPosition();
            const float speed = static_cast<float>(w.body->getVelocityInLocalPoint(rel).dot(up));
            const float force = std::max(0.0f, w.spring * compression - w.damper * speed);
            w.body->applyForce(up * force, rel);
        }
        world.stepSimulation(kStep, 0, kStep);
    }
};

/// The crane yard after kPlayedSeconds of the minute, kept for both benchmarks.
struct Played {
    Engine engine;
    bench::MinuteOfPlay play;
    Played() {
        engine.setScene(loadOrDie());
        play.playTo(engine, kPlayedSeconds);
        Input::reset();
    }
};

/// The engine's physics world stepping the played yard: field and pose sync, wheels, joints,
/// the solver, pose write-back and trigger dispatch.
void BM_EngineStep(benchmark::State& state) {
    Played p;
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) {
        state.SkipWithError("no physics world");
        return;
    }
    for (auto _ : state)
        w->step(p.engine.scene(), kStep);
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

int g_rawBodies = 0, g_rawStatics = 0, g_rawJoints = 0, g_rawWheels = 0;

/// The same world, built from the played yard, stepped by Bullet alone.
void BM_RawBulletStep(benchmark::State& state) {
    Played p;
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) {
        state.SkipWithError("no physics world");
        return;
    }
    RawWorld raw(*w, p.engine.scene());
    g_rawBodies = raw.bodies;
    g_rawStatics = raw.statics;
    g_rawJoints = static_cast<int>(raw.constraints.size());
    g_rawWheels = static_cast<int>(raw.wheels.size());
    for (auto _ : state)
        raw.step();
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond)->Iterations(500)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    bench::takeLevelArgument(argc, argv, g_level);
    if (!bench::levelFileExists(g_level, "bench_raw_bullet")) return 1;
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;
    const double engine = collector.seconds("BM_EngineStep");
    const double raw = collector.seconds("BM_RawBulletStep");
    std::printf("name,bodies,static_objects,joints,wheels,engine_step_us,raw_bullet_step_us,engine_over_raw\n");
    std::printf("physics_overhead,%d,%d,%d,%d,%.2f,%.2f,%.3f\n", g_rawBodies, g_rawStatics, g_rawJoints, g_rawWheels,
                engine * 1e6, raw * 1e6, engine / raw);
    return 0;
}
