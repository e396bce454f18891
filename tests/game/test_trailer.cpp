// The trailer's wheel models and centre of mass, on a trailer body built in code; coupling
// itself runs through the scenarios.
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneLoader.h"
#include "game/carrier/Trailer.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/MathAsserts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sw;

namespace {

/// A kinematic trailer body (so it stays where it is put) with one wheel and its model.
struct TrailerRig : test::PhysicsScene {
    SceneObject* body = nullptr;
    Wheel* wheel = nullptr;
    SceneObject* model = nullptr;
    Trailer* trailer = nullptr;

    TrailerRig(float height, float scaleY, bool withGround) {
        if (withGround) ground(0);
        body = scene().createObject("Trailer");
        body->transform().setPosition({0, height, 0});
        body->transform().setLocalScale({1, scaleY, 1});
        body->addComponent<RigidBody>()->isKinematic = true;
        SceneObject* w = scene().createObject("Wheel", body);
        w->transform().setLocalPosition({0.5f, 0, 0});
        wheel = w->addComponent<Wheel>();
        wheel->radius = 0.4f;
        wheel->suspensionDistance = 0.3f;
        wheel->center = {0, 0.05f, 0};
        model = scene().createObject("WheelModel");
        trailer = body->addComponent<Trailer>();
        trailer->wCol = {wheel};
        trailer->wTransform = {model};
    }
};

struct PoseCase {
    const char* name;
    float height, scaleY;
    bool ground;
    float modelY; ///< expected world y of the wheel model
};

class WheelTrailerPose : public ::testing::TestWithParam<PoseCase> {};

TEST_P(WheelTrailerPose, SeatsOnTheHitOrHangsAFullTravelBelowTheCentre) {
    const PoseCase& c = GetParam();
    TrailerRig rig(c.height, c.scaleY, c.ground);
    rig.steps(2);
    const Vector3 centre = rig.wheel->transform().transformPoint(rig.wheel->center);
    const Vector3 p = rig.model->transform().position();
    EXPECT_NEAR(p.x, centre.x, 1e-5f);
    EXPECT_NEAR(p.z, centre.z, 1e-5f);
    EXPECT_NEAR(p.y, c.modelY, 1e-4f);
}

// Centre y = height + 0.05 × scaleY. Ray length (0.3 + 0.4) × scaleY.
INSTANTIATE_TEST_SUITE_P(Trailer, WheelTrailerPose,
                         ::testing::Values(
                             // On the ground: hit point + radius × scale.
                             PoseCase{"grounded", 0.6f, 1, true, 0.4f}, PoseCase{"groundedScaled", 1.0f, 2, true, 0.8f},
                             // Nothing under it: centre − suspension distance × scale.
                             PoseCase{"noGround", 0.6f, 1, false, 0.65f - 0.3f},
                             PoseCase{"noGroundScaled", 5, 2, false, 5.1f - 0.6f},
                             // Ground further than the ray reaches is no hit.
                             PoseCase{"groundOutOfReach", 2, 1, true, 2.05f - 0.3f}),
                         [](const ::testing::TestParamInfo<PoseCase>& i) { return std::string(i.param.name); });

TEST(Trailer, WheelModelSpinsFourDegreesPerSecondPerRpm) {
    TrailerRig rig(0.6f, 1, true);
    // The kinematic body is swept along at the speed that turns a 0.4 m wheel at 60 rpm.
    auto* rb = rig.body->getComponent<RigidBody>();
    const float speed = 2 * mathf::kPi * 0.4f;
    auto roll = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            rb->movePosition(rig.body->transform().position() + Vector3{0, 0, speed * Time::kFixedStep});
            rig.engine.frame(Time::kFixedStep);
        }
    };
    roll(10);
    ASSERT_EQ(rig.trailer->rotValue.size(), 1u);
    ASSERT_NEAR(rig.wheel->rpm(), 60, 0.5f);
    const float before = rig.trailer->rotValue[0];
    roll(50); // one second
    // 240 degrees a second, not the 360 a real wheel would turn; not wrapped either.
    EXPECT_NEAR(rig.trailer->rotValue[0] - before, 240, 2);
    roll(100);
    EXPECT_GT(rig.trailer->rotValue[0], 360);
}

TEST(Trailer, ModelRollStaysUnderOneDegreeAndSpinIsAboutX) {
    TrailerRig rig(3, 1, false);
    rig.body->transform().setEulerAngles({0, 30, 20});
    rig.steps(1);
    const Quaternion q = rig.wheel->transform().rotation();
    const Quaternion expected = q * Quaternion::euler(rig.trailer->rotValue[0], 0, q.z);
    const Quaternion got = rig.model->transform().rotation();
    EXPECT_NEAR(std::abs(Quaternion::dot(got, expected)), 1, 1e-5f);
}

TEST(Trailer, CentreOfMassIsTheMarkerTimesTheLocalScale) {
    test::PhysicsScene s;
    SceneObject* body = s.scene().createObject("Trailer");
    body->transform().setLocalScale({2, 3, 4});
    auto* rb = body->addComponent<RigidBody>();
    rb->isKinematic = true;
    SceneObject* marker = s.scene().createObject("COM", body);
    marker->transform().setLocalPosition({0.5f, -0.2f, 0.25f});
    auto* trailer = body->addComponent<Trailer>();
    trailer->centerOfMass = marker;
    s.steps(1);
    EXPECT_NEAR(rb->centerOfMass.x, 1.0f, 1e-6f);
    EXPECT_NEAR(rb->centerOfMass.y, -0.6f, 1e-6f);
    EXPECT_NEAR(rb->centerOfMass.z, 1.0f, 1e-6f);
    EXPECT_TRUE(trailer->rotValue.empty());
}

TEST(Trailer, ShortModelListWarnsAndSeatsOnlyTheCommonWheels) {
    LoadResult r = loadSceneText(R"({ "objects": [ { "name": "Trailer", "position": [0, 3, 0],
        "components": [ { "type": "RigidBody", "isKinematic": true },
                        { "type": "Trailer", "wCol": ["Trailer/A", "Trailer/B"], "wTransform": ["Model"] } ],
        "children": [ { "name": "A", "components": [ { "type": "Wheel" } ] },
                      { "name": "B", "components": [ { "type": "Wheel" } ] } ] },
        { "name": "Model" } ] })",
                                 "trailer.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    std::vector<std::string> found;
    for (const LoadMessage& m : r.warnings)
        if (m.text.find("Trailer") == 0 && m.text.find("is not set") == std::string::npos) found.push_back(m.text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_THAT(found[0], ::testing::HasSubstr("wTransform has 1 of the 2 models wCol needs"));

    test::PhysicsScene s;
    s.engine.setScene(std::move(r.scene));
    s.steps(2);
    auto* trailer = s.scene().find("Trailer")->getComponent<Trailer>();
    EXPECT_EQ(trailer->rotValue.size(), 2u);
    // Airborne: the one model hangs a full travel below its wheel's centre.
    EXPECT_NEAR(s.scene().find("Model")->transform().position().y, 3 - 0.3f, 1e-4f);
}

} // namespace
