#pragma once
// The city delivery level under load, shared by its benchmark and its allocation test: 30
// cargo objects resting in the warehouse yard, the forklift driving a tight circle on the crossing with its
// forks rising and falling, the countdown running and the arrow turning every frame.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"
#include "game/missions/Countdowns.h"

#include <memory>
#include <string>

namespace sw::bench {

inline constexpr int kCityCargo = 30;

/// Loads levels/sehir.json into `engine` and adds cargo copies until kCityCargo rest in the
/// yard; false when the level does not load.
inline bool startCityUnderLoad(Engine& engine, std::string& error) {
    LoadResult r = loadSceneFile("levels/sehir.json");
    if (!r.ok()) {
        error = r.errors.empty() ? "levels/sehir.json did not load" : r.errors.front().format();
        return false;
    }
    engine.setScene(std::move(r.scene));
    Scene& s = engine.scene();
    const SceneObject* crate = s.findTemplate("Crate");
    const SceneObject* pallet = s.findTemplate("Pallet");
    if (!crate || !pallet) {
        error = "levels/sehir.json has no Crate or Pallet template";
        return false;
    }
    // The spawner placed one; the rest stand in rows on the yard floor.
    for (int i = 1; i < kCityCargo; ++i) {
        const float x = 14.0f + static_cast<float>(i % 6) * 2.2f;
        const float z = 30.0f + static_cast<float>(i / 6) * 2.2f;
        s.instantiate(i % 2 ? *crate : *pallet, Vector3(x, 0.2f, z), Quaternion());
    }
    // Running all along, never reaching game over (which would stop the simulation).
    if (TimerScript* t = TimerScript::Instance.get()) {
        t->TimerValue = 1e6f;
        t->TimedMode = true;
    }
    Input::holdAxis("Vertical", 0.5f);
    Input::holdAxis("Horizontal", 1.0f);
    return true;
}

/// One frame of play: the lift goes up for four seconds, down for four.
inline void cityFrame(Engine& engine, long frame, float dt) {
    const bool up = (frame / 240) % 2 == 0;
    Input::setKey(Key::PageUp, up);
    Input::setKey(Key::PageDown, !up);
    engine.frame(dt);
}

} // namespace sw::bench
