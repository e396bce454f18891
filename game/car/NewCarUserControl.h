#pragma once
// The arcade car's input side: the bridge that drives the car from the named axes (or any
// driver) every physics step, and the accelerator and brake pedals on the screen.
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/car/NewCarController.h"
#include "game/carrier/DriveInput.h"

namespace sw {

/// Drives the NewCarController on its own object every physics step: throttle and brake
/// from the "Vertical" axis (up accelerates, down brakes or reverses), steering from
/// "Horizontal" (passed on, but the car steers by its steering wheel). Keys, the gamepad's
/// left stick, an on-screen Joystick and the pedals all write those axes.
class NewCarUserControl : public Component {
    SW_COMPONENT(NewCarUserControl)
  public:
    /// Key held for the handbrake (None: no handbrake).
    Key handBrake = Key::None;
    /// Who drives: unset reads the named axes and `handBrake`; set, its input only (throttle
    /// minus foot brake is the car's one pedal axis).
    Ref<DriveInputSource> driver;

    /// The car this bridge drives.
    NewCarController* car() const { return m_Car.get(); }

    /// Finds the car on this object.
    void onCreate() override;
    /// One Move from this step's input.
    void onPhysicsStep() override;

  private:
    Ref<NewCarController> m_Car;
};

/// What the pedals hold on the "Vertical" axis: the brake wins over the accelerator, and
/// with neither held the axis is left to the keys and sticks.
struct PedalAxis {
    /// The axis the pedals and the bridge share.
    static constexpr std::string_view kAxis = "Vertical";
    /// Writes (or, with no pedal held, clears once) the axis from the pedals held now.
    static void apply();
    static inline int accelHeld = 0;
    static inline int brakeHeld = 0;
    static inline bool written = false;
};

/// The accelerator pedal: while held, full throttle on the car's axis.
class AccelBtn : public Button {
    SW_COMPONENT(AccelBtn)
  public:
    bool held() const { return accel; }
    /// Keeps the axis written while held (an on-screen stick let go may clear it).
    void onFrame() override;

  protected:
    void holdStarted() override;
    void holdEnded() override;

  private:
    bool accel = false;
};

/// The brake pedal: while held, full brake on the car's axis, or reverse below 5 mph.
class Brake_btn : public Button {
    SW_COMPONENT(Brake_btn)
  public:
    bool held() const { return brake; }
    /// Keeps the axis written while held.
    void onFrame() override;

  protected:
    void holdStarted() override;
    void holdEnded() override;

  private:
    bool brake = false;
};

} // namespace sw
