#pragma once
#include "engine/audio/Mixer.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

struct AudioClip;

/// Plays clips from the sounds folder on the "sound" or "music" channel: one clip at a time
/// (play/stop, looping or ending by itself) plus overlapping one-shots. Playback follows
/// real (unscaled) time, so a paused game (time scale 0) still sounds; positions advance by
/// frame delta × pitch, from the frame after the one a voice started in. Disabling the
/// source or deactivating its object stops everything it plays.
class AudioSource : public Component {
    SW_COMPONENT(AudioSource)
  public:
    static constexpr float kMinPitch = -3;
    static constexpr float kMaxPitch = 3;
    /// One-shots one source keeps at once; a further one replaces the oldest.
    static constexpr int kMaxOneShots = 8;

    AudioSource() = default;
    /// Copies the settings only: a copy starts silent.
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    /// The clip's asset name ("" for none).
    const std::string& clip() const { return clip_; }
    /// A different clip stops the current playback (start it again with play()).
    void setClip(std::string_view name);
    /// Linear gain in [0, 1].
    float volume() const { return volume_; }
    /// Clamped to [0, 1]; non-finite values are refused with a log line.
    void setVolume(float v);
    /// Playback rate in [kMinPitch, kMaxPitch]; 1 is normal, negative plays backwards.
    float pitch() const { return pitch_; }
    /// Clamped to [kMinPitch, kMaxPitch]; non-finite values are refused with a log line.
    void setPitch(float p);
    /// true: the clip starts over at its end instead of stopping (read every frame).
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    /// true: play() runs each time the source becomes enabled and active.
    bool playOnStart() const { return playOnStart_; }
    void setPlayOnStart(bool on) { playOnStart_ = on; }
    /// The mixer channel whose mute and gain apply.
    AudioChannel channel() const { return channel_; }
    void setChannel(AudioChannel c) { channel_ = c; }

    /// Starts the clip from its beginning (its end for a negative pitch). Already playing:
    /// keeps going, so a caller may ask every frame; stop() first to restart. Without a
    /// usable clip, or while disabled or inactive, nothing plays (logged once).
    void play();
    /// Plays `clipName` once over whatever else plays, at volume × volumeScale (scale clamped
    /// to [0, 1]). Not part of isPlaying(); stopped by stop().
    void playOneShot(std::string_view clipName, float volumeScale = 1);
    /// Stops the clip and every one-shot; the position returns to 0.
    void stop();
    /// The clip (not a one-shot) is playing.
    bool isPlaying() const { return playing_; }
    /// Seconds into the clip, 0 when stopped.
    float time() const { return time_; }
    /// One-shots still sounding.
    int oneShotsPlaying() const { return oneShotCount_; }
    /// Length of the playing clip, seconds (0 when stopped).
    float clipLength() const;

    /// Mixer only: appends this source's voices.
    void appendVoices(std::vector<Voice>& out) const;
    /// The clip (if playing) plus the one-shots.
    int voiceCount() const { return (playing_ ? 1 : 0) + oneShotCount_; }

    /// Joins the mixer; plays when playOnStart is set.
    void onEnable() override;
    /// Stops everything and leaves the mixer.
    void onDisable() override;
    /// Advances the voices by the unscaled frame delta × pitch.
    void onLateFrame() override;

  private:
    struct Playback {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;
        std::uint64_t id = 0;
        float scale = 1;
        bool fresh = true; // started this frame: not advanced yet
    };

    bool canPlay(const char* what);
    void startVoice(Playback& v, std::shared_ptr<const AudioClip> clip, float scale);
    /// Advances one voice by `step` seconds of clip time; false when it has ended.
    static bool advance(Playback& v, double step, bool loop);
    void stopAll();
    void sanitise();
    void oneShotHandler(const std::string& clipName) { playOneShot(clipName, 1); }

    // Settings (level data).
    std::string clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playOnStart_ = false;
    AudioChannel channel_ = AudioChannel::Sound;

    // Playback; `playing_`, `time_` and `oneShotCount_` are also what scripts read.
    Playback main_;
    std::array<Playback, kMaxOneShots> oneShots_{};
    bool playing_ = false;
    float time_ = 0;
    int oneShotCount_ = 0;
    bool attached_ = false;
    bool inCanvas_ = false; // on or below a Canvas: heard as a UI sound
    bool warnedInactive_ = false;
    bool warnedNoClip_ = false;
    bool warnedValue_ = false;
};

} // namespace sw
