// The sound output's cost per 60 Hz frame through the loopback sink: matching the AL source
// pool to the mixer's voices, and mixing a frame's 735 stereo samples, for 8 and 32 voices.
// Prints each as a share of a 60 Hz frame.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sw;

namespace {

// Integer division gives samples per channel; the stereo buffer in `Rig` holds twice as many
// floats.
constexpr int kFrameSamples = OpenAlBackend::kSampleRate / 60;

/// A 1 s mono 16-bit 220 Hz tone at 22.05 kHz (resampled by the mixer, as the game's clips are).
void writeTone(const std::filesystem::path& p) {
    const int rate = 22050, frames = rate;
    std::string b = "RIFF";
    // Appends the low `bytes` bytes of `v`, lowest first, as WAV needs: put(16, 4) writes 10 00 00
    // 00 in hex.
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The RIFF size leaves out the 8 bytes up to its own end: 36 header bytes plus 2 per sample,
    // here 36 + 44100 = 44136.
    put(36 + frames * 2, 4);
    b += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    b += "data";
    put(frames * 2, 4);
    // Going through int16 keeps the two's complement bits of negative samples, so -1 becomes
    // 0xFFFF and is written as FF FF.
    for (int i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(6.2831853 * 220 * i / rate))), 2);
    std::ofstream(p, std::ios::binary) << b;
}

// `al` is built from `engine`, so `engine` has to be declared first: members are constructed in
// order and destroyed in reverse.
struct Rig {
    Engine engine;
    OpenAlBackend al{engine, AudioOutput::Loopback};
    std::vector<AudioSource*> sources;
    std::vector<float> out = std::vector<float>(kFrameSamples * 2);

    explicit Rig(int voices) {
        engine.scene().createObject("Eye")->addComponent<Camera>();
        for (int i = 0; i < voices; ++i) {
            auto* s = engine.scene().createObject("Speaker")->addComponent<AudioSource>();
            s->setClip("tone");
            s->setLoop(true);
            s->transform().setPosition({static_cast<float>(i % 9) - 4, 0, 3});
            s->play();
            sources.push_back(s);
        }
        // One frame and one sync run here, so the first matching of the new voices stays out of
        // the timed loops.
        engine.frame(1.0f / 60);
        al.sync();
    }
};

// The setters are timed together with the sync. All sources get the same values in an iteration:
// at i = 45 the pitch is 0.85 and x is -4.
void BM_AudioSync(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        // What a working machine changes every frame: pitch and position.
        for (AudioSource* s : rig.sources) {
            s->setPitch(0.8f + 0.01f * static_cast<float>(i % 40));
            s->transform().setPosition({static_cast<float>(i % 9) - 4, 0, 3});
        }
        rig.al.sync();
        ++i;
    }
}
BENCHMARK(BM_AudioSync)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// Nothing is synced inside the loop, so this times mixing alone, with pitch and positions as `Rig`
// left them. The clips loop because the timed frames can outlast the 1 s tone.
void BM_AudioMix(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rig.al.render(rig.out);
        benchmark::DoNotOptimize(rig.out.data());
    }
}
BENCHMARK(BM_AudioMix)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The process id keeps runs side by side from sharing a folder. The tone must be written and
    // the folder set before the benchmarks run, since each `Rig` asks for the clip by name.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sw_bench_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    writeTone(dir / "tone.wav");
    AudioClips::setDirectory(dir.string());

    sw::bench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);

    const double frame = 1.0 / 60;
    std::printf("name,voices,sync_us,mix_us,share_of_60hz_frame\n");
    for (const char* v : {"8", "32"}) {
        const double sync = collector.seconds(std::string("BM_AudioSync/") + v);
        const double mix = collector.seconds(std::string("BM_AudioMix/") + v);
        // The last column is a fraction, not a percentage: 50 us of sync and 450 us of mixing give
        // 0.0005 / 0.01667 = 0.0300.
        std::printf("audio_frame,%s,%.1f,%.1f,%.4f\n", v, sync * 1e6, mix * 1e6, (sync + mix) / frame);
    }
    return 0;
}
