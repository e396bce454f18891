// A parked body on its wheels pulls away under a steady small throttle, whether it already
// sleeps or was just about to fall asleep when the throttle came.
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/vehicle_scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace sw;
using namespace sw::test;

namespace {

/// A heavy eight-wheeler parked on its coasting brake, front axles turned.
struct Parked {
    PhysicsScene s;
    Car car;
    Parked() {
        CarDesign d;
        d.mass = 8000;
        d.axles = 4;
        d.wheelbase = 5.6f;
        d.radius = 0.55f;
        d.spring = 90000;
        d.damper = 9000;
        d.size = {2.4f, 0.7f, 7.6f};
        makeGround(s.scene());
        car = makeCar(s.scene(), d, {0, restHeight(d) + 0.02f, 0});
        for (std::size_t i = 4; i < car.wheels.size(); ++i)
            car.wheels[i]->brakeTorque = 6000;
        for (std::size_t i = 0; i < 4; ++i)
            car.wheels[i]->steerAngle = -15;
    }
};

struct WakeCase {
    const char* name;
    int stepsBeforeSleep; ///< throttle this many steps before the body would sleep (<0: after)
    float torque, brake;
    bool moves;
};

class SteadyThrottle : public ::testing::TestWithParam<WakeCase> {};

TEST_P(SteadyThrottle, HeavyCarPullsAwayOnlyWithNetDrive) {
    const WakeCase& c = GetParam();
    // The run is deterministic: a first copy finds the step at which the parked body sleeps.
    int sleepAt = 0;
    {
        Parked probe;
        while (!probe.car.body->isSleeping() && sleepAt < 1000) {
            probe.s.steps(1);
            ++sleepAt;
        }
        ASSERT_LT(sleepAt, 1000) << "the parked car never sleeps";
    }
    Parked p;
    p.s.steps(sleepAt - c.stepsBeforeSleep);
    ASSERT_EQ(p.car.body->isSleeping(), c.stepsBeforeSleep <= 0);
    for (std::size_t i = 4; i < p.car.wheels.size(); ++i) {
        p.car.wheels[i]->motorTorque = c.torque;
        p.car.wheels[i]->brakeTorque = c.brake;
    }
    p.s.steps(150);
    const float speed = p.car.body->velocity.magnitude();
    if (c.moves) {
        EXPECT_GT(speed, 1.5f);
    } else {
        EXPECT_NEAR(speed, 0, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Wheels, SteadyThrottle,
                         ::testing::Values(WakeCase{"FromSleep", -50, 1100, 0, true},
                                           WakeCase{"OneStepBeforeSleep", 1, 1100, 0, true},
                                           WakeCase{"TenStepsBeforeSleep", 10, 2500, 0, true},
                                           WakeCase{"ThrottleUnderStrongerBrake", 1, 1100, 4000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
