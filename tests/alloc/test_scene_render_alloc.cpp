// Drawing a warmed-up scene allocates nothing: instances, lights and line strips reuse the
// capacity of earlier frames, also while objects move, lines reshape and glows switch; nor
// do textured batches, shared textured materials, UI sprites and adverts on screen.
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/services/Adverts.h"
#include "engine/services/AppConfig.h"
#include "engine/services/Quality.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiDraw.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

#include <string>

using namespace sw;
using sw::test::AllocationWindow;

namespace {

// Renders warmed-up scenes through SceneRenderer on a surfaceless GL context and checks that later
// frames make no heap allocation. The first test drives a bare Scene with moving meshes, a line
// and lights; the second steps an Engine and adds textures, a shared material, UI images and
// adverts. In both, a step lambda changes the scene and renders it, first for a few uncounted
// frames and then inside an AllocationWindow. The frame number runs on from warm-up into the
// counted frames.
TEST(SceneRendererAlloc, SteadyFramesAllocateNothing) {
    std::string why;
    auto context = createSurfacelessContext(&why);
    ASSERT_NE(context, nullptr) << why;
    AppConfig config = AppConfig::defaults();
    config.qualityLevels = {{"shadowed", {512, 4, 300}}};
    // The default is an index into qualityLevels, so 0 picks the single level defined above.
    config.defaultQuality = 0;
    Quality::configure(config);
    SceneRenderer renderer(*context);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    renderer.resize(96, 64);

    Scene scene("alloc");
    // No engine holds this scene, so the test starts it itself.
    scene.start();
    scene.createObject("Camera")->addComponent<Camera>()->object().transform().setPosition({0, 2, -8});
    auto* sun = scene.createObject("Sun")->addComponent<Light>();
    sun->setKind(LightKind::Directional);
    sun->setShadows(LightShadows::Soft);
    sun->object().transform().setEulerAngles({50, 30, 0});
    scene.createObject("Lamp")->addComponent<Light>()->object().transform().setPosition({1, 1, -1});
    const char* shapes[] = {"box", "sphere", "cylinder", "capsule", "cone", "plane"};
    MeshRenderer* meshes[12] = {};
    for (int i = 0; i < 12; ++i) {
        meshes[i] = scene.createObject("M" + std::to_string(i))->addComponent<MeshRenderer>();
        // Six shapes over twelve objects use each shape twice, as with boxes at 0 and 6.
        meshes[i]->setMesh(shapes[i % 6]);
        // Both copies of a shape have the same parity, so box, cylinder and cone cast shadows
        // while sphere, capsule and plane do not.
        meshes[i]->setCastShadows(i % 2 == 0);
    }
    auto* line = scene.createObject("Cable")->addComponent<LineRenderer>();
    line->setPositionCount(8);

    const auto step = [&](int frame) {
        // Four columns at x from -2 to 1; height grows by 0.1 a frame and reaches 2.4 at frame 24,
        // so every transform is new each time.
        for (int i = 0; i < 12; ++i)
            meshes[i]->object().transform().setPosition({static_cast<float>(i % 4) - 2, 0.1f * frame, 0});
        for (int p = 0; p < 8; ++p)
            line->setPosition(p, {static_cast<float>(p) - 4, 1 + 0.1f * (frame % 3), 0});
        // Frame 5 is the first counted one, so meshes 6, 8 and 10 get their first switch-on while
        // the window is open.
        meshes[frame % 12]->setEmissionOn(frame % 2 == 0);
        renderer.render(scene, 0.5f);
    };
    for (int f = 0; f < 5; ++f)
        step(f);
    AllocationWindow window;
    for (int f = 5; f < 25; ++f)
        step(f);
    EXPECT_EQ(window.count(), 0);
    // Twelve meshes and the cable make 13. The figure is for one render, not a total over the 25
    // frames.
    EXPECT_EQ(renderer.objectsDrawn(), 13);
}

TEST(SceneRendererAlloc, TexturedSurfacesSpritesAndAdvertsAllocateNothing) {
    std::string why;
    // Declared before the renderer and UiDraw that are built on it, so it is destroyed after both.
    auto context = createSurfacelessContext(&why);
    ASSERT_NE(context, nullptr) << why;
    SceneRenderer renderer(*context);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    UiDraw ui(*context);
    ASSERT_TRUE(ui.ok());
    renderer.resize(96, 64);

    AppConfig config = AppConfig::defaults();
    config.qualityLevels = {{"shadowed", {512, 0, 300}}};
    config.defaultQuality = 0;
    Quality::configure(config);
    Engine engine;
    Scene& scene = engine.scene();
    scene.createObject("Camera")->addComponent<Camera>()->object().transform().setPosition({0, 2, -8});
    auto* sun = scene.createObject("Sun")->addComponent<Light>();
    sun->setKind(LightKind::Directional);
    sun->setShadows(LightShadows::Soft);
    sun->object().transform().setEulerAngles({50, 30, 0});
    // Names longer than a short string's inline buffer: copying one would allocate.
    auto* metal = scene.createObject("Metal")->addComponent<MaterialAsset>();
    metal->setTexture("corrugated_metal.png");
    const char* textures[] = {"crate_planks.png", "hazard_stripes", "", "missing_texture_name"};
    MeshRenderer* meshes[8] = {};
    for (int i = 0; i < 8; ++i) {
        meshes[i] = scene.createObject("M" + std::to_string(i))->addComponent<MeshRenderer>();
        meshes[i]->setMesh(i % 2 ? "box" : "cylinder");
        // Meshes 0 to 5 take their own texture, wrapping round so that 4 and 5 repeat the first
        // two names; 6 and 7 share one material asset.
        if (i < 6)
            meshes[i]->setTexture(textures[i % 4]);
        else
            meshes[i]->setSharedMaterial(metal);
    }
    SceneObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto* icon = scene.createObject("Icon", canvas)->addComponent<Image>();
    icon->setRect({20, 20, 100, 100});
    icon->setSprite("round_button");
    scene.createObject("Missing", canvas)->addComponent<Image>()->setSprite("missing_sprite_name");
    Adverts& ads = engine.service<Adverts>();
    // With no delay, the interstitial is expected to be loaded by frame 2, when step() shows it.
    ads.setLoadDelay(0);
    auto banner = ads.createBanner("banner", BannerPosition::Top);
    banner->load();
    auto interstitial = ads.createInterstitial("interstitial");
    interstitial->load();

    const auto step = [&](int frame) {
        engine.frame(1 / 60.f);
        // Shown once during warm-up, after two earlier frames, so that the counted frames draw it
        // without including the cost of opening it.
        if (frame == 2) interstitial->show();
        // One change on the shared asset concerns both meshes that use it.
        metal->setEmissionOn(frame % 2 == 0);
        // Only the six meshes with their own texture move.
        meshes[frame % 6]->object().transform().setPosition({static_cast<float>(frame % 3), 0, 0});
        // Cycles through 0, 1/3, 2/3 and 1, covering both the empty and the full image.
        icon->setFillAmount(static_cast<float>(frame % 4) / 3);
        renderer.render(scene, 0.5f);
        ui.draw(scene, renderer.framebuffer(), renderer.width(), renderer.height(), 1 / 60.f);
    };
    for (int f = 0; f < 6; ++f)
        step(f);
    // Checked before counting, since a zero count would prove little if the advert were not on
    // screen.
    ASSERT_TRUE(interstitial->isShowing());
    AllocationWindow window;
    for (int f = 6; f < 26; ++f)
        step(f);
    EXPECT_EQ(window.count(), 0);
    // Only the eight meshes count here; the canvas images are drawn separately by ui.draw().
    EXPECT_EQ(renderer.objectsDrawn(), 8);
    EXPECT_EQ(meshes[7]->texture(), "corrugated_metal.png") << "the shared material's texture is mirrored";
}

} // namespace
