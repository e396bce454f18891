#pragma once
// A scripted drive on the free-drive level, shared by its benchmark and its allocation
// test: a quarter turn in the showroom, Drive, then the accelerator held with the wheel
// weaving left and right, the brake now and then.
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/cameras/Rotate90Degrees.h"
#include "game/car/CarShowroom.h"
#include "game/car/NewCarController.h"
#include "game/car/NewCarUserControl.h"

#include "bench/LevelPlay.h"

#include <cmath>

namespace sw::bench {

/// The level's car, pedals and showroom, found by component type.
struct FreeDrive {
    CarShowroom* showroom = nullptr;
    NewCarController* car = nullptr;
    AccelBtn* accel = nullptr;
    Brake_btn* brake = nullptr;
    double time = 0;

    explicit FreeDrive(const Scene& s)
        : showroom(static_cast<CarShowroom*>(firstComponent(s, "CarShowroom"))),
          car(static_cast<NewCarController*>(firstComponent(s, "NewCarController"))),
          accel(static_cast<AccelBtn*>(firstComponent(s, "AccelBtn"))),
          brake(static_cast<Brake_btn*>(firstComponent(s, "Brake_btn"))) {}
    bool complete() const { return showroom && car && accel && brake; }

    /// One frame of 1/60 s: Q at 0.2 s, Drive at 2 s, then the pedals and a weaving wheel.
    void step(Engine& engine) {
        const double t = time;
        if (t < 0.2 && t + kFrameSeconds >= 0.2) Input::tapKey(Key::Q);
        if (t < 2.0 && t + kFrameSeconds >= 2.0) showroom->Drive();
        if (t >= 2.0) {
            // Every 12 s: 9 s on the accelerator, 3 s on the brake.
            const bool braking = std::fmod(t - 2.0, 12.0) >= 9.0;
            if (braking != brake->held()) {
                if (braking) {
                    accel->pointerUp();
                    brake->pointerDown();
                } else {
                    brake->pointerUp();
                    accel->pointerDown();
                }
            } else if (!braking && !accel->held()) {
                accel->pointerDown();
            }
            Input::holdAxis("Horizontal", static_cast<float>(0.4 * std::sin((t - 2.0) * 0.8)));
        }
        engine.frame(static_cast<float>(kFrameSeconds));
        time += kFrameSeconds;
    }
    void playTo(Engine& engine, double seconds) {
        while (time + kFrameSeconds * 0.5 < seconds)
            step(engine);
    }
};

} // namespace sw::bench
