#pragma once
// The dig site with a chosen number of loose clods in its piles (the rest switched off) and the
// backhoe loader working on an eight-second cycle of held buttons, clear of the piles or digging
// into one. Shared by the dig site's benchmark and its allocation test.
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

/// Holds the work buttons on a fixed cycle; one call per frame. `Working`: the rear arm's boom
/// raised clear of the piles, then down and up a little, a swing each way and the front loader
/// up and down, so the clods rest. `Digging`: the boom up and back down into the pile behind
/// the machine, then a swing each way through it, with the front loader up and down.
class DigWork {
  public:
    enum class Mode { Working, Digging };
    explicit DigWork(Scene& scene, Mode mode = Mode::Working) : mode_(mode) {
        if (SceneObject* h = scene.find("Backhoe/Hydraulics")) {
            rear_ = h->getComponent("RearArron");
            front_ = h->getComponent("FrontArrow");
        }
    }
    bool ready() const { return rear_ && front_; }
    /// Presses and releases the cycle's buttons for this frame, then runs the frame.
    void step(Engine& engine) {
        if (mode_ == Mode::Working)
            working();
        else
            digging();
        ++frame_;
        engine.frame(kDigFrame);
    }
    static constexpr int kCycle = 480;
    /// Frames before the first cycle of `Working`: the boom goes up out of the pile.
    static constexpr int kLift = 120;

  private:
    void working() {
        if (frame_ == 0) call(rear_, "bombirileriac");
        if (frame_ == kLift) call(rear_, "bombirileriacdur");
        if (frame_ < kLift) return;
        const int f = (frame_ - kLift) % kCycle;
        if (f == 0) {
            call(rear_, "bombirgeriac");
            call(front_, "butononkovakaldir");
        } else if (f == 60) {
            call(rear_, "bombirgeriacdur");
            call(rear_, "bombirileriac");
        } else if (f == 120) {
            call(rear_, "bombirileriacdur");
            call(rear_, "kepcebirac");
        } else if (f == 240) {
            call(rear_, "kepcebiracdur");
            call(rear_, "kepcekapats");
            call(front_, "butononkovakaldirdur");
            call(front_, "butononkovaindir");
        } else if (f == 360) {
            call(rear_, "kepcekapatdur");
        } else if (f == kCycle - 1) {
            call(front_, "butononkovaindirdur");
        }
    }
    void digging() {
        const int f = frame_ % kCycle;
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
    }

  private:
    static void call(Component* c, const char* handler) {
        if (!c) return;
        if (const HandlerDesc* h = c->typeInfo().handler(handler)) h->invoke(*c, Value{});
    }
    Mode mode_;
    Component* rear_ = nullptr;
    Component* front_ = nullptr;
    int frame_ = 0;
};

} // namespace sw::bench
