#pragma once
// A scripted minute of play on the truck crane level, shared by the level benchmark and the
// level's allocation test: start the crane's engine, drive a few seconds, enter crane mode,
// release the hook, set the outriggers, then telescope, luff, hoist and slew by held buttons.
// Machines are found by component type, so any level holding them can be played.
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Value.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sw::bench {

/// The first component of type `type` on `o` or below it, depth first in scene order; nullptr when none.
inline Component* firstComponent(const SceneObject& o, std::string_view type) {
    if (Component* c = o.getComponent(type)) return c;
    for (const auto& child : o.children())
        if (Component* c = firstComponent(*child, type)) return c;
    return nullptr;
}

/// The first component of type `type` in the scene, in scene order; nullptr when none.
inline Component* firstComponent(const Scene& s, std::string_view type) {
    for (const auto& root : s.roots())
        if (Component* c = firstComponent(*root, type)) return c;
    return nullptr;
}

/// The object a reference field of the first `type` component points to; nullptr when the
/// level has no such component or leaves the field unset.
inline SceneObject* referencedObject(const Scene& s, std::string_view type, std::string_view field) {
    Component* c = firstComponent(s, type);
    const FieldDesc* f = c ? c->typeInfo().field(field) : nullptr;
    if (!f) return nullptr;
    const Value v = getField(*f, *c);
    return v.kind() == Value::Kind::Object ? v.asObject() : nullptr;
}

/// One scripted action: at `at` seconds of play, call `handler` on the level's first
/// `component` (skipped when the level has none), or, with no component, hold the
/// "Vertical" axis at `throttle`.
struct PlayCue {
    double at;
    const char* component;
    const char* handler;
    float throttle;
};

inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr double kPlaySeconds = 60.0;
/// Stretches of the minute with no cue in them, in seconds of play: the throttle held, and
/// the crane slewing, luffing and hoisting at once.
inline constexpr double kDrivingFrom = 1.5, kDrivingTo = 4.4;
inline constexpr double kCraneFrom = 23.0, kCraneTo = 33.0;

inline constexpr PlayCue kMinuteOfPlay[] = {
    {0.0, "ONOFFTruckCrane", "StartCrane", 0},
    {0.5, nullptr, nullptr, 1},
    {4.5, nullptr, nullptr, 0},
    {8.0, "ONOFFTruckCrane", "vincaktif", 0},
    {9.0, "CraneController", "hokac", 0},
    {10.0, "CraneController", "ayakgenisac", 0},
    {13.0, "CraneController", "ayakgenisacdur", 0},
    {13.0, "CraneController", "ayaklariactir", 0},
    {16.0, "CraneController", "ayaklaractirdur", 0},
    {16.0, "CraneController", "koluzatac", 0},
    {19.0, "CraneController", "koluzaltdur", 0},
    {20.0, "CraneController", "kabinsagac", 0},
    {21.0, "CraneController", "kolukaldir", 0},
    {22.0, "CraneController", "halatindirac", 0},
    {33.0, "CraneController", "kolkaldirdur", 0},
    {34.0, "CraneController", "halatindiracdur", 0},
    {38.0, "CraneController", "kabinsagacdur", 0},
    {40.0, "CraneController", "kabinsolac", 0},
    {44.0, "CraneController", "halatkaldirac", 0},
    {48.0, "CraneController", "halatkaldiracdur", 0},
    {55.0, "CraneController", "kabinsolacdur", 0},
    {56.0, "CraneController", "koluindir", 0},
    {59.0, "CraneController", "kolindirdur", 0},
};

/// Frame index (from 0) at which a time of play is reached at kFrameSeconds a frame.
inline constexpr long playFrame(double seconds) {
    return static_cast<long>(seconds / kFrameSeconds + 0.5);
}
inline constexpr long kPlayFrames = playFrame(kPlaySeconds);

/// Plays kMinuteOfPlay into the engine's scene, one frame of kFrameSeconds a step.
class MinuteOfPlay {
  public:
    /// Runs the cues due at this frame, then the frame.
    void step(Engine& engine) {
        cue(engine.scene());
        engine.frame(static_cast<float>(kFrameSeconds));
        ++frame_;
    }
    /// Steps until `seconds` of play have passed (nothing when they already have).
    void playTo(Engine& engine, double seconds) {
        while (frame_ < playFrame(seconds))
            step(engine);
    }
    /// Frames played so far.
    long frame() const { return frame_; }
    /// Cues whose component or handler the level does not have.
    int skipped() const { return skipped_; }

  private:
    void cue(Scene& s) {
        for (; next_ < std::size(kMinuteOfPlay) && playFrame(kMinuteOfPlay[next_].at) <= frame_; ++next_) {
            const PlayCue& c = kMinuteOfPlay[next_];
            if (!c.component) {
                Input::holdAxis("Vertical", c.throttle);
                continue;
            }
            Component* target = firstComponent(s, c.component);
            const HandlerDesc* h = target ? target->typeInfo().handler(c.handler) : nullptr;
            if (!h) {
                ++skipped_;
                continue;
            }
            h->invoke(*target, Value{});
        }
    }

    long frame_ = 0;
    std::size_t next_ = 0;
    int skipped_ = 0;
};

/// Takes the one argument that is not a benchmark flag as the level file (out of argv, so the
/// benchmark library never sees it); `level` keeps its value when there is none.
inline void takeLevelArgument(int& argc, char** argv, std::string& level) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) continue;
        level = argv[i];
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        return;
    }
}

/// False, after saying why on stderr, when the level file is missing.
inline bool levelFileExists(const std::string& level, const char* program) {
    if (std::filesystem::exists(level)) return true;
    std::fprintf(stderr, "%s: no level file %s (run from the repository root)\n", program, level.c_str());
    return false;
}

/// The level loaded, or the program ends with the loader's messages.
inline std::unique_ptr<Scene> loadLevelOrDie(const std::string& level, const char* program) {
    LoadResult r = loadSceneFile(level);
    for (const LoadMessage& e : r.errors)
        std::fprintf(stderr, "%s\n", e.format().c_str());
    if (!r.ok()) {
        std::fprintf(stderr, "%s: %s did not load\n", program, level.c_str());
        std::exit(1);
    }
    return std::move(r.scene);
}

} // namespace sw::bench
