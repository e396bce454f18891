#pragma once
// The dig site with a chosen number of loose clods resting in its piles (the rest switched off)
// and the backhoe loader working: the rear arm's boom up and down, a swing each way and the
// front loader up and down, on an eight-second cycle of held buttons. Shared by the dig site's
// benchmark and its allocation test.
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"

#include <string>

namespace sw::bench {

inline constexpr const char* kDigSite = "levels/dig_site.json";
inline constexpr float kDigFrame = 1.0f / 60.0f;

/// Loads the dig site into `engine` keeping the first `pieces` clods of its piles; false (with
/// the first error in `error`) when the file does not load.
inline bool loadDigSite(Engine& engine, int pieces, std::string* error = nullptr) {
    LoadResult r = loadSceneFile(kDigSite);
    if (!r.ok()) {
        if (error) *error = r.errors.empty() ? "no scene" : r.errors.front().format();
        return false;
    }
    int kept = 0;
    for (const char* pile : {"RearPile", "FrontPile"})
        if (SceneObject* p = r.scene->find(pile))
            for (const auto& clod : p->children())
                if (kept++ >= pieces) clod->setActive(false);
    engine.setScene(std::move(r.scene));
    return true;
}

/// Holds the work buttons on a fixed cycle; one call per frame.
class DigWork {
  public:
    explicit DigWork(Scene& scene) {
        if (SceneObject* h = scene.find("Backhoe/Hydraulics")) {
            rear_ = h->getComponent("RearArron");
            front_ = h->getComponent("FrontArrow");
        }
    }
    bool ready() const { return rear_ && front_; }
    /// Presses and releases the cycle's buttons for this frame, then runs the frame.
    void step(Engine& engine) {
        const int f = frame_++ % kCycle;
        if (f == 0) {
            call(rear_, "bombirileriac");
            call(front_, "butononkovakaldir");
        } else if (f == 120) {
            call(rear_, "bombirileriacdur");
            call(rear_, "bombirgeriac");
        } else if (f == 240) {
            call(rear_, "bombirgeriacdur");
            call(rear_, "kepcebirac");
            call(front_, "butononkovakaldirdur");
            call(front_, "butononkovaindir");
        } else if (f == 360) {
            call(rear_, "kepcebiracdur");
            call(rear_, "kepcekapats");
        } else if (f == kCycle - 1) {
            call(rear_, "kepcekapatdur");
            call(front_, "butononkovaindirdur");
        }
        engine.frame(kDigFrame);
    }
    static constexpr int kCycle = 480;

  private:
    static void call(Component* c, const char* handler) {
        if (!c) return;
        if (const HandlerDesc* h = c->typeInfo().handler(handler)) h->invoke(*c, Value{});
    }
    Component* rear_ = nullptr;
    Component* front_ = nullptr;
    int frame_ = 0;
};

} // namespace sw::bench
