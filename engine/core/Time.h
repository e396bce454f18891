#pragma once
#include <cstdint>

namespace sw {

/// Game time. The engine loop writes it; components read it.
class Time {
public:
    /// The fixed physics step, seconds of scaled time.
    static constexpr float kFixedStep = 0.02f;
    /// Catch-up cap: past this many physics steps in one frame the leftover time is dropped.
    static constexpr int kMaxStepsPerFrame = 8;

    /// Scaled frame delta, seconds (0 while the time scale is 0); the fixed step inside physics hooks.
    static float delta() { return inPhysics_ ? kFixedStep : delta_; }
    static float unscaledDelta() { return unscaledDelta_; }
    static float fixedDelta() { return kFixedStep; }
    static float scale() { return scale_; }
    /// Negative or non-finite scales are rejected (logged).
    static void setScale(float s);
    /// Scaled seconds since the engine started.
    static double time() { return time_; }
    static double unscaledTime() { return unscaledTime_; }
    /// Frames begun since the engine started (the first frame is 1).
    static std::uint64_t frameCount() { return frame_; }
    static bool inPhysicsStep() { return inPhysics_; }

    /// Engine only: starts a frame of `unscaled` seconds.
    static void beginFrame(float unscaled);
    static void setInPhysics(bool on) { inPhysics_ = on; }
    /// Engine and tests: back to frame 0, time 0, scale 1.
    static void reset();

private:
    static inline float delta_ = 0;
    static inline float unscaledDelta_ = 0;
    static inline float scale_ = 1;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline std::uint64_t frame_ = 0;
    static inline bool inPhysics_ = false;
};

} // namespace sw
