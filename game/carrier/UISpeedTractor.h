#pragma once
// Speedometer needle: one process-wide needle that the drivetrains turn.
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace sw {

/// A needle on a UI object; the last one to start becomes the needle ShowSpeed turns.
class UISpeedTractor : public Component {
    SW_COMPONENT(UISpeedTractor)
  public:
    /// Needle angle about z at the bottom of the range, degrees.
    static inline float minSpeed = 117.7f;
    /// Needle angle about z at the top of the range, degrees.
    static inline float maxSpeed = -83.3f;
    /// The needle ShowSpeed turns; a weak reference, so a destroyed needle reads as none.
    static inline Ref<UISpeedTractor> thisSpeed;

    /// Turns thisSpeed's object to world Euler (0, 0, angle) for `speed` placed in [min, max]
    /// (clamped); does nothing while no live needle is registered.
    static void ShowSpeed(float speed, float min, float max);
    /// The needle angle, degrees, for `speed` placed in [min, max] (clamped).
    static float needleAngle(float speed, float min, float max);

    /// Registers this needle as thisSpeed.
    void onFirstFrame() override;
};

} // namespace sw
