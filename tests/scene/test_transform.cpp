// Transform maths through parent chains, and the scene-object tree: parenting, finding, activation.
// Quarter turns used in the hand-checked values (left-handed, y up):
//   yaw +90:   (x, y, z) -> (z, y, -x)     yaw -90:  (x, y, z) -> (-z, y, x)
//   pitch +90: (x, y, z) -> (x, -z, y)     roll +90: (x, y, z) -> (-y, x, z)
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace sw;

namespace {

// NaN compares unequal even to itself, so a component that let it through could not pass an exact
// comparison against the saved pose.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

::testing::AssertionResult near(const Vector3& actual, const Vector3& expected, float tol = 1e-4f) {
    // The default tolerance suits hand-computed positions and scales. Angles read back through a
    // quaternion pick up more rounding, so those checks pass a looser 1e-3.
    return sw::test::nearVec(actual, expected, tol);
}

::testing::AssertionResult same(const Quaternion& actual, const Quaternion& expected, float degrees = 1e-2f) {
    return sw::test::sameRot(actual, expected, degrees);
}

::testing::AssertionResult identical(const Transform& t, const Vector3& pos, const Quaternion& rot,
                                     const Vector3& scale) {
    // The comparison is exact on purpose: a refused setter must leave the stored values untouched,
    // and a tolerance would hide a pose that was converted and written back with slight rounding.
    if (t.localPosition() == pos && t.localRotation() == rot && t.localScale() == scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the local pose changed";
}

// An aggregate whose defaults form the identity pose, so a table row can stop early: {{1, 2, 3}}
// sets only the position, and {{}, {}, {2, 2, 2}} only the scale.
struct Pose {
    Vector3 pos{};
    Vector3 euler{};
    // Defaults to one rather than zero. A zero scale would collapse everything below the object
    // onto one point, and world positions could no longer be converted back to local ones.
    Vector3 scale{1, 1, 1};
};

// GoogleTest builds a new fixture for each test, so no objects carry over between tests. The
// aliases below give each topic its own suite name while sharing this one class. Inside a single
// test the scene does fill up, which is why most of the table-driven loops destroy their objects
// after each row.
struct SceneTest : ::testing::Test {
    // The free functions findObject and findWithTag take no scene argument, yet the tests expect
    // them to answer from this engine's scene.
    Engine engine;

    SceneObject* make(const char* name, SceneObject* parent = nullptr, const Pose& p = {}) {
        // The pose goes in through the local setters, so with a parent given it is relative to
        // that parent and not to the world. The returned pointer is a plain one; the tests never
        // delete it and remove objects through the scene instead.
        SceneObject* o = engine.scene().createObject(name, parent);
        o->transform().setLocalPosition(p.pos);
        o->transform().setLocalEulerAngles(p.euler);
        o->transform().setLocalScale(p.scale);
        return o;
    }
};

using TransformChain = SceneTest;
using TransformSpaces = SceneTest;
using TransformMotion = SceneTest;
using TransformLookAt = SceneTest;
using TransformNonFinite = SceneTest;
using Reparent = SceneTest;
using FindObjects = SceneTest;
using Activation = SceneTest;

} // namespace

// ---- local vs world through a chain ---------------------------------------------------------

TEST_F(TransformChain, WorldPoseComposesParentsFirst) {
    // The three poses are local inputs and the last four vectors are the expected world results.
    // The mid object's position is checked as well, so a failure shows at which level the chain
    // went wrong.
    struct Case {
        const char* what;
        Pose root, mid, leaf;
        Vector3 midWorld, leafWorld, leafEuler, leafScale;
    };
    const Case cases[] = {
        {"translations add", {{1, 2, 3}}, {{0, 1, 0}}, {{0, 0, 2}}, {1, 3, 3}, {1, 3, 5}, {0, 0, 0}, {1, 1, 1}},
        // Mid: (10,0,0) + yaw90(0,0,2) = (12,0,0); leaf adds yaw90(1,0,0) = (0,0,-1).
        {"a yawed root turns the offsets below it",
         {{10, 0, 0}, {0, 90, 0}},
         {{0, 0, 2}},
         {{1, 0, 0}},
         {12, 0, 0},
         {12, 0, -1},
         {0, 90, 0},
         {1, 1, 1}},
        // Leaf offset (0,1,0) scaled by mid (y 3) and root (2): (2,0,0) + (0,6,0).
        {"scales multiply down the chain",
         {{}, {}, {2, 2, 2}},
         {{1, 0, 0}, {}, {1, 3, 1}},
         {{0, 1, 0}},
         {2, 0, 0},
         {2, 6, 0},
         {0, 0, 0},
         {2, 6, 2}},
        // Mid: (0,1,0) + yaw90(2·(0,0,1)) = (2,1,0); leaf: roll90(1,0,0) = (0,1,0), ·2, yaw90 -> (0,2,0).
        {"yawed, scaled root over a rolled mid",
         {{0, 1, 0}, {0, 90, 0}, {2, 2, 2}},
         {{0, 0, 1}, {0, 0, 90}},
         {{1, 0, 0}},
         {2, 1, 0},
         {2, 3, 0},
         {0, 90, 90},
         {2, 2, 2}},
        // Leaf: pitch30(0,0,2) = (0,-1,1.732051), yaw90 -> (1.732051,-1,0), plus mid (0,2,0).
        {"parent yaw applies after child pitch",
         {{}, {0, 90, 0}},
         {{0, 2, 0}, {30, 0, 0}, {2, 2, 2}},
         {{0, 0, 1}},
         {0, 2, 0},
         {1.732051f, 1, 0},
         {30, 90, 0},
         {2, 2, 2}},
        // Mid: (0,0,5) + yaw-90(0,0,2) = (-2,0,5); leaf: yaw-90(3·(1,0,0)) = (0,0,3).
        {"a negative yaw reads back in [0, 360)",
         {{0, 0, 5}, {0, -90, 0}},
         {{0, 0, 2}, {}, {3, 1, 1}},
         {{1, 0, 0}},
         {-2, 0, 5},
         {-2, 0, 8},
         {0, 270, 0},
         {3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* root = make("Root", nullptr, c.root);
        SceneObject* mid = make("Mid", root, c.mid);
        SceneObject* leaf = make("Leaf", mid, c.leaf);
        const Transform& t = leaf->transform();
        EXPECT_TRUE(near(mid->transform().position(), c.midWorld));
        EXPECT_TRUE(near(t.position(), c.leafWorld));
        // One rotation has many Euler spellings, so it is checked twice: as a rotation, and then
        // as the exact angles eulerAngles() should report. In the last row a yaw of -90 and one of
        // 270 are the same turn, but only 270 is accepted as the reading.
        EXPECT_TRUE(same(t.rotation(), Quaternion::euler(c.leafEuler)));
        EXPECT_TRUE(near(t.eulerAngles(), c.leafEuler, 1e-3f));
        EXPECT_TRUE(near(t.lossyScale(), c.leafScale));
        // World values are derived; the stored local pose is what was set.
        EXPECT_EQ(t.localPosition(), c.leaf.pos);
        // Position and scale are stored as given and can be compared exactly. The angles went into
        // a quaternion and came out again, so they need a tolerance.
        EXPECT_TRUE(near(t.localEulerAngles(), c.leaf.euler, 1e-3f));
        EXPECT_EQ(t.localScale(), c.leaf.scale);
        // Removal takes two calls, destroy() and then processDestroys(). Running both here clears
        // the row's objects before the next row creates new ones under the same names.
        engine.scene().destroy(root);
        engine.scene().processDestroys();
    }
}

TEST_F(TransformChain, WorldSettersOnChildOfRotatedScaledParent) {
    // (4,-1,7) - (1,2,3) = (3,-3,4); yaw-90 -> (-4,-3,3); / (2,1,0.5) -> (-2,-3,6).
    SceneObject* parent = make("P", nullptr, {{1, 2, 3}, {0, 90, 0}, {2, 1, 0.5f}});
    SceneObject* child = make("C", parent);
    Transform& t = child->transform();
    // The setter has to undo the parent in reverse order: offset, then rotation, then scale.
    // Dividing by the scale before turning back would give (3,-3,4) / (2,1,0.5) = (1.5,-3,8) and
    // then (-8,-3,1.5), which is why the parent's scale differs on every axis.
    t.setPosition({4, -1, 7});
    EXPECT_TRUE(near(t.localPosition(), {-2, -3, 6}));
    EXPECT_TRUE(near(t.position(), {4, -1, 7}));
    // World yaw 30 under a parent yaw of 90 is a local yaw of -60.
    t.setEulerAngles({0, 30, 0});
    // 30 - 90 = -60, which is reported as 300 because angles read back in [0, 360).
    EXPECT_TRUE(near(t.localEulerAngles(), {0, 300, 0}, 1e-3f));
    EXPECT_TRUE(near(t.eulerAngles(), {0, 30, 0}, 1e-3f));
    // Scale is not touched by either setter.
    EXPECT_EQ(t.localScale(), Vector3::one());
}

TEST_F(TransformChain, WorldSettersRoundTrip) {
    struct Case {
        const char* what;
        // Ordered from the outermost ancestor inwards. An empty list leaves the leaf directly
        // under the identity Root, where local and world values coincide.
        std::vector<Pose> ancestors;
    };
    const Case cases[] = {
        {"root object", {}},
        {"yawed, non-uniformly scaled parent", {{{1, 2, 3}, {0, 90, 0}, {2, 1, 0.5f}}}},
        {"mirrored parent", {{{-3, 0, 1}, {15, 0, 40}, {-1, 2, 1}}}},
        {"two rotated, scaled ancestors", {{{5, 0, 0}, {0, 45, 0}, {2, 2, 2}}, {{0, 1, 2}, {20, 10, 0}, {0.5f, 3, 1}}}},
    };
    const Vector3 worldPos{4, -1, 7};
    // The pitch of 10 stays well away from 90, where yaw and roll turn about the same axis and the
    // angles read back would no longer be unique.
    const Vector3 worldEuler{10, 20, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* root = make("Root");
        SceneObject* parent = root;
        // Each new object becomes the parent of the next, so the leaf ends up below the last pose
        // in the list.
        for (const Pose& p : c.ancestors)
            parent = make("A", parent, p);
        Transform& t = make("Leaf", parent)->transform();
        t.setPosition(worldPos);
        // The rotation is set after the position and both are read only afterwards, so the test
        // also fails if turning the object moves it.
        t.setEulerAngles(worldEuler);
        EXPECT_TRUE(near(t.position(), worldPos));
        EXPECT_TRUE(near(t.eulerAngles(), worldEuler, 1e-3f));
        engine.scene().destroy(root);
        engine.scene().processDestroys();
    }
}

// ---- points, directions, vectors --------------------------------------------------------------

TEST_F(TransformSpaces, PointsDirectionsAndVectors) {
    // Parent at (5,5,5), scale 2; child at local (1,0,0), yaw 90, scale (1,3,1).
    SceneObject* parent = make("P", nullptr, {{5, 5, 5}, {}, {2, 2, 2}});
    const Transform& t = make("C", parent, {{1, 0, 0}, {0, 90, 0}, {1, 3, 1}})->transform();

    struct Case {
        // The three results differ in what they apply: a point gets scale, rotation and position,
        // a direction gets rotation only, and a vector gets rotation and scale. For local (0,1,0)
        // the direction stays (0,1,0), while the vector grows to 1·3·2 = 6 and the point also
        // picks up the offsets.
        Vector3 local, point, direction, vector;
    };
    const Case cases[] = {
        // (0,1,0): scaled to (0,3,0), yaw leaves it, + (1,0,0), then ·2 + (5,5,5).
        {{0, 1, 0}, {7, 11, 5}, {0, 1, 0}, {0, 6, 0}},
        // (1,0,0): yaw -> (0,0,-1), + (1,0,0) = (1,0,-1), ·2 + (5,5,5).
        {{1, 0, 0}, {7, 5, 3}, {0, 0, -1}, {0, 0, -2}},
        // (0,0,0.5): yaw -> (0.5,0,0), + (1,0,0), ·2 + (5,5,5).
        {{0, 0, 0.5f}, {8, 5, 5}, {0.5f, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "local (" << c.local.x << ", " << c.local.y << ", " << c.local.z << ")");
        EXPECT_TRUE(near(t.transformPoint(c.local), c.point));
        EXPECT_TRUE(near(t.inverseTransformPoint(c.point), c.local));
        EXPECT_TRUE(near(t.transformDirection(c.local), c.direction));
        EXPECT_TRUE(near(t.inverseTransformDirection(c.direction), c.local));
        EXPECT_TRUE(near(t.transformVector(c.local), c.vector));
    }
    // The axes are the unit axes turned by the yaw of 90, so they keep length 1 in spite of the
    // scales: (0,0,1) -> (1,0,0) and (1,0,0) -> (0,0,-1).
    EXPECT_TRUE(near(t.forward(), {1, 0, 0}));
    EXPECT_TRUE(near(t.right(), {0, 0, -1}));
    EXPECT_TRUE(near(t.up(), {0, 1, 0}));
}

TEST_F(TransformSpaces, InverseTransformPointUndoesTransformPoint) {
    // A rotated child under a non-uniformly scaled parent gives a skewed mapping, which one world
    // position, rotation and scale cannot describe. No expected values are worked out by hand; the
    // two functions only have to cancel each other out.
    SceneObject* a = make("A", nullptr, {{3, -2, 8}, {35, 120, -15}, {1.5f, 0.5f, 2}});
    const Transform& t = make("B", a, {{-1, 4, 0.5f}, {-60, 10, 200}, {0.25f, 3, 1}})->transform();
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.25f, 11}, {100, -50, 3}};
    for (const Vector3& p : points) {
        // The tolerance is looser because the inverse divides by the scales: dividing by 0.25
        // makes any rounding error four times larger.
        EXPECT_TRUE(near(t.inverseTransformPoint(t.transformPoint(p)), p, 1e-3f));
        EXPECT_TRUE(near(t.transformPoint(t.inverseTransformPoint(p)), p, 1e-3f));
    }
}

TEST_F(TransformSpaces, TransformVectorIsIndependentOfPosition) {
    // Far from the origin a difference of two transformed points cancels away a small vector.
    SceneObject* parent = make("Far", nullptr, {{100000, 0, -100000}, {}, {2, 2, 2}});
    const Transform& t = make("C", parent, {{50000, 0, 0}})->transform();
    // The child stands at world x = 100000 + 2·50000 = 200000, where neighbouring floats are 1/64
    // = 0.015625 apart. Subtracting two transformed points there would give 0.015625 instead of
    // 0.02, far outside the 1e-6 allowed here.
    EXPECT_TRUE(near(t.transformVector({0.01f, 0, 0.005f}), {0.02f, 0, 0.01f}, 1e-6f));
}

// ---- translate, rotate, rotateAround ----------------------------------------------------------

TEST_F(TransformMotion, TranslateSelfUsesOwnAxesWorldUsesWorldAxes) {
    struct Case {
        const char* what;
        Vector3 delta;
        Space space;
        Vector3 expected;
    };
    // The child faces +x (parent yaw 90) and stands at world (1,0,0); the parent is scaled by 2,
    // which must not stretch the step.
    const Case cases[] = {
        {"forward in own axes is world +x", {0, 0, 1}, Space::Self, {2, 0, 0}},
        {"right in own axes is world -z", {3, 0, 0}, Space::Self, {1, 0, -3}},
        {"world forward stays world +z", {0, 0, 1}, Space::World, {1, 0, 1}},
        {"world up", {0, 2, 0}, Space::World, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = make("P", nullptr, {{}, {0, 90, 0}, {2, 2, 2}});
        Transform& t = make("C", parent)->transform();
        // This is a world position. Under the parent it is stored as yaw-90(1,0,0) / 2 =
        // (0,0,0.5).
        t.setPosition({1, 0, 0});
        // A Self step is turned by the object's world rotation but not scaled: (3,0,0) becomes
        // (0,0,-3), and (1,0,0) moves to (1,0,-3). If the parent's scale were applied as well, the
        // step would be 6 long.
        t.translate(c.delta, c.space);
        EXPECT_TRUE(near(t.position(), c.expected));
        engine.scene().destroy(parent);
        engine.scene().processDestroys();
    }
}

TEST_F(TransformMotion, RotateSelfVersusWorld) {
    // The child starts facing +x (parent yaw 90). Pitching 90 about its own right axis (world -z)
    // tips the nose to -y; about world +x the nose stays on +x and the top tips to +z.
    struct Case {
        const char* what;
        // Holding the turn as a callable lets the Euler and the axis-angle overloads share one set
        // of checks.
        std::function<void(Transform&)> turn;
        Vector3 forward, up;
    };
    const Case cases[] = {
        {"eulers, self",
         [](Transform& t) {
             // A Self turn acts before the parent's yaw. Forward goes (0,0,1) -> pitch (0,-1,0) ->
             // yaw (0,-1,0), and up goes (0,1,0) -> (0,0,1) -> (1,0,0).
             t.rotate(Vector3{90, 0, 0}, Space::Self);
         },
         {0, -1, 0},
         {1, 0, 0}},
        {"eulers, world",
         [](Transform& t) {
             // A World turn acts after the parent's yaw. Forward goes (0,0,1) -> yaw (1,0,0) ->
             // pitch (1,0,0), and up goes (0,1,0) -> (0,1,0) -> (0,0,1). The swapped order is the
             // whole difference from the Self case.
             t.rotate(Vector3{90, 0, 0}, Space::World);
         },
         {1, 0, 0},
         {0, 0, 1}},
        {"axis, self", [](Transform& t) { t.rotate(Vector3::right(), 90, Space::Self); }, {0, -1, 0}, {1, 0, 0}},
        {"axis, world", [](Transform& t) { t.rotate(Vector3::right(), 90, Space::World); }, {1, 0, 0}, {0, 0, 1}},
        {"world yaw adds to the parent's",
         [](Transform& t) { t.rotate(Vector3::up(), -90, Space::World); },
         {0, 0, 1},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = make("P", nullptr, {{2, 0, 0}, {0, 90, 0}, {1, 2, 3}});
        Transform& t = make("C", parent, {{0, 0, 1}})->transform();
        // World (5,0,0): the offset (0,0,1) is scaled by 3, yawed to (3,0,0) and added to (2,0,0).
        // Rotating in place must leave it there.
        const Vector3 before = t.position();
        c.turn(t);
        EXPECT_TRUE(near(t.forward(), c.forward));
        EXPECT_TRUE(near(t.up(), c.up));
        EXPECT_TRUE(near(t.position(), before));
        engine.scene().destroy(parent);
        engine.scene().processDestroys();
    }
}

TEST_F(TransformMotion, RotateAroundMovesAndTurns) {
    struct Case {
        const char* what;
        float parentScale;
        Vector3 start, point, axis;
        float degrees;
        Vector3 position, forward;
    };
    const Case cases[] = {
        {"+90 about +y through the origin", 1, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 90, {0, 0, -1}, {1, 0, 0}},
        // Offset (1,0,0) about (2,0,2) turns to yaw-90(1,0,0) = (0,0,1).
        {"-90 about +y through another point", 1, {3, 0, 2}, {2, 0, 2}, {0, 1, 0}, -90, {2, 0, 3}, {-1, 0, 0}},
        {"+90 about a long +x axis", 1, {0, 1, 0}, {0, 0, 0}, {5, 0, 0}, 90, {0, 0, 1}, {0, -1, 0}},
        {"a point on the axis only turns", 1, {0, 4, 0}, {0, 0, 0}, {0, 1, 0}, 90, {0, 4, 0}, {1, 0, 0}},
        {"works in world units under a scaled parent", 2, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 90, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float s = c.parentScale;
        // With s = 2 the start (1,0,0) is stored as local (0.5,0,0) and has to end at local
        // (0,0,-0.5). Orbiting in local units would go wrong here, but the rows with scale 1 would
        // not notice.
        SceneObject* parent = make("P", nullptr, {{}, {}, {s, s, s}});
        Transform& t = make("C", parent)->transform();
        t.setPosition(c.start);
        // The axis need not have unit length. With (5,0,0) the result is still a plain pitch of
        // 90, taking (0,1,0) to (0,0,1) without stretching it.
        t.rotateAround(c.point, c.axis, c.degrees);
        EXPECT_TRUE(near(t.position(), c.position));
        EXPECT_TRUE(near(t.forward(), c.forward));
        engine.scene().destroy(parent);
        engine.scene().processDestroys();
    }
}

// ---- lookAt -----------------------------------------------------------------------------------

TEST_F(TransformLookAt, PointsForwardAtTargetWithUpTowardWorldUp) {
    struct Case {
        const char* what;
        Vector3 from, target, worldUp;
        Vector3 forward, up, right;
    };
    // Each component of a unit vector at 45 degrees, about 0.7071. In the climbing row, up is
    // world up with its part along forward removed: (0,1,0) - h·(0,h,h) = (0,0.5,-0.5), normalised
    // to (0,h,-h).
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"along +x", {0, 0, 0}, {5, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"behind: right flips to -x", {0, 0, 0}, {0, 0, -3}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {"climbing 45 degrees", {1, 1, 1}, {1, 2, 2}, {0, 1, 0}, {0, h, h}, {0, h, -h}, {1, 0, 0}},
        // right = cross(up, forward) = cross(+x, +z) = -y.
        {"custom up", {0, 0, 0}, {0, 0, 5}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting pitch, yaw and roll are all non-zero, so lookAt must replace the old
        // rotation completely. Any roll left over would show up in up and right.
        Transform& t = make("Cam", nullptr, {c.from, {20, 30, 40}})->transform();
        t.lookAt(c.target, c.worldUp);
        EXPECT_TRUE(near(t.forward(), c.forward));
        EXPECT_TRUE(near(t.up(), c.up));
        EXPECT_TRUE(near(t.right(), c.right));
        EXPECT_TRUE(near(t.position(), c.from));
        engine.scene().destroy(&t.object());
        engine.scene().processDestroys();
    }
}

TEST_F(TransformLookAt, ChildOfRotatedParentLooksInWorldSpace) {
    // Child at world (2,0,0) under a yaw-90 parent; looking at (2,0,5) is world +z, local yaw -90.
    SceneObject* parent = make("P", nullptr, {{}, {0, 90, 0}, {2, 2, 2}});
    Transform& t = make("C", parent, {{0, 0, 1}})->transform();
    t.lookAt({2, 0, 5});
    // The target is straight along +z from the child. Storing the world rotation as the local one
    // without removing the parent's yaw would leave the child facing +x.
    EXPECT_TRUE(near(t.forward(), {0, 0, 1}));
    EXPECT_TRUE(near(t.localEulerAngles(), {0, 270, 0}, 1e-3f));
}

TEST_F(TransformLookAt, DegenerateDirectionsKeepRotation) {
    struct Case {
        const char* what;
        // The offset is added to the object's own world position, so it is also the direction to
        // look in. Each row leaves that direction either zero or parallel to worldUp, and their
        // cross product, which would give the right axis, is zero.
        Vector3 offset, worldUp;
    };
    const Case cases[] = {
        {"target at own position", {0, 0, 0}, {0, 1, 0}},
        {"straight up", {0, 3, 0}, {0, 1, 0}},
        {"straight down", {0, -2, 0}, {0, 1, 0}},
        {"against a custom up", {-4, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = make("P", nullptr, {{1, 2, 3}, {0, 45, 0}});
        Transform& t = make("C", parent, {{1, 1, 1}, {10, 20, 30}})->transform();
        const Quaternion before = t.localRotation();
        t.lookAt(t.position() + c.offset, c.worldUp);
        // Compared exactly, because the call must leave the rotation alone rather than write back
        // an equivalent one.
        EXPECT_TRUE(t.localRotation() == before);
        EXPECT_TRUE(t.rotation().isFinite());
        engine.scene().destroy(parent);
        engine.scene().processDestroys();
    }
}

// ---- non-finite input -------------------------------------------------------------------------

TEST_F(TransformNonFinite, RejectedWithOneLogLineAndPoseKept) {
    struct Case {
        const char* what;
        std::function<void(Transform&)> set;
    };
    const Case cases[] = {
        {"local position NaN",
         [](Transform& t) {
             // A single bad component rejects the whole vector. The stored y and z are 5 and 6, so
             // writing just the finite zeros would be noticed too.
             t.setLocalPosition({kNaN, 0, 0});
         }},
        {"world position inf",
         [](Transform& t) {
             t.setPosition({0, kInf, 0});
         }},
        {"translate by -inf",
         [](Transform& t) {
             t.translate({0, 0, -kInf}, Space::World);
         }},
        {"local rotation NaN",
         [](Transform& t) {
             t.setLocalRotation({0, kNaN, 0, 1});
         }},
        {"world rotation NaN",
         [](Transform& t) {
             t.setRotation({kNaN, 0, 0, 1});
         }},
        {"euler angles inf",
         [](Transform& t) {
             t.setLocalEulerAngles({kInf, 0, 0});
         }},
        {"rotate by NaN degrees", [](Transform& t) { t.rotate(Vector3::up(), kNaN); }},
        {"scale NaN",
         [](Transform& t) {
             t.setLocalScale({1, kNaN, 1});
         }},
        {"scale inf",
         [](Transform& t) {
             t.setLocalScale({kInf, 1, 1});
         }},
    };
    // The names matter: the log line is expected to contain the object's path, here "Rig/Hook".
    SceneObject* parent = make("Rig", nullptr, {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}});
    Transform& t = make("Hook", parent, {{4, 5, 6}, {10, 20, 30}, {1, 2, 3}})->transform();
    // Saved once for all rows, since they share one object. A row that changed the pose would make
    // the rows after it fail as well.
    const Vector3 pos = t.localPosition(), scale = t.localScale();
    const Quaternion rot = t.localRotation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so the counts below cover only that row's call.
        LogCapture log;
        c.set(t);
        EXPECT_TRUE(identical(t, pos, rot, scale));
        // Exactly one line per call, however many steps a setter goes through: a world setter that
        // reported the bad value and then passed it on to a local setter that also reported it
        // would fail here.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("Rig/Hook"), 1);
        EXPECT_EQ(log.count("non-finite"), 1);
    }
    // Still usable afterwards.
    t.setLocalPosition({0, 0, 0});
    // A zero local position puts the object exactly on its parent, which stands at (1,2,3).
    EXPECT_TRUE(near(t.position(), {1, 2, 3}));
}

// ---- setParent --------------------------------------------------------------------------------

TEST_F(Reparent, WorldPositionStaysKeepsWorldPose) {
    // Parent at (1,2,3), yaw 90, scale 2. Object at world (5,2,3), no turn, scale 4:
    // local = yaw-90((4,0,0)) / 2 = (0,0,4) / 2 = (0,0,2); local yaw -90; local scale 2.
    SceneObject* parent = make("P", nullptr, {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}});
    SceneObject* o = make("O", nullptr, {{5, 2, 3}, {}, {4, 4, 4}});
    o->setParent(parent, true);
    // The reference is taken once and used again after the second setParent, so the transform has
    // to stay at the same address when its object moves between parents.
    const Transform& t = o->transform();
    EXPECT_EQ(o->parent(), parent);
    EXPECT_TRUE(near(t.localPosition(), {0, 0, 2}));
    EXPECT_TRUE(near(t.localEulerAngles(), {0, 270, 0}, 1e-3f));
    EXPECT_TRUE(near(t.localScale(), {2, 2, 2}));
    EXPECT_TRUE(near(t.position(), {5, 2, 3}));
    EXPECT_TRUE(same(t.rotation(), Quaternion::identity()));
    EXPECT_TRUE(near(t.lossyScale(), {4, 4, 4}));

    // Back to the root: the world pose is the local pose again.
    o->setParent(nullptr, true);
    EXPECT_EQ(o->parent(), nullptr);
    // The object is expected at the end of the root list and gone from its old parent's children,
    // so it is listed in only one place.
    EXPECT_EQ(engine.scene().roots().back().get(), o);
    EXPECT_EQ(parent->children().size(), 0u);
    EXPECT_TRUE(near(t.localPosition(), {5, 2, 3}));
    EXPECT_TRUE(same(t.localRotation(), Quaternion::identity()));
    EXPECT_TRUE(near(t.localScale(), {4, 4, 4}));
}

TEST_F(Reparent, MovingBetweenParentsKeepsWorldPose) {
    SceneObject* a = make("A", nullptr, {{-2, 0, 7}, {0, -30, 0}, {0.5f, 0.5f, 0.5f}});
    SceneObject* b = make("B", nullptr, {{4, 1, 0}, {10, 60, 0}, {3, 3, 3}});
    SceneObject* o = make("O", a, {{1, 2, 3}, {5, 15, 25}, {2, 2, 2}});
    const Vector3 pos = o->transform().position();
    const Quaternion rot = o->transform().rotation();
    // The second argument is left out, and the checks below show that the default keeps the world
    // pose.
    o->setParent(b);
    EXPECT_EQ(o->parent(), b);
    EXPECT_TRUE(near(o->transform().position(), pos));
    EXPECT_TRUE(same(o->transform().rotation(), rot));
    // 0.5·2 = 1 under the old parent. To keep it, the local scale under B has to become 1/3. Both
    // parents are scaled uniformly, so the turn between them adds no skew.
    EXPECT_TRUE(near(o->transform().lossyScale(), {1, 1, 1}));
}

TEST_F(Reparent, WithoutWorldPositionStaysKeepsLocalPose) {
    // Local (5,2,3) under the parent: yaw90(2·(5,2,3)) = yaw90(10,4,6) = (6,4,-10), + (1,2,3).
    SceneObject* parent = make("P", nullptr, {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}});
    SceneObject* o = make("O", nullptr, {{5, 2, 3}, {}, {4, 4, 4}});
    o->setParent(parent, false);
    const Transform& t = o->transform();
    // An exact comparison works because the local pose is meant to be carried over without any
    // conversion.
    EXPECT_EQ(t.localPosition(), (Vector3{5, 2, 3}));
    EXPECT_EQ(t.localScale(), (Vector3{4, 4, 4}));
    EXPECT_TRUE(near(t.position(), {7, 6, -7}));
    EXPECT_TRUE(near(t.eulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_TRUE(near(t.lossyScale(), {8, 8, 8}));

    // Only the world pose jumps, from (7,6,-7) back to (5,2,3), because the parent's contribution
    // drops away.
    o->setParent(nullptr, false);
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_EQ(t.localPosition(), (Vector3{5, 2, 3}));
    EXPECT_TRUE(near(t.position(), {5, 2, 3}));
}

TEST_F(Reparent, RefusesOwnDescendantOrSelf) {
    SceneObject* a = make("A", nullptr, {{1, 0, 0}});
    SceneObject* b = make("B", a, {{0, 1, 0}});
    SceneObject* c = make("C", b, {{0, 0, 1}});
    struct Case {
        const char* what;
        SceneObject* child;
        SceneObject* newParent;
    };
    // Accepting one of these would close a loop in the parent chain, and a walk up to the root,
    // such as building a path, would never end. The rows share the same three objects, so each
    // relies on the earlier refusals having changed nothing.
    const Case cases[] = {{"grandchild", a, c}, {"child", a, b}, {"itself", b, b}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SceneObject* oldParent = k.child->parent();
        const Vector3 local = k.child->transform().localPosition();
        LogCapture log;
        k.child->setParent(k.newParent);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(k.child->parent(), oldParent);
        EXPECT_EQ(k.child->transform().localPosition(), local);
    }
    EXPECT_EQ(engine.scene().roots().size(), 1u);
    EXPECT_EQ(c->path(), "A/B/C");
    ASSERT_EQ(a->children().size(), 1u);
    EXPECT_EQ(a->children()[0].get(), b);
    // The three offsets still add up: (1,0,0) + (0,1,0) + (0,0,1).
    EXPECT_TRUE(near(c->transform().position(), {1, 1, 1}));
}

// ---- finding ----------------------------------------------------------------------------------

TEST_F(FindObjects, ByPath) {
    SceneObject* a = make("A");
    SceneObject* b = make("B", a);
    SceneObject* c = make("C", b);
    SceneObject* d = make("D", a);
    SceneObject* e = make("E");
    // A second root of the same name: its subtree is searched when the first has no match.
    make("Dup");
    SceneObject* dup2 = make("Dup");
    SceneObject* k = make("K", dup2);

    struct Case {
        const char* path;
        SceneObject* expected;
    };
    // A path from the scene must begin at a root and name every level, so "B" and "A/C" find
    // nothing although such objects exist deeper down. An empty path or an empty segment matches
    // nothing either.
    const Case fromScene[] = {
        {"A", a},         {"A/B", b},       {"A/B/C", c},      {"A/D", d},     {"E", e},
        {"Dup/K", k},     {"A/C", nullptr}, {"B", nullptr},    {"C", nullptr}, {"A/B/C/X", nullptr},
        {"X/B", nullptr}, {"", nullptr},    {"A//B", nullptr},
    };
    for (const Case& x : fromScene)
        EXPECT_EQ(engine.scene().find(x.path), x.expected) << x.path;

    // Here the path starts at A's children and A's own name is not part of it, so "B" is found and
    // "A/B" is not.
    const Case fromA[] = {{"B", b}, {"B/C", c}, {"D", d}, {"C", nullptr}, {"B/X", nullptr}, {"A/B", nullptr}};
    for (const Case& x : fromA) {
        EXPECT_EQ(a->find(x.path), x.expected) << x.path;
        Transform* t = a->transform().find(x.path);
        // The transform version returns null on a miss, so the result is tested before object() is
        // called on it.
        EXPECT_EQ(t ? &t->object() : nullptr, x.expected) << x.path;
    }
    EXPECT_EQ(findObject("A/B/C"), c);
    EXPECT_EQ(a->transform().childCount(), 2);
    EXPECT_EQ(&a->transform().child(1)->object(), d);
    // Valid indices run from 0 to childCount() - 1. The count itself and negative values give
    // null.
    EXPECT_EQ(a->transform().child(2), nullptr);
    EXPECT_EQ(a->transform().child(-1), nullptr);
}

TEST_F(FindObjects, ByTagSkipsInactiveAndKeepsSceneOrder) {
    // X (inactive) / X1; Y / Y1; Z. Depth first order is Y, Y1, Z (breadth first would be Y, Z, Y1).
    SceneObject* x = make("X");
    SceneObject* x1 = make("X1", x);
    SceneObject* y = make("Y");
    SceneObject* y1 = make("Y1", y);
    SceneObject* z = make("Z");
    SceneObject* other = make("Other");
    for (SceneObject* o : {x1, y, y1, z})
        o->setTag("Crate");
    other->setTag("Truck");
    // X1 keeps its own active flag but is now inactive through its parent, so the tag searches
    // must skip it.
    x->setActive(false);

    EXPECT_EQ(engine.scene().findWithTag("Crate"), y);
    EXPECT_EQ(findWithTag("Crate"), y);
    EXPECT_EQ(engine.scene().findWithTag("Missing"), nullptr);
    std::vector<SceneObject*> all;
    engine.scene().findAllWithTag("Crate", all);
    EXPECT_EQ(all, (std::vector<SceneObject*>{y, y1, z}));

    other->setActive(false);
    EXPECT_EQ(engine.scene().findWithTag("Truck"), nullptr);

    x->setActive(true);
    EXPECT_EQ(engine.scene().findWithTag("Crate"), x1);
    // Emptied first, so the check holds whether the call appends to the vector or replaces its
    // contents.
    all.clear();
    engine.scene().findAllWithTag("Crate", all);
    EXPECT_EQ(all, (std::vector<SceneObject*>{x1, y, y1, z}));
}

// ---- activation and paths ---------------------------------------------------------------------

TEST_F(Activation, FollowsTheChain) {
    SceneObject* a = make("A");
    SceneObject* b = make("B", a);
    SceneObject* c = make("C", b);
    // Reads the three flags again on each call, so the expectations always compare the current
    // state.
    auto hierarchy = [&] {
        return std::vector<bool>{a->activeInHierarchy(), b->activeInHierarchy(), c->activeInHierarchy()};
    };
    using V = std::vector<bool>;
    EXPECT_EQ(hierarchy(), (V{true, true, true}));

    b->setActive(false);
    // Switching B off affects everything below it, but C's own flag stays on, which is what lets C
    // come back later without being touched.
    EXPECT_EQ(hierarchy(), (V{true, false, false}));
    EXPECT_TRUE(c->activeSelf());

    // With the root off too, turning B back on is not enough.
    a->setActive(false);
    b->setActive(true);
    EXPECT_EQ(hierarchy(), (V{false, false, false}));
    EXPECT_TRUE(b->activeSelf());

    a->setActive(true);
    EXPECT_EQ(hierarchy(), (V{true, true, true}));

    // An inactive own flag survives the parent going off and on.
    c->setActive(false);
    a->setActive(false);
    a->setActive(true);
    EXPECT_EQ(hierarchy(), (V{true, true, false}));
}

TEST_F(Activation, ReparentingFollowsTheNewParent) {
    SceneObject* off = make("Off");
    off->setActive(false);
    SceneObject* o = make("O");
    SceneObject* child = make("Child", o);
    // O's own flag does not change. It and its child go inactive purely because the new parent is
    // off, and return once O is a root again.
    o->setParent(off);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_FALSE(child->activeInHierarchy());
    o->setParent(nullptr);
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(Activation, PathsFollowNamesAndParents) {
    SceneObject* a = make("Crane");
    SceneObject* b = make("Super", a);
    SceneObject* c = make("Boom", b);
    EXPECT_EQ(a->path(), "Crane");
    EXPECT_EQ(c->path(), "Crane/Super/Boom");
    b->setName("Tower");
    // C was not touched, so its path has to reflect the current names of its ancestors rather than
    // the names they had when C was created.
    EXPECT_EQ(c->path(), "Crane/Tower/Boom");
    EXPECT_EQ(engine.scene().find("Crane/Tower/Boom"), c);
    c->setParent(nullptr);
    EXPECT_EQ(c->path(), "Boom");
    EXPECT_EQ(engine.scene().find("Boom"), c);
}
