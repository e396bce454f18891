#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace sw {

class AudioSource;
struct AudioClip;

/// The two mix buses a source plays on; each can be muted by a setting.
enum class AudioChannel : int { Sound, Music };

/// One sound being heard now: a source's clip or one of its one-shots.
struct Voice {
    std::uint64_t id = 0;                ///< unique per start, stable while it plays
    const AudioClip* clip = nullptr;     ///< valid while the voice plays
    const AudioSource* source = nullptr; ///< the source that plays it
    AudioChannel channel = AudioChannel::Sound;
    bool oneShot = false;
    bool loop = false;
    float gain = 0;     ///< final linear gain in [0, 1]: volume × one-shot scale × master; 0 when muted
    float pitch = 1;    ///< playback rate (negative plays backwards)
    float time = 0;     ///< seconds into the clip
    Vector3 position{}; ///< the source's world position, scene units
    bool flat = false;  ///< heard as is, not placed around the listener (music, UI sounds)
};

/// The process-wide mix state that an output backend renders: channel mutes, a master
/// volume and the voices of every enabled source. Survives scene loads. Main thread only.
class Mixer {
  public:
    /// A muted channel keeps its voices playing at gain 0.
    static void setMuted(AudioChannel channel, bool muted);
    static bool muted(AudioChannel channel);
    /// Clamped to [0, 1]; non-finite values are refused with a log line.
    static void setMasterVolume(float volume);
    /// Linear, in [0, 1].
    static float masterVolume();
    /// What a voice on `channel` is multiplied by: 0 when muted, else the master volume.
    static float channelGain(AudioChannel channel);
    /// Replaces `out` with every voice playing now, in source enable order; allocates only
    /// when `out` lacks capacity.
    static void collectVoices(std::vector<Voice>& out);
    /// Voices playing now (the size collectVoices would give).
    static int voiceCount();
    /// Back to unmuted channels and full volume (tests and a fresh start); sources stay.
    static void reset();

    /// AudioSource only: it joins while enabled and active.
    static void attach(AudioSource& source);
    static void detach(AudioSource& source);
};

/// Scene-side switches for the mixer, so the menu's and the level's toggles can mute the
/// channels through their change events (`AudioSettings.setSoundOn`).
class AudioSettings : public Component {
    SW_COMPONENT(AudioSettings)
  public:
    /// true: the "sound" channel is heard.
    void setSoundOn(bool on);
    /// true: the "music" channel is heard.
    void setMusicOn(bool on);
    /// Master volume in [0, 1].
    void setMasterVolume(float volume);

    /// Reads the mixer into the fields scripts see.
    void onEnable() override { refresh(); }
    void onLateFrame() override { refresh(); }

  private:
    void refresh();
    // Mirrors of the mixer for scripts and the inspector.
    bool soundOn_ = true;
    bool musicOn_ = true;
    float masterVolume_ = 1;
};

} // namespace sw
