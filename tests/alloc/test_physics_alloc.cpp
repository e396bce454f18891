// A busy physics scene — bodies tumbling and resting, a kinematic shuttle pushing through a
// pile, triggers entered and left, constant forces, ray casts and overlap queries every step —
// runs its steady-state frames without touching the heap, Bullet's own allocations included.
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace sw {

/// Swings its kinematic object along x and queries the world every physics step.
class PhysicsProber : public Component {
    SW_COMPONENT(PhysicsProber)
  public:
    float amplitude = 4;
    int rayHits = 0, overlaps = 0, enters = 0, leaves = 0, stays = 0;

    void onPhysicsStep() override {
        t_ += Time::delta();
        transform().setPosition({amplitude * std::sin(t_ * 2.0f), 0.5f, 0});
        if (Physics::raycast({0, 10, 0.3f}, {0, -1, 0}, 20)) ++rayHits;
        rayHits += static_cast<int>(Physics::raycastAll({-10, 0.5f, 0}, {1, 0, 0}, 20, hits_, kAllLayers, true));
        overlaps += static_cast<int>(Physics::overlapSphere({0, 0.5f, 0}, 1.5f, found_));
        overlaps += static_cast<int>(Physics::overlapBox({0, 1, 0}, {3, 1, 3}, Quaternion::euler(0, 30, 0), found_));
    }
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerStay(Collider&) override { ++stays; }
    void onTriggerLeave(Collider&) override { ++leaves; }

    void onCreate() override {
        hits_.reserve(64);
        found_.reserve(64);
    }

  private:
    float t_ = 0;
    std::vector<RaycastHit> hits_;
    std::vector<Collider*> found_;
};
void PhysicsProber::describe(TypeBuilder<PhysicsProber>& t) {
    t.field("amplitude", &PhysicsProber::amplitude);
}
SW_REGISTER_COMPONENT(PhysicsProber)

} // namespace sw

using namespace sw;

namespace {

TEST(PhysicsSteadyState, StepsAllocateNothing) {
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject* ground = scene.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    // Wide enough that nothing the shuttle ploughs out leaves the world (and is removed).
    ground->addComponent<BoxCollider>()->size = {100, 1, 100};
    // A pile the shuttle ploughs through, and stacks off to the side that fall asleep.
    for (int i = 0; i < 30; ++i) {
        SceneObject* b = scene.createObject("Box" + std::to_string(i));
        const float x = (i % 10) - 4.5f, z = (i < 10) ? 0.0f : (i < 20 ? 6.0f : -6.0f);
        b->transform().setPosition({x * 1.1f, 0.5f + 1.05f * (i % 3), z});
        b->addComponent<RigidBody>()->mass = 2;
        if (i % 3 == 0)
            b->addComponent<SphereCollider>()->radius = 0.4f;
        else
            b->addComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    }
    // A compound body carrying a trigger, pushed around by a constant force and drag.
    SceneObject* cart = scene.createObject("Cart");
    cart->transform().setPosition({0, 2, -3});
    auto* rb = cart->addComponent<RigidBody>();
    rb->drag = 2;
    cart->addComponent<ConstantForce>()->relativeForce = {0, 0, 3};
    cart->addComponent<BoxCollider>()->size = {2, 0.4f, 1};
    SceneObject* wheel = scene.createObject("Leg", cart);
    wheel->transform().setLocalPosition({0.8f, -0.4f, 0});
    wheel->addComponent<CapsuleCollider>()->radius = 0.2f;
    SceneObject* sensor = scene.createObject("Sensor", cart);
    auto* sc = sensor->addComponent<SphereCollider>();
    sc->radius = 1.5f;
    sc->isTrigger = true;
    // Static trigger zones the shuttle passes in and out of.
    for (float x : {-3.0f, 3.0f}) {
        SceneObject* z = scene.createObject("Zone");
        z->transform().setPosition({x, 0.5f, 0});
        auto* c = z->addComponent<BoxCollider>();
        c->size = {1, 2, 2};
        c->isTrigger = true;
    }
    SceneObject* shuttle = scene.createObject("Shuttle");
    shuttle->addComponent<RigidBody>()->isKinematic = true;
    shuttle->addComponent<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
    auto* prober = shuttle->addComponent<PhysicsProber>();

    // Warm-up: past one full swing of the shuttle, so Bullet's pools reach their high-water mark.
    for (int i = 0; i < 240; ++i)
        engine.frame(1 / 60.f);
    const int enters = prober->enters, leaves = prober->leaves, hits = prober->rayHits, overlaps = prober->overlaps;
    const std::uint64_t steps = PhysicsWorld::current()->stepCount();

    long allocations = 0;
    {
        test::AllocationWindow w;
        for (int i = 0; i < 150; ++i)
            engine.frame(1 / 60.f);
        allocations = w.count();
    }
    EXPECT_EQ(allocations, 0);

    // The counted frames did the work they were meant to exercise.
    EXPECT_EQ(PhysicsWorld::current()->stepCount() - steps, 125u);
    EXPECT_GT(prober->enters, enters);
    EXPECT_GT(prober->leaves, leaves);
    EXPECT_GT(prober->rayHits, hits);
    EXPECT_GT(prober->overlaps, overlaps);
}

} // namespace
