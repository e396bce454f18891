#pragma once
// Small scenes of ground, cars and loose boxes built in code, shared by the wheel and joint
// tests, the allocation test and the vehicle benchmark.
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace sw::test {

/// A box body on raycast wheels: `axles` pairs spread evenly over the wheelbase, front first.
struct CarDesign {
    float mass = 1200;
    Vector3 size{1.8f, 0.6f, 4.0f};
    int axles = 2;
    float track = 1.7f;
    float wheelbase = 2.6f;
    float radius = 0.35f;
    float travel = 0.3f;
    float spring = 35000;
    float damper = 4500;
    Vector3 centerOfMass{};
    bool explicitCenterOfMass = false;
};

struct Car {
    SceneObject* object = nullptr;
    RigidBody* body = nullptr;
    std::vector<Wheel*> wheels; // front left, front right, then the next axle back

    void drive(float torque, float brake = 0) const {
        for (Wheel* w : wheels) {
            w->motorTorque = torque;
            w->brakeTorque = brake;
        }
    }
    void steer(float degrees) const {
        wheels[0]->steerAngle = degrees;
        wheels[1]->steerAngle = degrees;
    }
    /// m/s along the body's +z.
    float forwardSpeed() const { return Vector3::dot(body->velocity, object->transform().forward()); }
};

/// A flat static box whose top face passes through `origin`, tilted up toward +z by `slope` degrees.
inline SceneObject* makeGround(Scene& scene, float slope = 0, const Vector3& origin = {}, float size = 400) {
    SceneObject* g = scene.createObject("Ground");
    g->transform().setPosition(origin);
    g->transform().setRotation(Quaternion::euler(-slope, 0, 0));
    auto* box = g->addComponent<BoxCollider>();
    box->size = {size, 1, size};
    box->center = {0, -0.5f, 0};
    return g;
}

/// Body height above the ground at which the car's suspension rests at its target.
inline float restHeight(const CarDesign& design) {
    return design.travel * 0.5f + design.radius;
}

inline Car makeCar(Scene& scene, const CarDesign& design, const Vector3& position, const Quaternion& rotation = {},
                   const std::string& name = "Car") {
    Car car;
    car.object = scene.createObject(name);
    car.object->transform().setPosition(position);
    car.object->transform().setRotation(rotation);
    car.body = car.object->addComponent<RigidBody>();
    car.body->mass = design.mass;
    if (design.explicitCenterOfMass) car.body->setCenterOfMass(design.centerOfMass);
    car.object->addComponent<BoxCollider>()->size = design.size;
    for (int a = 0; a < design.axles; ++a) {
        const float z = design.axles == 1 ? 0 : design.wheelbase * (0.5f - static_cast<float>(a) / (design.axles - 1));
        for (int side = 0; side < 2; ++side) {
            SceneObject* w = scene.createObject("Wheel" + std::to_string(a) + (side == 0 ? "L" : "R"), car.object);
            w->transform().setLocalPosition({side == 0 ? -design.track / 2 : design.track / 2, 0, z});
            auto* wheel = w->addComponent<Wheel>();
            wheel->radius = design.radius;
            wheel->suspensionDistance = design.travel;
            wheel->spring = design.spring;
            wheel->damper = design.damper;
            car.wheels.push_back(wheel);
        }
    }
    return car;
}

/// A loose dynamic box.
inline RigidBody* makeBox(Scene& scene, const std::string& name, const Vector3& position, const Vector3& size,
                          float mass) {
    SceneObject* o = scene.createObject(name);
    o->transform().setPosition(position);
    o->addComponent<BoxCollider>()->size = size;
    auto* rb = o->addComponent<RigidBody>();
    rb->mass = mass;
    return rb;
}

} // namespace sw::test
