#pragma once
// The crane's instrument panel: turn, telescope and luffing readouts moved by the crane's
// steps, and the home-pose flag the keyboard stow needs.
#include "engine/scene/Component.h"

namespace sw {

class Image;
class Text;

/// Crane readouts in the panel's own units; counts operator steps, never measures the crane.
class InfoPanelCrane : public Component {
    SW_COMPONENT(InfoPanelCrane)
  public:
    /// Panel background.
    Ref<Image> panelCraneIm;
    /// Turn indicator, rotated about the screen normal by rotZ.
    Ref<Image> panelCraneRot;
    /// Telescoping marker.
    Ref<Image> panelArrowPos1;
    /// Luffing marker.
    Ref<Image> panelArrowPos2;
    /// Icon shown and hidden with panelCraneBot.
    Ref<Image> panelCraneImage;
    /// Icon shown and hidden with panelCraneImage.
    Ref<Image> panelCraneBot;
    /// Turn indicator angle, degrees; no limit.
    float rotZ = 0;
    /// Degrees per second a slewing step changes rotZ by.
    float speesRotation = 0;
    /// Shows rotZ truncated toward zero.
    Ref<Text> textRotation;
    /// Shows meterArrowPos1.
    Ref<Text> textPosition1;
    /// Telescoping counter, kept in [0, 1670] by InMeter.
    int meterArrowPos1 = 0;
    /// Telescoping marker x, kept in [113.6892, 208.3227].
    float arrowPos1 = 0;
    /// Units per second a telescoping step moves arrowPos1 by.
    float speesArrowPos1 = 0;
    /// Shows meterArrowPos2.
    Ref<Text> textPosition2;
    /// Luffing counter, kept in [0, 1720] by InMeter.
    int meterArrowPos2 = 0;
    /// Luffing marker y, kept in [23.9, 87.3].
    float arrowPos2 = 0;
    /// Units per second a luffing step moves arrowPos2 by.
    float speesArrowPos2 = 0;
    /// All three readout texts read "0" (home pose); recomputed every frame.
    bool OnOffHoohIndicator_Bool = false;
    /// The one-letter crane-operation text ("D" / "P").
    Ref<Text> textStartCrane;

    /// OnOffHoohIndicator.
    void onFrame() override { OnOffHoohIndicator(); }
    /// Home flag ← all three readout texts are "0".
    void OnOffHoohIndicator();
    /// Turns the indicator by rotZ, colours it green near whole turns, shows trunc(rotZ).
    void IndicatorCraneRot();
    /// Places the telescoping marker, clamps arrowPos1, shows meterArrowPos1.
    void IndicatorCranePos1();
    /// Places the luffing marker, clamps arrowPos2, shows meterArrowPos2.
    void IndicatorCranePos2();
    /// Clamps both counters and colours their markers (green at 0).
    void InMeter();
    /// Shows, then on the next call hides, the panel's widgets.
    void PanelCrane();
    /// Shows, then on the next call hides, the two icons.
    void IconPanelCrane();
    /// Shows "D", then on the next call "P", alternately.
    void StartCraneText();

  private:
    bool panelCrane_Script = true;
    bool IconPanelPrane_Bool = true;
    bool startCraneText_Bool = true;
};

} // namespace sw
