// The load-moment indicator's readings against hand-computed values for two poses, its
// colour levels, and the load chart's interpolation and soundness rules.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/GenericJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/crane/LoadChart.h"
#include "game/crane/LoadMomentIndicator.h"
#include "tests/audio/WavFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sw;

namespace {

/// A slewing part at (0, 1, 0), its boom pivot 0.5 m behind the slew axis and 1 m up, a 10 m
/// boom, and a 100 kg hook block held to the world by a locked joint with a 400 kg load fixed
/// under it. Chart: one 10 m boom row, 4000 / 2000 / 1000 kg at 2 / 6 / 10 m.
struct LmiRig {
    Engine engine;
    SceneObject* super = nullptr;
    SceneObject* pivot = nullptr;
    LoadMomentIndicator* lmi = nullptr;
    Image* bar = nullptr;

    LmiRig() {
        Scene& s = engine.scene();
        SceneObject* crane = s.createObject("Crane");
        LoadChart* chart = crane->addComponent<LoadChart>();
        chart->radii = {2, 6, 10};
        chart->boomLengths = {10};
        chart->capacity = {4000, 2000, 1000};
        super = s.createObject("Super", crane);
        super->transform().setLocalPosition({0, 1, 0});
        pivot = s.createObject("Pivot", super);
        pivot->transform().setLocalPosition({0, 1, -0.5f});
        SceneObject* tip = s.createObject("Tip", pivot);
        tip->transform().setLocalPosition({0, 0, 10});

        SceneObject* hook = s.createObject("Hook");
        hook->transform().setPosition({0, 3.5f, 8});
        auto* hookBody = hook->addComponent<RigidBody>();
        hookBody->mass = 100;
        auto* holder = hook->addComponent<GenericJoint>();
        holder->xMotion = holder->yMotion = holder->zMotion = JointMotion::Locked;
        holder->angularXMotion = holder->angularYMotion = holder->angularZMotion = JointMotion::Locked;
        SceneObject* load = s.createObject("Load");
        load->transform().setPosition({0, 3, 8});
        auto* loadBody = load->addComponent<RigidBody>();
        loadBody->mass = 400;
        load->addComponent<FixedJoint>()->connectedBody = hookBody;

        SceneObject* panel = s.createObject("Panel");
        lmi = panel->addComponent<LoadMomentIndicator>();
        lmi->chart = chart;
        lmi->superstructure = super;
        lmi->boomPivot = pivot;
        lmi->boomTip = tip;
        lmi->hook = hook;
        lmi->readout = s.createObject("Readout", panel)->addComponent<Text>();
        bar = s.createObject("Bar", panel)->addComponent<Image>();
        lmi->bar = bar;
    }

    void pose(float slew, float boomUp) {
        super->transform().setLocalEulerAngles({0, slew, 0});
        pivot->transform().setLocalEulerAngles({-boomUp, 0, 0});
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            engine.frame(1 / 60.0f);
    }
};

TEST(LoadMomentIndicator, ReadsTheRealPoseAndTheHookJointsLoadForTwoPoses) {
    struct Pose {
        const char* name;
        float slew, boomUp;
        float slewAngle, boomAngle, radius, capacity, percent;
    };
    // Radius: the tip's horizontal distance from the slew axis, −0.5 + 10 cos(boom angle).
    // Capacity: linear between the chart's radii. Percent: the 500 kg carried over it.
    const Pose poses[] = {
        {"boom 30 degrees up, not slewed", 0, 30, 0, 30, 8.1603f, 1000 + 1000 * (10 - 8.1603f) / 4,
         500 / (1000 + 1000 * (10 - 8.1603f) / 4) * 100},
        {"boom 60 degrees up, slewed 270", 270, 60, -90, 60, 4.5f, 2000 + 2000 * (6 - 4.5f) / 4,
         500 / (2000 + 2000 * (6 - 4.5f) / 4) * 100},
    };
    LmiRig rig;
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.name);
        rig.pose(p.slew, p.boomUp);
        rig.run(3);
        const LoadMomentIndicator& m = *rig.lmi;
        EXPECT_NEAR(m.slewAngle(), p.slewAngle, 1e-3f);
        EXPECT_NEAR(m.boomAngle(), p.boomAngle, 1e-3f);
        EXPECT_NEAR(m.boomLength(), 10, 1e-4f);
        EXPECT_NEAR(m.radius(), p.radius, 1e-3f);
        EXPECT_NEAR(m.hookHeight(), 3.5f, 0.01f);
        EXPECT_NEAR(m.suspendedMass(), 500, 5);
        EXPECT_NEAR(m.loadMass(), 400, 5);
        EXPECT_NEAR(m.capacity(), p.capacity, 0.5f);
        EXPECT_NEAR(m.percent(), p.percent, 0.5f);
        EXPECT_EQ(m.level(), 0);
        EXPECT_NEAR(rig.bar->fillAmount(), p.percent / 100, 0.01f);
    }
}

TEST(LoadMomentIndicator, TurnsAmberAndRedAtItsThresholdsAndBeyondTheChart) {
    test::TempFolder sounds("lmi_alarm");
    test::writeSilence(sounds.path() / "beep.wav", 0.2);
    AudioClips::setDirectory(sounds.path().string());
    LmiRig rig;
    auto* alarm = rig.lmi->object().addComponent<AudioSource>();
    alarm->setClip("beep");
    alarm->setLoop(true);
    rig.lmi->alarm = alarm;
    rig.pose(0, 30); // 34.2% of the chart's 1460 kg
    struct Case {
        float amber, red;
        int level;
        bool sounding;
        float pitch;
    };
    for (const Case c : {Case{30, 40, 1, true, 1.0f}, Case{20, 30, 2, true, 1.6f}, Case{40, 50, 0, false, 1.6f}}) {
        rig.lmi->amberPercent = c.amber;
        rig.lmi->redPercent = c.red;
        rig.run(1);
        EXPECT_EQ(rig.lmi->level(), c.level) << c.amber << " / " << c.red;
        EXPECT_EQ(alarm->isPlaying(), c.sounding) << c.amber << " / " << c.red;
        EXPECT_FLOAT_EQ(alarm->pitch(), c.pitch) << c.amber << " / " << c.red;
    }
    // Boom down to 0 degrees: radius 9.5 m is rated; boom down further past the chart is not.
    rig.lmi->amberPercent = 90;
    rig.lmi->redPercent = 100;
    rig.pivot->transform().setLocalPosition({0, 1, 1}); // radius 11 m, past the last chart point
    rig.pose(0, 0);
    rig.run(1);
    EXPECT_EQ(rig.lmi->capacity(), 0);
    EXPECT_EQ(rig.lmi->level(), 2);
    AudioClips::setDirectory("assets/sounds");
}

// A hook resting on the ground on a rope 2 m longer than it needs: the readout says SLACK ROPE
// instead of a load of nothing; the rope shortened to taut, it reads the load again.
TEST(LoadMomentIndicator, SaysSlackRopeWhileTheHookRestsOnALongRope) {
    LmiRig rig;
    Scene& s = rig.engine.scene();
    SceneObject* ground = s.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 8});
    ground->addComponent<BoxCollider>()->size = {10, 1, 10};
    SceneObject* hook = rig.lmi->hook.get();
    hook->transform().setPosition({0, 0.5f, 8});
    hook->addComponent<BoxCollider>()->size = {1, 1, 1};
    s.destroy(s.find("Load"));
    auto* rope = hook->getComponent<GenericJoint>();
    rope->yMotion = JointMotion::Limited;
    rope->linearLimit = 2;
    rig.run(1);
    EXPECT_NEAR(rig.lmi->slack(), 2, 0.02f);
    EXPECT_TRUE(rig.lmi->slackRope());
    const std::string slack = rig.lmi->readout->text();
    EXPECT_NE(slack.find("SLACK ROPE  2.0 m"), std::string::npos) << slack;
    EXPECT_EQ(slack.find("LOAD"), std::string::npos) << slack;

    rope->linearLimit = 0;
    rig.run(1);
    EXPECT_LT(rig.lmi->slack(), 0.02f);
    EXPECT_FALSE(rig.lmi->slackRope());
    const std::string taut = rig.lmi->readout->text();
    EXPECT_NE(taut.find("LOAD "), std::string::npos) << taut;
    EXPECT_EQ(taut.find("SLACK"), std::string::npos) << taut;
}

// The readout is formatted again only when a shown digit changes; a text someone else put in
// its place, or a readout switched to another label, still gets the reading the next frame.
TEST(LoadMomentIndicator, RewritesItsReadoutOverOtherTextsAndOnANewLabel) {
    LmiRig rig;
    rig.pose(0, 30);
    rig.run(3);
    Text& readout = *rig.lmi->readout;
    const std::string shown = readout.text();
    ASSERT_NE(shown.find("LOAD "), std::string::npos) << shown;
    readout.setText("typed by a script");
    rig.engine.frame(1 / 60.0f);
    EXPECT_EQ(readout.text(), shown);

    Text* other = rig.engine.scene().createObject("OtherReadout")->addComponent<Text>();
    rig.lmi->readout = other;
    rig.engine.frame(1 / 60.0f);
    EXPECT_EQ(other->text(), shown);

    // And a changed digit still shows at once.
    rig.pose(0, 60);
    rig.engine.frame(1 / 60.0f);
    EXPECT_NE(other->text().find("BOOM  60"), std::string::npos) << other->text();
}

TEST(LoadChart, InterpolatesBetweenPointsAndRatesNothingPastItsReach) {
    Engine engine;
    auto* c = engine.scene().createObject("Chart")->addComponent<LoadChart>();
    c->radii = {3, 5, 7};
    c->boomLengths = {6, 12};
    c->capacity = {9000, 6000, 0, 7000, 5000, 3000};
    struct Case {
        float radius, length, capacity;
    };
    for (const Case k : {Case{3, 6, 9000}, Case{4, 6, 7500}, Case{1, 6, 9000}, Case{4, 9, 6750}, Case{6, 12, 4000},
                         Case{5, 20, 5000}, Case{7.01f, 12, 0}}) {
        EXPECT_NEAR(c->capacityAt(k.radius, k.length), k.capacity, 0.01f) << k.radius << " m, " << k.length << " m";
    }
}

// The chart's soundness is kept between ratings; an edit in place (a script, the inspector)
// that breaks it, or mends it, counts from the next rating.
TEST(LoadChart, AnEditInPlaceCountsFromTheNextRating) {
    Engine engine;
    auto* c = engine.scene().createObject("Chart")->addComponent<LoadChart>();
    c->radii = {3, 6};
    c->boomLengths = {6};
    c->capacity = {4000, 2000};
    EXPECT_NEAR(c->capacityAt(3, 6), 4000, 0.01f);
    c->capacity[1] = 5000; // now rises with radius
    EXPECT_EQ(c->capacityAt(3, 6), 0);
    c->capacity[1] = 1000;
    EXPECT_NEAR(c->capacityAt(4.5f, 6), 2500, 0.01f);
    c->radii[1] = 9; // same count, new reach
    EXPECT_NEAR(c->capacityAt(6, 6), 2500, 0.01f);
}

TEST(LoadChart, ValidateNamesEachUnsoundChart) {
    struct Case {
        const char* name;
        std::vector<float> radii, lengths, capacity;
        const char* problem; // nullptr: sound
    };
    const Case cases[] = {
        {"sound, 0 past a short boom's reach", {3, 6}, {6, 9}, {5000, 0, 4000, 2000}, nullptr},
        {"rises with radius", {3, 6}, {6}, {3000, 4000}, "rises with radius"},
        {"rises with boom length", {3, 6}, {6, 9}, {4000, 2000, 5000, 2000}, "rises with boom length"},
        {"wrong size", {3, 6}, {6, 9}, {4000, 2000, 3000}, "capacity holds 3 values"},
        {"empty", {}, {6}, {}, "at least one value"},
        {"radii falling", {6, 3}, {6}, {4000, 2000}, "must rise strictly"},
    };
    Engine engine;
    auto* c = engine.scene().createObject("Chart")->addComponent<LoadChart>();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->radii = k.radii;
        c->boomLengths = k.lengths;
        c->capacity = k.capacity;
        std::vector<std::string> out;
        c->problems(out);
        if (!k.problem) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_FALSE(out.empty());
        EXPECT_NE(out.front().find(k.problem), std::string::npos) << out.front();
        EXPECT_EQ(c->capacityAt(3, 6), 0);
    }
}

} // namespace
