#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Pointer.h"
#include "engine/ui/Widget.h"

#include <string>

namespace sw {

/// An on-screen stick. While held, drags move its knob (kept within `radius` canvas units
/// of the centre) and write the knob's offset / radius, each in [−1, 1], to the virtual axes
/// `horizontalAxis` and `verticalAxis` ("Horizontal" and "Vertical" by default) at once.
/// A drag with no press before it takes hold of the stick. Release (pointer up, or the
/// stick disabled or deactivated) centres the knob and clears both virtual axes, so they
/// read 0 again, or the keyboard's value when keys drive the same named axis.
class Joystick : public PointerWidget {
    SW_COMPONENT(Joystick)
  public:
    Joystick() : PointerWidget(WidgetKind::Joystick) {}
    /// Knob travel, canvas units (> 0).
    float radius() const { return radius_; }
    /// Names of the virtual axes written while held.
    const std::string& horizontalAxis() const { return horizontalAxis_; }
    const std::string& verticalAxis() const { return verticalAxis_; }
    /// A pointer holds the stick now.
    bool held() const { return held_; }
    /// The knob's offset from the centre, canvas units (z is 0).
    const Vector3& knob() const { return knob_; }
    /// The values written to the axes, each in [−1, 1].
    float horizontal() const { return horizontal_; }
    float vertical() const { return vertical_; }

    bool pointerDown() override;
    bool pointerUp() override;
    bool drag(float dx, float dy) override;
    void onDisable() override;

  private:
    void release();

    float radius_ = 60;
    std::string horizontalAxis_ = "Horizontal", verticalAxis_ = "Vertical";
    bool held_ = false, axesSet_ = false;
    Vector3 knob_{};
    float horizontal_ = 0, vertical_ = 0;
};

} // namespace sw
