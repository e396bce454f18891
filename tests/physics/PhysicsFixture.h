#pragma once
// Small scenes for the physics tests: an engine, a ground slab and bodies placed in code.
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"

#include <string>

namespace sw::test {

struct PhysicsScene {
    Engine engine;

    Scene& scene() { return engine.scene(); }
    PhysicsWorld& world() { return *PhysicsWorld::current(); }

    /// A static slab whose top face is at y = `top`.
    SceneObject* ground(float top = 0, Vector3 size = {40, 1, 40}) {
        SceneObject* g = scene().createObject("Ground");
        g->transform().setPosition({0, top - size.y / 2, 0});
        g->addComponent<BoxCollider>()->size = size;
        return g;
    }
    /// A dynamic box of edge `edge` metres centred at `at`.
    SceneObject* box(const std::string& name, Vector3 at, float edge = 1, float mass = 1) {
        SceneObject* o = scene().createObject(name);
        o->transform().setPosition(at);
        o->addComponent<RigidBody>()->mass = mass;
        o->addComponent<BoxCollider>()->size = {edge, edge, edge};
        return o;
    }
    /// Exactly `n` physics steps, one per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(Time::kFixedStep);
    }
    /// `seconds` of play at 60 frames a second.
    void run(float seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine.frame(1 / 60.f);
    }
};

} // namespace sw::test
