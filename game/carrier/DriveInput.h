#pragma once
// What a driver asks of a wheeled machine for one physics step, and the components that
// can hand it over. Every wheeled drivetrain takes its throttle, steering and brakes through
// here, so a machine can be driven by the keys and named axes (the default), an on-screen
// control, a gamepad or a script without the drivetrain knowing which.
#include "engine/input/Input.h"
#include "engine/scene/Component.h"

#include <string_view>

namespace sw {

/// One physics step of driver input.
struct DriveInput {
    /// Throttle in [-1, 1]; negative drives in reverse.
    float throttle = 0;
    /// Steering in [-1, 1]; positive turns right (clockwise seen from above).
    float steer = 0;
    /// Foot brake in [0, 1].
    float brake = 0;
    /// Handbrake held.
    bool handbrake = false;
    /// Handbrake let go this frame (true in every physics step of that frame).
    bool handbrakeReleased = false;

    /// The player's input as the engine merges it, read at the moment it is called: throttle
    /// the named axis "Vertical", steering "Horizontal" (keys, the left stick, and on-screen
    /// joysticks writing those virtual axes), the handbrake `handbrakeKey` (a real
    /// key or an on-screen KeyButton). No foot brake.
    static DriveInput fromAxes(Key handbrakeKey);
    /// Each value within its range; a value that is not a number reads 0.
    DriveInput clamped() const;
};

/// A driver: hands a wheeled machine its input when the machine asks, once per physics step.
/// Set one as a drivetrain's `driver`; left unset, the drivetrain drives from the keys and
/// named axes. Not a component type of its own.
class DriveInputSource : public Component {
  public:
    static constexpr std::string_view kTypeName = "DriveInputSource";
    /// This step's input; the machine clamps it to the ranges above.
    virtual DriveInput driveInput() = 0;
};

} // namespace sw
