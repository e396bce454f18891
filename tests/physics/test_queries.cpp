// Ray casts and overlap queries: what they hit, what they skip, what they report.
#include "tests/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace sw;
using sw::test::PhysicsScene;

namespace {

/// Along +x from the origin: a static wall at x 3 (layer 2), a trigger at x 5, a body at x 8
/// whose child collider sits at x 10.
struct Row : PhysicsScene {
    Collider* wall;
    Collider* trigger;
    Collider* bodyBox;
    Collider* bodyPart;
    RigidBody* body;

    Row() {
        SceneObject* w = scene().createObject("Wall");
        w->transform().setPosition({3, 0, 0});
        wall = w->addComponent<BoxCollider>();
        wall->layer = 2;
        SceneObject* t = scene().createObject("Zone");
        t->transform().setPosition({5, 0, 0});
        trigger = t->addComponent<SphereCollider>();
        trigger->isTrigger = true;
        SceneObject* b = scene().createObject("Body");
        b->transform().setPosition({8, 0, 0});
        body = b->addComponent<RigidBody>();
        body->isKinematic = true;
        bodyBox = b->addComponent<BoxCollider>();
        SceneObject* part = scene().createObject("Part", b);
        part->transform().setLocalPosition({2, 0, 0});
        bodyPart = part->addComponent<BoxCollider>();
    }
};

} // namespace

TEST(Raycast, ClosestHitHonoursLayersTriggersAndDistance) {
    Row s; // no step yet: queries see what was placed this frame
    const Vector3 o{0, 0, 0}, dir{1, 0, 0};
    const float inf = std::numeric_limits<float>::infinity();
    const std::uint32_t notWall = kAllLayers & ~(1u << 2);
    struct Case {
        const char* what;
        float maxDistance;
        std::uint32_t mask;
        bool triggers;
        Collider* expect;
        float distance;
    };
    const Case cases[] = {
        {"nearest", inf, kAllLayers, false, s.wall, 2.5f},
        {"wall masked out, trigger skipped", inf, notWall, false, s.bodyBox, 7.5f},
        {"triggers asked for", inf, notWall, true, s.trigger, 4.5f},
        {"too short", 2.4f, kAllLayers, false, nullptr, 0},
        {"only layer 5", inf, 1u << 5, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        auto hit = s.world().raycast(o, dir, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(hit.has_value(), c.expect != nullptr) << c.what;
        if (!hit) continue;
        EXPECT_EQ(hit->collider, c.expect) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(hit->point.x, c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(hit->normal.x, -1, 1e-4f) << c.what;
        EXPECT_EQ(hit->rigidBody, c.expect == s.bodyBox ? s.body : nullptr) << c.what;
    }
    // A zero or broken direction finds nothing, without tripping anything.
    EXPECT_FALSE(s.world().raycast(o, {0, 0, 0}).has_value());
    EXPECT_FALSE(s.world().raycast(o, {NAN, 0, 0}).has_value());
    // The free function asks the current engine's world.
    EXPECT_EQ(Physics::raycast(o, dir)->collider, s.wall);
}

TEST(Raycast, BoxesAreHitOnTheirFacesTurnedAndScaled) {
    PhysicsScene s;
    // 4 × 1 × 2 m, scaled 2 in y, turned 90° about y: x from 1 to 3, y from 0 to 2, z from −5 to −1.
    SceneObject* b = s.scene().createObject("Box");
    b->transform().setPosition({2, 1, -3});
    b->transform().setRotation(Quaternion::euler(0, 90, 0));
    b->transform().setLocalScale({1, 2, 1});
    Collider* box = b->addComponent<BoxCollider>();
    static_cast<BoxCollider*>(box)->size = {4, 1, 2};
    s.steps(1);
    struct Case {
        const char* what;
        Vector3 origin, dir;
        bool hits;
        float distance;
        Vector3 normal;
    };
    const Case cases[] = {
        {"down onto the top", {2.5f, 5, -4.7f}, {0, -1, 0}, true, 3, {0, 1, 0}},
        {"along +x onto the side", {-5, 1.2f, -2}, {1, 0, 0}, true, 6, {-1, 0, 0}},
        {"slanted onto the top", {0.5f, 3.5f, -3}, {0.6f, -0.8f, 0}, true, 1.875f, {0, 1, 0}},
        {"along −z onto the end", {2, 0.5f, 4}, {0, 0, -1}, true, 5, {0, 0, 1}},
        {"just beside it", {3.01f, 5, -3}, {0, -1, 0}, false, 0, {}},
        {"pointing away", {2, 5, -3}, {0, 1, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        auto hit = s.world().raycast(c.origin, c.dir, 100);
        ASSERT_EQ(hit.has_value(), c.hits) << c.what;
        if (!hit) continue;
        EXPECT_EQ(hit->collider, box) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.what;
        const Vector3 at = c.origin + c.dir.normalized() * c.distance;
        EXPECT_NEAR(Vector3::distance(hit->point, at), 0, 1e-4f) << c.what;
        EXPECT_NEAR(Vector3::distance(hit->normal, c.normal), 0, 1e-4f) << c.what;
    }
}

TEST(Raycast, AllHitsComeNearestFirstOncePerCollider) {
    Row s;
    s.steps(1);
    std::vector<RaycastHit> hits;
    ASSERT_EQ(s.world().raycastAll({0, 0, 0}, {1, 0, 0}, 100, hits, kAllLayers, true), 4u);
    EXPECT_EQ(hits[0].collider, s.wall);
    EXPECT_EQ(hits[1].collider, s.trigger);
    EXPECT_EQ(hits[2].collider, s.bodyBox);
    EXPECT_EQ(hits[3].collider, s.bodyPart); // a compound part is reported as itself
    EXPECT_EQ(hits[3].rigidBody, s.body);
    EXPECT_NEAR(hits[3].distance, 9.5f, 1e-4f);
    // Moved bodies are found where they went; the vector is reused.
    s.body->object().transform().setPosition({8, 5, 0});
    s.steps(1);
    EXPECT_EQ(s.world().raycastAll({0, 0, 0}, {1, 0, 0}, 100, hits), 1u);
    EXPECT_EQ(hits[0].collider, s.wall);
}

TEST(SphereCast, SweptSphereMeetsWhatARayWouldMissNearestFirst) {
    Row s;
    s.steps(1);
    std::vector<RaycastHit> hits;
    // The centre stops half a metre (the radius) short of each face.
    ASSERT_EQ(s.world().sphereCastAll({0, 0, 0}, 0.5f, {1, 0, 0}, 100, hits, kAllLayers, true), 4u);
    EXPECT_EQ(hits[0].collider, s.wall);
    EXPECT_NEAR(hits[0].distance, 2.0f, 0.05f);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
    EXPECT_NEAR(hits[0].point.x, 2.5f, 0.05f);
    EXPECT_EQ(hits[1].collider, s.trigger);
    EXPECT_NEAR(hits[1].distance, 4.0f, 0.05f);
    EXPECT_EQ(hits[2].collider, s.bodyBox);
    EXPECT_EQ(hits[2].rigidBody, s.body);
    EXPECT_EQ(hits[3].collider, s.bodyPart);
    EXPECT_NEAR(hits[3].distance, 9.0f, 0.05f);
    // Triggers only when asked; the sweep's length and layers bound it as a ray's do.
    EXPECT_EQ(s.world().sphereCastAll({0, 0, 0}, 0.5f, {1, 0, 0}, 100, hits), 3u);
    EXPECT_EQ(s.world().sphereCastAll({0, 0, 0}, 0.5f, {1, 0, 0}, 1.9f, hits), 0u);
    EXPECT_EQ(s.world().sphereCastAll({0, 0, 0}, 0.5f, {1, 0, 0}, 100, hits, kAllLayers & ~(1u << 2)), 2u);
    // Passing 0.9 m above the wall's centre line a ray misses its top edge; the sphere does not.
    EXPECT_EQ(s.world().raycastAll({0, 0.9f, 0}, {1, 0, 0}, 2.9f, hits), 0u);
    EXPECT_EQ(s.world().sphereCastAll({0, 0.9f, 0}, 0.5f, {1, 0, 0}, 2.9f, hits), 1u);
    EXPECT_EQ(s.world().sphereCastAll({0, 1.1f, 0}, 0.5f, {1, 0, 0}, 2.9f, hits), 0u);
    // Broken input finds nothing and leaves the vector empty.
    for (const float r : {0.0f, -1.0f, NAN})
        EXPECT_EQ(s.world().sphereCastAll({0, 0, 0}, r, {1, 0, 0}, 100, hits), 0u) << r;
    EXPECT_EQ(s.world().sphereCastAll({0, 0, 0}, 0.5f, {0, 0, 0}, 100, hits), 0u);
    EXPECT_EQ(s.world().sphereCastAll({NAN, 0, 0}, 0.5f, {1, 0, 0}, 100, hits), 0u);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(Physics::sphereCastAll({0, 0, 0}, 0.5f, {1, 0, 0}, 100, hits), 3u);
}

TEST(OverlapQueries, FindExactOverlapsNotBoundingBoxes) {
    Row s;
    s.steps(1);
    std::vector<Collider*> found;
    // A sphere by the wall's corner: inside its bounding box, outside the box itself.
    EXPECT_EQ(s.world().overlapSphere({3.9f, 0.9f, 0.9f}, 0.3f, found), 0u);
    EXPECT_EQ(s.world().overlapSphere({3.6f, 0, 0}, 0.3f, found), 1u);
    EXPECT_EQ(found[0], s.wall);
    // A long box over the whole row, with and without the trigger, then masked.
    const Vector3 half{6, 0.2f, 0.2f};
    EXPECT_EQ(s.world().overlapBox({6, 0, 0}, half, Quaternion::identity(), found), 3u);
    EXPECT_EQ(s.world().overlapBox({6, 0, 0}, half, Quaternion::identity(), found, kAllLayers, true), 4u);
    EXPECT_EQ(std::count(found.begin(), found.end(), s.trigger), 1);
    EXPECT_EQ(s.world().overlapBox({6, 0, 0}, half, Quaternion::identity(), found, 1u << 2), 1u);
    // Turned a quarter about y, the box lies across the row and meets only the body at x 8.
    EXPECT_EQ(s.world().overlapBox({8, 0, 0}, half, Quaternion::euler(0, 90, 0), found), 1u);
    EXPECT_EQ(found[0], s.bodyBox);
    // Bad sizes find nothing.
    EXPECT_EQ(s.world().overlapSphere({3, 0, 0}, -1, found), 0u);
    EXPECT_EQ(s.world().overlapBox({3, 0, 0}, {0, 1, 1}, Quaternion::identity(), found), 0u);
}
