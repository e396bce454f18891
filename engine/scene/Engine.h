#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <cstdint>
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
    /// `tag` tells the backend's type without a cast: the address of a static of that type's
    /// own, which per-frame lookups (PhysicsWorld::current) compare.
    explicit PhysicsBackend(const void* tag = nullptr) : tag_(tag) {}
    virtual ~PhysicsBackend() = default;
    const void* tag() const { return tag_; }
    virtual void step(Scene& scene, float dt) = 0;
    /// The scene is about to be replaced (or torn down): drop everything of it.
    virtual void sceneUnloading(Scene&) {}

  private:
    const void* tag_;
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

/// What a queued UI call did when its frame's UI phase ran it.
enum class UiCallResult : std::uint8_t {
    Done,    ///< the target took the action
    Refused, ///< the target does not take that action
    Ignored, ///< the target was gone, inactive or disabled by then
};

/// A call on one component queued for the next UI phase (a pointer press, drag, toggle…).
/// Plain data, so queueing one never touches the heap; `run` interprets `action`, `a` and `b`
/// and is only called while `target` is alive.
struct UiCall {
    using Fn = UiCallResult (*)(Component& target, const UiCall& call);
    Ref<Component> target;
    Fn run = nullptr;
    int action = 0;        ///< what `run` does, in its own numbering
    float a = 0, b = 0;    ///< the action's arguments (canvas units, values)
    std::uint32_t tag = 0; ///< non-zero: the UI-call observer hears the result under this tag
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
    /// Queued for the next frame's UI-event phase, in order with queueUiCall (events from
    /// services). A capturing closure may allocate: pointer input goes through queueUiCall.
    void queueUiEvent(std::function<void()> event);
    /// Queues `call` for the next frame's UI-event phase; allocation-free once the queue has
    /// held as many calls in one frame before (it starts with room for 64). A scene swap drops
    /// queued calls unheard.
    void queueUiCall(const UiCall& call);
    /// Hears the result of every queued call with a non-zero tag as it runs; one observer at
    /// a time, an empty function stops it.
    void setUiCallObserver(std::function<void(std::uint32_t tag, UiCallResult result)> observer) {
        uiCallObserver_ = std::move(observer);
    }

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
    /// This engine's service of type T if one was made, else nullptr (makes none).
    template <class T> T* existingService() const { return static_cast<T*>(findService(typeid(T))); }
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
    /// One queued UI-phase entry: a closure, or a call when the closure is empty.
    struct QueuedUiEvent {
        std::function<void()> event;
        UiCall call;
    };
    void runUiEvent(const QueuedUiEvent& e);

    std::vector<QueuedUiEvent> uiEvents_, uiRunning_;
    std::function<void(std::uint32_t, UiCallResult)> uiCallObserver_;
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
