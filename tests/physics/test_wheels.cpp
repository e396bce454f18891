// The raycast wheel: its tyre and suspension maths on their own, then cars in a real world.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "engine/physics/WheelModel.h"
#include "engine/scene/Engine.h"
#include "tests/physics/vehicle_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace sw;
namespace wm = sw::wheelmodel;

// ---- the model ------------------------------------------------------------------------------

TEST(WheelModel, FrictionCurvePassesThroughItsPointsAndFlattensOut) {
    const FrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    struct Case {
        float slip, value;
    };
    const Case cases[] = {{0, 0},       {0.4f, 1.0f},  {-0.4f, 1.0f}, {0.8f, 0.5f},
                          {2.0f, 0.5f}, {-5.0f, 0.5f}, {0.6f, 0.75f}};
    for (const Case& k : cases)
        EXPECT_NEAR(wm::curveValue(c, k.slip), k.value, 1e-5f) << "slip " << k.slip;
    // Rising to the peak, falling to the asymptote, with no step anywhere.
    float prev = 0;
    for (float s = 0.01f; s <= 0.4f; s += 0.01f) {
        EXPECT_GT(wm::curveValue(c, s), prev) << s;
        prev = wm::curveValue(c, s);
    }
    for (float s = 0.41f; s <= 0.8f; s += 0.01f) {
        EXPECT_LE(wm::curveValue(c, s), prev + 1e-6f) << s;
        EXPECT_NEAR(wm::curveValue(c, s), prev, 0.03f) << s;
        prev = wm::curveValue(c, s);
    }
    FrictionCurve soft = c;
    soft.stiffness = 0.25f;
    EXPECT_NEAR(wm::curveValue(soft, 0.4f), 0.25f, 1e-6f);
    EXPECT_NEAR(wm::curveValue(soft, 3.0f), 0.125f, 1e-6f);
}

TEST(WheelModel, GripHoldsThePeakUntilTheTyreSlides) {
    const FrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 0.8f};
    EXPECT_FLOAT_EQ(wm::gripLimit(c, 0), 0.8f);
    EXPECT_FLOAT_EQ(wm::gripLimit(c, -0.3f), 0.8f);
    EXPECT_FLOAT_EQ(wm::gripLimit(c, 0.6f), wm::curveValue(c, 0.6f));
    EXPECT_FLOAT_EQ(wm::gripLimit(c, 9), 0.4f);
    // Broken level data never gives negative or NaN grip.
    const FrictionCurve bad{NAN, -1, NAN, -2, 1};
    for (float s : {0.0f, 0.5f, 10.0f, NAN}) {
        EXPECT_GE(wm::gripLimit(bad, s), 0.0f);
        EXPECT_TRUE(std::isfinite(wm::curveValue(bad, s)));
    }
}

TEST(WheelModel, SidewaysGripIsRigidStandingAndGivesAtSpeed) {
    const FrictionCurve c{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    const float load = 3000, dt = 0.02f;
    EXPECT_EQ(wm::sidewaysSoftness(c, load, 0, dt), 0.0f);
    EXPECT_EQ(wm::sidewaysSoftness(c, load, -wm::kRigidBelow, dt), 0.0f);
    // At speed: force per unit of slip is the curve's initial slope (2 · 1 / 0.2) times the load,
    // so across-speed u gives L = load · 10 · (u / v) · dt, i.e. softness = v / (load · 10 · dt).
    const float v = 20 + wm::kRigidBelow;
    EXPECT_NEAR(wm::sidewaysSoftness(c, load, v, dt), 20 / (load * 10 * dt), 1e-7f);
    EXPECT_NEAR(wm::sidewaysSoftness(c, load, -v, dt), wm::sidewaysSoftness(c, load, v, dt), 1e-9f);
    FrictionCurve stiff = c;
    stiff.stiffness = 2;
    EXPECT_NEAR(wm::sidewaysSoftness(stiff, load, v, dt), wm::sidewaysSoftness(c, load, v, dt) / 2, 1e-7f);
    EXPECT_TRUE(std::isinf(wm::sidewaysSoftness(c, 0, v, dt)));
}

TEST(WheelModel, SlipSignsAndTheLowSpeedFloor) {
    struct Case {
        const char* what;
        float ground, surface, lateral, forward, sideways;
    };
    const Case cases[] = {
        {"rolling", 10, 10, 0, 0, 0},          {"wheelspin", 10, 15, 0, 0.5f, 0},
        {"locked skid", 10, 0, 0, -1, 0},      {"reversing spin", -10, -15, 0, -0.5f, 0},
        {"sliding right", 10, 10, 2, 0, 0.2f}, {"creeping: measured against 1 m/s", 0.01f, 0.11f, 0.05f, 0.1f, 0.05f},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(wm::forwardSlip(k.ground, k.surface), k.forward, 1e-6f) << k.what;
        EXPECT_NEAR(wm::sidewaysSlip(k.lateral, k.ground), k.sideways, 1e-6f) << k.what;
    }
}

TEST(WheelModel, SuspensionCarriesItsStaticLoadAtTheTarget) {
    const float dt = 0.02f, load = 300 * 9.81f;
    wm::SuspensionState s{35000, 4500, 0.15f, 0.15f, load, dt};
    // At the target and at rest (gravity about to add g·dt of closing speed): exactly the load.
    const wm::SuspensionRow row = wm::suspensionRow(s);
    EXPECT_NEAR(wm::suspensionImpulse(row, 0, -9.81f * dt, 1.0f / 300), load * dt, load * dt * 1e-5f);
    s.compression = 0.2f; // pressed in: pushes harder
    EXPECT_GT(wm::suspensionImpulse(wm::suspensionRow(s), 0, -9.81f * dt, 1.0f / 300), load * dt);
    s.compression = 0.0f; // barely touching and springing back fast: never pulls
    EXPECT_EQ(wm::suspensionImpulse(wm::suspensionRow(s), 0, 3, 1.0f / 300), 0.0f);
    // No spring and no damper: no suspension.
    EXPECT_EQ(wm::suspensionImpulse(wm::suspensionRow({0, 0, 0.1f, 0.15f, load, dt}), 0, -1, 1.0f / 300), 0.0f);
}

// A point mass on one suspension, stepped like the world does, with springs far too stiff for
// the mass at 0.02 s: an explicit spring would blow up within a few steps.
TEST(WheelModel, StiffSuspensionOnALightBodySettlesAtItsTarget) {
    struct Case {
        float mass, spring, damper;
    };
    for (const Case& k : {Case{1, 1e6f, 0}, Case{5, 35000, 4500}, Case{2000, 35000, 4500}, Case{0.2f, 35000, 100}}) {
        const float dt = 0.02f, g = 9.81f, travel = 0.3f, target = 0.15f;
        float compression = 0.02f, up = 0; // up: the body's speed away from the ground
        float maxAfterSettle = 0;
        for (int i = 0; i < 500; ++i) {
            up -= g * dt;
            const wm::SuspensionRow row = wm::suspensionRow({k.spring, k.damper, compression, target, k.mass * g, dt});
            up += wm::suspensionImpulse(row, 0, up, 1 / k.mass) / k.mass;
            compression = std::min(travel, std::max(0.0f, compression - up * dt));
            if (i > 400) maxAfterSettle = std::max(maxAfterSettle, std::fabs(compression - target));
        }
        EXPECT_LT(maxAfterSettle, 1e-3f) << "mass " << k.mass << " spring " << k.spring;
    }
}

TEST(WheelModel, BoxProblemsMeetEveryConditionOfTheirAnswer) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        wm::Box2 p;
        // A random symmetric positive definite matrix, some badly conditioned.
        const float l00 = 0.1f + std::fabs(u(rng)) * (i % 3 == 0 ? 1000 : 2), l10 = u(rng) * 3,
                    l11 = 0.01f + std::fabs(u(rng));
        p.a00 = l00 * l00;
        p.a01 = l00 * l10;
        p.a11 = l10 * l10 + l11 * l11;
        p.c0 = u(rng) * 10;
        p.c1 = u(rng) * 10;
        p.hi0 = std::fabs(u(rng)) * (i % 5 == 0 ? 0 : 5);
        p.lo0 = -p.hi0;
        p.hi1 = std::fabs(u(rng)) * 5;
        p.lo1 = i % 7 == 0 ? 0 : -std::fabs(u(rng)) * 5;
        const wm::Box2Solution x = wm::solveBox2(p);
        const double w0 = double(p.a00) * x.lambda0 + double(p.a01) * x.lambda1 + p.c0;
        const double w1 = double(p.a01) * x.lambda0 + double(p.a11) * x.lambda1 + p.c1;
        const double tol = 1e-3 * (1 + std::fabs(p.c0) + std::fabs(p.c1) + p.a00 * 5);
        ASSERT_GE(x.lambda0, p.lo0 - 1e-5f) << i;
        ASSERT_LE(x.lambda0, p.hi0 + 1e-5f) << i;
        ASSERT_GE(x.lambda1, p.lo1 - 1e-5f) << i;
        ASSERT_LE(x.lambda1, p.hi1 + 1e-5f) << i;
        auto check = [&](double l, double lo, double hi, double w) {
            if (lo == hi) return;
            const double span = 1e-4 * (std::fabs(lo) + std::fabs(hi)) + 1e-6;
            if (l > lo + span && l < hi - span) {
                EXPECT_NEAR(w, 0, tol) << i;
            } else if (l <= lo + span) {
                EXPECT_GE(w, -tol) << i;
            } else {
                EXPECT_LE(w, tol) << i;
            }
        };
        check(x.lambda0, p.lo0, p.hi0, w0);
        check(x.lambda1, p.lo1, p.hi1, w1);
    }
}

TEST(WheelModel, RollingSolvesBrakeAndTyreTogether) {
    // A 400 kg share on a 0.35 m wheel of 1.2 kg·m².
    const float a = 1.0f / 400, inertia = 1.2f, r = 0.35f;
    struct Case {
        const char* what;
        float ground, spin, tyre, brake;
        float wantSpeedAfter, wantSpin; // NAN: not checked
        bool tyreAtLimit, brakeAtLimit;
    };
    const Case cases[] = {
        // Rolling freely: the wheel takes up the ground speed, the body barely changes.
        {"free roll", 10, 0, 1e6f, 0, NAN, NAN, false, false},
        // Parked on a slope, gravity adding 0.034 m/s a step: a strong brake holds it dead still.
        {"parked", 0.034f, 0, 1e6f, 1e6f, 0, 0, false, false},
        // A brake that cannot hold the wheel: it slips at its limit, the tyre still grips.
        {"weak brake", 10, 10 / 0.35f, 1e6f, 5, NAN, NAN, false, true},
        // Locked wheel on ice: the tyre slides at its limit, the brake still holds the spin.
        {"locked skid", 10, 0, 20, 1e6f, NAN, 0, true, false},
        // Wheelspin: spinning far faster than the ground on a weak tyre.
        {"wheelspin", 0, 100, 20, 0, NAN, NAN, true, false},
        // A handbrake of the largest float over a step: still a locked wheel skidding forward.
        {"unlimited handbrake", 10, 10 / 0.35f, 20, 3.4e38f * 0.02f, NAN, 0, true, false},
        {"unlimited handbrake reversing", -10, -10 / 0.35f, 20, 3.4e38f * 0.02f, NAN, 0, true, false},
    };
    for (const Case& k : cases) {
        const wm::RollingState s{k.ground, k.spin, a, inertia, r, k.tyre, k.brake};
        const wm::RollingResult x = wm::solveRolling(s);
        const float speedAfter = k.ground + x.tyreImpulse * a;
        const bool slipping = std::fabs(speedAfter - x.spin * r) > 1e-3f;
        EXPECT_EQ(slipping, k.tyreAtLimit) << k.what;
        EXPECT_EQ(std::fabs(std::fabs(x.tyreImpulse) - k.tyre) < 1e-3f, k.tyreAtLimit) << k.what;
        EXPECT_EQ(k.brake > 0 && std::fabs(std::fabs(x.brakeImpulse) - k.brake) < 1e-3f, k.brakeAtLimit) << k.what;
        if (!std::isnan(k.wantSpeedAfter)) {
            EXPECT_NEAR(speedAfter, k.wantSpeedAfter, 1e-5f) << k.what;
        }
        if (!std::isnan(k.wantSpin)) {
            EXPECT_NEAR(x.spin, k.wantSpin, 1e-4f) << k.what;
        }
        // The brake only ever opposes the spin it leaves; a sliding tyre opposes the slide.
        EXPECT_LE(x.brakeImpulse * x.spin, 1e-6f) << k.what;
        if (k.tyreAtLimit) {
            EXPECT_LT(x.tyreImpulse * (speedAfter - x.spin * r), 0) << k.what;
        }
    }
}

TEST(WheelModel, LoadSharesBalanceTheWeight) {
    struct Case {
        const char* what;
        std::vector<float> x, z, want;
    };
    const Case cases[] = {
        {"square", {-1, 1, -1, 1}, {1, 1, -1, -1}, {0.25f, 0.25f, 0.25f, 0.25f}},
        // Centre of mass 0.5 m ahead of the middle of a 2 m wheelbase: front axle 3/4 of the weight.
        {"nose heavy", {-1, 1, -1, 1}, {0.5f, 0.5f, -1.5f, -1.5f}, {0.375f, 0.375f, 0.125f, 0.125f}},
        {"two in line", {-1, 1}, {2, 2}, {0.5f, 0.5f}},
        {"one", {0.3f}, {9}, {1}},
        // Centre of mass behind every wheel: nobody pulls down, the rear axle takes it all.
        {"outside", {-1, 1, -1, 1}, {3, 3, 1, 1}, {0, 0, 0.5f, 0.5f}},
    };
    for (const Case& k : cases) {
        const int n = static_cast<int>(k.x.size());
        std::vector<float> w(n);
        wm::loadShares(k.x.data(), k.z.data(), n, w.data());
        float sum = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(w[i], k.want[i], 1e-3f) << k.what << " wheel " << i;
            sum += w[i];
        }
        EXPECT_NEAR(sum, 1, 1e-5f) << k.what;
    }
    // Six wheels of a truck: the moments balance too.
    const float x[6] = {-1, 1, -1, 1, -1, 1}, z[6] = {2, 2, -1, -1, -2.2f, -2.2f};
    float w[6];
    wm::loadShares(x, z, 6, w);
    float mx = 0, mz = 0;
    for (int i = 0; i < 6; ++i) {
        mx += w[i] * x[i];
        mz += w[i] * z[i];
        EXPECT_GT(w[i], 0);
    }
    EXPECT_NEAR(mx, 0, 1e-5f);
    EXPECT_NEAR(mz, 0, 1e-5f);
}

// ---- cars in a world ------------------------------------------------------------------------

namespace {

using sw::test::Car;
using sw::test::CarDesign;

constexpr float kDt = Time::kFixedStep;

struct Cars : ::testing::Test {
    Engine engine;
    Scene& scene() { return engine.scene(); }
    /// One frame of one physics step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
    void run(float seconds) { step(static_cast<int>(std::lround(seconds / kDt))); }
    static float yawDegrees(const Car& c) {
        const Vector3 f = c.object->transform().forward();
        return std::atan2(f.x, f.z) * mathf::kRad2Deg;
    }
};

} // namespace

TEST_F(Cars, RestOnTheirSuspensionWithoutSinkingOrJitter) {
    struct Case {
        const char* what;
        CarDesign design;
    };
    CarDesign truck;
    truck.mass = 8000;
    truck.axles = 3;
    truck.wheelbase = 5;
    truck.size = {2.4f, 1, 7};
    truck.spring = 150000;
    truck.damper = 15000;
    CarDesign cart; // far too stiff a spring for its mass at this step
    cart.mass = 20;
    cart.size = {0.6f, 0.2f, 1};
    cart.track = 0.6f;
    cart.wheelbase = 0.8f;
    cart.radius = 0.15f;
    cart.travel = 0.1f;
    CarDesign noseHeavy;
    noseHeavy.explicitCenterOfMass = true;
    noseHeavy.centerOfMass = {0, -0.1f, 0.8f};
    const Case cases[] = {
        {"car", CarDesign{}}, {"six-wheel truck", truck}, {"light cart", cart}, {"nose heavy", noseHeavy}};
    float x = 0;
    for (const Case& k : cases) {
        sw::test::makeGround(scene());
        const Car car =
            sw::test::makeCar(scene(), k.design, {x, sw::test::restHeight(k.design) + 0.05f, 0}, {}, k.what);
        x += 20;
        run(4);
        const Vector3 settled = car.object->transform().position();
        float worst = 0;
        for (int i = 0; i < 250; ++i) {
            step();
            worst = std::max(worst, Vector3::distance(car.object->transform().position(), settled));
        }
        EXPECT_LT(worst, 1e-3f) << k.what;
        EXPECT_NEAR(settled.y, sw::test::restHeight(k.design), 0.01f) << k.what;
        for (Wheel* w : car.wheels) {
            EXPECT_TRUE(w->isGrounded()) << k.what;
            // Read as scripts read it: through the described state.
            const Value compression = getField(*w->typeInfo().field("compression"), *w);
            ASSERT_TRUE(compression.isNumber());
            EXPECT_NEAR(compression.asNumber(), w->targetPosition, 0.05) << k.what << " " << w->object().name();
        }
        scene().destroy(car.object);
        scene().destroy(scene().find("Ground"));
        step();
    }
}

TEST_F(Cars, MotorTorqueDrivesAlongTheBodysForwardAxis) {
    struct Case {
        const char* what;
        float yaw, torque;
    };
    // Turned cars too: "forward" is the body's +z, whatever way it faces.
    const Case cases[] = {{"forward", 0, 400}, {"reverse", 0, -400}, {"forward, facing +x", 90, 400}};
    sw::test::makeGround(scene());
    std::vector<Car> cars;
    float x = 0;
    for (const Case& k : cases) {
        cars.push_back(sw::test::makeCar(scene(), CarDesign{}, {x, 0.5f, 0}, Quaternion::euler(0, k.yaw, 0), k.what));
        x += 30;
    }
    run(1);
    for (std::size_t i = 0; i < cars.size(); ++i)
        cars[i].drive(cases[i].torque);
    std::vector<Vector3> start;
    for (const Car& c : cars)
        start.push_back(c.object->transform().position());
    run(3);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const Car& c = cars[i];
        const Vector3 moved = c.object->transform().position() - start[i];
        const Vector3 heading = Quaternion::euler(0, cases[i].yaw, 0) * Vector3::forward();
        const float along = Vector3::dot(moved, heading);
        // 4 × 400 N·m on 0.35 m wheels push a 1.2 t car at about 3.8 m/s².
        EXPECT_GT(std::fabs(along), 8.0f) << cases[i].what;
        EXPECT_EQ(along > 0, cases[i].torque > 0) << cases[i].what;
        EXPECT_LT(Vector3::distance(moved, heading * along), 0.05f * std::fabs(along)) << cases[i].what;
        EXPECT_NEAR(yawDegrees(c), mathf::deltaAngle(0, cases[i].yaw), 0.5f) << cases[i].what;
    }
}

TEST_F(Cars, BrakeStrongerThanTheMotorStopsTheCarAndHoldsIt) {
    sw::test::makeGround(scene());
    const Car car = sw::test::makeCar(scene(), CarDesign{}, {0, 0.5f, 0});
    run(0.5f);
    car.drive(400);
    run(2);
    ASSERT_GT(car.forwardSpeed(), 5.0f);
    car.drive(400, 1500); // the motor stays on
    run(3);
    EXPECT_LT(std::fabs(car.forwardSpeed()), 0.01f);
    const Vector3 stopped = car.object->transform().position();
    run(2);
    EXPECT_LT(Vector3::distance(car.object->transform().position(), stopped), 1e-3f);
    for (const Wheel* w : car.wheels)
        EXPECT_NEAR(w->rpm(), 0, 0.1f);
}

TEST_F(Cars, PositiveSteerTurnsTowardPositiveX) {
    sw::test::makeGround(scene());
    const Car car = sw::test::makeCar(scene(), CarDesign{}, {0, 0.5f, 0});
    run(0.5f);
    car.drive(300);
    run(1.5f);
    car.drive(100);
    car.steer(20);
    run(2);
    // A positive yaw turns +z toward +x: clockwise seen from above.
    const float yaw = yawDegrees(car);
    EXPECT_GT(yaw, 20.0f);
    EXPECT_LT(yaw, 150.0f);
    EXPECT_GT(car.object->transform().position().x, 1.0f);
    // Turned back straight, it drives straight on.
    car.steer(0);
    run(1);
    const float settledYaw = yawDegrees(car);
    run(1);
    EXPECT_NEAR(yawDegrees(car), settledYaw, 0.5f);
}

TEST_F(Cars, ParkOnATenDegreeSlope) {
    struct Case {
        const char* what;
        float yaw, brake;
        bool rolls;
    };
    const Case cases[] = {
        {"facing uphill, brakes held", 0, 3000, false},
        {"facing downhill, brakes held", 180, 3000, false},
        {"across the slope, no brakes", 90, 0, false},
        {"facing uphill, no brakes", 0, 0, true},
    };
    sw::test::makeGround(scene(), 10);
    std::vector<Car> cars;
    float x = 0;
    const Quaternion slope = Quaternion::euler(-10, 0, 0);
    for (const Case& k : cases) {
        cars.push_back(sw::test::makeCar(scene(), CarDesign{}, slope * Vector3{x, 0.52f, 0},
                                         slope * Quaternion::euler(0, k.yaw, 0), k.what));
        cars.back().drive(0, k.brake);
        x += 20;
    }
    run(1);
    std::vector<Vector3> settled;
    for (const Car& c : cars)
        settled.push_back(c.object->transform().position());
    // Checked while still awake (a body falls asleep after two quiet seconds, which would hide
    // a slow creep), then again much later.
    for (const float seconds : {1.0f, 5.0f}) {
        run(seconds);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const float moved = Vector3::distance(cars[i].object->transform().position(), settled[i]);
            if (cases[i].rolls) {
                EXPECT_GT(moved, 0.3f) << cases[i].what;
                EXPECT_LT(cars[i].object->transform().position().y, settled[i].y) << cases[i].what;
            } else {
                EXPECT_LT(moved, 1e-3f) << cases[i].what << " after " << seconds << " s more";
            }
        }
    }
}

TEST_F(Cars, RpmMatchesGroundSpeedUnlessTheTyreSlips) {
    struct Case {
        const char* what;
        float torque, stiffness;
        bool slips;
    };
    const Case cases[] = {
        {"gentle throttle", 150, 1, false},
        {"full throttle on ice", 3000, 0.05f, true},
    };
    sw::test::makeGround(scene());
    std::vector<Car> cars;
    float x = 0;
    for (const Case& k : cases) {
        cars.push_back(sw::test::makeCar(scene(), CarDesign{}, {x, 0.5f, 0}, {}, k.what));
        for (Wheel* w : cars.back().wheels) {
            w->forwardStiffness = k.stiffness;
            w->sidewaysStiffness = std::max(k.stiffness, 0.5f);
        }
        x += 30;
    }
    run(0.5f);
    for (std::size_t i = 0; i < cars.size(); ++i)
        cars[i].drive(cases[i].torque);
    for (int second = 0; second < 3; ++second) {
        run(1);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const Car& c = cars[i];
            const float ground = c.forwardSpeed();
            ASSERT_GT(ground, 0.1f) << cases[i].what;
            for (const Wheel* w : c.wheels) {
                const float rolling = w->rpm() * 2 * mathf::kPi / 60 * w->radius;
                WheelHit hit;
                ASSERT_TRUE(w->getGroundHit(hit)) << cases[i].what;
                if (cases[i].slips) {
                    EXPECT_GT(rolling, ground * 1.05f) << cases[i].what;
                    EXPECT_GT(hit.forwardSlip, 0.4f) << cases[i].what;
                } else {
                    EXPECT_NEAR(rolling, ground, 0.05f * ground) << cases[i].what << " at " << second + 1 << " s";
                    EXPECT_LT(std::fabs(hit.forwardSlip), 0.05f) << cases[i].what;
                }
            }
        }
    }
    // Coasting on: still rolling at the speed of the ground.
    cars[0].drive(0);
    run(1);
    for (const Wheel* w : cars[0].wheels)
        EXPECT_NEAR(w->rpm() * 2 * mathf::kPi / 60 * w->radius, cars[0].forwardSpeed(), 0.05f * cars[0].forwardSpeed());
}

TEST_F(Cars, SixWheelTruckClimbsTheSlopeSmoothly) {
    CarDesign truck;
    truck.mass = 8000;
    truck.axles = 3;
    truck.wheelbase = 5;
    truck.size = {2.4f, 1, 7};
    truck.radius = 0.5f;
    truck.spring = 150000;
    truck.damper = 15000;
    sw::test::makeGround(scene(), 10);
    const Quaternion slope = Quaternion::euler(-10, 0, 0);
    const Car car = sw::test::makeCar(scene(), truck, slope * Vector3{0, sw::test::restHeight(truck), 0}, slope);
    run(1);
    car.drive(2500);
    float lastSpeed = car.forwardSpeed();
    for (int i = 0; i < 200; ++i) {
        step();
        const float speed = car.forwardSpeed();
        // Steady pull up the hill: no shudder in speed, no rocking, every wheel on the ground.
        EXPECT_GE(speed, lastSpeed - 1e-3f) << "step " << i;
        EXPECT_LT(car.body->angularVelocity.magnitude(), 0.05f) << "step " << i;
        for (const Wheel* w : car.wheels)
            EXPECT_TRUE(w->isGrounded()) << "step " << i;
        lastSpeed = speed;
    }
    EXPECT_GT(lastSpeed, 2.0f);
    EXPECT_NEAR(Quaternion::angle(car.object->transform().rotation(), slope), 0, 1.0f);
}

TEST_F(Cars, LongEightWheelCarrierTurnsOnItsFrontAxle) {
    // Three unsteered axles spread over 7 m: the tyres have to give for it to turn at all.
    CarDesign carrier;
    carrier.mass = 30000;
    carrier.axles = 4;
    carrier.wheelbase = 7;
    carrier.track = 2.2f;
    carrier.size = {2.6f, 1.2f, 10};
    carrier.radius = 0.55f;
    carrier.spring = 400000;
    carrier.damper = 40000;
    sw::test::makeGround(scene());
    const Car car = sw::test::makeCar(scene(), carrier, {0, sw::test::restHeight(carrier), 0});
    car.steer(15);
    for (int i = 0; i < 500; ++i) {
        car.drive(car.forwardSpeed() < 3 ? 4000.0f : 0.0f);
        step();
    }
    // A 7 m wheelbase at 15° turns on a radius of some 26 m; at 3 m/s, about 6.6° a second.
    const float yaw = yawDegrees(car);
    EXPECT_GT(yaw, 35.0f);
    EXPECT_LT(yaw, 90.0f);
    for (const Wheel* w : car.wheels)
        EXPECT_TRUE(w->isGrounded());
}

TEST_F(Cars, GroundHitAndWorldPoseFollowTheWheel) {
    SceneObject* ground = sw::test::makeGround(scene());
    const CarDesign design;
    const Car car = sw::test::makeCar(scene(), design, {0, 0.5f, 0});
    Wheel& front = *car.wheels[0];
    run(1);
    WheelHit hit;
    ASSERT_TRUE(front.getGroundHit(hit));
    EXPECT_EQ(hit.collider, ground->getComponent<BoxCollider>());
    EXPECT_TRUE(approxEqual(hit.normal, Vector3::up(), 1e-3f));
    EXPECT_TRUE(approxEqual(hit.point, {-0.85f, 0, 1.3f}, 1e-3f));
    EXPECT_NEAR(hit.force, design.mass * 9.81f / 4, design.mass * 9.81f * 0.01f);
    EXPECT_NEAR(front.sprungMass(), design.mass / 4, 1.0f);
    Vector3 pos;
    Quaternion rot;
    front.getWorldPose(pos, rot);
    EXPECT_TRUE(approxEqual(pos, {-0.85f, design.radius, 1.3f}, 2e-3f));

    // Steered, the pose turns with the wheel; rolling forward, the top of the wheel leads.
    front.steerAngle = 30;
    front.getWorldPose(pos, rot);
    EXPECT_TRUE(approxEqual(rot * Vector3::forward(), {0.5f, 0, std::sqrt(3.0f) / 2}, 1e-3f));
    front.steerAngle = 0;
    car.drive(200);
    step(5);
    front.getWorldPose(pos, rot);
    EXPECT_GT(front.rpm(), 0);
    EXPECT_GT((rot * Vector3::up()).z, 0.01f);

    // Lifted off the ground: no hit, a zero normal, the wheel hanging at full travel.
    car.drive(0);
    car.body->isKinematic = true;
    car.object->transform().setPosition({0, 5, 0});
    step(2);
    EXPECT_FALSE(front.isGrounded());
    EXPECT_FALSE(front.getGroundHit(hit));
    EXPECT_EQ(hit.normal, Vector3::zero());
    EXPECT_EQ(hit.collider, nullptr);
    front.getWorldPose(pos, rot);
    EXPECT_TRUE(approxEqual(pos, front.transform().position() - Vector3{0, design.travel, 0}, 1e-3f));
}

TEST_F(Cars, BadWheelDataIsReportedAndNeverSpreads) {
    LogCapture log;
    sw::test::makeGround(scene());
    const Car car = sw::test::makeCar(scene(), CarDesign{}, {0, 0.5f, 0});
    car.wheels[0]->motorTorque = NAN;
    car.wheels[1]->steerAngle = INFINITY;
    car.wheels[2]->radius = -1;
    car.wheels[3]->brakeTorque = NAN;
    // Absurd but finite: the largest float as motor torque, and as brake on one wheel.
    const Car wild = sw::test::makeCar(scene(), CarDesign{}, {20, 0.5f, 0}, {}, "Wild");
    wild.drive(std::numeric_limits<float>::max());
    wild.wheels[0]->brakeTorque = std::numeric_limits<float>::max();
    run(3);
    EXPECT_TRUE(wild.object->transform().position().isFinite());
    EXPECT_TRUE(wild.body->velocity.isFinite());
    for (const Wheel* w : wild.wheels)
        EXPECT_TRUE(std::isfinite(w->rpm()));
    EXPECT_TRUE(log.contains("non-finite torque or steer angle"));
    EXPECT_TRUE(log.contains("radius, mass or center unusable"));
    EXPECT_TRUE(car.object->transform().position().isFinite());
    EXPECT_TRUE(car.body->velocity.isFinite());
    for (const Wheel* w : car.wheels)
        EXPECT_TRUE(std::isfinite(w->rpm()));
    // The loader and `set` refuse such values outright.
    const FieldDesc* radius = typeInfoOf<Wheel>().field("radius");
    ASSERT_TRUE(radius && radius->check);
    EXPECT_FALSE(radius->check(Value(-1.0)).empty());
    EXPECT_TRUE(radius->check(Value(0.3)).empty());
}

TEST_F(Cars, WheelsHeldInTheAirStillFindWhatIsPutUnderThem) {
    // A body standing on its own box, taller than the wheels reach: still, its wheels in the air.
    CarDesign design;
    design.size = {1.8f, 2, 4};
    test::makeGround(scene());
    Car car = test::makeCar(scene(), design, {0, 1, 0});
    step(30);
    ASSERT_FALSE(car.body->isSleeping());
    for (Wheel* w : car.wheels)
        ASSERT_FALSE(w->isGrounded());
    // A block set under the front left wheel, within its reach, with nothing else moving.
    SceneObject* block = scene().createObject("Block");
    const Vector3 under = car.wheels[0]->transform().position();
    block->transform().setPosition({under.x, 0.3f, under.z});
    block->addComponent<BoxCollider>()->size = {0.5f, 0.6f, 0.5f};
    step(4);
    EXPECT_TRUE(car.wheels[0]->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->getGroundHit(hit));
    EXPECT_NEAR(hit.point.y, 0.6f, 1e-3f);
    for (std::size_t i = 1; i < car.wheels.size(); ++i)
        EXPECT_FALSE(car.wheels[i]->isGrounded()) << i;
}
