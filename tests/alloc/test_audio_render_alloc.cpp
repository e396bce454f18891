// Sound and render state in steady-state frames: a machine that works its engine pitch,
// fires one-shots, redraws its cables and blinks its lamps every frame touches no heap,
// and neither does a backend reading the mixer, the cameras and the lights.
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneQuery.h"
#include "engine/scene/Engine.h"
#include "tests/alloc/AllocationWindow.h"
#include "tests/audio/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sw;

namespace {

/// Every frame: engine pitch toward a target, a play request, a one-shot every 5 frames,
/// two cable points from transforms, the lamp material blinking every 10 frames.
class WorkingMachine : public Component {
    SW_COMPONENT(WorkingMachine)
  public:
    Ref<AudioSource> engineSound;
    Ref<LineRenderer> cable;
    Ref<SceneObject> cableTop, cableBottom;
    Ref<MaterialAsset> lampMaterial;
    Ref<MeshRenderer> marker;
    std::string clickClip = "click";
    int frames = 0;

    void onFrame() override {
        ++frames;
        engineSound->setPitch(mathf::lerp(engineSound->pitch(), 1.89f, 0.02f));
        engineSound->play();
        if (frames % 5 == 0) engineSound->playOneShot(clickClip, 0.7f);
        cable->setPositionCount(2);
        cable->setPosition(0, cableTop->transform().position());
        cable->setPosition(1, cableBottom->transform().position());
        if (frames % 10 == 0) lampMaterial->setEmissionOn(!lampMaterial->emissionOn());
        marker->setColor(frames % 2 ? Color{0, 1, 0, 1} : Color{0, 0, 1, 1});
        cableBottom->transform().translate({0, -0.01f, 0});
    }
};
void WorkingMachine::describe(TypeBuilder<WorkingMachine>&) {}
SW_REGISTER_COMPONENT(WorkingMachine)

TEST(SteadyStateAudioRender, WorkingMachineFramesAllocateNothing) {
    test::TempFolder sounds("alloc_sounds");
    test::writeSilence(sounds.path() / "engine.wav", 1.0);
    test::writeSilence(sounds.path() / "click.wav", 0.25);
    AudioClips::setDirectory(sounds.path().string());

    Engine engine;
    Scene& scene = engine.scene();
    auto* sound = scene.createObject("Engine")->addComponent<AudioSource>();
    sound->setClip("engine");
    sound->setLoop(true);
    auto* cable = scene.createObject("Cable")->addComponent<LineRenderer>();
    auto* lampMaterial = scene.createObject("LampMaterial")->addComponent<MaterialAsset>();
    for (int i = 0; i < 4; ++i)
        scene.createObject("Lamp" + std::to_string(i))->addComponent<MeshRenderer>()->setSharedMaterial(lampMaterial);
    for (int i = 0; i < 4; ++i)
        scene.createObject("Light" + std::to_string(i))->addComponent<Light>();
    scene.createObject("Orbit")->addComponent<Camera>();
    scene.createObject("Cab")->addComponent<Camera>()->setDepth(1);
    auto* machine = scene.createObject("Machine")->addComponent<WorkingMachine>();
    machine->engineSound = sound;
    machine->cable = cable;
    machine->cableTop = scene.createObject("Top");
    machine->cableBottom = scene.createObject("Bottom");
    machine->lampMaterial = lampMaterial;
    machine->marker = scene.createObject("Marker")->addComponent<MeshRenderer>();

    // What a backend does after each frame, into buffers it keeps.
    std::vector<Voice> voices;
    voices.reserve(32);
    std::vector<Light*> lights;
    lights.reserve(16);
    int litLamps = 0, framesWithCab = 0, maxVoices = 0;
    engine.setRenderer([&](Scene& s) {
        Mixer::collectVoices(voices);
        maxVoices = std::max(maxVoices, static_cast<int>(voices.size()));
        Light::collectActive(s, lights);
        if (Camera* cam = Camera::current(s); cam && cam->object().name() == "Cab") ++framesWithCab;
        forEachActive<MeshRenderer>(s, [&](MeshRenderer& r) { litLamps += r.material().emissionOn ? 1 : 0; });
    });

    for (int i = 0; i < 20; ++i)
        engine.frame(1 / 60.f);
    const float bottomBefore = cable->position(1).y;
    litLamps = framesWithCab = 0;

    long allocations = 0;
    {
        test::AllocationWindow window;
        for (int i = 0; i < 100; ++i)
            engine.frame(1 / 60.f);
        allocations = window.count();
    }
    EXPECT_EQ(allocations, 0);

    // The counted frames did the work they stand for.
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_GT(sound->pitch(), 1.5f);
    EXPECT_GE(maxVoices, 2); // the engine plus at least one click
    EXPECT_EQ(lights.size(), 4u);
    EXPECT_EQ(framesWithCab, 100);
    EXPECT_GT(litLamps, 0);
    EXPECT_LT(cable->position(1).y, bottomBefore);
    AudioClips::setDirectory("assets/sounds");
}

} // namespace
