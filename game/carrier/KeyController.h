#pragma once
// One key code per keyboard action of the truck, crane carrier, crane, trailer and cameras.
// No behaviour: the components that act on a binding read these fields every frame.
#include "engine/input/Input.h"
#include "engine/scene/Component.h"

namespace sw {

/// Key bindings set in level data; Key::None leaves an action without a key.
class KeyController : public Component {
    SW_COMPONENT(KeyController)
  public:
    /// Pressed: stop mouse-look and free the cursor; released: resume.
    Key cameraOnMouse = Key::None;
    /// Pressed: switch between orbit and cab camera.
    Key cameraCraneA_B = Key::None;
    /// Pressed: horn.
    Key beepSound = Key::None;
    /// Held: handbrake on the driven wheels.
    Key handBrake = Key::None;
    /// Pressed: headlights on / off.
    Key headlinghts = Key::None;
    /// Pressed: turn indicators on / off.
    Key turning = Key::None;
    /// Held: raise the truck body.
    Key uPTruckLift = Key::None;
    /// Held: lower the truck body.
    Key downTruckLift = Key::None;
    /// Held: slew the superstructure clockwise seen from above (to the right; the yard binds Right).
    Key rotationCraneLeft = Key::None;
    /// Held: slew the superstructure anticlockwise seen from above (to the left; the yard binds Left).
    Key rotationCraneRight = Key::None;
    /// Held: luff the boom up.
    Key arrowUp = Key::None;
    /// Held: luff the boom down.
    Key arrowDown = Key::None;
    /// Held with arrow_AB: extend the boom.
    Key arrowForward_A = Key::None;
    /// Held with arrow_AB: retract the boom.
    Key arrowBack_B = Key::None;
    /// Chord key of the telescope.
    Key arrow_AB = Key::None;
    /// Held with hook_AB: pay the cable out (the hook sinks), despite the name.
    Key hookUp_A = Key::None;
    /// Held with hook_AB: haul the cable in (the hook rises), despite the name.
    Key hookDown_B = Key::None;
    /// Chord key of the hoist.
    Key hook_AB = Key::None;
    /// Pressed: release / stow the hook.
    Key onOffHook = Key::None;
    /// Pressed: attach / detach a load.
    Key cargoCapture = Key::None;
    /// Bound without effect (no reader).
    Key rotationHookLeft = Key::None;
    /// Bound without effect (no reader).
    Key rotationHookRight = Key::None;
    /// Pressed: crane mode on / off.
    Key onOffCrane = Key::None;
    /// Front-left outrigger beam: _A or _B with _AB moves one way or the other.
    Key supportsFL_A = Key::None;
    /// See supportsFL_A.
    Key supportsFL_B = Key::None;
    /// See supportsFL_A.
    Key supportsFL_AB = Key::None;
    /// Front-right outrigger beam, as supportsFL_*.
    Key supportsFR_A = Key::None;
    /// See supportsFR_A.
    Key supportsFR_B = Key::None;
    /// See supportsFR_A.
    Key supportsFR_AB = Key::None;
    /// Back-left outrigger beam, as supportsFL_*.
    Key supportsBL_A = Key::None;
    /// See supportsBL_A.
    Key supportsBL_B = Key::None;
    /// See supportsBL_A.
    Key supportsBL_AB = Key::None;
    /// Back-right outrigger beam, as supportsFL_*.
    Key supportsBR_A = Key::None;
    /// See supportsBR_A.
    Key supportsBR_B = Key::None;
    /// See supportsBR_A.
    Key supportsBR_AB = Key::None;
    /// Front-left outrigger jack, same chord pattern as the beams.
    Key supportsLiftFL_A = Key::None;
    /// See supportsLiftFL_A.
    Key supportsLiftFL_B = Key::None;
    /// See supportsLiftFL_A.
    Key supportsLiftFL_AB = Key::None;
    /// Front-right outrigger jack.
    Key supportsLiftFR_A = Key::None;
    /// See supportsLiftFR_A.
    Key supportsLiftFR_B = Key::None;
    /// See supportsLiftFR_A.
    Key supportsLiftFR_AB = Key::None;
    /// Back-left outrigger jack.
    Key supportsLiftBL_A = Key::None;
    /// See supportsLiftBL_A.
    Key supportsLiftBL_B = Key::None;
    /// See supportsLiftBL_A.
    Key supportsLiftBL_AB = Key::None;
    /// Back-right outrigger jack.
    Key supportsLiftBR_A = Key::None;
    /// See supportsLiftBR_A.
    Key supportsLiftBR_B = Key::None;
    /// See supportsLiftBR_A.
    Key supportsLiftBR_AB = Key::None;
    /// Pressed: couple / uncouple the trailer.
    Key joinTrailer = Key::None;
    /// Pressed: open / close the trailer covers.
    Key openTrailer = Key::None;

    /// Both keys of a chord held this frame; a None key never counts as held.
    static bool chordHeld(Key hold, Key direction) { return Input::getKey(hold) && Input::getKey(direction); }
};

} // namespace sw
