// Level data of the drivetrains: model lists shorter than their wheel lists load with one
// warning each (naming the lists), and play pairing only the common indices; placed
// machines read their own key bindings.
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "game/carrier/CarControllerCrane.h"
#include "game/carrier/CarControllerTruck.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/Trailer.h"
#include "game/carrier/Trailer2.h"
#include "game/crane/CraneController.h"
#include "game/crane/Props.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace sw;
using ::testing::HasSubstr;

namespace {

// One scene variant. WColForward is measured against wheelsF and WColBack against wheelsB, so a
// case sets four list lengths and says how many of the two pairs should complain. The text is
// checked only when warnings is above zero, which lets the quiet cases leave it empty.
struct ListCase {
    const char* type;
    const char* lists; ///< JSON of the four list fields
    int warnings;
    const char* text; ///< expected in the first warning
};

class WheelListWarnings : public ::testing::TestWithParam<ListCase> {};

TEST_P(WheelListWarnings, ShortModelListsWarnOncePerList) {
    const ListCase& c = GetParam();
    // The type name and the list fields are spliced in between raw string pieces. The lists text
    // is followed directly by the closing brace of the component, so it must be comma-separated
    // members without a trailing comma.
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
        // A position of 0 keeps messages that begin with the component's type name. Messages about
        // unset fields are left out, because they say nothing about list lengths and would spoil
        // the count.
        if (m.text.find(c.type) != 0 || m.text.find("is not set") != std::string::npos) continue;
        if (first.empty()) first = m.text;
        ++drivetrain;
    }
    EXPECT_EQ(drivetrain, c.warnings);
    if (c.warnings > 0) {
        EXPECT_THAT(first, HasSubstr(c.text));
    }
}

// A warning needs a model list shorter than its wheel list. With two entries in WColBack and one
// in wheelsB the count is 1; with 2 against 0 in front and 1 against 0 behind it is 2, the front
// pair being reported first. The last case has one model for no wheel, a surplus, and stays
// silent.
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

// ---- machines carry their own bindings -------------------------------------------------

namespace {

/// The KeyController that `T` on `path` reads, checked to sit on `owner`.
template <class T> const KeyController* bindingsOf(const Scene& s, const char* path, const char* owner) {
    SceneObject* o = s.find(path);
    if (!o || !o->getComponent<T>()) {
        // A missing object or component is a non-fatal failure plus a null result, so the caller
        // still checks its other machines; callers that read keys from the result assert on it
        // first.
        ADD_FAILURE() << path << " has no " << T::kTypeName;
        return nullptr;
    }
    const KeyController* k = o->getComponent<T>()->keyControllerScript.get();
    EXPECT_NE(k, nullptr) << path;
    if (k) {
        // Compares the address of the object that holds the bindings, not their values, so two
        // machines with identical keys on separate objects still count as separate.
        EXPECT_EQ(&k->object(), s.find(owner)) << path << " reads bindings of another object";
    }
    return k;
}

} // namespace

TEST(MachineBindings, EveryMachineInTheCraneYardReadsItsOwnList) {
    LoadResult r = loadSceneFile(std::string(SW_SOURCE_DIR) + "/levels/crane_yard.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    const Scene& s = *r.scene;
    const KeyController* truck = bindingsOf<CarControllerTruck>(s, "TowTruck", "TowTruck");
    const KeyController* carrier = bindingsOf<CarControllerCrane>(s, "TruckCrane", "TruckCrane");
    const KeyController* crane = bindingsOf<CraneController>(s, "TruckCrane", "TruckCrane");
    bindingsOf<Trailer>(s, "Trailer", "Trailer");
    const KeyController* covers = bindingsOf<Trailer2>(s, "CoveredTrailer", "CoveredTrailer");
    bindingsOf<Trailer>(s, "CoveredTrailer", "CoveredTrailer");
    const KeyController* a = bindingsOf<Props>(s, "LoadA", "LoadA");
    const KeyController* b = bindingsOf<Props>(s, "LoadB", "LoadB");
    ASSERT_TRUE(truck && carrier && crane && covers && a && b);
    EXPECT_EQ(carrier, crane) << "one machine, one list";
    EXPECT_NE(a, b);
    // The crane's own keys join the carrier's on the one list.
    EXPECT_EQ(crane->handBrake, Key::Space);
    EXPECT_EQ(crane->onOffHook, Key::K);
    EXPECT_EQ(truck->uPTruckLift, Key::PageUp);
    EXPECT_EQ(covers->openTrailer, Key::O);
    EXPECT_EQ(a->cargoCapture, Key::J);
}

TEST(MachineBindings, APlacingLevelRebindsOneCopyOrNamesItsOwnList) {
    // A takes the template as it is, B merges a KeyController entry into its copy, and C points
    // the drivetrain's reference at the separate Keys object. The three ways of choosing bindings
    // must not affect one another although they start from the same template.
    const std::string scene = R"({ "objects": [
        { "name": "Keys", "components": [ { "type": "KeyController", "handBrake": "B" } ] },
        { "template": "../levels/machines/tow_truck.json#TowTruck", "name": "A" },
        { "template": "../levels/machines/tow_truck.json#TowTruck", "name": "B",
          "components": [ { "type": "KeyController", "handBrake": "LeftShift" } ] },
        { "template": "../levels/machines/tow_truck.json#TowTruck", "name": "C",
          "components": [ { "type": "CarControllerTruck", "keyControllerScript": "Keys" } ] } ] })";
    // The second argument stands in for the level's own path: the template paths start with
    // ../levels, which from the tests directory leads to the levels directory of the source tree.
    LoadResult r = loadSceneText(scene, std::string(SW_SOURCE_DIR) + "/tests/level.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    const KeyController* a = bindingsOf<CarControllerTruck>(*r.scene, "A", "A");
    const KeyController* b = bindingsOf<CarControllerTruck>(*r.scene, "B", "B");
    const KeyController* c = bindingsOf<CarControllerTruck>(*r.scene, "C", "Keys");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->handBrake, Key::Space);
    EXPECT_EQ(b->handBrake, Key::LeftShift);
    EXPECT_EQ(b->beepSound, Key::H) << "a rebinding changes only the keys it lists";
    EXPECT_EQ(c->handBrake, Key::B);
}
