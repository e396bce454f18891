/*
 * Holds two independent countdowns and the number format one of them shows. TimerScript runs in
 * fractions of a second, only while TimedMode is set by the pickup and delivery code, and ends in
 * GameOver. The class timer counts whole seconds in a routine, while its onFrame shows the number
 * and opens the finish menu.
 */
#include "game/missions/Countdowns.h"

#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManager.h"
#include "game/missions/CargoMission.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace sw {

// Groups the whole digits in threes: 1234567.5 gives "1,234,567.50", with commas where a multiple
// of three digits remains. The result points into buf, has no terminating zero and is cut short if
// buf is too small; infinity and NaN give an empty view.
std::string_view formatN2(float value, char* buf, std::size_t size) {
    char plain[64];
    const int n = std::snprintf(plain, sizeof plain, "%.2f", static_cast<double>(value));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof plain || !std::isfinite(value)) return {};
    const char* p = plain;
    std::size_t out = 0;
    auto put = [&](char c) {
        if (out + 1 < size) buf[out++] = c;
    };
    if (*p == '-') {
        // -0.001 prints as "-0.00": no sign on a zero.
        bool zero = true;
        for (const char* q = p + 1; *q; ++q)
            if (*q >= '1' && *q <= '9') zero = false;
        if (!zero) put('-');
        ++p;
    }
    const char* dot = p;
    while (*dot && *dot != '.')
        ++dot;
    const std::size_t whole = static_cast<std::size_t>(dot - p);
    for (std::size_t i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0) put(',');
        put(p[i]);
    }
    for (const char* q = dot; *q; ++q)
        put(*q);
    return {buf, out};
}

// ---- TimerScript --------------------------------------------------------------------------------

void TimerScript::describe(TypeBuilder<TimerScript>& t) {
    using C = TimerScript;
    t.field("TimerValue", &C::TimerValue)
        .field("txtTimer", &C::txtTimer)
        .field("TimedMode", &C::TimedMode)
        .field("_gamemanager", &C::_gamemanager)
        .handler("Timer", &C::Timer);
}

SW_REGISTER_COMPONENT(TimerScript)

void TimerScript::onCreate() {
    Instance = Ref<TimerScript>(this);
    if (!timedMode()) object().setActive(false);
}

void TimerScript::onFrame() {
    if (Text* t = txtTimer.get()) {
        char buf[96];
        t->setText(formatN2(TimerValue, buf, sizeof buf));
    }
    if (TimedMode) Timer();
}

void TimerScript::Timer() {
    TimerValue -= Time::delta();
    // While TimedMode stays on, each further frame lands here again, so GameOver must bear
    // repeated calls.
    if (TimerValue > 0) return;
    TimerValue = 0;
    if (GameManager* gm = _gamemanager.get()) gm->GameOver();
}

// ---- timer --------------------------------------------------------------------------------------

Routine timer::LoseTime(timer& self) {
    // Whole seconds from the start, not from each resume: frame ends never drift the count.
    double next = Time::time();
    for (;;) {
        next += 1;
        // Waits only for what is left: started at 10.0 and resumed at 11.3, it aims for 12 and
        // waits about 0.7 s. The tiny deduction keeps rounding from pushing a wake-up one frame
        // late.
        co_await seconds(next - Time::time() - 1e-6);
        if (self.timeLeft > INT_MIN) --self.timeLeft;
    }
}

void timer::describe(TypeBuilder<timer>& t) {
    using C = timer;
    t.field("timeLeft", &C::timeLeft)
        .field("countdown", &C::countdown)
        .field("finishmenu", &C::finishmenu)
        .field("kontroller", &C::kontroller);
}

SW_REGISTER_COMPONENT(timer)

void timer::onFirstFrame() {
    startRoutine("LoseTime", LoseTime(*this));
    Time::setScale(1);
}

void timer::onFrame() {
    // Repeated every frame from zero on, so a finish menu closed elsewhere opens again.
    if (timeLeft <= 0) {
        if (SceneObject* m = finishmenu.get()) m->setActive(true);
        if (SceneObject* k = kontroller.get()) k->setActive(false);
    }
    if (Text* t = countdown.get()) t->setInt(timeLeft);
}

} // namespace sw
