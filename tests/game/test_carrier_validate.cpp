// Level data of the drivetrains: model lists shorter than their wheel lists load with one
// warning each (naming the lists), and play pairing only the common indices.
#include "engine/scene/SceneLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace sw;
using ::testing::HasSubstr;

namespace {

struct ListCase {
    const char* type;
    const char* lists; ///< JSON of the four list fields
    int warnings;
    const char* text; ///< expected in the first warning
};

class WheelListWarnings : public ::testing::TestWithParam<ListCase> {};

TEST_P(WheelListWarnings, ShortModelListsWarnOncePerList) {
    const ListCase& c = GetParam();
    const std::string scene = R"({ "objects": [ { "name": "Car", "components": [ { "type": "RigidBody" },
        { "type": ")" + std::string(c.type) +
                              R"(", "rg": "Car", "COM": "Car", "audioSourceCar": "Car/Engine", )" + c.lists + R"( } ],
        "children": [ { "name": "Engine", "components": [ { "type": "AudioSource" } ] },
                      { "name": "A", "components": [ { "type": "Wheel" } ] },
                      { "name": "B", "components": [ { "type": "Wheel" } ] } ] } ] })";
    LoadResult r = loadSceneText(scene, "car.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    int drivetrain = 0;
    std::string first;
    for (const LoadMessage& m : r.warnings) {
        if (m.text.find(c.type) != 0 || m.text.find("is not set") != std::string::npos) continue;
        if (first.empty()) first = m.text;
        ++drivetrain;
    }
    EXPECT_EQ(drivetrain, c.warnings);
    if (c.warnings > 0) {
        EXPECT_THAT(first, HasSubstr(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drivetrain, WheelListWarnings,
    ::testing::Values(ListCase{"CarControllerTruck",
                               R"("WColForward": ["Car/A"], "WColBack": ["Car/B"], "wheelsF": ["Car/A"],
                 "wheelsB": ["Car/B"])",
                               0, ""},
                      ListCase{"CarControllerCrane", R"("WColForward": ["Car/A"], "WColBack": ["Car/A", "Car/B"],
                 "wheelsF": ["Car/A"], "wheelsB": ["Car/B"])",
                               1, "wheelsB has 1 of the 2 models WColBack needs"},
                      ListCase{"CarControllerEX",
                               R"("WColForward": ["Car/A", "Car/B"], "WColBack": ["Car/B"], "wheelsF": [],
                 "wheelsB": [])",
                               2, "wheelsF has 0 of the 2 models WColForward needs"},
                      ListCase{"CarControllerCrane",
                               R"("WColForward": [], "WColBack": [], "wheelsF": ["Car/A"], "wheelsB": [])", 0, ""}));

} // namespace
