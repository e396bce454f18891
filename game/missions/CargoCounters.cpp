/*
 * Counts loads entering trigger zones and shows the level's end panel once a zone's goal is met.
 * The running count lives in Prefs, not in the zones: countOneLoad reads, raises and stores it,
 * and each zone's sayi is a copy refreshed every frame. Each zone compares the shared count with
 * its own kargosayisi, so the zone where the goal is met need not have counted the earlier loads.
 */
#include "game/missions/CargoCounters.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widget.h"
#include "game/flow/FlowPrefs.h"

#include <climits>
#include <string>
#include <string_view>

namespace sw {

namespace {
std::uint64_t countResetFor = 0; // serial of the scene whose count was last reset

int storedCount() {
    return Prefs::getInt(prefs_keys::kCount, 0);
}

void goalLog() {
    Log::info("Level Tamamlandı");
}
} // namespace

// The first counter to ask in a scene records that scene's serial and deletes the key, which then
// reads as 0. Later callers find the serial already recorded and leave the count alone.
void resetCountOncePerLevel(const SceneObject& counter) {
    const Scene* s = counter.scene();
    if (!s || s->serial() == countResetFor) return;
    countResetFor = s->serial();
    Prefs::deleteKey(prefs_keys::kCount);
}

int countOneLoad() {
    // From the stored value, not this zone's copy: two entries in one step make two.
    const int before = storedCount();
    // At INT_MAX the count stays put, since adding one would overflow.
    const int sayi = before < INT_MAX ? before + 1 : before;
    Prefs::setInt(prefs_keys::kCount, sayi);
    // A failed save is only logged; the new count is still returned and play goes on.
    if (Prefs::persistent())
        if (Status st = Prefs::save(); !st) Log::warning("counted load not saved: " + st.error());
    Log::info("Kargo Bırakıldı " + std::to_string(sayi));
    return sayi;
}

// ---- kargosistem --------------------------------------------------------------------------------

void kargosistem::describe(TypeBuilder<kargosistem>& t) {
    using C = kargosistem;
    t.field("kargosayisi", &C::kargosayisi)
        .state("sayi", &C::sayi)
        .field("finish", &C::finish)
        .field("gorev", &C::gorev)
        .optional();
}

SW_REGISTER_COMPONENT(kargosistem)

void kargosistem::onFirstFrame() {
    resetCountOncePerLevel(object());
    sayi = storedCount();
}

void kargosistem::onFrame() {
    sayi = storedCount();
}

// Removal and panel both depend on the tag. With kargosayisi 3 and two loads stored, a "gorevli"
// entry makes three, is removed and shows gorev; at a count of two it would have stayed.
// "kargoyoket" and "kargo2" loads are counted but left in place, so one that leaves and enters
// again counts again.
void kargosistem::onTriggerEnter(Collider& other) {
    if (other.isTrigger) return; // a load's own hook volume is not the load
    SceneObject& load = other.object();
    const std::string& tag = load.tag();
    const bool removeAlways = tag == "gorevtamam" || tag == "kargo";
    const bool gorevli = tag == "gorevli";
    if (!removeAlways && !gorevli && tag != "kargoyoket" && tag != "kargo2") return;
    sayi = countOneLoad();
    const bool goal = sayi >= kargosayisi;
    Scene* s = object().scene();
    if (s && (removeAlways || (gorevli && goal))) s->destroy(&load);
    if (!goal) return;
    goalLog();
    if (SceneObject* shown = (gorevli ? gorev : finish).get()) shown->setActive(true);
}

// ---- kargosistem1 -------------------------------------------------------------------------------

void kargosistem1::describe(TypeBuilder<kargosistem1>& t) {
    using C = kargosistem1;
    t.field("kargosayisi", &C::kargosayisi)
        .state("sayi", &C::sayi)
        .field("finish", &C::finish)
        .field("arackontrol", &C::arackontrol)
        .optional()
        .field("vinckontrol", &C::vinckontrol)
        .optional();
}

SW_REGISTER_COMPONENT(kargosistem1)

void kargosistem1::onFirstFrame() {
    resetCountOncePerLevel(object());
    sayi = storedCount();
}

void kargosistem1::onFrame() {
    sayi = storedCount();
}

void kargosistem1::onTriggerEnter(Collider& other) {
    if (spent_ || other.isTrigger) return;
    const std::string& tag = other.object().tag();
    if (tag == "Cargo") {
        sayi = countOneLoad();
        // The zone's own trigger goes: it counts nothing more, of any tag.
        spent_ = true;
        if (Scene* s = object().scene())
            if (Collider* trigger = getComponent<Collider>()) s->destroy(trigger);
        // The zone is spent even when the goal is not met yet. With two such zones and kargosayisi
        // 2, the first entry makes one and the second zone finishes the level.
        if (sayi < kargosayisi) return;
        goalLog();
        if (SceneObject* f = finish.get()) f->setActive(true);
        if (SceneObject* a = arackontrol.get()) a->setActive(false);
        if (SceneObject* v = vinckontrol.get()) v->setActive(false);
    } else if (tag == "kargo2") {
        sayi = countOneLoad();
        if (sayi < kargosayisi) return;
        goalLog();
        if (SceneObject* f = finish.get()) f->setActive(true);
    }
}

// ---- counters -----------------------------------------------------------------------------------

void counters::describe(TypeBuilder<counters>& t) {
    using C = counters;
    t.field("waitTime", &C::waitTime).check(ui_rules::atLeast(0)).state("timer", &C::timer);
}

SW_REGISTER_COMPONENT(counters)

void counters::onFrame() {
    timer += Time::delta();
    // The timer restarts from 0 and drops the excess: with waitTime 1 and frames of 0.4 s it logs
    // at 1.2 s, then counts afresh.
    if (timer <= waitTime) return;
    Log::info("Timer is done");
    timer = 0;
}

} // namespace sw
