#include "game/crane/YardHints.h"

#include "engine/input/Input.h"
#include "engine/physics/WorldBounds.h"
#include "engine/ui/HintLine.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/Trailer.h"
#include "game/crane/CraneController.h"
#include "game/crane/InfoPanelCrane.h"
#include "game/crane/LoadMomentIndicator.h"
#include "game/crane/ONOFFTruckCrane.h"

#include <string_view>

namespace sw {

void YardHints::describe(TypeBuilder<YardHints>& t) {
    t.field("keyControllerScript", &YardHints::keyControllerScript)
        .field("craneKeys", &YardHints::craneKeys)
        .optional()
        .field("power", &YardHints::power)
        .field("crane", &YardHints::crane)
        .field("panel", &YardHints::panel)
        .field("hintLine", &YardHints::hintLine)
        .field("loadMoment", &YardHints::loadMoment)
        .optional()
        .field("attachedMass", &YardHints::attachedMass)
        .field("liftHeight", &YardHints::liftHeight)
        .state("lifted", &YardHints::lifted_)
        .handler("checkStartTruck", &YardHints::checkStartTruck)
        .handler("checkStartCrane", &YardHints::checkStartCrane)
        .handler("checkCovered", &YardHints::checkCovered);
}
SW_REGISTER_COMPONENT(YardHints)

void YardHints::hint(const char* text) {
    if (HintLine* h = hintLine.get()) h->show(text);
    guideShown_ = nullptr;
}

// What the player must know now, most urgent first, whatever step the guide is at.
const char* YardHints::warning() const {
    const CraneController* c = crane.get();
    if (const Respawn* machine = c ? c->object().getComponentInParent<Respawn>() : nullptr;
        machine && machine->tipped())
        return kTipped;
    if (Respawn::firstTipped()) return kMachineTipped; // the tow truck or a trailer
    const LoadMomentIndicator* lmi = loadMoment.get();
    if (!lmi || !c || !c->onOffCrane_Bool) return nullptr;
    if (lmi->level() >= 2 && lmi->loadMass() > attachedMass) return kOverload;
    if (lmi->slackRope()) return kSlackRope;
    return nullptr;
}

// The guide goes on the line whenever nothing else is there (a refusal's hint wins until it
// times out), and changes as soon as its step is done. A standing warning takes the guide's
// place while it holds.
void YardHints::guide() {
    HintLine* h = hintLine.get();
    const ONOFFTruckCrane* p = power.get();
    const CraneController* c = crane.get();
    if (!h || !p || !c) return;
    const LoadMomentIndicator* lmi = loadMoment.get();
    const bool loaded = lmi && lmi->loadMass() > attachedMass;
    if (!loaded) attachHeight_ = lmi ? lmi->hookHeight() : 0;
    // A standing warning takes the step's place.
    const char* step = warning();
    if (!step) {
        if (lifted_)
            step = nullptr;
        else if (!p->onBlockTruck_Bool)
            step = nullptr; // the player chose the truck: no crane road to show
        else if (p->startCrane_Bool)
            step = kGuideStart;
        else if (!c->onOffCrane_Bool)
            step = kGuideMode;
        else if (p->checkOoOffCraneTruck) // the hook still rests stowed (by key or button)
            step = kGuideRelease;
        else if (!lmi)
            step = nullptr;
        else if (!loaded)
            step = kGuideAttach;
        else if (lmi->hookHeight() < attachHeight_ + liftHeight)
            step = kGuideLift;
        else {
            lifted_ = true;
            h->showFor(kGuideDone, 8);
            guideShown_ = nullptr;
            return;
        }
    }
    // A warning also cuts the first-lift cheer short: it is news, the warning is danger.
    const std::string_view showing = h->showing();
    const bool lineFree = showing.empty() || (guideShown_ && showing == guideShown_) ||
                          (step && step != guideShown_ && showing == kGuideDone);
    if (!lineFree || step == guideShown_) return;
    if (step)
        h->showFor(step, 0);
    else if (guideShown_)
        h->show({});
    guideShown_ = step;
}

// Each refusal below is the condition the acting component tests, read the same way.
void YardHints::checkStartTruck() {
    const ONOFFTruckCrane* p = power.get();
    if (p && p->startTruck_Bool && !p->onBlockCrane_Bool) hint(kStopCraneFirst);
}

void YardHints::checkStartCrane() {
    const ONOFFTruckCrane* p = power.get();
    if (p && p->startCrane_Bool && !p->onBlockTruck_Bool) hint(kStopTruckFirst);
}

void YardHints::checkCovered() {
    const ONOFFTruckCrane* p = power.get();
    if (!p || !p->OnTrailer2_Bool) return;
    const Trailer* t = p->trailerTruck.get();
    if (p->startTruck_Bool)
        hint(kCoveredNeedsTruck);
    else if (t && !t->key_joinTrailer_Bool)
        hint(kCoveredNeedsFreeFlatbed);
}

void YardHints::onFrame() {
    const KeyController* levelKeys = keyControllerScript.get();
    const ONOFFTruckCrane* p = power.get();
    const CraneController* c = crane.get();
    if (!levelKeys || !p || !c) return;
    const KeyController* k = craneKeys.get() ? craneKeys.get() : levelKeys;
    guide();

    if (Input::getKeyDown(levelKeys->cameraCraneA_B) && p->onCameraCabine_Bool && !p->onBlockTruck_Bool)
        hint(kCabNeedsTruckOff);

    if (Input::getKeyDown(levelKeys->onOffCrane)) {
        if (p->startCrane_Bool)
            hint(kStartCraneFirst);
        else if (!p->checkOoOffCraneTruck)
            hint(kStowBeforeMode);
    }

    // The crane's motion keys: the arrows drive outside crane mode, so only the chords
    // (which do nothing there) earn a crane-mode hint.
    const bool arrows = Input::getKeyDown(k->rotationCraneLeft) || Input::getKeyDown(k->rotationCraneRight) ||
                        Input::getKeyDown(k->arrowUp) || Input::getKeyDown(k->arrowDown);
    auto chordDown = [](Key hold, Key dir) {
        return (Input::getKeyDown(dir) && Input::getKey(hold)) || (Input::getKeyDown(hold) && Input::getKey(dir));
    };
    const bool chords = chordDown(k->arrow_AB, k->arrowForward_A) || chordDown(k->arrow_AB, k->arrowBack_B) ||
                        chordDown(k->hook_AB, k->hookUp_A) || chordDown(k->hook_AB, k->hookDown_B);
    if (c->onOffCrane_Bool) {
        // Released by its button the hook hangs free, yet the keys still wait for K.
        if ((arrows || chords) && c->onHook_Bool) hint(p->checkOoOffCraneTruck ? kReleaseHook : kKeysNeedK);
        if (Input::getKeyDown(k->onOffHook) && !c->onHook_Bool) {
            const InfoPanelCrane* panelNow = panel.get();
            if (panelNow && !panelNow->OnOffHoohIndicator_Bool) hint(kPanelToZero);
        }
    } else if (chords || Input::getKeyDown(k->onOffHook)) {
        hint(p->startCrane_Bool ? kStartCraneFirst : kCraneModeFirst);
    }
}

} // namespace sw
