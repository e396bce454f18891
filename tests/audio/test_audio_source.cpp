// Audio sources, clips and the mixer state, on generated WAV files in a temp folder.
#include "app/ScenarioRunner.h"
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"
#include "tests/audio/WavFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace sw;
using sw::test::TempFolder;
using sw::test::WavSpec;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

/// Points the clip table at a temp folder for one test and puts it back afterwards.
struct SoundsFolder {
    // The folder must exist before the constructor body names it, which the member order ensures.
    // On the way out the destructor body runs first and the folder is deleted last, so the clip
    // table has already been pointed elsewhere by then.
    TempFolder dir{"sounds"};
    SoundsFolder() {
        AudioClips::setDirectory(dir.path().string());
        Mixer::reset();
    }
    // The clip directory and the mixer state are reached through static calls and outlast any one
    // test, so both are put back here. Otherwise a later test would look for clips in a deleted
    // folder or start with this test's mute settings.
    ~SoundsFolder() {
        AudioClips::setDirectory("assets/sounds");
        Mixer::reset();
    }
    // The name may hold a subfolder, as in "engine/idle.wav", because the writer creates the
    // parent directories. The length is rounded to whole frames at 8000 Hz.
    void silence(const std::string& name, double seconds) const { test::writeSilence(dir.path() / name, seconds); }
};

// Frames of 1/8 s keep every expected time exact in binary.
constexpr float kDt = 0.125f;

// Shared set-up for tests that drive sources through a real engine. The member order matters: the
// engine is built after the sounds folder and destroyed before it, so the sources go away while
// the clip directory is still in place, and the mixer is reset last.
struct AudioTest : ::testing::Test {
    SoundsFolder sounds;
    Engine engine;

    // Only sets the clip and does not start it, so a test can adjust loop, pitch or channel before
    // calling play().
    AudioSource* source(const std::string& clip, const std::string& name = "Speaker") {
        auto* s = engine.scene().createObject(name)->addComponent<AudioSource>();
        s->setClip(clip);
        return s;
    }
    // Advances the engine by n eighths of a second. A sound started between frames does not move
    // in its first frame, so after play() n frames give (n - 1) / 8 s of clip time at pitch 1:
    // four frames give 0.375 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kDt);
    }
    // The result is a snapshot. After a change to volume, mute or master level it has to be
    // collected again to see the new gains.
    std::vector<Voice> voices() {
        std::vector<Voice> v;
        Mixer::collectVoices(v);
        return v;
    }
};

TEST(AudioClipInfo, ReadsLengthsFromWavHeaders) {
    TempFolder dir("wav");
    // Each case starts from the default spec and changes only what it is about. The defaults, 4000
    // frames at 8000 Hz, are where the expected 0.5 s comes from.
    auto wav = [](auto edit) {
        WavSpec w;
        edit(w);
        return w;
    };
    struct Case {
        const char* what;
        WavSpec wav;
        double length;
        int channels, rate;
    };
    // The expected length is frames divided by sample rate: 11025 / 11025 = 1 s, 12000 / 48000 =
    // 0.25 s. The last case declares 1048576 data bytes but holds 8000, and 8000 bytes at 2 per
    // frame are 4000 frames, so the length has to follow the bytes present and not the header.
    const Case cases[] = {
        {"mono 16-bit", wav([](WavSpec&) {}), 0.5, 1, 8000},
        {"stereo 8-bit", wav([](WavSpec& w) { w.channels = 2, w.bits = 8, w.sampleRate = 11025, w.frames = 11025; }),
         1.0, 2, 11025},
        {"extensible float", wav([](WavSpec& w) {
             w.extensible = true, w.encoding = 3, w.bits = 32, w.channels = 2, w.sampleRate = 48000, w.frames = 12000;
         }),
         0.25, 2, 48000},
        {"odd-sized chunk before the format", wav([](WavSpec& w) { w.oddChunkFirst = true; }), 0.5, 1, 8000},
        {"data chunk claims more than the file holds", wav([](WavSpec& w) { w.declaredDataBytes = 1 << 20; }), 0.5, 1,
         8000},
    };
    for (const Case& c : cases) {
        // The same path is rewritten on each pass while the expected values change, so a reader
        // that remembered the previous file's header would fail here.
        const fs::path p = dir.path() / "clip.wav";
        test::writeFile(p, test::wavBytes(c.wav));
        Result<AudioClip> info = readClipInfo(p.string());
        ASSERT_TRUE(info.ok()) << c.what << ": " << info.error();
        EXPECT_DOUBLE_EQ(info.value().length, c.length) << c.what;
        EXPECT_EQ(info.value().channels, c.channels) << c.what;
        EXPECT_EQ(info.value().sampleRate, c.rate) << c.what;
    }
}

// Each broken file must give an error that holds both the reason and the path. Checking the reason
// shows that the file was turned down for the intended defect and not for some other one.
TEST(AudioClipInfo, RefusesFilesItCannotMeasure) {
    TempFolder dir("wav");
    auto bytes = [](auto edit) {
        WavSpec w;
        edit(w);
        return test::wavBytes(w);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Two specs need care. With no channels the computed block size would be 0 and the data chunk
    // empty, so the override of 2 keeps 8000 data bytes and leaves the channel count as the
    // defect. The cut at 30 bytes keeps the 12-byte RIFF header, the 8-byte chunk header and 10 of
    // the 16 format bytes.
    const Case cases[] = {
        {"empty file", "", "shorter than its header"},
        {"not RIFF", std::string(64, 'x'), "no RIFF/WAVE header"},
        {"no data chunk", bytes([](WavSpec& w) { w.withData = false; }), "no data chunk"},
        {"data before format", bytes([](WavSpec& w) { w.dataBeforeFormat = true; }), "data before the format"},
        {"ADPCM", bytes([](WavSpec& w) { w.encoding = 2, w.bits = 4; }), "unsupported encoding"},
        {"no channels", bytes([](WavSpec& w) { w.channels = 0, w.blockAlignOverride = 2; }), "0 channels"},
        {"wrong block size", bytes([](WavSpec& w) { w.blockAlignOverride = 3; }), "block size"},
        {"format cut short", bytes([](WavSpec&) {}).substr(0, 30), "format chunk too short"},
    };
    for (const Case& c : cases) {
        const fs::path p = dir.path() / "bad.wav";
        test::writeFile(p, c.bytes);
        Result<AudioClip> info = readClipInfo(p.string());
        ASSERT_FALSE(info.ok()) << c.what;
        EXPECT_THAT(info.error(), HasSubstr(c.reason)) << c.what;
        EXPECT_THAT(info.error(), HasSubstr(p.string())) << c.what;
    }
    // These bytes are no RIFF file either, yet under an .ogg name the complaint has to be about
    // Ogg Vorbis and not about a missing RIFF header.
    const fs::path ogg = dir.path() / "bad.ogg";
    test::writeFile(ogg, std::string(200, 'O'));
    Result<AudioClip> info = readClipInfo(ogg.string());
    ASSERT_FALSE(info.ok());
    EXPECT_THAT(info.error(), HasSubstr("not a usable Ogg Vorbis file"));
}

TEST_F(AudioTest, PlayAdvancesTimeAndStopRewinds) {
    sounds.silence("tune.wav", 2.0);
    AudioSource* s = source("tune");
    s->play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->clipLength(), 2.0f);
    frames(1); // the frame it started in: nothing heard yet
    EXPECT_EQ(s->time(), 0.0f);
    // Together with the start frame this makes four frames, of which three advance the clip: 3 ×
    // 0.125 = 0.375 s.
    frames(3);
    EXPECT_FLOAT_EQ(s->time(), 0.375f);

    s->play(); // already playing: keeps its place, so asking every frame does not stutter
    frames(1);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);

    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    frames(2);
    EXPECT_EQ(s->time(), 0.0f);
    s->play(); // after a stop: from the start
    frames(2);
    EXPECT_FLOAT_EQ(s->time(), 0.125f);
}

// Position moves by 0.125 s × pitch per frame on a 0.5 s clip. Running off either end stops a
// one-time clip and sets its time to 0, while a looping clip wraps and goes on.
TEST_F(AudioTest, ClipsEndOrWrapAtPitchRate) {
    sounds.silence("half.wav", 0.5);
    struct Case {
        bool loop;
        float pitch;
        int framesAfterStart;
        bool playing;
        float time;
    };
    // Traced: at pitch 0.5 seven frames give 7 × 0.0625 = 0.4375 s. Looping at pitch 1, five
    // frames reach 0.625 s and wrap to 0.125 s. Looping at pitch -1, five frames go from 0.5 s to
    // -0.125 s and wrap to 0.375 s. At pitch 0 the clip stays at 0 and keeps playing however long
    // it runs.
    const Case cases[] = {
        {false, 1, 3, true, 0.375f},
        {false, 1, 4, false, 0},
        {true, 1, 4, true, 0},
        {true, 1, 5, true, 0.125f},
        {false, 2, 1, true, 0.25f},
        {false, 2, 2, false, 0},
        {false, 0.5f, 7, true, 0.4375f},
        {false, 0, 50, true, 0},
        // A negative pitch plays backwards from the end.
        {false, -1, 1, true, 0.375f},
        {false, -1, 4, false, 0},
        {true, -1, 5, true, 0.375f},
    };
    for (const Case& c : cases) {
        AudioSource* s = source("half");
        s->setLoop(c.loop);
        s->setPitch(c.pitch);
        s->play();
        // The added frame is the one the sound starts in, which does not advance it.
        frames(1 + c.framesAfterStart);
        const std::string label = "loop " + std::to_string(c.loop) + ", pitch " + std::to_string(c.pitch) + ", " +
                                  std::to_string(c.framesAfterStart) + " frames";
        EXPECT_EQ(s->isPlaying(), c.playing) << label;
        EXPECT_FLOAT_EQ(s->time(), c.time) << label;
        // Destroying the source and running one frame ends its voices before the next case adds
        // its own source.
        engine.scene().destroy(&s->object());
        frames(1);
    }
}

TEST_F(AudioTest, EndsOnTheFrameTheClipRunsOutDespiteFloatFrameDeltas) {
    sounds.silence("half.wav", 0.5);
    // 1/50 s as a float is a hair under 0.02: 25 of them fall short of 0.5 s.
    const float dt = 1 / 50.f;
    // Checks the premise of the test. 25.0 is a double on purpose: the product is about
    // 0.49999999, and in float arithmetic it would round to exactly 0.5 and hide the shortfall.
    ASSERT_LT(25.0 * dt, 0.5);
    AudioSource* s = source("half");
    s->play();
    engine.frame(dt); // the start frame
    for (int i = 0; i < 24; ++i)
        engine.frame(dt);
    EXPECT_TRUE(s->isPlaying());
    engine.frame(dt); // 25 frames of play: the end, not one frame later
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
    sounds.silence("music.wav", 4.0);
    sounds.silence("click.wav", 0.25);
    sounds.silence("horn.wav", 0.5);
    AudioSource* s = source("music");
    s->setLoop(true);
    s->setVolume(0.8f);
    s->play();
    // The horn starts before the first frame and the clicks after it, so the horn is one frame
    // ahead of them in all later counts.
    s->playOneShot("horn", 0.5f);
    frames(1);
    s->playOneShot("click");
    s->playOneShot("click"); // the same clip twice: two voices
    EXPECT_EQ(s->oneShotsPlaying(), 3);

    std::vector<Voice> v = voices();
    // One voice for the clip and three for the one-shots. The clip's voice comes first and the
    // one-shots follow in the order they were started, which the indexes below depend on.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FALSE(v[0].oneShot);
    EXPECT_TRUE(v[0].loop);
    EXPECT_FLOAT_EQ(v[0].gain, 0.8f);
    EXPECT_TRUE(v[1].oneShot);
    EXPECT_FALSE(v[1].loop);
    EXPECT_FLOAT_EQ(v[1].gain, 0.4f); // volume × scale
    EXPECT_FLOAT_EQ(v[2].gain, 0.8f);
    EXPECT_NE(v[2].id, v[3].id);

    frames(3); // the clicks (0.25 s) have run out; the horn (0.5 s) is at 0.375
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    EXPECT_FLOAT_EQ(voices()[1].time, 0.375f);
    frames(1);
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_TRUE(s->isPlaying()); // the clip itself is untouched by its one-shots
    EXPECT_EQ(voices().size(), 1u);
}

// Both sounds start together. After three frames two have counted, 0.25 s, and the click is over.
// After nine frames eight have counted, 1.0 s, and the horn is over too.
TEST_F(AudioTest, OneShotsLongerThanTheClipOutliveItsEnd) {
    sounds.silence("click.wav", 0.25);
    sounds.silence("horn.wav", 1.0);
    AudioSource* s = source("click");
    s->play();
    s->playOneShot("horn");
    frames(3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    frames(6);
    EXPECT_EQ(s->oneShotsPlaying(), 0);
}

// Fills all one-shot slots, then asks for one more. Reusing a freed slot first makes slot order
// differ from age order, so replacing by slot position instead of by age would be caught.
TEST_F(AudioTest, AFullSetOfOneShotsGivesWayOldestFirst) {
    sounds.silence("long.wav", 10.0);
    sounds.silence("click.wav", 0.125);
    AudioSource* s = source("");
    // Voice ids grow with each start, so the highest id belongs to the voice just started. At
    // least one voice has to be playing, since the result of max_element is dereferenced without a
    // check for an empty list.
    auto newestId = [&] {
        std::vector<Voice> v = voices();
        return std::max_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.id < b.id; })->id;
    };
    // A short one first, so the slot it frees is later taken by the newest voice.
    s->playOneShot("click");
    std::vector<std::uint64_t> longIds;
    // Counting from 1 leaves room for the click, so the long ones take the remaining kMaxOneShots
    // - 1 slots.
    for (int i = 1; i < AudioSource::kMaxOneShots; ++i) {
        s->playOneShot("long");
        longIds.push_back(newestId());
    }
    frames(2); // the click has ended
    ASSERT_EQ(s->oneShotsPlaying(), AudioSource::kMaxOneShots - 1);
    s->playOneShot("long"); // fills the free slot
    longIds.push_back(newestId());
    s->playOneShot("long"); // all full: the oldest long one gives way
    longIds.push_back(newestId());

    EXPECT_EQ(s->oneShotsPlaying(), AudioSource::kMaxOneShots);
    std::vector<std::uint64_t> playing;
    for (const Voice& v : voices())
        playing.push_back(v.id);
    // Voices need not come back in age order, because the freed slot was refilled late. The ids in
    // longIds are already ascending, so sorting this side is enough for a direct comparison.
    std::sort(playing.begin(), playing.end());
    // longIds holds kMaxOneShots + 1 ids by now. Leaving out the first, which is the oldest, gives
    // exactly the set that should still be playing.
    EXPECT_EQ(playing, std::vector<std::uint64_t>(longIds.begin() + 1, longIds.end()));
}

TEST_F(AudioTest, EveryWayOfSilencingASourceEndsAllItsVoices) {
    sounds.silence("tune.wav", 3.0);
    // The flag marks the case after which the source pointer is dangling and must not be used
    // again.
    struct Case {
        const char* what;
        void (*silence)(AudioSource&);
        bool destroys = false;
    };
    const Case cases[] = {
        {"stop", [](AudioSource& s) { s.stop(); }},
        {"disable", [](AudioSource& s) { s.setEnabled(false); }},
        {"deactivate", [](AudioSource& s) { s.object().setActive(false); }},
        {"deactivate parent", [](AudioSource& s) { s.object().parent()->setActive(false); }},
        {"destroy", [](AudioSource& s) { s.object().scene()->destroy(&s.object()); }, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own parent, so deactivating it affects no other case and destroying
        // it at the end also removes the speaker if that is still there.
        SceneObject* parent = engine.scene().createObject("Parent");
        auto* s = engine.scene().createObject("Speaker", parent)->addComponent<AudioSource>();
        s->setClip("tune");
        s->play();
        s->playOneShot("tune");
        frames(2);
        // One voice for the clip and one for the one-shot. Without this check a case that never
        // started playing would pass as silenced.
        ASSERT_EQ(Mixer::voiceCount(), 2) << c.what;
        c.silence(*s);
        frames(1);
        EXPECT_EQ(Mixer::voiceCount(), 0) << c.what;
        // A destroyed source can only be checked through the mixer's voice count. The others must
        // also report the silence themselves.
        if (!c.destroys) {
            EXPECT_FALSE(s->isPlaying()) << c.what;
            EXPECT_EQ(s->oneShotsPlaying(), 0) << c.what;
        }
        engine.scene().destroy(parent);
        frames(1);
    }
}

TEST_F(AudioTest, PlayingADisabledSourceIsIgnoredAndLoggedOnce) {
    sounds.silence("tune.wav", 1.0);
    AudioSource* s = source("tune");
    s->setEnabled(false);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        s->play();
        s->playOneShot("tune");
        frames(1);
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    // Three rounds of two calls make six ignored requests, and they leave a single line in the
    // log.
    EXPECT_EQ(log.count("ignored: the source is disabled or its object inactive"), 1);
}

TEST_F(AudioTest, PlayOnStartPlaysEachTimeTheSourceComesOn) {
    sounds.silence("tune.wav", 3.0);
    SceneObject* o = engine.scene().createObject("Radio");
    // The object is switched off before the component is added, so the clip and the play-on-start
    // flag are in place before the source first comes on.
    o->setActive(false);
    auto* s = o->addComponent<AudioSource>();
    s->setClip("tune");
    s->setPlayOnStart(true);
    EXPECT_FALSE(s->isPlaying());
    o->setActive(true);
    // Activation starts the clip within the call itself, with no frame in between.
    EXPECT_TRUE(s->isPlaying());
    frames(3);
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    // Going off and on again within one frame still counts as a fresh start: the time drops from
    // 0.25 s back to 0.
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioTest, ChangingTheClipStopsPlayback) {
    sounds.silence("a.wav", 3.0);
    sounds.silence("b.wav", 3.0);
    AudioSource* s = source("a");
    s->play();
    frames(2);
    s->setClip("b");
    EXPECT_FALSE(s->isPlaying());
    s->play();
    frames(2);
    EXPECT_FLOAT_EQ(s->time(), 0.125f);
    // A script writes the field directly: the same at the end of the frame.
    ASSERT_EQ(setField(*s->typeInfo().field("clip"), *s, Value("a")), "");
    frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, VolumeAndPitchStayInRangeAndRefuseNonFinite) {
    sounds.silence("tune.wav", 1.0);
    AudioSource* s = source("tune");
    struct Case {
        float in, volume, pitch;
    };
    // The same input goes to both setters, whose ranges differ: volume is held to 0..1 and pitch
    // to -3..3. So 7 becomes 1 and 3, and -7 becomes 0 and -3.
    const Case cases[] = {{0.5f, 0.5f, 0.5f}, {2, 1, 2}, {-1, 0, -1}, {7, 1, 3}, {-7, 0, -3}};
    for (const Case& c : cases) {
        s->setVolume(c.in);
        s->setPitch(c.in);
        EXPECT_EQ(s->volume(), c.volume) << c.in;
        EXPECT_EQ(s->pitch(), c.pitch) << c.in;
    }
    // Values inside both ranges and away from their limits, so that a kept value can be told apart
    // from a clamped one in the checks that follow.
    s->setVolume(0.25f);
    s->setPitch(1.5f);
    LogCapture log;
    s->setVolume(std::numeric_limits<float>::quiet_NaN());
    s->setPitch(std::numeric_limits<float>::infinity());
    EXPECT_EQ(s->volume(), 0.25f);
    EXPECT_EQ(s->pitch(), 1.5f);
    EXPECT_EQ(log.count("refused"), 2);

    // Level data and scripts write the fields straight: clamped by the end of the frame.
    ASSERT_EQ(setField(*s->typeInfo().field("volume"), *s, Value(5.0)), "");
    ASSERT_EQ(setField(*s->typeInfo().field("pitch"), *s, Value(-9.0)), "");
    frames(1);
    EXPECT_EQ(s->volume(), 1.0f);
    EXPECT_EQ(s->pitch(), -3.0f);
}

// A game may compute the next pitch from the one it reads back. If the frame altered the stored
// value, even by rounding, the error would feed into the next step and the exact comparison at the
// end would fail.
TEST_F(AudioTest, AGameRaisingThePitchEachFrameKeepsWhatItSet) {
    sounds.silence("engine.wav", 2.0);
    AudioSource* s = source("engine");
    s->setLoop(true);
    s->play();
    float p = 1;
    for (int i = 0; i < 40; ++i) {
        // Each step closes 0.125 × 0.8 = 0.1 of the gap to 1.89. After 40 steps about 0.89 ×
        // 0.9^40 = 0.013 of it is left, so the pitch ends near 1.877, above the 1.85 asked for
        // below.
        p = mathf::lerp(s->pitch(), 1.89f, kDt * 0.8f);
        s->setPitch(p);
        frames(1);
    }
    EXPECT_EQ(s->pitch(), p);
    EXPECT_GT(p, 1.85f);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, MutedChannelsKeepPlayingSilently) {
    sounds.silence("tune.wav", 3.0);
    AudioSource* sound = source("tune", "Horn");
    AudioSource* music = source("tune", "Radio");
    music->setChannel(AudioChannel::Music);
    music->setVolume(0.5f);
    sound->play();
    music->play();
    auto* settings = engine.scene().createObject("Settings")->addComponent<AudioSettings>();
    // The path a toggle's change event takes.
    settings->typeInfo().handler("setSoundOn")->invoke(*settings, Value(false));
    // The mute was set before the first of these frames, so the position of 0.25 s was reached
    // entirely while muted.
    frames(3);

    std::vector<Voice> v = voices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].source, sound);
    EXPECT_EQ(v[0].gain, 0.0f);
    EXPECT_FLOAT_EQ(v[0].time, 0.25f); // muted, not paused
    EXPECT_FLOAT_EQ(v[1].gain, 0.5f);
    EXPECT_EQ(getField(*settings->typeInfo().field("soundOn"), *settings), Value(false));
    EXPECT_EQ(getField(*settings->typeInfo().field("musicOn"), *settings), Value(true));

    // No frame runs before the voices are collected again, so all three settings have to show in
    // the gains at once. The master level of 0.5 halves the sound voice, and the muted music voice
    // is at 0 whatever its volume.
    settings->setMasterVolume(0.5f);
    settings->setMusicOn(false);
    settings->setSoundOn(true);
    v = voices();
    EXPECT_FLOAT_EQ(v[0].gain, 0.5f);
    EXPECT_EQ(v[1].gain, 0.0f);
}

// The mute state belongs to the mixer and not to a scene. A settings component created in the new
// scene has to show the state it finds instead of resetting it to a default.
TEST_F(AudioTest, MuteSettingsOutliveTheScene) {
    Mixer::setMuted(AudioChannel::Music, true);
    engine.setScene(std::make_unique<Scene>("next"));
    auto* settings = engine.scene().createObject("Settings")->addComponent<AudioSettings>();
    EXPECT_TRUE(Mixer::muted(AudioChannel::Music));
    EXPECT_EQ(getField(*settings->typeInfo().field("musicOn"), *settings), Value(false));
}

TEST_F(AudioTest, SoundKeepsGoingWhileTheGameIsPaused) {
    sounds.silence("tune.wav", 3.0);
    AudioSource* s = source("tune");
    s->play();
    frames(1);
    // The start frame is already past, so all four following frames count: 4 × 0.125 = 0.5 s,
    // although scaled game time stands still.
    Time::setScale(0);
    frames(4);
    EXPECT_FLOAT_EQ(s->time(), 0.5f);
}

TEST_F(AudioTest, UnknownClipsAreLoggedOnceAndPlayNothing) {
    // Capturing begins before the clips are set, so a report made at that point would be counted
    // as well.
    LogCapture log;
    AudioSource* a = source("missing", "A");
    AudioSource* b = source("missing", "B");
    for (int i = 0; i < 3; ++i) {
        a->play();
        b->play();
        b->playOneShot("missing");
        frames(1);
    }
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(Mixer::voiceCount(), 0);
    // Two sources make nine requests between them. One line in total means the report is kept per
    // clip name and not per source.
    EXPECT_EQ(log.count("audio clip \"missing\" not found"), 1);
    EXPECT_THAT(log.lines()[0], HasSubstr("missing.wav, missing.ogg"));
}

TEST_F(AudioTest, ClipNamesCannotLeaveTheSoundsFolder) {
    // A real clip just outside the folder: a name that climbs out must still not find it.
    const fs::path outside = sounds.dir.path().parent_path() / (sounds.dir.path().filename().string() + "_out.wav");
    test::writeSilence(outside, 1.0);
    // The file this name leads to exists, so a refusal shows that the name itself is checked, and
    // not merely that nothing was found.
    const std::string climb = "../" + outside.filename().string();
    // Covers a climbing name, an absolute path, a backslash, a ".." that would stay inside the
    // folder, a leading dot and a control character. All are refused by their form, with a message
    // other than the one for a missing clip.
    for (const std::string& name : {climb, outside.string(), std::string("a\\b"), std::string("sub/../x"),
                                    std::string(".hidden"), std::string("x\n")}) {
        // A new capture for each name keeps the count of 1 per name instead of adding up over the
        // loop.
        LogCapture log;
        AudioSource* s = source(name);
        s->play();
        EXPECT_FALSE(s->isPlaying()) << name;
        EXPECT_EQ(log.count("refused"), 1) << name;
    }
    // This file lies beside the temp folder and not in it, so the folder's own clean-up does not
    // reach it.
    fs::remove(outside);
}

TEST_F(AudioTest, NamesResolveWithOrWithoutExtensionAndInSubfolders) {
    sounds.silence("engine/idle.wav", 1.0);
    sounds.silence("horn.wav", 0.5);
    for (const char* name : {"engine/idle", "engine/idle.wav", "horn", "horn.wav"}) {
        AudioSource* s = source(name);
        s->play();
        EXPECT_TRUE(s->isPlaying()) << name;
    }
}

TEST_F(AudioTest, ACopyStartsSilentWithTheSameSettings) {
    sounds.silence("tune.wav", 3.0);
    AudioSource* s = source("tune");
    s->setVolume(0.3f);
    s->setLoop(true);
    s->play();
    frames(2);
    // The original is playing when it is copied. Its settings carry over but its playback does
    // not, so the voice count below stays at 1.
    SceneObject* copy = engine.scene().instantiate(s->object());
    auto* c = copy->getComponent<AudioSource>();
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(c->clip(), "tune");
    EXPECT_EQ(c->volume(), 0.3f);
    EXPECT_TRUE(c->loop());
    EXPECT_EQ(Mixer::voiceCount(), 1);
}

// The scene-file fields and handlers, through the scenario runner.
TEST(AudioScenario, LevelDataAndScriptsDriveSources) {
    // Only the sounds folder is needed here and not the whole fixture, since the runner loads the
    // scene and runs the frames from the script.
    SoundsFolder sounds;
    sounds.silence("tune.wav", 1.0);
    sounds.silence("beep.wav", 0.25);
    const fs::path scene = sounds.dir.path() / "audio.json";
    test::writeFile(scene, R"({ "name": "audio", "objects": [
        { "name": "Radio", "components": [ { "type": "AudioSource", "clip": "tune", "loop": true,
            "playOnStart": true, "channel": "music", "volume": 0.5 } ] },
        { "name": "Horn", "components": [ { "type": "AudioSource", "clip": "beep" } ] },
        { "name": "Settings", "components": [ { "type": "AudioSettings" } ] } ] })");
    // Traced: the radio starts on its own, and ten frames advance it nine times, 1.125 s, which
    // wraps to 0.125 s on the 1 s clip. The horn's clip and one-shot both last 0.25 s, so they
    // still play after their start frame and are over two frames later.
    const std::string script = R"(dt 0.125
frames 1
expect Radio AudioSource.isPlaying == true
frames 9
expect Radio AudioSource.time ~ 0.125 1e-6
call Horn AudioSource.play
call Horn AudioSource.playOneShot beep
frames 1
expect Horn AudioSource.isPlaying == true
expect Horn AudioSource.oneShotsPlaying == 1
frames 2
expect Horn AudioSource.isPlaying == false
expect Horn AudioSource.oneShotsPlaying == 0
call Settings AudioSettings.setMusicOn false
expect Settings AudioSettings.musicOn == false
call Radio AudioSource.stop
expect Radio AudioSource.isPlaying == false
expect Radio AudioSource.time == 0
)";
    RunOptions options;
    options.scene = scene.string();
    options.echoLog = false;
    ScenarioRunner runner(options);
    RunResult r = runner.run(script, "audio.sw");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.failed, 0) << r.output;
    // The mute made by the script is still visible after the run because the mixer state is shared
    // by the whole process. The sounds folder's destructor clears it.
    EXPECT_TRUE(Mixer::muted(AudioChannel::Music));
}

} // namespace
