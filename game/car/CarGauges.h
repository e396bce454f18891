#pragma once
// What the arcade car shows and sounds: the engine note following the revs, and the
// speedometer with the gear.
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/car/NewCarController.h"

namespace sw {

/// Sets the engine sound's pitch from the car's revs each frame.
class CarEngineSound : public Component {
    SW_COMPONENT(CarEngineSound)
  public:
    Ref<NewCarController> car;
    Ref<AudioSource> source;
    /// Pitch at 0 revs.
    float minPitch = 0.8f;
    /// Pitch at full revs.
    float maxPitch = 2.0f;

    void onFrame() override;
};

/// Writes the car's speed (whole miles per hour, or km/h) and gear (1–5, "R" reversing)
/// to two texts, only when they change.
class CarDashboard : public Component {
    SW_COMPONENT(CarDashboard)
  public:
    Ref<NewCarController> car;
    Ref<Text> speedText;
    Ref<Text> gearText;
    /// Show km/h instead of mph.
    bool kph = false;

    void onFrame() override;

  private:
    int shownSpeed_ = -1;
    int shownGear_ = -2;
};

} // namespace sw
