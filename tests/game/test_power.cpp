// Level data of the power hub: headlight lists shorter than the two entries it switches load
// with one warning per list and play switching only what is there.
#include "engine/render/Light.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/crane/ONOFFTruckCrane.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sw;
using ::testing::HasSubstr;

namespace {

// Loads a small scene whose power hub has complete or short headlight lists, then checks the load
// warnings and switches the lamps on and off. Each case supplies the two lists as JSON and the
// warnings they should raise. The same scene then runs in an engine, so the lists that were warned
// about are the ones being switched.
struct HeadlightCase {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    const char* lists; ///< JSON of the two headlight fields
    // In the order the loader reports them, as they are matched by index; empty means no warning
    // about the lists.
    std::vector<std::string> warnings;
};

class HeadlightListWarnings : public ::testing::TestWithParam<HeadlightCase> {};

TEST_P(HeadlightListWarnings, ShortListsWarnOncePerListAndStillSwitchWhatTheyHave) {
    const HeadlightCase& c = GetParam();
    // Both lamps start disabled, so a lit one can only come from HeadlightsON.
    const std::string scene = R"({ "objects": [
        { "name": "A", "components": [ { "type": "Light", "enabled": false } ] },
        { "name": "B", "components": [ { "type": "Light", "enabled": false } ] },
        { "name": "Power", "components": [ { "type": "ONOFFTruckCrane", )" +
                              std::string(c.lists) + R"( } ] } ] })";
    LoadResult r = loadSceneText(scene, "power.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    std::vector<std::string> hub;
    // The scene leaves the hub's other references unset, and those raise "is not set" warnings of
    // their own; they are dropped here to leave the list warnings.
    for (const LoadMessage& m : r.warnings)
        if (m.text.find("ONOFFTruckCrane") == 0 && m.text.find("is not set") == std::string::npos)
            hub.push_back(m.text);
    // Must stop the test on a mismatch, since the loop below indexes c.warnings by the size of
    // hub.
    ASSERT_EQ(hub.size(), c.warnings.size());
    for (std::size_t i = 0; i < hub.size(); ++i)
        EXPECT_THAT(hub[i], HasSubstr(c.warnings[i]));

    // Both engines' lights on: every listed lamp lights, no entry past a list is read.
    Engine engine;
    engine.setScene(std::move(r.scene));
    auto* power = engine.scene().find("Power")->getComponent<ONOFFTruckCrane>();
    power->startTruck_Bool = false;
    power->startCrane_Bool = false;
    power->HeadlightsON();
    // A lamp named in both lists appears twice here, which only repeats its check.
    std::vector<Ref<Light>> listed = power->headlights_Truck;
    listed.insert(listed.end(), power->headlights_Crane.begin(), power->headlights_Crane.end());
    for (const Ref<Light>& l : listed)
        EXPECT_TRUE(l->enabled()) << l->object().name();
    power->HeadlightsOFF();
    for (const Ref<Light>& l : listed)
        EXPECT_FALSE(l->enabled()) << l->object().name();
}

INSTANTIATE_TEST_SUITE_P(
    Power, HeadlightListWarnings,
    ::testing::Values(
        HeadlightCase{"bothComplete", R"("headlights_Truck": ["A", "B"], "headlights_Crane": ["B", "A"])", {}},
        HeadlightCase{"craneShort",
                      R"("headlights_Truck": ["A", "B"], "headlights_Crane": ["B"])",
                      {"headlights_Crane has 1 of the 2 headlights"}},
        HeadlightCase{"bothShort",
                      R"("headlights_Truck": [], "headlights_Crane": ["A"])",
                      {"headlights_Truck has 0 of the 2 headlights", "headlights_Crane has 1 of the 2 headlights"}}),
    [](const ::testing::TestParamInfo<HeadlightCase>& i) { return std::string(i.param.name); });

} // namespace
