#pragma once
// The free-drive level's start: the car waits in the showroom until the player presses Drive.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/car/NewCarUserControl.h"

#include <vector>

namespace sw {

/// `Drive` hides the showroom's objects (its turning view and buttons), shows the driving
/// ones (camera, pedals, wheel, speedometer) and hands the car to its input bridge.
class CarShowroom : public Component {
    SW_COMPONENT(CarShowroom)
  public:
    /// Shown until Drive.
    std::vector<Ref<SceneObject>> showroom;
    /// Shown from Drive on.
    std::vector<Ref<SceneObject>> driving;
    /// Enabled from Drive on.
    Ref<NewCarUserControl> userControl;
    /// Drive has been pressed.
    bool isDriving() const { return driving_; }

    /// Sets up the showroom: driving objects hidden, the bridge off.
    void onFirstFrame() override;
    /// Leaves the showroom and drives.
    void Drive();

  private:
    bool driving_ = false;
};

} // namespace sw
