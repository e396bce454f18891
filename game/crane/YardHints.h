#pragma once
// The crane yard's refusals, put into words: when a key or button does nothing because of
// the crane's or the trucks' state, the hint line says why and what to do next.
#include "engine/scene/Component.h"

namespace sw {

class CraneController;
class HintLine;
class InfoPanelCrane;
class KeyController;
class LoadMomentIndicator;
class ONOFFTruckCrane;

/// Watches the bound keys and the power controller's, crane's and panel's state and posts a
/// hint for each refused action. It only reads them, so every action behaves exactly as
/// without it; it runs before them in the frame (place it before them in the level) so it
/// sees the state the key met. The start and trailer buttons call its `check…` handlers
/// first in their event lists.
class YardHints : public Component {
    SW_COMPONENT(YardHints)
  public:
    /// The level's keys: crane mode (onOffCrane) and the cab camera (cameraCraneA_B).
    Ref<KeyController> keyControllerScript;
    /// The crane's own bindings: its motion keys and the hook key (unset: keyControllerScript).
    Ref<KeyController> craneKeys;
    Ref<ONOFFTruckCrane> power;
    Ref<CraneController> crane;
    Ref<InfoPanelCrane> panel;
    Ref<HintLine> hintLine;
    /// Measures the hook's load: the guide's attach and lift steps read it (optional).
    Ref<LoadMomentIndicator> loadMoment;
    /// Kilograms on the hook beyond its block that count as a load attached.
    float attachedMass = 50;
    /// Metres the hook rises with its load for the first lift to count.
    float liftHeight = 0.5f;

    /// The hints, as the player reads them.
    static constexpr const char* kReleaseHook = "Release the hook (K) before the crane's motion keys work";
    static constexpr const char* kKeysNeedK = "The motion keys wait for K: press K (the buttons work as they are)";
    static constexpr const char* kCraneModeFirst = "Press M for crane mode first: the crane's keys work in crane mode";
    static constexpr const char* kStartCraneFirst = "Start the crane (G) before crane mode (M)";
    static constexpr const char* kStowBeforeMode = "Stow the hook (K) before leaving crane mode (M)";
    static constexpr const char* kPanelToZero =
        "Set the panel to 0 0 0 (slew back, boom down, retract) to stow the hook (K)";
    static constexpr const char* kStopCraneFirst = "Stop the crane engine (G) before starting the truck";
    static constexpr const char* kStopTruckFirst = "Stop the truck engine (Y) before starting the crane";
    static constexpr const char* kCabNeedsTruckOff = "The cab camera (C) works while the truck engine is off";
    static constexpr const char* kCoveredNeedsTruck = "Start the truck (Y) to swap in the covered trailer";
    static constexpr const char* kCoveredNeedsFreeFlatbed = "Uncouple the flatbed (T) before swapping trailers";

    /// The road to the first lift, one step at a time, shown whenever no refusal is.
    static constexpr const char* kGuideStart = "Press G or CRANE START to start the crane";
    static constexpr const char* kGuideMode = "Press M or CRANE MODE for crane mode";
    static constexpr const char* kGuideRelease = "Press K or HOOK OFF to release the hook";
    static constexpr const char* kGuideAttach =
        "Hold SLEW < until ATTACH LOAD shows, click it (or J), then hold BOOM UP";
    static constexpr const char* kGuideLift = "Keep lifting: BOOM UP (Up arrow) or HOOK UP";
    static constexpr const char* kGuideDone = "First lift! RELEASE LOAD (J) sets it down";

    /// Standing warnings: shown over the guide while their condition holds.
    static constexpr const char* kTipped = "The crane has tipped over: press Esc, then RESET MACHINE";
    static constexpr const char* kMachineTipped = "A machine has tipped over: press Esc, then RESET MACHINE";
    static constexpr const char* kOverload = "Over the load chart's capacity: set the load down, or BOOM UP / RETRACT";
    static constexpr const char* kSlackRope = "The hoist rope is slack: HOOK UP (Shift + R) takes it up";

    /// Before the truck's start: hints when the crane's engine blocks it.
    void checkStartTruck();
    /// Before the crane's start: hints when the truck's engine blocks it.
    void checkStartCrane();
    /// Before the covered-trailer swap: hints when the truck is off or the flatbed coupled.
    void checkCovered();

    void onFrame() override;

  private:
    void hint(const char* text);
    void guide();
    const char* warning() const;

    const char* guideShown_ = nullptr; // the guide step on the line, while it is
    bool lifted_ = false;              // the first lift happened: the guide is done
    float attachHeight_ = 0;           // hook height when the load was attached, metres
};

} // namespace sw
