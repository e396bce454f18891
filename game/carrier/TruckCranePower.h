#pragma once
// What the truck crane's power board shares with the machines it switches. The board
// (ONOFFTruckCrane, in game/crane, which sits above the carrier) derives from this, so the
// trailer and the crane read and write these flags without including the board.
#include "engine/scene/Component.h"

#include <string_view>

namespace sw {

class TruckCranePower : public Component {
  public:
    /// References to the board report the board's type.
    static constexpr std::string_view kTypeName = "ONOFFTruckCrane";

    /// Truck engine off (ready to start); the trailer coupling reads it.
    bool startTruck_Bool = true;
    /// Crane mode may be switched by key; the crane writes it every frame (hook stowed).
    bool checkOoOffCraneTruck = true;
};

} // namespace sw
