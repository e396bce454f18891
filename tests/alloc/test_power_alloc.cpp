// The truck crane level's power hub and trailer coupling, warm: a running truck with blinking
// indicators and headlights switched by key, and a coupled trailer towed along, touch the
// heap not once.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "game/carrier/Trailer.h"
#include "game/crane/ONOFFTruckCrane.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::allocationsOver;

namespace {

// Runs two scenario files, a running truck with lights and indicators and a towed trailer, and
// checks that their warmed-up frames make no heap allocation. LoadedScene resets the shared Input
// state before loading and again on destruction, so keys held in one test do not reach the next. A
// failed load is only recorded here, as a constructor cannot use ASSERT; find() then returns null
// and the ASSERT_NE checks end the test.
struct LoadedScene {
    Engine engine;
    explicit LoadedScene(const char* file) {
        Input::reset();
        LoadResult r = loadSceneFile(file);
        EXPECT_TRUE(r.ok());
        if (r.ok()) engine.setScene(std::move(r.scene));
    }
    ~LoadedScene() { Input::reset(); }
    LoadedScene(const LoadedScene&) = delete;
    LoadedScene& operator=(const LoadedScene&) = delete;
    template <class T> T* find(const char* path) {
        SceneObject* o = engine.scene().find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    void frame() { engine.frame(1 / 60.0f); }
};

TEST(PowerAlloc, RunningTruckWithLightsAndBlinkingIndicatorsAllocatesNothing) {
    LoadedScene s("tests/scenarios/power_hub.json");
    auto* power = s.find<ONOFFTruckCrane>("Power");
    ASSERT_NE(power, nullptr);
    power->StartTruck();
    int frame = 0;
    auto step = [&] {
        // The key script repeats every 120 frames, with W held for the first 80. The 240 warm-up
        // frames are two full cycles, so each key change has happened before it is counted.
        const int phase = frame % 120;
        Input::setKey(Key::W, phase < 80);
        Input::setKey(Key::L, phase == 10 || phase == 60);  // headlights on, then off
        Input::setKey(Key::I, phase == 30 || phase == 100); // indicators on, then off
        ++frame;
        s.frame();
    };
    for (int i = 0; i < 240; ++i)
        step();
    const long allocations = allocationsOver(240, [&] { step(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(power->startTruck_Bool) << "the counted frames ran with the truck engine on";
}

TEST(PowerAlloc, TowingACoupledTrailerAllocatesNothing) {
    LoadedScene s("tests/scenarios/trailer_couple.json");
    auto* power = s.find<ONOFFTruckCrane>("Power");
    auto* trailer = s.find<Trailer>("Trailer");
    ASSERT_NE(power, nullptr);
    ASSERT_NE(trailer, nullptr);
    power->StartTruck();
    for (int i = 0; i < 60; ++i)
        s.frame();
    // T is tapped once, and the flag is checked three frames later; without that check, an
    // uncoupled trailer would fail only at the distance test.
    Input::tapKey(Key::T);
    for (int i = 0; i < 3; ++i)
        s.frame();
    ASSERT_FALSE(trailer->key_joinTrailer_Bool);
    Input::setKey(Key::W, true);
    for (int i = 0; i < 120; ++i)
        s.frame();
    // Measured after the warm-up, so the distance has to be covered within the 240 counted frames,
    // which is 4 seconds.
    const Vector3 before = trailer->transform().position();
    const long allocations = allocationsOver(240, [&] { s.frame(); });
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(Vector3::distance(trailer->transform().position(), before), 3.0f) << "the counted frames towed it";
}

} // namespace
