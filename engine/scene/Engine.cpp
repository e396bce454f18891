#include "engine/scene/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"

#include <chrono>

namespace sw {
namespace {
Engine* g_current = nullptr;
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

Engine::Engine() : scene_(std::make_unique<Scene>()), previous_(g_current) {
    g_current = this;
    Time::reset();
    Input::reset();
    scene_->start();
    // Pointer input queues a few calls a frame; a script may queue dozens between frames.
    uiEvents_.reserve(64);
    uiRunning_.reserve(64);
}

Engine::~Engine() {
    if (physics_ && scene_) physics_->sceneUnloading(*scene_);
    scene_.reset();
    physics_.reset();
    // After the scene: its components' destroy hooks may still talk to services.
    services_.clear();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::current() {
    return g_current;
}

void Engine::setScene(std::unique_ptr<Scene> s) {
    if (!s) return;
    if (inFrame_) {
        // Never tear a scene down under a running hook or routine: swap at the end of the frame.
        auto holder = std::make_shared<std::unique_ptr<Scene>>(std::move(s));
        pendingScene_ = [holder] { return std::move(*holder); };
        return;
    }
    if (physics_ && scene_) physics_->sceneUnloading(*scene_);
    scene_.reset();
    scene_ = std::move(s);
    uiEvents_.clear();
    accumulator_ = 0;
    // A mouse-look camera's locked cursor belongs to its level: the next scene starts free.
    Cursor::reset();
    scene_->start();
}

void Engine::requestScene(std::function<std::unique_ptr<Scene>()> make) {
    pendingScene_ = std::move(make);
    if (!inFrame_) applyPendingScene();
}

void Engine::applyPendingScene() {
    if (!pendingScene_) return;
    auto make = std::move(pendingScene_);
    pendingScene_ = nullptr;
    std::unique_ptr<Scene> next = make();
    if (next) setScene(std::move(next));
}

EngineService* Engine::findService(std::type_index type) const {
    for (const auto& [t, s] : services_)
        if (t == type) return s.get();
    return nullptr;
}

EngineService& Engine::addService(std::type_index type, std::unique_ptr<EngineService> s) {
    services_.emplace_back(type, std::move(s));
    return *services_.back().second;
}

void Engine::queueUiEvent(std::function<void()> event) {
    uiEvents_.push_back({std::move(event), {}});
}

void Engine::queueUiCall(const UiCall& call) {
    uiEvents_.push_back({{}, call});
}

void Engine::runUiEvent(const QueuedUiEvent& e) {
    if (e.event) {
        e.event();
        return;
    }
    const UiCall& c = e.call;
    Component* target = c.target.get();
    const UiCallResult result = target && c.run ? c.run(*target, c) : UiCallResult::Ignored;
    if (c.tag != 0 && uiCallObserver_) uiCallObserver_(c.tag, result);
}

void Engine::setPhysics(std::unique_ptr<PhysicsBackend> p) {
    physics_ = std::move(p);
}

void Engine::frame(float unscaledDelta) {
    inFrame_ = true;
    double t0 = now();
    if (pollInput_) pollInput_();
    Input::beginFrame(unscaledDelta);
    Time::beginFrame(unscaledDelta);
    // By index: a service may be made while another one ticks.
    for (std::size_t i = 0; i < services_.size(); ++i)
        services_[i].second->frameBegin();
    double t1 = now();

    Scene& s = *scene_;
    s.runFirstFrames();

    if (!uiEvents_.empty()) {
        uiRunning_.swap(uiEvents_);
        for (const QueuedUiEvent& e : uiRunning_)
            runUiEvent(e);
        uiRunning_.clear();
    }
    double t2 = now();

    // Time left over from the last frame: the first step of this one ends that much sooner.
    const double carried = accumulator_;
    const double frameTime = Time::delta();
    accumulator_ += frameTime;
    int steps = 0;
    // A hair of slack so a frame of exactly one step is not lost to rounding.
    constexpr double kSlack = 1e-9;
    while (accumulator_ + kSlack >= Time::kFixedStep && steps < Time::kMaxStepsPerFrame) {
        Time::setInPhysics(true);
        Input::setStepFraction(
            frameTime > 0 ? static_cast<float>(((steps + 1) * double(Time::kFixedStep) - carried) / frameTime) : 1.0f);
        s.runPhysicsHooks();
        if (physics_) physics_->step(s, Time::kFixedStep);
        Time::setInPhysics(false);
        Input::setStepFraction(1.0f);
        accumulator_ -= Time::kFixedStep;
        ++steps;
    }
    if (steps == Time::kMaxStepsPerFrame && accumulator_ + kSlack >= Time::kFixedStep) accumulator_ = 0;
    if (accumulator_ < 0) accumulator_ = 0;
    double t3 = now();

    s.runFrame();
    s.runRoutines();
    s.runLateFrame();
    double t4 = now();
    if (render_) render_(s);
    double t5 = now();

    s.processDestroys();
    for (std::size_t i = 0; i < services_.size(); ++i)
        services_[i].second->frameEnd();
    inFrame_ = false;
    applyPendingScene();

    timings_.input = t1 - t0;
    timings_.physics = t3 - t2;
    timings_.logic = (t2 - t1) + (t4 - t3);
    timings_.render = t5 - t4;
    timings_.physicsSteps = steps;
}

SceneObject* instantiate(const SceneObject& original, SceneObject* parent) {
    return Engine::current()->scene().instantiate(original, parent);
}
SceneObject* instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent) {
    return Engine::current()->scene().instantiate(original, position, rotation, parent);
}
void destroy(SceneObject* o, float delay) {
    if (o && o->scene()) o->scene()->destroy(o, delay);
}
void destroy(Component* c, float delay) {
    if (c && c->object().scene()) c->object().scene()->destroy(c, delay);
}
SceneObject* findObject(std::string_view path) {
    return Engine::current()->scene().find(path);
}
SceneObject* findWithTag(std::string_view tag) {
    return Engine::current()->scene().findWithTag(tag);
}

} // namespace sw
