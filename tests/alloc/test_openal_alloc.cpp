// The sound output in steady-state frames: syncing a fixed pool of AL sources to changing
// voices (pitch, gain, position, one-shots starting and ending) and rendering the loopback
// sink must not touch the heap once every clip has been decoded.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "tests/alloc/AllocationWindow.h"
#include "tests/audio/WavFile.h"

#include <gtest/gtest.h>

using namespace sw;

TEST(OpenAlSteadyState, SyncAndRenderAllocateNothing) {
    test::TempFolder dir{"al_alloc"};
    test::WavSpec loop;
    loop.sampleRate = 22050;
    loop.frames = 22050;
    test::writeFile(dir.path() / "hum.wav", test::wavBytes(loop));
    test::WavSpec blip = loop;
    blip.frames = 1000; // under a frame's worth: ends and is dropped while the test runs
    test::writeFile(dir.path() / "blip.wav", test::wavBytes(blip));
    AudioClips::setDirectory(dir.path().string());
    Mixer::reset();
    {
        Engine engine;
        OpenAlBackend::setDefaultOutput(AudioOutput::Loopback);
        OpenAlBackend& al = engine.service<OpenAlBackend>();
        ASSERT_TRUE(al.isLoopback());
        engine.scene().createObject("Eye")->addComponent<Camera>();
        auto* hum = engine.scene().createObject("Engine")->addComponent<AudioSource>();
        hum->setClip("hum");
        hum->setLoop(true);
        hum->play();
        auto* music = engine.scene().createObject("Music")->addComponent<AudioSource>();
        music->setClip("hum");
        music->setLoop(true);
        music->setChannel(AudioChannel::Music);
        music->play();
        auto step = [&](int i) {
            hum->setPitch(0.8f + 0.01f * static_cast<float>(i % 50));
            hum->transform().setPosition({static_cast<float>(i % 7) - 3, 0, 4});
            Mixer::setMuted(AudioChannel::Music, i % 20 < 10);
            if (i % 5 == 0) hum->playOneShot("blip", 0.5f);
            engine.frame(1.0f / 60);
        };
        for (int i = 0; i < 30; ++i)
            step(i);
        ASSERT_EQ(al.buffersLoaded(), 2);
        ASSERT_FALSE(al.frameSamples().empty());

        test::AllocationWindow window;
        for (int i = 30; i < 150; ++i)
            step(i);
        EXPECT_EQ(window.count(), 0);
        EXPECT_GE(al.sourcesPlaying(), 2);
    }
    OpenAlBackend::setDefaultOutput(AudioOutput::Auto);
    AudioClips::setDirectory("assets/sounds");
    Mixer::reset();
}
