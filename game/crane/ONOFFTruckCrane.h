#pragma once
// Ignition and switch panel of the truck crane level: the tow truck's and the crane carrier's
// engines (one at a time), drive and crane mode, orbit and cab camera, headlights, blinking
// indicators and the alternative trailer.
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/TruckCranePower.h"

#include <string>
#include <vector>

namespace sw {

class AudioSource;
class Camera;
class CameraOrbitCar;
class CarControllerCrane;
class CarControllerTruck;
class CraneController;
class Image;
class InfoPanelCrane;
class Light;
class MaterialAsset;
class Trailer;

/// The truck crane level's power and mode hub. Boolean flags named as "ready for the next
/// press" read true while the thing they switch is off. Times in seconds of scaled time.
class ONOFFTruckCrane : public TruckCranePower {
    SW_COMPONENT(ONOFFTruckCrane)
  public:
    /// Wait between the start sound and the running sound, seconds.
    static constexpr float kStartWait = 0.5f;
    /// Half a blink cycle of the indicators, seconds.
    static constexpr float kBlinkHalf = 0.35f;
    /// Headlights switched per machine: entries 0 and 1 of each list.
    static constexpr std::size_t kHeadlights = 2;

    /// Bindings cameraCraneA_B, headlinghts, turning and onOffCrane.
    Ref<KeyController> keyControllerScript;
    /// Engine start clip (asset name).
    std::string startEngine;
    /// Engine stop clip (asset name).
    std::string stopEngine;
    /// The next start sequence plays its start sound and starts the running sound.
    bool startEngineIE_Bool = true;
    /// The orbit camera; its object's AudioSource plays start, stop and indicator sounds.
    Ref<Camera> cameraCranTruck;
    /// The cab camera.
    Ref<Camera> camCabine;
    /// The orbit camera's component; its cameraCraneTruck picks the target.
    Ref<CameraOrbitCar> cameraOrbitCarScript;
    /// Truck lamp material whose emission follows the headlights.
    Ref<MaterialAsset> materialTruck;
    /// Truck headlights; entries 0 and 1 are switched.
    std::vector<Ref<Light>> headlights_Truck;
    /// Truck indicator lamps, all entries.
    std::vector<Ref<Light>> turnIndicatorTruck;
    /// Truck drivetrain, switched on and off with the truck engine.
    Ref<CarControllerTruck> carControllerTruck;
    /// Truck engine running sound.
    Ref<AudioSource> sound_Truck;
    /// Truck engine running.
    bool startEngineIE_Sound_Truck = false;
    /// Truck engine off; false blocks the crane's start and the cab camera.
    bool onBlockTruck_Bool = true;
    /// Carries a BoxCollider enabled only while the truck engine runs.
    Ref<SceneObject> com1;
    /// Shown while the alternative trailer is hidden.
    Ref<SceneObject> dop1;
    /// Shown while the alternative trailer is hidden.
    Ref<SceneObject> dop2;
    /// The alternative trailer.
    Ref<SceneObject> trailer2;
    /// Alternative trailer hidden.
    bool OnTrailer2_Bool = true;
    /// The truck's trailer coupling; unset reads as uncoupled.
    Ref<Trailer> trailerTruck;
    /// Trailer icon.
    Ref<Image> trailer2Image;
    /// Frame of the trailer icon.
    Ref<Image> iconFrame;
    /// Trailer icon hidden.
    bool OnImageOnTraile2 = true;
    /// Crane lamp material.
    Ref<MaterialAsset> materialCrane;
    /// Crane headlights; entries 0 and 1 are switched.
    std::vector<Ref<Light>> headlights_Crane;
    /// Crane indicator lamps, all entries.
    std::vector<Ref<Light>> turnIndicatorCrane;
    /// Crane carrier drivetrain, switched with the crane engine.
    Ref<CarControllerCrane> carControllerCrane;
    /// Crane engine running sound.
    Ref<AudioSource> sound_Crane;
    /// Crane engine running.
    bool startEngineIE_Sound_Crane = false;
    /// Crane engine off (ready to start).
    bool startCrane_Bool = true;
    /// Crane engine off; false blocks the truck's start.
    bool onBlockCrane_Bool = true;
    /// Drive mode (ready to enter crane mode).
    bool keyOnCrane_Bool = true;
    /// Crane superstructure: its onOffCrane_Bool is written, its onHook_Bool read.
    Ref<CraneController> craneControllerScript;
    /// The orbit camera is the active one.
    bool onCameraCabine_Bool = true;
    /// Headlight button image (white, alpha 255 lit / 50 dimmed).
    Ref<Image> headlightsImage;
    /// Indicator button image (white, alpha 255 lit / 50 dimmed).
    Ref<Image> turnIndicatorImage;
    /// Headlights off (ready to switch on).
    bool keyHeadlights_Bool = true;
    /// Indicators off (ready to switch on).
    bool keyTurnIndicator_Bool = true;
    /// Indicator ticking clip (asset name).
    std::string turnIndicatorSound;
    /// The next blink step lights the lamps.
    bool turnIndicatorIE_Bool = true;
    /// Indicators may be switched on (an engine runs).
    bool turnIndicatorIE_Start_Bool = false;
    /// Second crane controller reference; crane mode and the crane's stop write it too.
    Ref<CraneController> craneController;
    /// Crane information panel.
    Ref<InfoPanelCrane> InfoPanelCraneScript;

    // ---- button handlers ------------------------------------------------------------------
    /// Starts the truck engine, or stops it when it runs; does nothing while the crane runs.
    void StartTruck();
    /// Starts the crane carrier engine, or stops it when it runs; nothing while the truck runs.
    void StartCrane();
    /// Enters crane mode, with no conditions.
    void vincaktif();
    /// Leaves crane mode, with no conditions.
    void vinckapali();
    /// Shows the alternative trailer (truck running, trailer uncoupled), or hides it.
    void OnTrailer2();
    /// Shows the trailer icon (truck running), or hides it.
    void OnImageOnTraile();

    // ---- operations -----------------------------------------------------------------------
    /// Lights headlights 0 and 1, the lamp material and the button of each running machine.
    void HeadlightsON();
    /// Darkens headlights 0 and 1 and the lamp materials of both machines; dims the button.
    void HeadlightsOFF();
    /// One blink step: lights the running machines' indicators, or darkens all of them.
    void TurnIndicatorIEOn();
    /// With the hook released, makes the crane's keyboard controls live.
    void CheckONHook();
    /// The start sound, then after kStartWait the running sounds of the started engine.
    Routine StartEngineIE();
    /// Blinks forever: TurnIndicatorIEOn every kBlinkHalf seconds, the first at once.
    Routine TurnIndicatorIE();

    /// Camera key, headlight key, indicator key, crane-mode key, in that order.
    void onFrame() override;

  private:
    void enterCraneMode();
    void leaveCraneMode();
    AudioSource* cameraAudio() const;
};

} // namespace sw
