/*
 * Turns the mixer's voices into OpenAL playback, on the default device or on a loopback device
 * that renders into memory. The constructor opens an output and creates the source pool; after
 * that, sync() collects the voices, frees slots whose voice is gone, tunes voices that hold a slot
 * and starts others in free slots. Clip files are decoded to 16-bit PCM on first play and kept as
 * AL buffers keyed by path. On loopback, playback moves on only when frameEnd() or render() pulls
 * samples. Source and buffer calls act on the current context, so sync(), close() and
 * sourcesPlaying() select this backend's context first.
 */
#include "engine/audio/OpenAlBackend.h"

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace sw {
namespace {

// Returned by reference so that setDefaultOutput() can write it; the one-argument constructor
// reads it, so a change reaches only backends built later.
AudioOutput& defaultOutput() {
    static AudioOutput output = AudioOutput::Auto;
    return output;
}

// OpenAL Soft reads its environment once, at the first AL call: quiet logging unless the
// user asked for more. No driver override is needed for the loopback sink: it never opens
// a backend, so only the default-device probe can make ALSA complain.
void prepareEnvironment() {
    // The last 0 tells setenv not to overwrite, which keeps a value the user has already set.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

// ALSA writes straight to stderr when it finds no card; the failure is reported by us once.
ALCdevice* openDefaultDeviceQuietly() {
    // The swap is made on the file descriptor, because library code writes to it directly. It
    // affects the whole process until the dup2 below puts the saved copy back.
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    // Redirects only when a saved copy exists; without one, stderr could not be restored and later
    // log lines would be lost.
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return device;
}

// Built from single bytes, so it depends neither on host byte order nor on alignment: 44 AC 00 00
// gives 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

/// Interleaved 16-bit samples with 1 or 2 channels, as AL takes them.
struct Pcm {
    // Holds frames × channels values, left before right when stereo.
    std::vector<std::int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
};

std::int16_t toShort(double v) {
    // 0.5 becomes 16384 and 1.0 becomes 32767. The clamp comes before the cast because converting
    // an out-of-range double to an integer is undefined; a float sample of 1.5 ends up at 32767.
    const double s = std::round(v * 32767.0);
    return static_cast<std::int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

// One sample of any supported encoding as [-1, 1].
double readSample(const unsigned char* p, int encoding, int bits) {
    // Encoding 3 is IEEE float in WAV files. decodeWav() admits only 32 and 64 bits here, so
    // anything other than 32 is read as a double.
    if (encoding == 3) {
        if (bits == 32) {
            float f;
            // Copied rather than cast, since a sample may start at an unaligned address.
            std::memcpy(&f, p, 4);
            // NaN and infinity become silence; a NaN would pass both comparisons in toShort() and
            // reach its integer cast.
            return std::isfinite(f) ? f : 0.0;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? d : 0.0;
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1 and 255 to about
        // 0.992. The wider integer formats are signed.
        return (static_cast<int>(p[0]) - 128) / 128.0;
    case 16:
        return static_cast<std::int16_t>(le16(p)) / 32768.0;
    case 24: {
        std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
        // Extends the sign from bit 23: 0xFFFFFF is 16777215, less 16777216 gives -1.
        if (v & 0x800000) v -= 0x1000000;
        return v / 8388608.0;
    }
    default:
        return static_cast<std::int32_t>(le32(p)) / 2147483648.0;
    }
}

// Walks the RIFF chunks, remembering the format until a data chunk is found, which is decoded and
// returned at once. The format chunk must therefore come first; otherwise encoding is still 0 and
// the file is refused. Unknown chunks are skipped.
Result<Pcm> decodeWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{path + ": cannot open"};
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return Error{path + ": no RIFF/WAVE header"};
    int encoding = 0, channels = 0, rate = 0, bits = 0;
    std::size_t offset = 12;
    // A chunk needs its 8-byte header in the file, which also keeps the subtraction for `present`
    // from wrapping below zero.
    while (offset + 8 <= file.size()) {
        const unsigned char* head = file.data() + offset;
        const std::size_t size = le32(head + 4);
        const std::size_t body = offset + 8;
        const std::size_t present = file.size() - body;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16 || present < 16) return Error{path + ": format chunk too short"};
            const unsigned char* f = file.data() + body;
            encoding = le16(f);
            // 0xFFFE marks the extensible format, whose real encoding is the first two bytes of
            // the subformat field, 24 bytes into the chunk.
            if (encoding == 0xFFFE && size >= 26 && present >= 26) encoding = le16(f + 24);
            channels = le16(f + 2);
            // Clearing the top bit keeps the rate non-negative as an int.
            rate = static_cast<int>(le32(f + 4) & 0x7FFFFFFF);
            bits = le16(f + 14);
        } else if (std::memcmp(head, "data", 4) == 0) {
            const bool pcm = encoding == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = encoding == 3 && (bits == 32 || bits == 64);
            // Besides refusing unknown formats, this guarantees at least one whole byte per sample
            // and one channel, so the division by frameBytes below cannot be by zero.
            if ((!pcm && !flt) || channels < 1 || channels > 8 || rate < 1000)
                return Error{path + ": unsupported or missing format"};
            const std::size_t bytesPerSample = static_cast<std::size_t>(bits / 8);
            // For 16-bit stereo this is 4, so 10 data bytes give 2 frames and the last 2 bytes are
            // ignored.
            const std::size_t frameBytes = bytesPerSample * static_cast<std::size_t>(channels);
            // A data chunk claiming more than the file holds plays the bytes present.
            const std::size_t frames = (size < present ? size : present) / frameBytes;
            Pcm out;
            out.sampleRate = rate;
            out.channels = channels == 2 ? 2 : 1;
            out.samples.resize(frames * static_cast<std::size_t>(out.channels));
            const unsigned char* d = file.data() + body;
            for (std::size_t i = 0; i < frames; ++i) {
                const unsigned char* fr = d + i * frameBytes;
                if (out.channels == 2) {
                    out.samples[2 * i] = toShort(readSample(fr, encoding, bits));
                    out.samples[2 * i + 1] = toShort(readSample(fr + bytesPerSample, encoding, bits));
                } else {
                    // Mono as is; more than two channels are folded down to one.
                    double sum = 0;
                    for (int c = 0; c < channels; ++c)
                        sum += readSample(fr + static_cast<std::size_t>(c) * bytesPerSample, encoding, bits);
                    // Averaging keeps the fold-down in range: channels of 0.9, 0.6 and 0 give 0.5.
                    out.samples[i] = toShort(sum / channels);
                }
            }
            return out;
        }
        // RIFF chunks are padded to an even length, so a chunk of 5 bytes moves the offset on by 8
        // + 5 + 1 = 14.
        offset = body + size + (size & 1u);
    }
    return Error{path + ": no data chunk"};
}

Result<Pcm> decodeOgg(const std::string& path) {
    int channels = 0, rate = 0;
    short* data = nullptr;
    // Decodes the whole file in one call and returns the frames per channel, negative on failure.
    // The interleaved samples come from malloc, so both exits below must free them.
    const int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &data);
    if (frames < 0 || !data || channels < 1 || rate <= 0) {
        std::free(data);
        return Error{path + ": not a decodable Ogg Vorbis file"};
    }
    Pcm out;
    out.sampleRate = rate;
    out.channels = channels == 2 ? 2 : 1;
    out.samples.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(out.channels));
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
        const short* fr = data + i * static_cast<std::size_t>(channels);
        if (out.channels == 2) {
            out.samples[2 * i] = fr[0];
            out.samples[2 * i + 1] = fr[1];
        } else {
            int sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += fr[c];
            // The mean of 16-bit values always fits in 16 bits, so this cast loses nothing but the
            // fraction.
            out.samples[i] = static_cast<std::int16_t>(sum / channels);
        }
    }
    std::free(data);
    return out;
}

} // namespace

// Owns the AL handles and keeps the AL headers out of the public one. Slots below slotCount hold a
// created source; a null context means the backend is closed.
struct OpenAlBackend::Impl {
    struct Slot {
        ALuint source = 0;
        // Relies on nonzero voice ids, as an id of 0 would match every free slot.
        std::uint64_t voice = 0; // 0: free
        // Scratch mark, cleared and set again within each sync().
        bool seen = false;
    };

    explicit Impl(Engine& e) : engine(e) {}

    // Must outlive the backend: sync() asks it for the scene's current view.
    Engine& engine;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // An extension function looked up at run time; stays null unless openLoopback() gets that far.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::array<Slot, kMaxSources> slots{};
    // May end below kMaxSources when the library grants fewer sources.
    int slotCount = 0;
    // Decoded clips by file path; 0 marks a file that failed to decode (reported once).
    std::unordered_map<std::string, ALuint> buffers;
    // Kept between syncs so that its capacity is reused.
    std::vector<Voice> voices;
    // Sized once by openLoopback(); stays empty when a real device is open.
    std::vector<float> frameBuffer;
    // Counts floats, not frames: 735 stereo frames make 1470.
    std::size_t frameSamples = 0;
    // Frames owed to the loopback output; after frameEnd() only a fraction below 1 remains.
    double pendingFrames = 0;
    bool warnedPool = false;

    // On failure no device is left open, so the constructor can go on to try the loopback sink.
    bool openDevice() {
        device = openDefaultDeviceQuietly();
        if (!device) return false;
        return makeContext(nullptr);
    }

    /// A current context on the open device, or the device closed again and false.
    bool makeContext(const ALCint* attrs) {
        context = alcCreateContext(device, attrs);
        if (context && alcMakeContextCurrent(context)) return true;
        // The context goes before its device, because alcCloseDevice refuses a device that still
        // has contexts.
        if (context) alcDestroyContext(context);
        context = nullptr;
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }

    // Resolves the loopback functions by name, since they belong to an extension, then checks the
    // render format before creating a context for it.
    bool openLoopback() {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto open =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !renderSamples) return false;
        device = open(nullptr);
        if (!device) return false;
        if (!supported(device, kSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        // No HRTF and no limiter: the rendered samples are a plain, linear pan of the voices.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,
                                ALC_FLOAT_SOFT,
                                ALC_FREQUENCY,
                                kSampleRate,
                                ALC_HRTF_SOFT,
                                ALC_FALSE,
                                ALC_OUTPUT_LIMITER_SOFT,
                                ALC_FALSE,
                                0};
        if (!makeContext(attrs)) return false;
        // Set only once the context exists, so a failed attempt never counts as loopback.
        loopback = true;
        // 0.25 s × 44100 gives 11025 frames, or 22050 floats.
        frameBuffer.resize(static_cast<std::size_t>(kMaxFrameSeconds * kSampleRate) * kChannels);
        return true;
    }

    // Needs a current context, so it runs after an output has opened.
    void createPool() {
        voices.reserve(kMaxSources * 2);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        for (Slot& s : slots) {
            alGenSources(1, &s.source);
            // Running out of sources is not an error: the pool keeps those created so far.
            if (alGetError() != AL_NO_ERROR) break;
            // Positions are given relative to the listener, which stays at the origin.
            alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
            // With the default rolloff, gain falls as 4 / distance: full up to 4 units, half at 8,
            // and no further drop beyond 250. Flat voices sit at distance 0 and so keep full gain.
            alSourcef(s.source, AL_REFERENCE_DISTANCE, 4.0f);
            alSourcef(s.source, AL_MAX_DISTANCE, 250.0f);
            ++slotCount;
        }
    }

    // Returns the clip's buffer, decoding the file on first request. Clips with the same path
    // share one buffer.
    ALuint bufferFor(const AudioClip& clip) {
        if (auto it = buffers.find(clip.path); it != buffers.end()) return it->second;
        Result<Pcm> pcm = clip.format == AudioFileFormat::Ogg ? decodeOgg(clip.path) : decodeWav(clip.path);
        ALuint buffer = 0;
        if (!pcm) {
            Log::error("audio clip \"" + clip.name + "\" cannot be played: " + pcm.error());
        } else if (pcm.value().samples.empty()) {
            Log::error("audio clip \"" + clip.name + "\" holds no samples");
        } else {
            const Pcm& p = pcm.value();
            alGenBuffers(1, &buffer);
            // AL copies the samples, so the decoded vector can go when this returns. Only mono
            // buffers are panned and attenuated by position; stereo ones are played as they are.
            alBufferData(buffer, p.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, p.samples.data(),
                         static_cast<ALsizei>(p.samples.size() * sizeof(std::int16_t)), p.sampleRate);
            if (alGetError() != AL_NO_ERROR) {
                Log::error("audio clip \"" + clip.name + "\" was refused by the sound library");
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        }
        // Stores failures too, so a bad file is neither decoded nor reported again on every sync.
        buffers.emplace(clip.path, buffer);
        return buffer;
    }

    // Stops the source first, since AL refuses to change the buffer of a playing one, then marks
    // the slot free.
    static void release(Slot& s) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        s.voice = 0;
    }

    void place(const Slot& s, const Voice& v, const Component* camera) {
        // Music and UI sounds (a source inside a canvas) are heard as is; other sounds sit
        // where their source is, seen from the camera.
        if (v.flat || !camera) {
            alSource3f(s.source, AL_POSITION, 0, 0, 0);
            return;
        }
        const Transform& eye = camera->transform();
        // Takes the offset from the eye and turns it into the camera's axes. With an unrotated
        // camera at (0, 0, -10), a source at (3, 0, 0) becomes (3, 0, 10), then (3, 0, -10) for
        // AL: to the right and in front.
        const Vector3 local = eye.inverseTransformDirection(v.position - eye.position());
        // The camera looks along +z; the AL listener looks along -z.
        alSource3f(s.source, AL_POSITION, local.x, local.y, -local.z);
    }

    // Runs on later syncs as well as at the start, so mutes, volume and pitch changes reach a
    // sound already playing.
    static void tune(const Slot& s, const Voice& v) {
        alSourcef(s.source, AL_GAIN, v.gain);
        // AL has no reverse playback: a negative pitch plays forwards at its speed.
        alSourcef(s.source, AL_PITCH, std::fabs(v.pitch));
        alSourcei(s.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    }

    // Another backend may have made its own context current since (tests open several).
    bool makeCurrent() const {
        // False means the backend is closed, and callers then skip their AL work.
        if (!context) return false;
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
        return true;
    }

    void sync() {
        if (!makeCurrent()) return;
        Mixer::collectVoices(voices);
        // The shown camera is the listener; the scene keeps it up to date as cameras switch.
        const Component* camera = engine.scene().currentView();

        // Clears the marks, marks slots whose voice is still listed, then releases the rest. This
        // precedes the start loop so that a slot freed now can serve a new voice in the same sync.
        for (int i = 0; i < slotCount; ++i)
            slots[i].seen = false;
        for (const Voice& v : voices)
            for (int i = 0; i < slotCount; ++i)
                if (slots[i].voice == v.id) slots[i].seen = true;
        for (int i = 0; i < slotCount; ++i)
            if (slots[i].voice != 0 && !slots[i].seen) release(slots[i]);

        for (const Voice& v : voices) {
            if (!v.clip) continue;
            Slot* slot = nullptr;
            for (int i = 0; i < slotCount && !slot; ++i)
                if (slots[i].voice == v.id) slot = &slots[i];
            if (slot) {
                // A voice that ended here (a one-shot) stays ended until the mixer drops it.
                tune(*slot, v);
                place(*slot, v, camera);
                continue;
            }
            for (int i = 0; i < slotCount && !slot; ++i)
                if (slots[i].voice == 0) slot = &slots[i];
            if (!slot) {
                if (!warnedPool)
                    Log::warning("More than " + std::to_string(slotCount) + " sounds at once: the rest wait");
                warnedPool = true;
                break;
            }
            const ALuint buffer = bufferFor(*v.clip);
            // The slot is claimed only after this check, so a clip that cannot be played leaves it
            // free for the next voice.
            if (buffer == 0) continue;
            slot->voice = v.id;
            alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
            tune(*slot, v);
            place(*slot, v, camera);
            // A voice first given a slot partway through, say at 1.2 s of a 3 s clip, starts from
            // there. The offset applies to the attached buffer, so it is set after AL_BUFFER.
            if (v.time > 0 && v.time < v.clip->length) alSourcef(slot->source, AL_SEC_OFFSET, v.time);
            alSourcePlay(slot->source);
        }
        // Reading the error also clears it, so a later sync's check in bufferFor() does not pick
        // it up.
        alGetError(); // nothing above is worth stopping the frame for
    }

    // Sources are deleted before the buffers, since AL refuses to delete a buffer still attached
    // to one; the context follows and the device comes last. Does nothing on a backend that never
    // opened.
    void close() {
        if (makeCurrent()) {
            for (int i = 0; i < slotCount; ++i) {
                alSourceStop(slots[i].source);
                alDeleteSources(1, &slots[i].source);
            }
            for (auto& [path, buffer] : buffers)
                if (buffer) alDeleteBuffers(1, &buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        slotCount = 0;
    }
};

OpenAlBackend::OpenAlBackend(Engine& engine) : OpenAlBackend(engine, defaultOutput()) {}

OpenAlBackend::OpenAlBackend(Engine& engine, AudioOutput output) : impl_(std::make_unique<Impl>(engine)) {
    // Must come before the first AL call, which is when the environment is read.
    prepareEnvironment();
    bool open = false;
    // Auto tries the device and then loopback; the other two values each skip one of these steps.
    if (output != AudioOutput::Loopback) open = impl_->openDevice();
    if (!open && output != AudioOutput::Device) open = impl_->openLoopback();
    if (!open) {
        Log::error(output == AudioOutput::Device ? "No sound device: audio is off"
                                                 : "The sound library cannot render: audio is off");
        // Leaves a null context and an empty pool, which later calls take as closed.
        return;
    }
    if (output == AudioOutput::Auto && impl_->loopback) Log::info("No sound device: audio renders silently");
    impl_->createPool();
}

OpenAlBackend::~OpenAlBackend() {
    // Defined here because destroying the unique_ptr needs the complete Impl type.
    impl_->close();
}

void OpenAlBackend::setDefaultOutput(AudioOutput output) {
    defaultOutput() = output;
}

bool OpenAlBackend::isOpen() const {
    return impl_->context != nullptr;
}

bool OpenAlBackend::isLoopback() const {
    return impl_->context && impl_->loopback;
}

void OpenAlBackend::sync() {
    impl_->sync();
}

void OpenAlBackend::frameEnd() {
    // Syncs before rendering, so this frame's samples already reflect its voice changes.
    impl_->sync();
    // Reset before the early returns, so that frameSamples() is empty when nothing is rendered.
    impl_->frameSamples = 0;
    if (!isLoopback()) return;
    // Whole frames only; the fraction carries into the next frame so time does not drift.
    impl_->pendingFrames += static_cast<double>(Time::unscaledDelta()) * kSampleRate;
    // Caps a long frame at the buffer's 11025 frames: after a 1 s stall the other 33075 are
    // dropped, not carried over.
    const double most = static_cast<double>(impl_->frameBuffer.size() / kChannels);
    if (impl_->pendingFrames > most) impl_->pendingFrames = most;
    // A frame of 1/144 s owes 306.25 frames: 306 are rendered and about 0.25 is kept.
    const auto frames = static_cast<std::size_t>(impl_->pendingFrames);
    impl_->pendingFrames -= static_cast<double>(frames);
    if (frames == 0) return;
    impl_->renderSamples(impl_->device, impl_->frameBuffer.data(), static_cast<ALCsizei>(frames));
    impl_->frameSamples = frames * kChannels;
}

// Advances the same playback as frameEnd() but does not sync, so voice changes are heard only
// after the next sync(). frameSamples() is left as it was.
int OpenAlBackend::render(std::span<float> out) {
    if (!isLoopback()) return 0;
    // An odd last float is left untouched: 1025 floats take 512 frames.
    const std::size_t frames = out.size() / kChannels;
    if (frames == 0) return 0;
    impl_->renderSamples(impl_->device, out.data(), static_cast<ALCsizei>(frames));
    return static_cast<int>(frames);
}

std::span<const float> OpenAlBackend::frameSamples() const {
    // A view into the buffer that the next frameEnd() may overwrite; copy the samples to keep them
    // longer.
    return {impl_->frameBuffer.data(), impl_->frameSamples};
}

// Asks AL for each source's state, so a one-shot that has ended is not counted even while its slot
// is still held.
int OpenAlBackend::sourcesPlaying() const {
    if (!impl_->makeCurrent()) return 0;
    int n = 0;
    for (int i = 0; i < impl_->slotCount; ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(impl_->slots[i].source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    }
    return n;
}

// Files that failed to decode are stored as 0 and left out.
int OpenAlBackend::buffersLoaded() const {
    int n = 0;
    for (const auto& [path, buffer] : impl_->buffers)
        if (buffer) ++n;
    return n;
}

} // namespace sw
