/*
 * Turns the angle, marker and counter fields into indicator poses, colours and number texts. The
 * texts also feed back: OnOffHoohIndicator, run every frame, derives the home flag from what the
 * three labels currently read, so a changed value counts only once its Indicator method has
 * printed it. InMeter limits the counters and colours their markers but prints nothing, so it has
 * to run before the two position methods for their texts to show limited values.
 */
#include "game/crane/InfoPanelCrane.h"

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <charconv>
#include <cmath>

namespace sw {

namespace {

constexpr Color32 kHome{0, 255, 2, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

// Decimal digits without a heap string: these run every step a motion is held.
void showInt(const Ref<Text>& label, long long v) {
    Text* t = label.get();
    if (!t) return;
    char buf[24];
    // A long long takes at most 20 characters including its sign, so 24 bytes suffice and the
    // error code needs no check.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the length has to come from res.ptr.
    t->setText(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// A missing label does not count as reading 0, which keeps the home flag false while one of the
// three is unset.
bool reads0(const Ref<Text>& label) {
    const Text* t = label.get();
    return t && t->text() == "0";
}

void paint(const Ref<Image>& img, bool home) {
    if (Image* i = img.get()) i->setColor(home ? kHome : kWhite);
}

} // namespace

void InfoPanelCrane::describe(TypeBuilder<InfoPanelCrane>& t) {
    using P = InfoPanelCrane;
    t.field("panelCraneIm", &P::panelCraneIm)
        .field("panelCraneRot", &P::panelCraneRot)
        .field("panelArrowPos1", &P::panelArrowPos1)
        .field("panelArrowPos2", &P::panelArrowPos2)
        .field("panelCraneImage", &P::panelCraneImage)
        .field("panelCraneBot", &P::panelCraneBot)
        .field("rotZ", &P::rotZ)
        .field("speesRotation", &P::speesRotation)
        .field("textRotation", &P::textRotation)
        .field("textPosition1", &P::textPosition1)
        .field("meterArrowPos1", &P::meterArrowPos1)
        .field("arrowPos1", &P::arrowPos1)
        .field("speesArrowPos1", &P::speesArrowPos1)
        .field("textPosition2", &P::textPosition2)
        .field("meterArrowPos2", &P::meterArrowPos2)
        .field("arrowPos2", &P::arrowPos2)
        .field("speesArrowPos2", &P::speesArrowPos2)
        .field("OnOffHoohIndicator_Bool", &P::OnOffHoohIndicator_Bool)
        .state("panelCrane_Script", &P::panelCrane_Script)
        .state("IconPanelPrane_Bool", &P::IconPanelPrane_Bool)
        .field("textStartCrane", &P::textStartCrane)
        .state("startCraneText_Bool", &P::startCraneText_Bool)
        .handler("IndicatorCraneRot", &P::IndicatorCraneRot)
        .handler("IndicatorCranePos1", &P::IndicatorCranePos1)
        .handler("IndicatorCranePos2", &P::IndicatorCranePos2)
        .handler("InMeter", &P::InMeter)
        .handler("PanelCrane", &P::PanelCrane)
        .handler("IconPanelCrane", &P::IconPanelCrane)
        .handler("StartCraneText", &P::StartCraneText);
}

void InfoPanelCrane::OnOffHoohIndicator() {
    OnOffHoohIndicator_Bool = reads0(textRotation) && reads0(textPosition1) && reads0(textPosition2);
}

void InfoPanelCrane::IndicatorCraneRot() {
    if (Image* img = panelCraneRot.get()) {
        Transform& tr = img->object().transform();
        tr.setRotation(Quaternion::euler(0, 0, rotZ));
        // For a turn about z alone this is the sine of half the angle, so 0.01 means about 1.15
        // degrees either side of a whole turn. At rotZ = 360 the indicator is green, but the text
        // reads 360 and the home flag stays false.
        const float q = tr.rotation().z;
        img->setColor(q >= 0.01f || q <= -0.01f ? kWhite : kHome);
    }
    // Truncation prints 0 for both 0.9 and -0.9, so the home flag tolerates just under one degree
    // either way.
    showInt(textRotation, static_cast<long long>(std::trunc(rotZ)));
}

void InfoPanelCrane::IndicatorCranePos1() {
    if (Image* img = panelArrowPos1.get()) img->object().transform().setPosition({arrowPos1, 39.8f, 0});
    arrowPos1 = mathf::clamp(arrowPos1, 113.6892f, 208.3227f);
    showInt(textPosition1, meterArrowPos1);
}

void InfoPanelCrane::IndicatorCranePos2() {
    if (Image* img = panelArrowPos2.get()) img->object().transform().setPosition({270.78f, arrowPos2, 0});
    arrowPos2 = mathf::clamp(arrowPos2, 23.9f, 87.3f);
    showInt(textPosition2, meterArrowPos2);
}

void InfoPanelCrane::InMeter() {
    // Clamping comes first so that a counter stepped below the bottom, say to -3, becomes 0 and
    // its marker turns green below.
    meterArrowPos1 = mathf::clamp(meterArrowPos1, 0, 1670);
    meterArrowPos2 = mathf::clamp(meterArrowPos2, 0, 1720);
    paint(panelArrowPos1, meterArrowPos1 == 0);
    paint(panelArrowPos2, meterArrowPos2 == 0);
}

void InfoPanelCrane::PanelCrane() {
    for (const Ref<Image>* i : {&panelCraneIm, &panelCraneRot, &panelArrowPos1, &panelArrowPos2})
        if (Image* img = i->get()) img->setEnabled(panelCrane_Script);
    for (const Ref<Text>* t : {&textRotation, &textPosition1, &textPosition2, &textStartCrane})
        if (Text* txt = t->get()) txt->setEnabled(panelCrane_Script);
    // The flag holds the state the next call will apply, not the current one; it starts true, so
    // the first call enables the widgets and the second disables them.
    panelCrane_Script = !panelCrane_Script;
}

void InfoPanelCrane::IconPanelCrane() {
    for (const Ref<Image>* i : {&panelCraneImage, &panelCraneBot})
        if (Image* img = i->get()) img->setEnabled(IconPanelPrane_Bool);
    // Same scheme on a separate flag, so the icons toggle independently of the panel.
    IconPanelPrane_Bool = !IconPanelPrane_Bool;
}

void InfoPanelCrane::StartCraneText() {
    if (Text* t = textStartCrane.get()) t->setText(startCraneText_Bool ? "D" : "P");
    startCraneText_Bool = !startCraneText_Bool;
}

SW_REGISTER_COMPONENT(InfoPanelCrane)

} // namespace sw
