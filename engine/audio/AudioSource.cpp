/*
 * Keeps one main clip and a fixed set of one-shots running per source, as positions in time rather
 * than as samples. play and playOneShot fetch clips from AudioClips and fill a Playback through
 * startVoice; onLateFrame moves voices on through advance and clears those that ended;
 * appendVoices turns the rest into Voice records for the Mixer. playing_ goes with a non-null
 * main_.clip, and oneShotCount_ with the number of occupied slots, so code that changes one must
 * change the other.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClips.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"

#include <cmath>

namespace sw {
namespace {

// Shared by all sources and only ever counted up, so a lower id means an earlier start. Choosing
// which one-shot to replace relies on that.
std::uint64_t g_nextVoiceId = 1;

// Float steps that should land exactly on a clip's end fall a hair short; this much short
// still counts as the end, so a 0.5 s clip at 1/60 s frames ends after 30 frames, not 31.
constexpr double kEndSlack = 1e-6;

} // namespace

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .field("loop", &AudioSource::loop_)
        .field("playOnStart", &AudioSource::playOnStart_)
        .enumField("channel", &AudioSource::channel_, {"sound", "music"})
        .state("isPlaying", &AudioSource::playing_)
        .state("time", &AudioSource::time_)
        .state("oneShotsPlaying", &AudioSource::oneShotCount_)
        .handler("play", &AudioSource::play)
        .handler("stop", &AudioSource::stop)
        .handler("playOneShot", &AudioSource::oneShotHandler);
}
SW_REGISTER_COMPONENT(AudioSource)

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip_(o.clip_), volume_(o.volume_), pitch_(o.pitch_), loop_(o.loop_), playOnStart_(o.playOnStart_),
      channel_(o.channel_) {}

AudioSource::~AudioSource() {
    // The Mixer holds a raw pointer to this source, which must be gone before the object is.
    // attached_ is not copied by the copy constructor, so a copy that was never enabled skips
    // this.
    if (attached_) Mixer::detach(*this);
}

void AudioSource::setClip(std::string_view name) {
    if (name == clip_) return;
    clip_ = std::string(name);
    // Only the main clip is cut off; one-shots keep sounding.
    if (playing_) {
        main_ = {};
        playing_ = false;
        time_ = 0;
    }
}

void AudioSource::setVolume(float v) {
    if (!std::isfinite(v)) {
        Log::error("AudioSource " + object().path() + ": volume " + std::to_string(v) + " refused");
        return;
    }
    volume_ = mathf::clamp01(v);
}

void AudioSource::setPitch(float p) {
    if (!std::isfinite(p)) {
        Log::error("AudioSource " + object().path() + ": pitch " + std::to_string(p) + " refused");
        return;
    }
    pitch_ = mathf::clamp(p, kMinPitch, kMaxPitch);
}

// Warns once per source, whichever call comes first, since play and playOneShot share the flag and
// it is not reset here.
bool AudioSource::canPlay(const char* what) {
    if (isActiveAndEnabled()) return true;
    if (!warnedInactive_) {
        warnedInactive_ = true;
        Log::warning("AudioSource " + object().path() + ": " + what +
                     " ignored: the source is disabled or its object inactive");
    }
    return false;
}

void AudioSource::startVoice(Playback& v, std::shared_ptr<const AudioClip> clip, float scale) {
    // Must run before the move below empties clip. Backward playback starts at the end: a 2 s clip
    // at pitch -1 begins at position 2.
    v.position = pitch_ < 0 ? clip->length : 0;
    v.clip = std::move(clip);
    v.id = g_nextVoiceId++;
    v.scale = scale;
    v.fresh = true;
}

void AudioSource::play() {
    if (!canPlay("play()")) return;
    // Checks the name as well as the flag, because a script may have written another clip name
    // into the field since; in that case the new clip replaces the running one.
    if (playing_ && main_.clip && main_.clip->name == clip_) return;
    if (clip_.empty()) {
        if (!warnedNoClip_) {
            warnedNoClip_ = true;
            Log::warning("AudioSource " + object().path() + ": play() without a clip");
        }
        return;
    }
    std::shared_ptr<const AudioClip> c = AudioClips::find(clip_);
    // A missing clip plays as silence of length 0: nothing starts (the clip table logged it).
    if (!c || c->length <= 0) return;
    startVoice(main_, std::move(c), 1);
    playing_ = true;
    time_ = static_cast<float>(main_.position);
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
    if (!canPlay("playOneShot()")) return;
    if (!std::isfinite(volumeScale)) {
        Log::error("AudioSource " + object().path() + ": one-shot volume " + std::to_string(volumeScale) + " refused");
        return;
    }
    std::shared_ptr<const AudioClip> c = AudioClips::find(clipName);
    if (!c || c->length <= 0) return;
    // A free slot, else the oldest voice (lowest id) gives way.
    Playback* slot = &oneShots_[0];
    for (Playback& v : oneShots_) {
        if (!v.clip) {
            slot = &v;
            break;
        }
        if (v.id < slot->id) slot = &v;
    }
    // Taking over an occupied slot leaves the count as it is, so it stays within kMaxOneShots.
    if (!slot->clip) ++oneShotCount_;
    startVoice(*slot, std::move(c), mathf::clamp01(volumeScale));
}

void AudioSource::stopAll() {
    main_ = {};
    playing_ = false;
    time_ = 0;
    for (Playback& v : oneShots_)
        v = {};
    oneShotCount_ = 0;
}

void AudioSource::stop() {
    stopAll();
}

float AudioSource::clipLength() const {
    return playing_ ? static_cast<float>(main_.clip->length) : 0.0f;
}

// Needs a non-null clip of positive length, which both callers of startVoice check. The caller
// clears the voice when this returns false.
bool AudioSource::advance(Playback& v, double step, bool loop) {
    // The first update only clears the flag, so a voice is seen at its starting position before it
    // moves.
    if (v.fresh) {
        v.fresh = false;
        return true;
    }
    const double length = v.clip->length;
    v.position += step;
    if (step >= 0 && v.position >= length - kEndSlack) {
        if (!loop) return false;
        // Wrapping keeps the overshoot, so loops do not drift: with length 2, position 1.95 and
        // step 0.1 give 2.05, which becomes 0.05.
        v.position = std::fmod(v.position, length);
        // A position that stopped a hair short of the end passes through fmod unchanged, so it is
        // snapped to the start here.
        if (v.position >= length - kEndSlack) v.position = 0;
    } else if (step < 0 && v.position <= kEndSlack) {
        if (!loop) return false;
        // fmod keeps the sign of the position. With length 2, position 0.05 and step -0.1 give
        // -0.05, and adding the length makes it 1.95.
        v.position = std::fmod(v.position, length);
        if (v.position <= kEndSlack) v.position += length;
    }
    return true;
}

void AudioSource::sanitise() {
    // Level data and scripts write the fields directly; keep them in range the same way the
    // setters do.
    if (!std::isfinite(volume_) || !std::isfinite(pitch_)) {
        if (!warnedValue_) {
            warnedValue_ = true;
            Log::error("AudioSource " + object().path() + ": non-finite volume or pitch reset");
        }
        // Replaced before clamping, so the clamps below only see finite numbers.
        if (!std::isfinite(volume_)) volume_ = 1;
        if (!std::isfinite(pitch_)) pitch_ = 1;
    }
    volume_ = mathf::clamp01(volume_);
    pitch_ = mathf::clamp(pitch_, kMinPitch, kMaxPitch);
}

void AudioSource::onEnable() {
    // Runs before play(), which picks the starting end of the clip from the sign of pitch_.
    sanitise();
    // A source inside a canvas is a UI sound. Found once here (by type name: audio knows
    // nothing of the UI), not every frame.
    inCanvas_ = false;
    for (const SceneObject* o = &object(); o && !inCanvas_; o = o->parent())
        for (const auto& c : o->components())
            if (c->typeInfo().name == "Canvas" && !c->isBeingDestroyed()) inCanvas_ = true;
    if (!attached_) {
        Mixer::attach(*this);
        attached_ = true;
    }
    if (playOnStart_) play();
}

void AudioSource::onDisable() {
    stopAll();
    if (attached_) {
        Mixer::detach(*this);
        attached_ = false;
    }
}

void AudioSource::onLateFrame() {
    // Repeated every frame because fields can be written between frames; a NaN pitch would
    // otherwise spread into step and every position.
    sanitise();
    const double step = static_cast<double>(Time::unscaledDelta()) * pitch_;
    if (playing_) {
        // A clip name written straight into the field (a script's `set`) acts like setClip.
        if (main_.clip->name != clip_ || !advance(main_, step, loop_)) {
            main_ = {};
            playing_ = false;
        }
        time_ = playing_ ? static_cast<float>(main_.position) : 0.0f;
    }
    if (oneShotCount_ > 0) {
        int count = 0;
        for (Playback& v : oneShots_) {
            if (!v.clip) continue;
            if (advance(v, step, false))
                ++count;
            else
                v = {};
        }
        // Recounted from the slots that survived this pass, after ended voices have released their
        // clips.
        oneShotCount_ = count;
    }
}

// Muted voices are still appended, with gain 0, and keep advancing, so unmuting resumes them at
// their current position.
void AudioSource::appendVoices(std::vector<Voice>& out) const {
    if (voiceCount() == 0) return;
    const float busGain = Mixer::channelGain(channel_);
    const Vector3 where = transform().position();
    auto add = [&](const Playback& v, bool oneShot) {
        Voice voice;
        voice.id = v.id;
        // A raw pointer: the Playback owns the reference, so a collected Voice must not be used
        // after this source drops or replaces that clip.
        voice.clip = v.clip.get();
        voice.source = this;
        voice.channel = channel_;
        voice.oneShot = oneShot;
        voice.loop = !oneShot && loop_;
        // Volume 0.5, one-shot scale 0.5 and master 0.8 give 0.2. The main clip has scale 1.
        voice.gain = mathf::clamp01(volume_ * v.scale * busGain);
        voice.pitch = pitch_;
        voice.time = static_cast<float>(v.position);
        voice.position = where;
        voice.flat = channel_ == AudioChannel::Music || inCanvas_;
        out.push_back(voice);
    };
    if (playing_) add(main_, false);
    for (const Playback& v : oneShots_)
        if (v.clip) add(v, true);
}

} // namespace sw
