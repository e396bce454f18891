// InfoPanelCrane's readouts alone: the turn dial's colour band and truncated text, the
// marker clamps, the counter clamps and colours, and the home flag's references.
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/crane/InfoPanelCrane.h"

#include <gtest/gtest.h>

#include <string>

using namespace sw;

namespace {

// Checks the crane panel's readouts by setting its fields, calling one readout method and reading
// the widgets back. PanelRig wires three images and three texts to a fresh panel, so no angle,
// counter or colour carries over between cases. The home flag is the exception to the direct
// calls: it is worked out from the texts during an engine frame.
constexpr Color32 kGreen{0, 255, 2, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

struct PanelRig {
    Engine engine;
    InfoPanelCrane* panel = nullptr;
    Image* turn = nullptr;
    Image* tele = nullptr;
    Image* luff = nullptr;
    Text* turnText = nullptr;
    Text* teleText = nullptr;
    Text* luffText = nullptr;

    PanelRig() {
        Scene& s = engine.scene();
        panel = s.createObject("Panel")->addComponent<InfoPanelCrane>();
        turn = s.createObject("Turn")->addComponent<Image>();
        tele = s.createObject("Tele")->addComponent<Image>();
        luff = s.createObject("Luff")->addComponent<Image>();
        turnText = s.createObject("TurnText")->addComponent<Text>();
        teleText = s.createObject("TeleText")->addComponent<Text>();
        luffText = s.createObject("LuffText")->addComponent<Text>();
        panel->panelCraneRot = turn;
        panel->panelArrowPos1 = tele;
        panel->panelArrowPos2 = luff;
        panel->textRotation = turnText;
        panel->textPosition1 = teleText;
        panel->textPosition2 = luffText;
    }
};

// One stored angle with the text and dial colour it must give.
struct TurnCase {
    float rotZ;
    const char* text;
    Color32 colour;
};

class PanelTurn : public ::testing::TestWithParam<TurnCase> {};

} // namespace

TEST_P(PanelTurn, DialColourAndTruncatedText) {
    const TurnCase c = GetParam();
    PanelRig rig;
    rig.panel->rotZ = c.rotZ;
    rig.panel->IndicatorCraneRot();
    EXPECT_EQ(rig.turnText->text(), c.text);
    EXPECT_EQ(rig.turn->color32(), c.colour);
    // The stored angle is never wrapped by the readout.
    EXPECT_EQ(rig.panel->rotZ, c.rotZ);
}

// The colour goes by the angle within a turn, the text by the raw value cut toward zero. So 359 is
// one degree short of home and green, 720.5 is half a degree past it and green, while -725.5 is
// 5.5 degrees off and white. The green band ends between 1.1 and 1.2. An angle of -0.9 must read
// "0", since the home check does not accept "-0".
INSTANTIATE_TEST_SUITE_P(Angles, PanelTurn,
                         ::testing::Values(TurnCase{-0.9f, "0", kGreen}, TurnCase{-1.0f, "-1", kGreen},
                                           TurnCase{0.99f, "0", kGreen}, TurnCase{1.1f, "1", kGreen},
                                           TurnCase{1.2f, "1", kWhite}, TurnCase{-1.2f, "-1", kWhite},
                                           TurnCase{180.0f, "180", kWhite}, TurnCase{359.0f, "359", kGreen},
                                           TurnCase{360.0f, "360", kGreen}, TurnCase{-725.5f, "-725", kWhite},
                                           TurnCase{720.5f, "720", kGreen}));

TEST(PanelMarkers, PlacedBeforeTheClampAndTextsShowTheCountersAsGiven) {
    struct Case {
        float arrow;
        float clamped;
    };
    // The marker is placed from the value as it came in and the field is clamped afterwards: 100
    // puts the marker at x = 100 but leaves 113.6892 in arrowPos1. A value in range, like 150,
    // passes unchanged.
    for (const Case c : {Case{100, 113.6892f}, Case{150, 150}, Case{300, 208.3227f}}) {
        PanelRig rig;
        rig.panel->arrowPos1 = c.arrow;
        rig.panel->meterArrowPos1 = -3;
        rig.panel->IndicatorCranePos1();
        EXPECT_FLOAT_EQ(rig.tele->object().transform().position().x, c.arrow);
        EXPECT_FLOAT_EQ(rig.tele->object().transform().position().y, 39.8f);
        EXPECT_FLOAT_EQ(rig.panel->arrowPos1, c.clamped);
        // The text shows the counter unclamped: only InMeter keeps it in range.
        EXPECT_EQ(rig.teleText->text(), "-3");
    }
    // The second marker moves along y with x fixed, the other way round from the first.
    for (const Case c : {Case{10, 23.9f}, Case{50, 50}, Case{100, 87.3f}}) {
        PanelRig rig;
        rig.panel->arrowPos2 = c.arrow;
        rig.panel->meterArrowPos2 = 1720;
        rig.panel->IndicatorCranePos2();
        EXPECT_FLOAT_EQ(rig.luff->object().transform().position().x, 270.78f);
        EXPECT_FLOAT_EQ(rig.luff->object().transform().position().y, c.arrow);
        EXPECT_FLOAT_EQ(rig.panel->arrowPos2, c.clamped);
        EXPECT_EQ(rig.luffText->text(), "1720");
    }
}

TEST(PanelMarkers, InMeterClampsBothCountersAndGreensTheOnesAtZero) {
    struct Case {
        int in1, in2, out1, out2;
        Color32 c1, c2;
    };
    // The counters run from 0 to 1670 and from 0 to 1720. A value of -1 comes back as 0 with a
    // green marker, and 1671 comes back as 1670 with a white one.
    const Case cases[] = {
        {-1, -1, 0, 0, kGreen, kGreen},
        {0, 5, 0, 5, kGreen, kWhite},
        {1671, 1721, 1670, 1720, kWhite, kWhite},
        {1670, 1720, 1670, 1720, kWhite, kWhite},
        {7, 0, 7, 0, kWhite, kGreen},
    };
    for (const Case& c : cases) {
        PanelRig rig;
        // A marker at 0 is green wherever it stands.
        rig.panel->arrowPos1 = 200;
        rig.panel->meterArrowPos1 = c.in1;
        rig.panel->meterArrowPos2 = c.in2;
        rig.panel->InMeter();
        EXPECT_EQ(rig.panel->meterArrowPos1, c.out1) << c.in1;
        EXPECT_EQ(rig.panel->meterArrowPos2, c.out2) << c.in2;
        EXPECT_EQ(rig.tele->color32(), c.c1) << c.in1;
        EXPECT_EQ(rig.luff->color32(), c.c2) << c.in2;
    }
}

TEST(PanelHome, NeedsAllThreeTextsAtZeroAndEveryTextSet) {
    PanelRig rig;
    rig.turnText->setText("0");
    rig.teleText->setText("0");
    rig.luffText->setText("0");
    rig.engine.frame(0.1f);
    EXPECT_TRUE(rig.panel->OnOffHoohIndicator_Bool);

    // Spoils one text at a time and restores it, so each of the three is shown to block home by
    // itself. The comparison is on the exact text: "-0" is not home.
    for (Text* t : {rig.turnText, rig.teleText, rig.luffText}) {
        t->setText("-0");
        rig.engine.frame(0.1f);
        EXPECT_FALSE(rig.panel->OnOffHoohIndicator_Bool) << t->object().name();
        t->setText("0");
    }
    // A readout the level left unset cannot show home, so the hook is never stowed blind.
    rig.panel->textPosition2 = {};
    rig.engine.frame(0.1f);
    EXPECT_FALSE(rig.panel->OnOffHoohIndicator_Bool);
}

TEST(PanelToggles, UnsetWidgetsAreSkippedAndTheTogglesStillAlternate) {
    PanelRig rig;
    rig.panel->panelCraneIm = {};
    // The rig's turn image is still set, so PanelCrane has to get past the missing one and switch
    // it each time.
    rig.turn->setEnabled(false);
    rig.panel->PanelCrane();
    EXPECT_TRUE(rig.turn->enabled());
    rig.panel->PanelCrane();
    EXPECT_FALSE(rig.turn->enabled());

    // Letters alternate even without a text to show them.
    rig.panel->StartCraneText();
    Text* mode = rig.engine.scene().createObject("Mode")->addComponent<Text>();
    rig.panel->textStartCrane = mode;
    // The first call had no text to write to but still used up its letter, so this second call
    // shows "P".
    rig.panel->StartCraneText();
    EXPECT_EQ(mode->text(), "P");
}
