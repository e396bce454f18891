/*
 * Holds the process-wide mute flags, master volume and list of enabled sources, and gathers their
 * voices on request. Sources attach and detach themselves, and read channelGain back while
 * collectVoices walks them. AudioSettings forwards its handlers to the Mixer, then copies the
 * resulting values into its own fields.
 */
#include "engine/audio/Mixer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace sw {
namespace {

struct MixState {
    bool muted[2] = {false, false};
    float master = 1;
    // Not owned: each source removes itself when disabled or destroyed.
    std::vector<AudioSource*> sources;
};
MixState& state() {
    static MixState s = [] {
        MixState m;
        m.sources.reserve(64); // enabling a level's sources rarely grows it
        return m;
    }();
    return s;
}
int index(AudioChannel c) {
    return c == AudioChannel::Music ? 1 : 0;
}

} // namespace

void Mixer::setMuted(AudioChannel channel, bool muted) {
    state().muted[index(channel)] = muted;
}
bool Mixer::muted(AudioChannel channel) {
    return state().muted[index(channel)];
}

void Mixer::setMasterVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::error("Master volume " + std::to_string(volume) + " refused");
        return;
    }
    state().master = mathf::clamp01(volume);
}
float Mixer::masterVolume() {
    return state().master;
}

float Mixer::channelGain(AudioChannel channel) {
    // Muting leaves the master volume untouched, so unmuting restores the previous level.
    return muted(channel) ? 0.0f : state().master;
}

void Mixer::collectVoices(std::vector<Voice>& out) {
    // Replaces the caller's old contents but keeps the vector's capacity, so a buffer reused every
    // frame seldom reallocates.
    out.clear();
    for (const AudioSource* s : state().sources)
        s->appendVoices(out);
}

int Mixer::voiceCount() {
    int n = 0;
    for (const AudioSource* s : state().sources)
        n += s->voiceCount();
    return n;
}

// Leaves the attached sources in place: they still believe they are attached and would not join
// again.
void Mixer::reset() {
    state().muted[0] = state().muted[1] = false;
    state().master = 1;
}

// Does not look for duplicates; AudioSource guards the call with attached_.
void Mixer::attach(AudioSource& source) {
    state().sources.push_back(&source);
}

void Mixer::detach(AudioSource& source) {
    auto& v = state().sources;
    // Keep enable order: backends and tests see voices in a stable order.
    if (auto it = std::find(v.begin(), v.end(), &source); it != v.end()) v.erase(it);
}

void AudioSettings::describe(TypeBuilder<AudioSettings>& t) {
    t.state("soundOn", &AudioSettings::soundOn_)
        .state("musicOn", &AudioSettings::musicOn_)
        .state("masterVolume", &AudioSettings::masterVolume_)
        .handler("setSoundOn", &AudioSettings::setSoundOn)
        .handler("setMusicOn", &AudioSettings::setMusicOn)
        .handler("setMasterVolume", &AudioSettings::setMasterVolume);
}
SW_REGISTER_COMPONENT(AudioSettings)

void AudioSettings::setSoundOn(bool on) {
    Mixer::setMuted(AudioChannel::Sound, !on);
    refresh();
}
void AudioSettings::setMusicOn(bool on) {
    Mixer::setMuted(AudioChannel::Music, !on);
    refresh();
}
void AudioSettings::setMasterVolume(float volume) {
    Mixer::setMasterVolume(volume);
    refresh();
}
// Reads back what the Mixer kept rather than what was asked for: a request of 1.5 shows as 1, and
// a refused NaN shows the earlier volume.
void AudioSettings::refresh() {
    soundOn_ = !Mixer::muted(AudioChannel::Sound);
    musicOn_ = !Mixer::muted(AudioChannel::Music);
    masterVolume_ = Mixer::masterVolume();
}

} // namespace sw
