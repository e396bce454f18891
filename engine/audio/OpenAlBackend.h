#pragma once
#include "engine/scene/Engine.h"

#include <cstdint>
#include <memory>
#include <span>

namespace sw {

/// Where the mix is heard.
enum class AudioOutput {
    Auto,     ///< the default sound device when one answers, else the loopback sink
    Device,   ///< the default sound device only (closed when there is none)
    Loopback, ///< rendered into memory on request: headless runs and tests
};

/// Plays the Mixer's voices through OpenAL Soft. Each frame (after the late frame and render)
/// it starts, updates and stops a fixed pool of AL sources to match the voices: clip, loop,
/// pitch, gain (mutes and master volume included) and position relative to the shown
/// camera. Clips are decoded into AL buffers once, on first play. Main thread only; one
/// backend at a time per process.
class OpenAlBackend : public EngineService {
  public:
    static constexpr int kSampleRate = 44100; ///< loopback frames per second
    static constexpr int kChannels = 2;       ///< loopback output is interleaved stereo
    static constexpr int kMaxSources = 32;    ///< voices heard at once; further ones wait
    /// Seconds the per-frame loopback buffer holds; a longer frame renders only this much.
    static constexpr double kMaxFrameSeconds = 0.25;

    /// Opens the output chosen by setDefaultOutput (an engine service: engine.service<…>()).
    explicit OpenAlBackend(Engine& engine);
    /// Opens `output` for `engine`'s scene; failure leaves a closed, silent backend (logged).
    OpenAlBackend(Engine& engine, AudioOutput output);
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    /// The output later engine services open with (Auto unless set).
    static void setDefaultOutput(AudioOutput output);

    /// An output is open.
    bool isOpen() const;
    /// The open output is the loopback sink.
    bool isLoopback() const;

    /// Matches the AL sources to the Mixer's voices and the listener to the shown camera.
    void sync();
    /// Engine hook: sync(), then on loopback renders the frame's unscaled delta of samples
    /// into frameSamples().
    void frameEnd() override;

    /// Loopback only: renders out.size() / kChannels frames of interleaved stereo float,
    /// advancing playback by that much. Returns the frames written (0 when not loopback).
    int render(std::span<float> out);
    /// Loopback only: the interleaved samples the last frameEnd rendered (empty otherwise).
    std::span<const float> frameSamples() const;

    /// AL sources playing now.
    int sourcesPlaying() const;
    /// Clips decoded into AL buffers so far.
    int buffersLoaded() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sw
