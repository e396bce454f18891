// The crane panel's readouts: truncated turn texts, the home colours, the counter clamps and
// the home flag, on a panel built in code.
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/crane/InfoPanelCrane.h"

#include <gtest/gtest.h>

#include <string>

using namespace sw;

namespace {

// Gives each test a working panel without a level file: one root object carries the
// InfoPanelCrane, and its three images and three texts are child objects. The pointers lead into
// the scene of `engine`, so they are to be used only while this struct lives.
struct Panel {
    Engine engine;
    InfoPanelCrane* panel = nullptr;
    Image* turn = nullptr;
    Image* marker1 = nullptr;
    Image* marker2 = nullptr;
    Text* rot = nullptr;
    Text* pos1 = nullptr;
    Text* pos2 = nullptr;

    Panel() {
        Scene& s = engine.scene();
        SceneObject* root = s.createObject("CranePanel");
        panel = root->addComponent<InfoPanelCrane>();
        turn = s.createObject("Turn", root)->addComponent<Image>();
        marker1 = s.createObject("Marker1", root)->addComponent<Image>();
        marker2 = s.createObject("Marker2", root)->addComponent<Image>();
        rot = s.createObject("RotText", root)->addComponent<Text>();
        pos1 = s.createObject("Pos1Text", root)->addComponent<Text>();
        pos2 = s.createObject("Pos2Text", root)->addComponent<Text>();
        // With no level file to fill these references, they are set by hand before a test calls an
        // indicator method.
        panel->panelCraneRot = turn;
        panel->panelArrowPos1 = marker1;
        panel->panelArrowPos2 = marker2;
        panel->textRotation = rot;
        panel->textPosition1 = pos1;
        panel->textPosition2 = pos2;
    }
};

constexpr Color32 kGreen{0, 255, 2, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

// Compares all four channels, so a marker with the right hue but another alpha still fails.
bool same(Color32 a, Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(CranePanel, TurnTextTruncatesTowardZeroAndGreenMeansWholeTurns) {
    struct Case {
        float rotZ;
        const char* text;
        bool green;
    };
    // -0.9 must read "0", where rounding down would give "-1". Both -1.0 and -1.2 read "-1" but
    // only the first is green, so the colour can't be worked out from the shown text alone.
    const Case cases[] = {
        {-0.9f, "0", true}, {-1.0f, "-1", true},      {0.99f, "0", true}, {-1.2f, "-1", false},
        {360, "360", true}, {-370.5f, "-370", false}, {45, "45", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotZ);
        // A new panel for each row keeps the colour left by one angle from passing the check of
        // the next.
        Panel p;
        p.panel->rotZ = c.rotZ;
        p.panel->IndicatorCraneRot();
        EXPECT_EQ(p.rot->text(), c.text);
        EXPECT_TRUE(same(p.turn->color32(), c.green ? kGreen : kWhite));
    }
}

TEST(CranePanel, CountersClampAndColourTheirMarkers) {
    struct Case {
        int meter1, meter2;
        int clamped1, clamped2;
    };
    // The first two rows put each counter one step past either end: the first is held to 0..1670,
    // the second to 0..1720. The last row lies inside both ranges and must come back unchanged.
    const Case cases[] = {{-1, 1721, 0, 1720}, {1671, -1, 1670, 0}, {5, 7, 5, 7}};
    for (const Case& c : cases) {
        Panel p;
        p.panel->meterArrowPos1 = c.meter1;
        p.panel->meterArrowPos2 = c.meter2;
        p.panel->InMeter();
        EXPECT_EQ(p.panel->meterArrowPos1, c.clamped1);
        EXPECT_EQ(p.panel->meterArrowPos2, c.clamped2);
        // The colour has to match the clamped count: -1 becomes 0 and its marker turns green.
        EXPECT_TRUE(same(p.marker1->color32(), c.clamped1 == 0 ? kGreen : kWhite));
        EXPECT_TRUE(same(p.marker2->color32(), c.clamped2 == 0 ? kGreen : kWhite));
    }
}

TEST(CranePanel, MarkersArePlacedBeforeTheClampAndHomeNeedsAllThreeZeros) {
    Panel p;
    p.panel->arrowPos2 = 90;
    p.panel->meterArrowPos2 = 12;
    p.panel->IndicatorCranePos2();
    // The marker takes the raw 90 while the field is then pulled back to 87.3, so the image shows
    // the unclamped position until the next call. The first arrow does the same at its low end,
    // with 100 raised to 113.6892.
    EXPECT_FLOAT_EQ(p.marker2->object().transform().position().y, 90);
    EXPECT_FLOAT_EQ(p.panel->arrowPos2, 87.3f);
    EXPECT_EQ(p.pos2->text(), "12");
    p.panel->arrowPos1 = 100;
    p.panel->IndicatorCranePos1();
    EXPECT_FLOAT_EQ(p.marker1->object().transform().position().x, 100);
    EXPECT_FLOAT_EQ(p.panel->arrowPos1, 113.6892f);
    EXPECT_EQ(p.pos1->text(), "0");

    p.panel->rotZ = 0;
    p.panel->IndicatorCraneRot();
    // The flag is read only after a frame has run, once all three texts have been written.
    p.engine.frame(0.1f);
    EXPECT_FALSE(p.panel->OnOffHoohIndicator_Bool) << "luffing text still reads 12";
    // Calling the indicator again rewrites the text from "12" to "0" before the next frame judges
    // the home position.
    p.panel->meterArrowPos2 = 0;
    p.panel->IndicatorCranePos2();
    p.engine.frame(0.1f);
    EXPECT_TRUE(p.panel->OnOffHoohIndicator_Bool);
}

} // namespace
