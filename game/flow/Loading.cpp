/*
 * Drives two waiting screens: one loads a scene in the background and holds it until the player
 * continues, the other counts down and then reveals buttons. loadbir starts two independent
 * routines, loadSequence for the load and its text and advertDelay for the advert request.
 * loadSequence activates the button that onFrame checks before it lets Space call butonbir. Both
 * screens ask for adverts by sending the same message to their own object.
 */
#include "game/flow/Loading.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Text.h"

#include <charconv>

namespace sw {

namespace {
constexpr std::string_view kAdvertMessage = "ReklamAc";
constexpr std::string_view kPrompt = "Press the space bar to continue";

/// Appends up to seven significant digits, no trailing zeros, '.' before decimals in every
/// locale; allocation-free while `out` has room.
void appendShortNumber(std::string& out, float v) {
    char digits[32];
    // The general format drops trailing zeros: 50 gives "50" and 12.5 gives "12.5". The buffer is
    // not null-terminated, so `end` marks where the text stops.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 7);
    // On a conversion error the range is empty and nothing is appended.
    out.append(digits, ec == std::errc() ? end : digits);
}
} // namespace

void writeLoadingProgress(float progress, std::string& out) {
    out.clear();
    out += "Loading progress: ";
    appendShortNumber(out, progress * 100.0f);
    out += '%';
}

std::string loadingProgressText(float progress) {
    std::string out;
    writeLoadingProgress(progress, out);
    return out;
}

// ---- LOADS ---------------------------------------------------------------------------------

void LOADS::describe(TypeBuilder<LOADS>& t) {
    using C = LOADS;
    t.field("m_Text", &C::m_Text)
        .field("buton1", &C::buton1)
        .field("loadOnStart", &C::loadOnStart)
        .state("progress", &C::progress_)
        .handler("loadbir", &C::loadbir)
        .handler("butonbir", &C::butonbir);
}

SW_REGISTER_COMPONENT(LOADS)

void LOADS::loadbir() {
    // The pending load serves a second press; only the advert is asked for again.
    if (routineCount("load") == 0) startRoutine("load", loadSequence(*this));
    startRoutine("advert", advertDelay(*this));
}

void LOADS::butonbir() {
    SceneManager::current().loadScene(kScene);
}

void LOADS::onFrame() {
    const SceneObject* button = buton1.get();
    // The button's visibility doubles as the readiness test: loadSequence activates it at
    // kReadyProgress, so Space has no effect while it is still hidden.
    if (!button || !button->activeInHierarchy() || !Input::getKeyDown(Key::Space)) return;
    // The advert covers the button: the key waits for the player to close it.
    if (Engine* e = Engine::current(); e && e->service<Adverts>().showing()) return;
    butonbir();
}

// `self` is held by reference across every co_await, so the component has to outlive the routine.
Routine LOADS::loadSequence(LOADS& self) {
    co_await nextFrame();
    self.load_ = SceneManager::current().loadSceneAsync(kScene);
    // Holds the loaded scene back; otherwise it could replace this screen before the player
    // chooses to continue.
    self.load_->setAllowSceneActivation(false);
    std::string line = "Pro :";
    appendShortNumber(line, self.load_->progress());
    Log::info(line);
    while (!self.load_->isDone()) {
        const float progress = self.load_->progress();
        self.progress_ = progress;
        writeLoadingProgress(progress, self.line_);
        if (Text* t = self.m_Text.get()) t->setText(self.line_);
        if (progress >= AsyncLoad::kReadyProgress) {
            // Replaces the progress line written just above in the same pass, so once the load is
            // ready the prompt is what remains on screen each frame.
            if (Text* t = self.m_Text.get()) t->setText(kPrompt);
            if (SceneObject* b = self.buton1.get()) b->setActive(true);
        }
        co_await nextFrame();
    }
}

Routine LOADS::advertDelay(LOADS& self) {
    co_await seconds(3);
    sendMessage(self.object(), kAdvertMessage, Value(true));
}

// ---- sayac ---------------------------------------------------------------------------------

void sayac::describe(TypeBuilder<sayac>& t) {
    using C = sayac;
    t.state("timeLeft", &C::timeLeft).field("text", &C::text).field("butons", &C::butons);
}

SW_REGISTER_COMPONENT(sayac)

void sayac::onFrame() {
    timeLeft -= Time::delta();
    // A whole number, so the expiry frame's small negative time shows "0", never "-0".
    if (Text* t = text.get()) t->setInt(mathf::roundToInt(timeLeft));
    // Exactly 0 does not count as expired; the countdown has to drop below it.
    if (timeLeft < 0) {
        // Restarts from the full period and drops the overshoot: an expiry at -0.25 still leaves
        // 100 seconds, not 99.75. Without the reset this block would run again every frame.
        timeLeft = kRepeatSeconds;
        if (Text* t = text.get()) t->setEnabled(false);
        if (SceneObject* b = butons.get()) b->setActive(true);
        sendMessage(object(), kAdvertMessage, Value(true));
    }
}

} // namespace sw
