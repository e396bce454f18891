// Closed-form ray tests of boxes, spheres and capsules against Bullet's own convex cast (the
// cast the ray queries run, and the wheels were tuned on), and the skip of that cast they allow.
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/ShapeRay.h"
#include "tests/physics/PhysicsFixture.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

using namespace sw;
using namespace sw::physics_detail;

namespace {

// How far the closed form may differ from Bullet's cast on any shape: the cast stops once
// within 1 mm of a curved surface and its normals there wander.
constexpr btScalar kCastDistance = 2e-3f;
constexpr btScalar kCastNormal = 0.05f;

// Bullet's answer for one shape, as the queries asked for it before: the GJK cast.
struct BulletRay : btCollisionWorld::RayResultCallback {
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    int child = -1;
    BulletRay() { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        fraction = m_closestHitFraction = r.m_hitFraction;
        normal = r.m_hitNormalLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        m_collisionObject = r.m_collisionObject;
        return fraction;
    }
};

BulletRay bulletRay(btCollisionObject& o, const btVector3& from, const btVector3& to) {
    BulletRay r;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &o, o.getCollisionShape(),
                                    o.getWorldTransform(), r);
    return r;
}

// How far `p` is from the shape's surface by Bullet's own distance test (negative inside).
btScalar surfaceDistance(const btConvexShape& shape, const btTransform& pose, const btVector3& p) {
    btSphereShape point(0);
    point.setMargin(0);
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(&point, &shape, &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = btTransform(btQuaternion::getIdentity(), p);
    in.m_transformB = pose;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_hasResult ? out.m_distance : btScalar(-1);
}

std::unique_ptr<btConvexShape> engineShape(int kind, Vector3 size, float radius, float height, int direction,
                                           Vector3 scale) {
    ShapeParams p;
    p.kind = kind;
    p.size = size;
    p.radius = radius;
    p.height = height;
    p.direction = direction;
    p.scale = scale;
    std::unique_ptr<btConvexShape> out;
    float volume = 0;
    std::string why;
    EXPECT_TRUE(buildShape(p, out, volume, why)) << why;
    return out;
}

// Shapes as the colliders build them (margins included): a 2 × 1 × 4 box (4 cm margin, so its
// edges are rounded by 4 cm), the same box scaled and turned, a sphere, and capsules along y
// and x.
struct EngineShapes {
    struct Shape {
        const char* name;
        std::unique_ptr<btConvexShape> shape;
        btTransform pose;
    };
    const btTransform turned{btQuaternion(btVector3(0.3f, 1, 0.2f).normalized(), 0.7f), btVector3(3, 1, -2)};
    const btTransform still = btTransform::getIdentity();
    Shape list[5] = {
        {"box", engineShape(0, {2, 1, 4}, 0, 0, 1, {1, 1, 1}), still},
        {"scaled turned box", engineShape(0, {2, 1, 4}, 0, 0, 1, {0.5f, 2, 1}), turned},
        {"sphere", engineShape(1, {}, 0.5f, 0, 1, {1.4f, 1, 1}), turned},
        {"capsule y", engineShape(2, {}, 0.3f, 1.6f, 1, {1, 1, 1}), still},
        {"capsule x", engineShape(2, {}, 0.3f, 1.6f, 0, {1, 1, 1}), turned},
    };
};

} // namespace

TEST(ShapeRay, MatchesBulletsConvexCastOnEveryEngineShape) {
    EngineShapes shapes;
    // Rays in each shape's own frame.
    struct Case {
        int shape;
        const char* what;
        btVector3 from, to;
        bool hits;
    };
    const Case cases[] = {
        {0, "down onto the top", {0.3f, 2, 0.5f}, {0.3f, -2, 0.5f}, true},
        {0, "slanted onto a side", {-3, 0.2f, 0}, {0, -0.1f, 1}, true},
        {0, "down onto the rounded edge, 2 cm in", {0.98f, 2, 0}, {0.98f, -2, 0}, true},
        {0, "into the rounded corner", {2, 1.5f, 3}, {0, -0.5f, 1}, true},
        {0, "down just beside it", {1.005f, 2, 0}, {1.005f, -2, 0}, false},
        {0, "through the square corner, outside the rounding", {1.2f, 0.3f, 1.79f}, {0.79f, 0.3f, 2.2f}, false},
        {0, "stopping short", {0, 2, 0}, {0, 0.6f, 0}, false},
        {0, "pointing away", {0, 2, 0}, {0, 4, 0}, false},
        {0, "from inside the margin, going in", {0, 0.48f, 0}, {0, -2, 0}, true},
        {0, "from the surface, going out", {0, 0.5f, 0}, {0, 2, 0}, false},
        {0, "from deep inside", {0.2f, 0, 0.2f}, {3, 0, 0.2f}, false},
        {1, "down onto the top", {0.1f, 3, 0.5f}, {0.1f, -3, 0.5f}, true},
        {1, "along the long side", {-2, 0.3f, 2.5f}, {0, 0.3f, -0.5f}, true},
        {1, "onto the rounded edge", {0.49f, 3, 0}, {0.49f, -3, 0}, true},
        {1, "beside the scaled side", {0.52f, 3, 0}, {0.52f, -3, 0}, false},
        {2, "head on", {3, 0.1f, 0.2f}, {-3, 0.1f, 0.2f}, true},
        {2, "slanted", {-2, 2, 1}, {0.3f, -0.5f, 0}, true},
        {2, "passing outside the scaled radius", {-2, 0.72f, 0}, {2, 0.72f, 0}, false},
        {2, "from inside the sphere", {0.1f, 0, 0}, {3, 0, 0}, false},
        {3, "onto the side", {2, 0.2f, 0.1f}, {-2, 0.2f, 0.1f}, true},
        {3, "onto the top cap", {0.1f, 3, 0}, {0.1f, -3, 0}, true},
        {3, "down beside the cap", {0.31f, 3, 0}, {0.31f, -3, 0}, false},
        {3, "along the axis from inside", {0, 0.2f, 0}, {0, 3, 0}, false},
        {4, "onto the end cap along the axis", {3, 0, 0}, {-3, 0, 0}, true},
        {4, "slanted onto the side", {0.5f, 2, 1}, {-0.2f, -1, -0.5f}, true},
    };
    for (const Case& c : cases) {
        EngineShapes::Shape& s = shapes.list[c.shape];
        const std::string what = std::string(s.name) + ": " + c.what;
        btCollisionObject object;
        object.setCollisionShape(s.shape.get());
        object.setWorldTransform(s.pose);
        const btVector3 from = s.pose * c.from, to = s.pose * c.to;
        const BulletRay want = bulletRay(object, from, to);
        btScalar fraction = -1;
        btVector3 normal;
        const bool hit = rayConvex(*s.shape, s.pose, from, to, fraction, normal);
        ASSERT_EQ(want.m_collisionObject != nullptr, c.hits) << what << " (Bullet)";
        ASSERT_EQ(hit, c.hits) << what;
        if (!hit) continue;
        const btScalar length = (to - from).length();
        // Bullet's cast stops once within 1 mm of the surface; the closed form lands on it.
        EXPECT_NEAR(fraction * length, want.fraction * length, kCastDistance) << what;
        EXPECT_LT((normal - want.normal).length(), kCastNormal) << what;
        EXPECT_NEAR(normal.length(), 1, 1e-5f) << what;
        if (fraction > 0) {
            EXPECT_NEAR(surfaceDistance(*s.shape, s.pose, from.lerp(to, fraction)), 0, 1e-4f) << what;
        }
    }
}

TEST(ShapeRay, FlatFacesAreHitExactlyWhereBulletHitsThem) {
    // Wheels rest on flat faces: there the closed form and the cast agree to rounding.
    auto box = engineShape(0, {40, 1, 40}, 0, 0, 1, {1, 1, 1});
    const btTransform pose(btQuaternion(btVector3(1, 0, 0.4f).normalized(), 0.05f), btVector3(1, -0.5f, 2));
    btCollisionObject object;
    object.setCollisionShape(box.get());
    object.setWorldTransform(pose);
    for (const float x : {-15.0f, -3.3f, 0.0f, 7.7f, 19.9f}) {
        const btVector3 from = pose * btVector3(x, 1.2f, x * 0.5f), to = pose * btVector3(x, -0.9f, x * 0.5f);
        const BulletRay want = bulletRay(object, from, to);
        btScalar fraction = -1;
        btVector3 normal;
        ASSERT_TRUE(rayConvex(*box, pose, from, to, fraction, normal)) << x;
        ASSERT_NE(want.m_collisionObject, nullptr) << x;
        const btScalar length = (to - from).length();
        EXPECT_NEAR(fraction * length, 0.7f, 1e-5f) << x;
        EXPECT_NEAR(fraction * length, want.fraction * length, 1e-5f) << x;
        EXPECT_LT((normal - want.normal).length(), 1e-4f) << x; // Bullet's own noise
        EXPECT_LT((normal - pose.getBasis().getColumn(1)).length(), 1e-6f) << x;
    }
}

TEST(Raycast, CompoundChildrenAreHitAsBulletHitsThemAndTheIgnoredBodyIsPassed) {
    test::PhysicsScene s;
    s.ground(0);
    // A kinematic body of three parts, turned and scaled: a box, a sphere and a capsule.
    SceneObject* b = s.scene().createObject("Rig");
    b->transform().setPosition({0, 2, 0});
    b->transform().setRotation(Quaternion::euler(10, 30, 0));
    b->transform().setLocalScale({1.5f, 1, 1});
    RigidBody* rb = b->addComponent<RigidBody>();
    rb->isKinematic = true;
    auto* deck = b->addComponent<BoxCollider>();
    deck->size = {2, 0.4f, 1};
    SceneObject* ball = s.scene().createObject("Ball", b);
    ball->transform().setLocalPosition({1.5f, 0.5f, 0});
    auto* sphere = ball->addComponent<SphereCollider>();
    sphere->radius = 0.3f;
    SceneObject* arm = s.scene().createObject("Arm", b);
    arm->transform().setLocalPosition({-1.2f, 0.6f, 0.2f});
    auto* capsule = arm->addComponent<CapsuleCollider>();
    capsule->radius = 0.2f;
    capsule->height = 1.2f;
    s.steps(1);
    btRigidBody* body = bulletBody(*rb);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->getCollisionShape()->isCompound());

    const Vector3 up{0, 1, 0}, across{0, 0, 1};
    const Vector3 ballAt = ball->transform().position(), armAt = arm->transform().position();
    struct Case {
        const char* what;
        Vector3 from, to;
        Collider* expect;
    };
    const Case cases[] = {
        {"down onto the deck", {0.2f, 5, 0.1f}, {0.2f, -1, 0.1f}, deck},
        {"down onto the ball", ballAt + up * 3, ballAt - up * 3, sphere},
        {"sideways into the arm", armAt - across * 4, armAt + across * 4, capsule},
        {"beside the parts, onto the ground", {-4, 5, 4}, {-4, -1, 4}, nullptr},
    };
    for (const Case& c : cases) {
        const btVector3 from = toBt(c.from), to = toBt(c.to);
        const BulletRay want = bulletRay(*body, from, to);
        const auto hit = s.world().raycast(c.from, c.to - c.from, (c.to - c.from).magnitude());
        ASSERT_TRUE(hit.has_value()) << c.what;
        const float length = (c.to - c.from).magnitude();
        if (!c.expect) {
            EXPECT_EQ(want.m_collisionObject, nullptr) << c.what;
            EXPECT_EQ(hit->rigidBody, nullptr) << c.what;
            EXPECT_NEAR(hit->point.y, 0, 1e-4f) << c.what;
            continue;
        }
        ASSERT_NE(want.m_collisionObject, nullptr) << c.what;
        EXPECT_EQ(hit->collider, c.expect) << c.what;
        EXPECT_EQ(hit->rigidBody, rb) << c.what;
        EXPECT_EQ(PhysicsWorldAccess::slot(*hit->collider)->childIndex, want.child) << c.what;
        EXPECT_NEAR(hit->distance, want.fraction * length, 2e-3f) << c.what;
        EXPECT_LT(Vector3::distance(hit->normal, fromBt(want.normal)), 0.05f) << c.what;

        // The wheels' query skips its own body and finds the ground below.
        if (c.to.y > 0) continue;
        BulletHit past;
        ASSERT_TRUE(raycastIgnoring(s.world(), c.from, c.to, rb, past)) << c.what;
        EXPECT_EQ(past.rigidBody, nullptr) << c.what;
        EXPECT_NEAR(past.point.y, 0, 1e-4f) << c.what;
    }
}

TEST(Raycast, FindsWhatBulletsOwnRayTestFinds) {
    // A yard of turned boxes, spheres, capsules and hulls, and a body of three parts: the
    // queries' own walk must find what Bullet's rayTest finds, on the same collider, with the
    // closed form's answer for the primitives (as close to the cast's as a single shape's).
    test::PhysicsScene s;
    s.ground(0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-8, 8), size(0.2f, 2), turn(0, 90);
    for (int i = 0; i < 48; ++i) {
        SceneObject* o = s.scene().createObject("Prop");
        o->transform().setPosition({across(rng), size(rng) * 0.6f, across(rng)});
        o->transform().setRotation(Quaternion::euler(turn(rng), turn(rng), turn(rng)));
        switch (i % 4) {
        case 0:
            o->addComponent<BoxCollider>()->size = {size(rng), size(rng), size(rng)};
            break;
        case 1:
            o->addComponent<SphereCollider>()->radius = size(rng) * 0.5f;
            break;
        case 2: {
            auto* c = o->addComponent<CapsuleCollider>();
            c->radius = size(rng) * 0.3f;
            c->height = size(rng) * 1.5f;
            break;
        }
        default:
            o->addComponent<MeshCollider>()->mesh = "cylinder";
            break;
        }
    }
    SceneObject* rig = s.scene().createObject("Rig");
    rig->transform().setPosition({1, 1.5f, -2});
    rig->transform().setRotation(Quaternion::euler(0, 25, 5));
    rig->addComponent<RigidBody>()->isKinematic = true;
    rig->addComponent<BoxCollider>()->size = {3, 0.4f, 1.2f};
    SceneObject* ball = s.scene().createObject("Ball", rig);
    ball->transform().setLocalPosition({1.2f, 0.6f, 0});
    ball->addComponent<SphereCollider>()->radius = 0.4f;
    SceneObject* post = s.scene().createObject("Post", rig);
    post->transform().setLocalPosition({-1.2f, 0.8f, 0});
    post->addComponent<CapsuleCollider>()->height = 1.5f;
    s.steps(2);

    std::uniform_real_distribution<float> high(0.5f, 6), lean(-1, 1);
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        const Vector3 from{across(rng), high(rng), across(rng)};
        const Vector3 dir{lean(rng), -1, lean(rng)};
        const float length = 12;
        const auto hit = s.world().raycast(from, dir, length);
        const btVector3 bFrom = toBt(from), bTo = toBt(from + dir.normalized() * length);
        btCollisionWorld::ClosestRayResultCallback want(bFrom, bTo);
        want.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        dynamicsWorld(s.world()).rayTest(bFrom, bTo, want);
        ASSERT_EQ(hit.has_value(), want.hasHit()) << i;
        if (!hit) continue;
        ++hits;
        // The cast stops a little short of the surface: measured across it (along the normal),
        // as the shape tests measure it; along a grazing ray the same gap is much longer.
        const float facing = std::fabs(Vector3::dot(hit->normal, dir.normalized()));
        EXPECT_NEAR(hit->distance * facing, want.m_closestHitFraction * length * facing, kCastDistance) << i;
        const ColliderSlot* slot = PhysicsWorldAccess::slot(*hit->collider);
        const btCollisionObject* object =
            slot->owner ? static_cast<btCollisionObject*>(slot->owner->body.get()) : slot->object.get();
        EXPECT_EQ(object, want.m_collisionObject) << i;
        EXPECT_LT(Vector3::distance(hit->normal, fromBt(want.m_hitNormalWorld)), kCastNormal) << i;
    }
    EXPECT_GT(hits, 500);
}
