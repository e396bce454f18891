// Cargo missions where chance or the order within one step matters: the spawner's avoidance of
// the marker's point, two counted loads in one step, a counter zone switched on late, and the
// countdown's "n2" text.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Engine.h"
#include "engine/store/Prefs.h"
#include "game/missions/CargoCounters.h"
#include "game/missions/CargoMission.h"
#include "game/missions/Countdowns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace sw;

namespace {

struct SpawnRig {
    Engine engine;
    SpawnCargoRandom* spawner = nullptr;
    SceneObject* marker = nullptr;
    explicit SpawnRig(int points) {
        Scene& s = engine.scene();
        auto crate = Scene::makeDetached("Crate");
        crate->setTag("Cargo");
        SceneObject* tmpl = s.addTemplate("Crate", std::move(crate));
        marker = s.createObject("Finish");
        SceneObject* o = Scene::makeDetached("Spawner").release();
        std::unique_ptr<SceneObject> owned(o);
        spawner = o->addComponent<SpawnCargoRandom>();
        for (int i = 0; i < points; ++i) {
            SceneObject* p = s.createObject("P" + std::to_string(i));
            p->transform().setPosition(Vector3(static_cast<float>(i) * 10, 0, 0));
            spawner->spawnPoints.emplace_back(p);
        }
        spawner->cargoPrefabs.emplace_back(tmpl);
        spawner->finishPrefabs = Ref<SceneObject>(marker);
        s.adopt(std::move(owned));
    }
};

TEST(SpawnCargoRandom, WithTwoPointsTheCargoAvoidsTheMarkersPointThreeTimesInFour) {
    Random::seed(16);
    SpawnRig rig(2);
    const int trials = 4000;
    int avoided = 0;
    for (int i = 0; i < trials; ++i) {
        rig.spawner->spawnFinish();
        rig.spawner->spawnCargo();
        if (rig.spawner->cargoPoint() != rig.spawner->finishPoint()) ++avoided;
    }
    // 3/4 with a standard deviation of 0.007 over 4000 trials: 0.03 is more than four of them,
    // and "always" (1.0) or "no avoidance" (0.5) fall far outside.
    EXPECT_NEAR(static_cast<double>(avoided) / trials, 0.75, 0.03);
}

TEST(SpawnCargoRandom, OnePointIsSharedAndNothingToSpawnOnIsLoggedNotDrawn) {
    SpawnRig one(1);
    one.spawner->spawnFinish();
    EXPECT_EQ(one.spawner->cargoPoint(), 0);
    EXPECT_EQ(one.spawner->finishPoint(), 0);
    EXPECT_TRUE(one.marker->activeSelf());

    Log::startCapture();
    SpawnRig none(0);
    none.spawner->spawnFinish();
    EXPECT_TRUE(Log::capturedContains("no spawnPoints; no cargo placed"));
    EXPECT_TRUE(Log::capturedContains("no spawnPoints; no finish marker placed"));
    Log::stopCapture();
    EXPECT_FALSE(none.marker->activeSelf());
    EXPECT_EQ(none.engine.scene().findWithTag("Cargo"), nullptr);
}

struct CounterRig {
    Engine engine;
    SceneObject* load = nullptr;
    Collider* loadCollider = nullptr;
    CounterRig() {
        Prefs::close();
        load = engine.scene().createObject("Load");
        load->setTag("kargo2");
        loadCollider = load->addComponent<BoxCollider>();
    }
    ~CounterRig() { Prefs::close(); }
    kargosistem* zone(const char* name, int goal) {
        auto* z = engine.scene().createObject(name)->addComponent<kargosistem>();
        z->kargosayisi = goal;
        return z;
    }
};

TEST(CargoCounters, TwoEntriesInOneStepCountTwoAndALateZoneKeepsTheCount) {
    CounterRig rig;
    Prefs::setInt("sayi", 9); // left from an earlier level
    kargosistem* a = rig.zone("A", 10);
    kargosistem* b = rig.zone("B", 10);
    rig.engine.frame(0.02f);
    EXPECT_FALSE(Prefs::hasKey("sayi"));
    // Both within one step, before either refreshes its copy.
    a->onTriggerEnter(*rig.loadCollider);
    b->onTriggerEnter(*rig.loadCollider);
    EXPECT_EQ(Prefs::getInt("sayi"), 2);
    // A zone first switched on mid-level does not wipe what the level has counted.
    kargosistem* late = rig.zone("Late", 10);
    rig.engine.frame(0.02f);
    EXPECT_EQ(Prefs::getInt("sayi"), 2);
    late->onTriggerEnter(*rig.loadCollider);
    EXPECT_EQ(Prefs::getInt("sayi"), 3);
}

TEST(TimerScript, N2GroupsThousandsWithTwoDecimals) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{75, "75.00"},          {0, "0.00"},           {0.01f, "0.01"},           {35, "35.00"},
                 {999.996f, "1,000.00"}, {1234.5f, "1,234.50"}, {1234567, "1,234,567.00"}, {-3.25f, "-3.25"},
                 {-0.001f, "0.00"}};
    for (const auto& c : cases) {
        char buf[96];
        EXPECT_EQ(formatN2(c.value, buf, sizeof buf), c.text) << c.value;
    }
}

} // namespace
