#pragma once
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

#include <string>

namespace sw {

/// An on-screen steering wheel reporting a value in [−1, 1] (negative: left). While held,
/// horizontal drags turn it: `dragRange` canvas units of movement go from centre to full
/// lock. A drag with no press before it takes hold. Released, it springs back toward 0 at
/// `returnSpeed` value units per second of unscaled time (it also returns while the game
/// is paused). Disabled or deactivated, it lets go and centres at once, because no frame
/// hook would bring it back. With `followAxis` named ("Horizontal"), the released wheel turns
/// with that axis while it is off centre, so keys and sticks steer through the same wheel.
class SteeringWheel : public PointerWidget {
    SW_COMPONENT(SteeringWheel)
  public:
    SteeringWheel() : PointerWidget(WidgetKind::SteeringWheel) {}
    /// In [−1, 1].
    float value() const { return value_; }
    /// A pointer holds the wheel now.
    bool held() const { return held_; }
    /// The wheel's drawn turn: value × `maxAngle`, degrees, positive clockwise on screen.
    float angle() const { return value_ * maxAngle_; }

    bool pointerDown() override;
    bool pointerUp() override;
    bool drag(float dx, float dy) override;
    void onFrame() override;
    void onDisable() override;

  private:
    float dragRange_ = 150;
    float returnSpeed_ = 2;
    float maxAngle_ = 180;
    std::string followAxis_;
    float value_ = 0;
    bool held_ = false;
};

} // namespace sw
