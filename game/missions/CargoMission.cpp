/*
 * Runs the delivery round as a loop of triggers. The spawner places a cargo and hides the finish
 * marker; the fork platform entering a pickup trigger brings the marker back, turns the arrow to
 * it and, in timed play, starts the countdown. A cargo lying in the delivery zone runs down a
 * settling delay, after which CargoHere closes the delivery and spawns the next cargo. The parts
 * reach each other through static Instance references set in onCreate, and a missing partner is
 * skipped.
 */
#include "game/missions/CargoMission.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Widget.h"
#include "game/flow/FlowPrefs.h"
#include "game/flow/GameManager.h"
#include "game/missions/Countdowns.h"

#include <string>
#include <string_view>

namespace sw {

namespace {
constexpr std::string_view kCargoTag = "Cargo";
constexpr std::string_view kForkTag = "ForkPlatform";
constexpr std::string_view kFinishTag = "Finish";
} // namespace

// Exact match on the stored mode: any other text means untimed play. The setting is read on every
// call, so a change takes effect at the next question.
bool timedMode() {
    return Prefs::getString(prefs_keys::kGameMode) == "TimeMode";
}

// ---- SpawnCargoRandom ---------------------------------------------------------------------------

void SpawnCargoRandom::describe(TypeBuilder<SpawnCargoRandom>& t) {
    using C = SpawnCargoRandom;
    t.field("spawnPoints", &C::spawnPoints)
        .field("cargoPrefabs", &C::cargoPrefabs)
        .field("finishPrefabs", &C::finishPrefabs)
        .state("spawnPointIndexC", &C::spawnPointIndexC)
        .state("spawnPointIndexF", &C::spawnPointIndexF)
        .handler("spawnCargo", &C::spawnCargo)
        .handler("spawnFinish", &C::spawnFinish);
}

SW_REGISTER_COMPONENT(SpawnCargoRandom)

void SpawnCargoRandom::onCreate() {
    Instance = Ref<SpawnCargoRandom>(this);
    // A round left mid-pickup (reload, level change) must not keep the marker from showing.
    StartTimerDown::count = 0;
    spawnCargo();
    if (SceneObject* f = finishPrefabs.get()) f->setActive(false);
}

// Callers must ask this before drawPoint, which has no valid index to give for an empty list.
bool SpawnCargoRandom::hasPoints(const char* what) const {
    if (!spawnPoints.empty()) return true;
    Log::warning(object().path() + ": SpawnCargoRandom has no spawnPoints; no " + what + " placed");
    return false;
}

// The result indexes spawnPoints directly, so it must stay below n. A repeat is made rarer, not
// ruled out: with four points and even draws, avoid still comes out one time in sixteen, and with
// a single point every time. Retrying until the points differ would never end in that last case.
int SpawnCargoRandom::drawPoint(int avoid) const {
    const int n = static_cast<int>(spawnPoints.size());
    int i = Random::range(0, n);
    if (i == avoid) i = Random::range(0, n); // one more try; the second draw stands
    return i;
}

void SpawnCargoRandom::spawnCargo() {
    if (!hasPoints("cargo")) return;
    if (cargoPrefabs.empty()) {
        Log::warning(object().path() + ": SpawnCargoRandom has no cargoPrefabs; no cargo placed");
        return;
    }
    // Avoids the marker's last point, where the previous cargo was delivered. Before any marker
    // has been placed that index is 0, so the first cargo tends away from point 0.
    spawnPointIndexC = drawPoint(spawnPointIndexF);
    const int pick = Random::range(0, static_cast<int>(cargoPrefabs.size()));
    const SceneObject* point = spawnPoints[static_cast<std::size_t>(spawnPointIndexC)].get();
    const SceneObject* prefab = cargoPrefabs[static_cast<std::size_t>(pick)].get();
    if (!point || !prefab) {
        Log::warning(object().path() + ": SpawnCargoRandom spawn point " + std::to_string(spawnPointIndexC) +
                     " or cargo template " + std::to_string(pick) + " is unset; no cargo placed");
        return;
    }
    if (Scene* s = object().scene())
        s->instantiate(*prefab, point->transform().position(), point->transform().rotation());
}

void SpawnCargoRandom::spawnFinish() {
    SceneObject* marker = finishPrefabs.get();
    if (!marker) {
        Log::warning(object().path() + ": set the finish marker ('targetForCargo') of SpawnCargoRandom");
        return;
    }
    if (!hasPoints("finish marker")) return;
    // The marker is shown before its point is looked up, so an unset point leaves it visible at
    // its former place.
    marker->setActive(true);
    spawnPointIndexF = drawPoint(spawnPointIndexC);
    if (const SceneObject* point = spawnPoints[static_cast<std::size_t>(spawnPointIndexF)].get())
        marker->transform().setPosition(point->transform().position());
}

// ---- StartTimerDown -----------------------------------------------------------------------------

void StartTimerDown::describe(TypeBuilder<StartTimerDown>&) {}

SW_REGISTER_COMPONENT(StartTimerDown)

void StartTimerDown::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(kForkTag)) return;
    ++count;
    if (timedMode())
        if (TimerScript* t = TimerScript::Instance.get()) t->TimedMode = true;
    if (arrowDirection* a = arrowDirection::Instance.get()) a->isFinish = true;
    // Only the first entry since the count was reset places the marker. If the fork backs out and
    // drives in again, count becomes 2 and the marker stays where the player has already seen it.
    if (count == 1)
        if (SpawnCargoRandom* s = SpawnCargoRandom::Instance.get()) s->spawnFinish();
}

void StartTimerDown::onTriggerLeave(Collider& other) {
    if (!other.object().compareTag(kForkTag)) return;
    // The arrow returns to the cargo, but count and the marker stay as they are, so the pickup can
    // be resumed.
    if (arrowDirection* a = arrowDirection::Instance.get()) a->isFinish = false;
}

// ---- cargoFinish --------------------------------------------------------------------------------

void cargoFinish::describe(TypeBuilder<cargoFinish>& t) {
    using C = cargoFinish;
    t.field("timeBonus", &C::timeBonus)
        .field("timeDown", &C::timeDown)
        .check(ui_rules::atLeast(0))
        .state("timeDownConst", &C::timeDownConst)
        .state("isCargo", &C::isCargo)
        .state("isForklift", &C::isForklift)
        .handler("CargoHere", &C::CargoHere);
}

SW_REGISTER_COMPONENT(cargoFinish)

void cargoFinish::onFirstFrame() {
    // The delay is used up while a delivery settles, so its full length is kept for the next one.
    timeDownConst = timeDown;
}

void cargoFinish::onTriggerStay(Collider& other) {
    if (!other.object().compareTag(kCargoTag)) return;
    isCargo = true;
    if (!isForklift) return;
    // Each step asks again with the delay left, so the removal lands as the delay runs out.
    if (Scene* s = object().scene()) s->destroy(&other.object(), timeDown);
    // Opens the way for the next pickup: without this its first entry would not be number 1 and no
    // marker would appear.
    StartTimerDown::count = 0;
}

// The fork platform leaving starts the settling delay from its full length again, so a load being
// nudged into place is not counted early.
void cargoFinish::onTriggerLeave(Collider& other) {
    if (!other.object().compareTag(kForkTag)) return;
    isForklift = true;
    timeDown = timeDownConst;
}

// With timeDown 2 and frames of 0.5 s, the fourth frame brings the delay to 0 and completes the
// delivery in that same frame.
void cargoFinish::onFrame() {
    if (isCargo && isForklift) timeDown -= Time::delta();
    // Without a cargo inside there is nothing to deliver, whatever the delay reads.
    if (isCargo && timeDown <= 0) CargoHere();
}

void cargoFinish::CargoHere() {
    // Cleared first, so onFrame does not count the same delivery again on the next frame.
    isCargo = false;
    timeDown = 0;
    if (SceneObject* marker = object().parent()) marker->setActive(false);
    if (GameManager* gm = GameManager::Instance.get()) gm->AddCargo();
    if (timedMode())
        if (TimerScript* t = TimerScript::Instance.get()) {
            // The bonus is added and the countdown stops until the next pickup: with 12.5 s left
            // and a timeBonus of 30 it stands at 42.5.
            t->TimerValue += static_cast<float>(timeBonus);
            t->TimedMode = false;
        }
    if (SpawnCargoRandom* s = SpawnCargoRandom::Instance.get()) s->spawnCargo();
    // Repainted here rather than left to a trigger leave, because the cargo is being removed and
    // the marker is already hidden. The marker then starts its next showing in the base colour.
    if (targetChangeColor* c = targetChangeColor::Instance.get()) c->ChangeColor();
    if (arrowDirection* a = arrowDirection::Instance.get()) a->isFinish = false;
    timeDown = timeDownConst;
}

// ---- targetChangeColor --------------------------------------------------------------------------

void targetChangeColor::describe(TypeBuilder<targetChangeColor>& t) {
    using C = targetChangeColor;
    t.field("_rend", &C::_rend)
        .state("baseColor", &C::baseColor)
        .state("finishColor", &C::finishColor)
        .handler("ChangeColor", &C::ChangeColor);
}

SW_REGISTER_COMPONENT(targetChangeColor)

void targetChangeColor::onCreate() {
    Instance = Ref<targetChangeColor>(this);
}

void targetChangeColor::paint(const Color& c) {
    // Unset entries are skipped, so one missing renderer does not keep the others from changing
    // colour.
    for (const Ref<Renderer>& r : _rend)
        if (Renderer* p = r.get()) p->setColor(c);
}

void targetChangeColor::ChangeColor() {
    paint(baseColor);
}

void targetChangeColor::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(kCargoTag)) paint(finishColor);
}

void targetChangeColor::onTriggerLeave(Collider& other) {
    if (other.object().compareTag(kCargoTag)) paint(baseColor);
}

// ---- arrowDirection -----------------------------------------------------------------------------

void arrowDirection::describe(TypeBuilder<arrowDirection>& t) {
    using C = arrowDirection;
    t.field("isFinish", &C::isFinish).field("target", &C::target).optional();
}

SW_REGISTER_COMPONENT(arrowDirection)

void arrowDirection::onCreate() {
    Instance = Ref<arrowDirection>(this);
}

void arrowDirection::onFrame() {
    // Looked up also when the target is gone (a delivered cargo), so the arrow follows the
    // next cargo; with nothing to find it keeps what it has.
    if (const Scene* s = object().scene())
        if (SceneObject* found = s->findWithTag(isFinish ? kFinishTag : kCargoTag)) target = Ref<SceneObject>(found);
    // Aims afresh every frame, so the arrow keeps up with a moving target as well as with its own
    // vehicle.
    if (const SceneObject* t = target.get()) transform().lookAt(t->transform().position(), Vector3::up());
}

} // namespace sw
