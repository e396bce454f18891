// Audio output through the loopback device: what the mixer state sounds like, sample by sample.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "tests/audio/WavFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

using namespace sw;
using sw::test::TempFolder;
using sw::test::WavSpec;

namespace {

constexpr int kRate = OpenAlBackend::kSampleRate;
constexpr double kToneHz = 441; // 100 samples a period at 44.1 kHz
// AL ramps gain changes over a few thousand samples: measure after them.
constexpr int kRampFrames = 4096;
constexpr int kMeasureFrames = 22050;

/// A sine WAV of `seconds` in the given encoding (1 PCM, 3 float) and bit depth.
void writeSine(const std::filesystem::path& p, double seconds, int encoding = 1, int bits = 16, int rate = kRate) {
    WavSpec w;
    w.encoding = encoding;
    w.bits = bits;
    w.sampleRate = rate;
    w.frames = static_cast<std::int64_t>(seconds * rate);
    std::string bytes = sw::test::wavBytes(w);
    const std::size_t bytesPer = static_cast<std::size_t>(bits / 8);
    char* data = bytes.data() + bytes.size() - static_cast<std::size_t>(w.frames) * bytesPer;
    for (std::int64_t i = 0; i < w.frames; ++i) {
        const double v = 0.5 * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(i) / rate);
        char* at = data + static_cast<std::size_t>(i) * bytesPer;
        if (encoding == 3) {
            const float f = static_cast<float>(v);
            std::memcpy(at, &f, 4);
        } else if (bits == 8) {
            *at = static_cast<char>(static_cast<unsigned char>(std::lround(128 + v * 127)));
        } else {
            const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
            std::memcpy(at, &s, 2);
        }
    }
    sw::test::writeFile(p, bytes);
}

struct Channels {
    double left = 0, right = 0;
    double both() const { return std::sqrt((left * left + right * right) / 2); }
};

Channels rms(const std::vector<float>& s) {
    Channels c;
    const std::size_t frames = s.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        c.left += static_cast<double>(s[2 * i]) * s[2 * i];
        c.right += static_cast<double>(s[2 * i + 1]) * s[2 * i + 1];
    }
    c.left = std::sqrt(c.left / static_cast<double>(frames));
    c.right = std::sqrt(c.right / static_cast<double>(frames));
    return c;
}

/// Frequency of the left channel from its sign changes.
double frequency(const std::vector<float>& s) {
    int crossings = 0;
    const std::size_t frames = s.size() / 2;
    for (std::size_t i = 1; i < frames; ++i)
        if ((s[2 * (i - 1)] < 0) != (s[2 * i] < 0)) ++crossings;
    return crossings / 2.0 / (static_cast<double>(frames) / kRate);
}

struct OpenAlTest : ::testing::Test {
    TempFolder dir{"al_sounds"};
    Engine engine;
    // The engine's own service, so every frame() syncs and renders as the game's loop does.
    OpenAlBackend& al = [this]() -> OpenAlBackend& {
        OpenAlBackend::setDefaultOutput(AudioOutput::Loopback);
        return engine.service<OpenAlBackend>();
    }();

    OpenAlTest() {
        AudioClips::setDirectory(dir.path().string());
        Mixer::reset();
        writeSine(dir.path() / "tone.wav", 1.0);
    }
    ~OpenAlTest() override {
        OpenAlBackend::setDefaultOutput(AudioOutput::Auto);
        AudioClips::setDirectory("assets/sounds");
        Mixer::reset();
    }

    AudioSource* source(const std::string& clip, bool loop = true) {
        auto* s = engine.scene().createObject("Speaker")->addComponent<AudioSource>();
        s->setClip(clip);
        s->setLoop(loop);
        return s;
    }
    /// One engine frame: the backend syncs in its frame-end hook.
    void frame() { engine.frame(1.0f / 60); }
    std::vector<float> render(int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_EQ(al.render(out), frames);
        return out;
    }
    /// Skips the gain ramp, then returns a measured stretch.
    std::vector<float> settleAndRender() {
        al.sync();
        render(kRampFrames);
        return render(kMeasureFrames);
    }
};

// Whatever this machine has, the default choice ends up open and the sound library's and
// ALSA's complaints about a missing card never reach stderr.
TEST(OpenAlOutput, AutoOpensQuietly) {
    TempFolder dir{"al_stderr"};
    const std::string log = (dir.path() / "stderr.txt").string();
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    bool open = false, loopback = false;
    {
        Engine engine;
        LogCapture quiet;
        OpenAlBackend al{engine, AudioOutput::Auto};
        open = al.isOpen();
        loopback = al.isLoopback();
        if (loopback) {
            EXPECT_TRUE(quiet.contains("No sound device"));
        }
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    EXPECT_TRUE(open);
    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "") << (loopback ? "(loopback)" : "(device)");
}

TEST_F(OpenAlTest, OpensTheLoopbackSinkWithoutADevice) {
    EXPECT_TRUE(al.isOpen());
    EXPECT_TRUE(al.isLoopback());
    EXPECT_EQ(rms(render(1024)).both(), 0.0);
}

// Every decoder path and pitch must come out at the clip's tone × pitch.
TEST_F(OpenAlTest, PlayingSourceSoundsAtItsPitch) {
    struct Case {
        const char* file;
        int encoding, bits, rate;
        float pitch;
    };
    const Case cases[] = {
        {"pcm16.wav", 1, 16, kRate, 1.0f},  {"pcm16.wav", 1, 16, kRate, 2.0f},
        {"pcm16.wav", 1, 16, kRate, 0.5f},  {"pcm8.wav", 1, 8, kRate, 1.0f},
        {"float.wav", 3, 32, kRate, 1.0f},  {"slow.wav", 1, 16, 22050, 1.0f}, // resampled from 22.05 kHz
        {"pcm16.wav", 1, 16, kRate, -1.0f}, // no reverse in AL: forwards at the same speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " pitch " + std::to_string(c.pitch));
        writeSine(dir.path() / c.file, 1.0, c.encoding, c.bits, c.rate);
        AudioSource* s = source(c.file);
        s->setPitch(c.pitch);
        s->play();
        frame();
        const std::vector<float> out = settleAndRender();
        EXPECT_GT(rms(out).both(), 0.1);
        EXPECT_NEAR(frequency(out), kToneHz * std::fabs(c.pitch), kToneHz * std::fabs(c.pitch) * 0.05);
        engine.scene().destroy(&s->object());
        frame();
    }
    EXPECT_EQ(al.buffersLoaded(), 4);
}

// Each way of silencing a playing source; muting the other channel must not.
TEST_F(OpenAlTest, StoppedOrMutedSourceIsSilent) {
    struct Case {
        const char* what;
        AudioChannel channel;
        void (*act)(AudioSource&);
        bool silent;
    };
    const Case cases[] = {
        {"stopped", AudioChannel::Sound, [](AudioSource& s) { s.stop(); }, true},
        {"sound muted", AudioChannel::Sound, [](AudioSource&) { Mixer::setMuted(AudioChannel::Sound, true); }, true},
        {"music muted", AudioChannel::Music, [](AudioSource&) { Mixer::setMuted(AudioChannel::Music, true); }, true},
        {"master at 0", AudioChannel::Music, [](AudioSource&) { Mixer::setMasterVolume(0); }, true},
        {"disabled", AudioChannel::Sound, [](AudioSource& s) { s.setEnabled(false); }, true},
        {"other channel muted", AudioChannel::Sound, [](AudioSource&) { Mixer::setMuted(AudioChannel::Music, true); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer::reset();
        AudioSource* s = source("tone");
        s->setChannel(c.channel);
        s->play();
        frame();
        ASSERT_GT(rms(settleAndRender()).both(), 0.1);
        c.act(*s);
        frame();
        const double level = rms(settleAndRender()).both();
        if (c.silent)
            EXPECT_LT(level, 1e-4);
        else
            EXPECT_GT(level, 0.1);
        engine.scene().destroy(&s->object());
        frame();
    }
}

TEST_F(OpenAlTest, VolumeAndMasterScaleTheLevel) {
    AudioSource* s = source("tone");
    s->play();
    frame();
    const double full = rms(settleAndRender()).both();
    ASSERT_GT(full, 0.1);
    struct Case {
        float volume, master;
    };
    for (const Case c : {Case{0.5f, 1.0f}, Case{1.0f, 0.25f}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE("volume " + std::to_string(c.volume) + " master " + std::to_string(c.master));
        s->setVolume(c.volume);
        Mixer::setMasterVolume(c.master);
        frame();
        EXPECT_NEAR(rms(settleAndRender()).both() / full, c.volume * c.master, 0.05 * c.volume * c.master);
    }
}

TEST_F(OpenAlTest, OneShotEndsByItself) {
    writeSine(dir.path() / "blip.wav", 0.1);
    AudioSource* s = source("tone", false);
    s->playOneShot("blip");
    frame();
    EXPECT_EQ(al.sourcesPlaying(), 1);
    EXPECT_GT(rms(render(2205)).both(), 0.1);
    // Past the clip's end, with the mixer not yet told (no frame ran): AL ends it and the
    // next sync must not start it again.
    render(kRate / 5);
    EXPECT_EQ(al.sourcesPlaying(), 0);
    EXPECT_LT(rms(settleAndRender()).both(), 1e-4);
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_EQ(Mixer::voiceCount(), 0);
    EXPECT_EQ(al.sourcesPlaying(), 0);
}

// A sound to the camera's right is louder on the right, whichever way the camera turns.
TEST_F(OpenAlTest, SoundsArePlacedAroundTheCamera) {
    struct Case {
        const char* what;
        float cameraYaw;
        Vector3 at;
        bool louderRight;
        AudioChannel channel = AudioChannel::Sound;
    };
    const Case cases[] = {
        {"right of a forward camera", 0, {5, 0, 0}, true},
        {"left of a forward camera", 0, {-5, 0, 0}, false},
        {"world right of a turned-around camera", 180, {5, 0, 0}, false},
        {"ahead of a camera turned right", 90, {0, 0, 5}, false},
    };
    auto* cam = engine.scene().createObject("Eye")->addComponent<Camera>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam->transform().setRotation(Quaternion::euler(0, c.cameraYaw, 0));
        AudioSource* s = source("tone");
        s->transform().setPosition(c.at);
        s->setChannel(c.channel);
        s->play();
        frame();
        const Channels level = rms(settleAndRender());
        if (c.louderRight)
            EXPECT_GT(level.right, level.left * 1.5);
        else
            EXPECT_GT(level.left, level.right * 1.5);
        engine.scene().destroy(&s->object());
        frame();
    }
}

// Music and UI sounds are heard at full level in both ears wherever their objects are.
TEST_F(OpenAlTest, MusicAndUiSoundsAreNotPositioned) {
    engine.scene().createObject("Eye")->addComponent<Camera>();
    SceneObject* canvas = engine.scene().createObject("Canvas");
    canvas->addComponent<Canvas>();
    struct Case {
        const char* what;
        AudioChannel channel;
        bool inCanvas;
    };
    const Case cases[] = {
        {"music", AudioChannel::Music, false},
        {"a button click", AudioChannel::Sound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = engine.scene().createObject("Speaker", c.inCanvas ? canvas : nullptr)->addComponent<AudioSource>();
        s->setClip("tone");
        s->setLoop(true);
        s->setChannel(c.channel);
        s->transform().setPosition({30, 0, 0});
        s->play();
        frame();
        const Channels level = rms(settleAndRender());
        EXPECT_GT(level.left, 0.1);
        EXPECT_NEAR(level.left, level.right, 0.01 * level.left);
        engine.scene().destroy(&s->object());
        frame();
    }
}

TEST_F(OpenAlTest, MoreVoicesThanSourcesWaitForAFreeOne) {
    LogCapture log;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < OpenAlBackend::kMaxSources + 4; ++i) {
        sources.push_back(source("tone"));
        sources.back()->play();
    }
    frame();
    EXPECT_EQ(al.sourcesPlaying(), OpenAlBackend::kMaxSources);
    EXPECT_TRUE(log.contains("at once"));
    for (int i = 0; i < 4; ++i)
        sources[static_cast<std::size_t>(i)]->stop();
    frame();
    // The waiting voices take the freed sources.
    EXPECT_EQ(al.sourcesPlaying(), OpenAlBackend::kMaxSources);
    for (int i = 4; i < OpenAlBackend::kMaxSources; ++i)
        sources[static_cast<std::size_t>(i)]->stop();
    frame();
    EXPECT_EQ(al.sourcesPlaying(), 4);
}

TEST_F(OpenAlTest, ClipFileGoneBeforeFirstPlayIsReportedOnceAndStaysSilent) {
    // The clip's length was read when it resolved; the file is gone when the sound is decoded.
    writeSine(dir.path() / "gone.wav", 0.5);
    AudioSource* s = source("gone");
    s->play();
    ASSERT_TRUE(s->isPlaying());
    std::filesystem::remove(dir.path() / "gone.wav");
    LogCapture log;
    frame();
    frame();
    EXPECT_EQ(al.sourcesPlaying(), 0);
    EXPECT_EQ(al.buffersLoaded(), 0);
    EXPECT_EQ(log.count("cannot be played"), 1);
    EXPECT_EQ(rms(settleAndRender()).both(), 0.0);
}

TEST_F(OpenAlTest, FrameEndRendersTheFramesDuration) {
    AudioSource* s = source("tone");
    s->play();
    std::size_t total = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        total += al.frameSamples().size();
    }
    // One second of frames gives one second of stereo samples, the fractions carried over.
    EXPECT_NEAR(static_cast<double>(total), 2.0 * kRate, 2.0);
    EXPECT_GT(rms(std::vector<float>(al.frameSamples().begin(), al.frameSamples().end())).both(), 0.1);
}

} // namespace

namespace {

// The game's own clips (scripts/make-sounds.py) decode and are heard; loops are clean.
// The table holds the clips levels and components name; any other file in the sounds folder
// is played too, so a clip added later is covered without listing it.
struct ShippedClip {
    const char* name;
    bool loops;
};
const ShippedClip kShippedClips[] = {
    {"engine_hum.wav", true},      {"crane/engine.wav", true}, {"truck/engine.wav", true},
    {"hydraulic.wav", true},       {"music.wav", true},        {"suspension.wav", true},
    {"engine_start.wav", false},   {"engine_stop.wav", false}, {"horn.wav", false},
    {"indicator.wav", false},      {"click.wav", false},       {"beep.wav", false},
    {"trailer_couple.wav", false}, {"door.wav", false},        {"suspension_stop.wav", false},
    {"hook.wav", false},           {"outrigger.wav", false},   {"chain.wav", false},
};

bool shippedLoop(const std::string& name) {
    for (const ShippedClip& c : kShippedClips)
        if (c.loops && name == c.name) return true;
    return false;
}

/// Every .wav and .ogg under the game's sounds folder, as a level names it ("crane/engine.wav").
std::vector<std::string> filesInSoundsFolder() {
    const std::filesystem::path root = std::filesystem::path(SW_SOURCE_DIR) / "assets" / "sounds";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && (e.path().extension() == ".wav" || e.path().extension() == ".ogg"))
            names.push_back(e.path().lexically_relative(root).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GameSounds, EveryShippedClipPlays) {
    const std::vector<std::string> files = filesInSoundsFolder();
    for (const ShippedClip& c : kShippedClips)
        EXPECT_NE(std::find(files.begin(), files.end(), c.name), files.end()) << c.name << " is not in assets/sounds";
    AudioClips::setDirectory(std::string(SW_SOURCE_DIR) + "/assets/sounds");
    Mixer::reset();
    {
        Engine engine;
        OpenAlBackend al{engine, AudioOutput::Loopback};
        for (const std::string& name : files) {
            SCOPED_TRACE(name);
            auto* s = engine.scene().createObject(name)->addComponent<AudioSource>();
            s->setClip(name);
            s->setLoop(shippedLoop(name));
            s->play();
            ASSERT_TRUE(s->isPlaying());
            engine.frame(1.0f / 60);
            al.sync();
            std::vector<float> out(2 * 2048);
            al.render(out);
            EXPECT_GT(rms(out).both(), 0.005);
            engine.scene().destroy(&s->object());
            engine.frame(1.0f / 60);
            al.sync();
        }
        EXPECT_EQ(al.buffersLoaded(), static_cast<int>(files.size()));
    }
    AudioClips::setDirectory("assets/sounds");
    Mixer::reset();
}

// A loop's last sample runs into its first: a jump there would click every repeat.
TEST(GameSounds, LoopsJoinWithoutAJump) {
    for (const ShippedClip& c : kShippedClips) {
        if (!c.loops) continue;
        SCOPED_TRACE(c.name);
        const std::string path = std::string(SW_SOURCE_DIR) + "/assets/sounds/" + c.name;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 48u);
        // The script writes a plain 44-byte header and 16-bit mono samples.
        auto sample = [&](std::size_t i) {
            std::int16_t v;
            std::memcpy(&v, bytes.data() + 44 + 2 * i, 2);
            return v / 32768.0;
        };
        const std::size_t n = (bytes.size() - 44) / 2;
        double largestStep = 0;
        for (std::size_t i = 1; i < n; ++i)
            largestStep = std::max(largestStep, std::fabs(sample(i) - sample(i - 1)));
        EXPECT_LE(std::fabs(sample(0) - sample(n - 1)), largestStep * 1.5 + 1e-3);
    }
}

} // namespace
