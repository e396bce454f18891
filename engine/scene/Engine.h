#pragma once
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace sw {

/// What a physics world does each fixed step, after every onPhysicsStep hook: advance the
/// bodies and dispatch trigger enter/stay/leave to both sides.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    virtual void step(Scene& scene, float dt) = 0;
    /// The scene is about to be replaced (or torn down): drop everything of it.
    virtual void sceneUnloading(Scene&) {}
};

/// Engine-wide state beside the scene (scene loading, adverts): one of each type per engine,
/// outliving scene swaps, ticked by the frame loop. Construct as T(Engine&).
class EngineService {
public:
    virtual ~EngineService() = default;
    /// Each frame once the clock has advanced, before the first-frame hooks and UI events.
    virtual void frameBegin() {}
    /// Each frame after the deferred destroys, just before a requested scene swap is applied.
    virtual void frameEnd() {}
};

/// Per-frame timings of the last frame, seconds (for the debug overlay).
struct FrameTimings {
    double input = 0, physics = 0, logic = 0, render = 0;
    int physicsSteps = 0;
};

/// The loop that hosts the current scene. One frame: input → first-frame hooks → UI events →
/// physics steps → onFrame → routines → onLateFrame → render → destroys and scene loads.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine the components of the running game talk to (the last one created).
    static Engine* current();

    Scene& scene() { return *scene_; }
    /// Replaces the current scene now (the old one's objects get their destroy hooks).
    void setScene(std::unique_ptr<Scene> s);
    /// Replaces the scene at the end of the current frame (or at once between frames).
    void requestScene(std::function<std::unique_ptr<Scene>()> make);
    bool sceneLoadPending() const { return static_cast<bool>(pendingScene_); }

    /// Runs one frame of `unscaledDelta` seconds.
    void frame(float unscaledDelta);
    /// Queued for the next frame's UI-event phase (pointer presses, toggles, sliders).
    void queueUiEvent(std::function<void()> event);

    void setPhysics(std::unique_ptr<PhysicsBackend> p);
    PhysicsBackend* physics() const { return physics_.get(); }
    /// Called with the scene after the late frame (the renderer).
    void setRenderer(std::function<void(Scene&)> r) { render_ = std::move(r); }
    /// How far the clock has run past the latest physics step, as a fraction of one step in
    /// [0, 1]: the renderer draws bodies that far between their last two poses.
    float interpolationAlpha() const { return static_cast<float>(accumulator_ / Time::kFixedStep); }
    /// Called at the start of each frame before input is read (window polling).
    void setInputPoller(std::function<void()> p) { pollInput_ = std::move(p); }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Forgets a quit request (a runner reusing its engine for another script).
    void clearQuitRequest() { quitRequested_ = false; }

    /// This engine's service of type T, made on first use; it lives as long as the engine.
    template <class T> T& service() {
        if (EngineService* s = findService(typeid(T))) return static_cast<T&>(*s);
        return static_cast<T&>(addService(typeid(T), std::make_unique<T>(*this)));
    }
    const FrameTimings& timings() const { return timings_; }

private:
    void applyPendingScene();
    EngineService* findService(std::type_index type) const;
    EngineService& addService(std::type_index type, std::unique_ptr<EngineService> s);

    std::unique_ptr<Scene> scene_;
    std::unique_ptr<PhysicsBackend> physics_;
    std::function<void(Scene&)> render_;
    std::function<void()> pollInput_;
    std::function<std::unique_ptr<Scene>()> pendingScene_;
    std::vector<std::function<void()>> uiEvents_, uiRunning_;
    double accumulator_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    FrameTimings timings_;
    Engine* previous_ = nullptr;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> services_;
};

// ---- calls for components: they act on the current engine's scene --------------------------

SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
SceneObject* instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);
void destroy(SceneObject* o, float delay = 0);
void destroy(Component* c, float delay = 0);
SceneObject* findObject(std::string_view path);
SceneObject* findWithTag(std::string_view tag);

} // namespace sw
