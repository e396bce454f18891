/*
 * Reads the car controller each frame and turns its state into engine pitch and dashboard text.
 * The two components share nothing but that source, and each skips its frame while the car is
 * unset.
 */
#include "game/car/CarGauges.h"

#include "engine/math/Mathf.h"
#include "engine/physics/RigidBody.h"

#include <cmath>
#include <cstdio>

namespace sw {

void CarEngineSound::describe(TypeBuilder<CarEngineSound>& t) {
    t.field("car", &CarEngineSound::car)
        .field("source", &CarEngineSound::source)
        .field("minPitch", &CarEngineSound::minPitch)
        .check(ui_rules::atLeast(0))
        .field("maxPitch", &CarEngineSound::maxPitch)
        .check(ui_rules::atLeast(0));
}
SW_REGISTER_COMPONENT(CarEngineSound)

void CarEngineSound::onFrame() {
    const NewCarController* c = car.get();
    AudioSource* a = source.get();
    if (!c || !a) return;
    // Linear between the two pitches: half revs with 0.8 and 2.0 give 1.4. The clamp holds the
    // pitch between them.
    a->setPitch(minPitch + (maxPitch - minPitch) * mathf::clamp01(c->revs()));
}

void CarDashboard::describe(TypeBuilder<CarDashboard>& t) {
    t.field("car", &CarDashboard::car)
        .field("speedText", &CarDashboard::speedText)
        .field("gearText", &CarDashboard::gearText)
        .optional()
        .field("kph", &CarDashboard::kph);
}
SW_REGISTER_COMPONENT(CarDashboard)

void CarDashboard::onFrame() {
    const NewCarController* c = car.get();
    if (!c) return;
    const float mph = c->CurrentSpeed();
    const float shown = kph ? mph * (NewCarController::kKph / NewCarController::kMph) : mph;
    // Rounding a non-finite value to an integer has no defined result, so it shows as 0.
    const int speed = static_cast<int>(std::lround(mathf::isFinite(shown) ? shown : 0.0f));
    // Reversing: the brake input drives the car backwards once it is slow, and keeps it going
    // backwards past 5 mph.
    const RigidBody* body = c->getComponent<RigidBody>();
    const bool backwards = body && Vector3::dot(body->velocity, c->transform().forward()) < 0;
    // Braking forwards at 30 mph keeps the gear; rolling backwards at 30 with the brake held and
    // no throttle shows reverse. Without a body only the 5 mph test counts.
    const int gear = c->brakeInput() > 0 && c->accelInput() == 0 && (mph <= 5 || backwards) ? -1 : c->gear();
    char buf[32];
    if (Text* t = speedText.get(); t && speed != shownSpeed_) {
        std::snprintf(buf, sizeof buf, "%d %s", speed, kph ? "km/h" : "mph");
        t->setText(buf);
        shownSpeed_ = speed;
    }
    // The remembered gear changes only after a write, so a text assigned later is still filled.
    // Gears count from 0, hence the + 1 below.
    if (Text* t = gearText.get(); t && gear != shownGear_) {
        if (gear < 0)
            std::snprintf(buf, sizeof buf, "R");
        else
            std::snprintf(buf, sizeof buf, "%d", gear + 1);
        t->setText(buf);
        shownGear_ = gear;
    }
}

} // namespace sw
