// The GL renderer drawn headless through EGL and read back pixel by pixel.
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Environment.h"
#include "engine/render/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/services/AppConfig.h"
#include "engine/services/Quality.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace sw;

namespace {

// Draws small scenes into an offscreen 64 by 48 frame and checks the pixels that come back, along
// with the renderer's own draw and object counts. The fixture sets a fixed quality level, a
// renderer and a started scene; a test then fills the scene, renders it, copies the frame into a
// byte buffer and samples that buffer by column and row. The buffer holds the last frame read, so
// a colour needed for a later comparison must be copied out before drawing again. The GL context,
// the quality settings and the debug lines outlive a single test, which is why setup resets the
// quality and the debug test cleans up after itself. The primitive mesh checks at the end need no
// GL at all.
constexpr int kW = 64, kH = 48;
constexpr Color kSky{0.1f, 0.2f, 0.9f, 1};

// Function-local statics create the context on the first call and hand the same one to later
// callers, so the tests share one GL context while each fixture builds its own renderer on it.
GlContext& sharedContext() {
    static std::string why;
    static std::unique_ptr<GlContext> ctx = createSurfacelessContext(&why);
    if (!ctx) ADD_FAILURE() << "no offscreen GL context: " << why;
    return *ctx;
}

struct Rgb {
    int r, g, b;
};

/// Shadows and multisampling follow the quality level; start each test from a known one.
void useQuality(int shadowResolution, int antiAliasing) {
    // Replaces the whole list of levels with a single one and selects it by index 0, so no other
    // level can be picked. It may be called between two draws: the shadow test does so and expects
    // the next frame to follow the new level.
    AppConfig config = AppConfig::defaults();
    config.qualityLevels = {{"test", {shadowResolution, antiAliasing, 500}}};
    config.defaultQuality = 0;
    Quality::configure(config);
}

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Quality is set before the renderer is built, so a level left behind by an earlier test
        // cannot affect it. Fog goes off and ambient is a dim 0.3, which leaves headroom for tests
        // that measure how much a light or a brighter ambient adds.
        useQuality(0, 0);
        renderer = std::make_unique<SceneRenderer>(sharedContext());
        ASSERT_TRUE(renderer->ok()) << renderer->error();
        renderer->resize(kW, kH);
        RenderEnvironment env;
        env.fog = false;
        env.ambient = {0.3f, 0.3f, 0.3f, 1};
        renderer->setEnvironment(env);
        scene.start();
    }

    Camera* addCamera(const char* name, const Vector3& at, const Color& clear = kSky) {
        auto* cam = scene.createObject(name)->addComponent<Camera>();
        // The camera keeps its default rotation, which looks along +z. A camera at z = -4
        // therefore faces the origin, and a test that wants another view sets the rotation on the
        // returned component.
        cam->object().transform().setPosition(at);
        cam->setClearColor(clear);
        return cam;
    }
    MeshRenderer* addMesh(const char* name, const char* mesh, const Vector3& at, const Color& c) {
        auto* m = scene.createObject(name)->addComponent<MeshRenderer>();
        m->setMesh(mesh);
        m->object().transform().setPosition(at);
        m->setColor(c);
        return m;
    }
    Light* addSun(float pitchDegrees = 50) {
        auto* sun = scene.createObject("Sun")->addComponent<Light>();
        sun->setKind(LightKind::Directional);
        // Only the pitch varies: 90 points the light straight down, while the default 50 with a
        // yaw of 20 also reaches the box face that looks toward the camera.
        sun->object().transform().setRotation(Quaternion::euler(pitchDegrees, 20, 0));
        return sun;
    }

    /// The lit red box on a grey plane, seen from 4 m in front at box height.
    void boxOnPlane() {
        addCamera("Camera", {0, 0.5f, -4});
        addSun();
        addMesh("Ground", "plane", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
        // The unit box centred at height 0.5 rests on the ground, and its front face is at z =
        // -0.5, 3.5 m from the camera. Setting the member lets a test change the box after the
        // scene is built; it stays null in tests that do not call this.
        box = addMesh("Box", "box", {0, 0.5f, 0}, {0.9f, 0.05f, 0.05f, 1});
    }

    void draw() {
        renderer->render(scene);
        // The buffer is sized from the renderer's current size rather than kW and kH, so tests
        // that resize still read a matching frame. A failed ASSERT here leaves only this helper;
        // the calling test carries on.
        pixels.assign(static_cast<std::size_t>(renderer->width()) * renderer->height() * 4, 0);
        ASSERT_TRUE(renderer->readPixels(pixels));
    }
    /// Pixel at (x, y) from the top-left of the last frame.
    Rgb at(int x, int y) const {
        // Four bytes per pixel, rows stored top first. In a 64 wide frame, (32, 24) starts at byte
        // (24 * 64 + 32) * 4 = 6272. There is no bounds check, so draw() must have run at the
        // current size first.
        const std::size_t i = (static_cast<std::size_t>(y) * renderer->width() + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb centre() const { return at(renderer->width() / 2, renderer->height() / 2); }

    Scene scene{"render"};
    std::unique_ptr<SceneRenderer> renderer;
    std::vector<std::uint8_t> pixels;
    MeshRenderer* box = nullptr;
};

// Compares channel by channel on the 0..255 scale and ignores alpha. A component of 0.2 becomes
// 51, so the default tolerance accepts 48 to 54; one channel outside its range is enough to fail
// the match.
bool near(const Rgb& p, const Color& c, int tolerance = 3) {
    return std::abs(p.r - std::lround(c.r * 255)) <= tolerance && std::abs(p.g - std::lround(c.g * 255)) <= tolerance &&
           std::abs(p.b - std::lround(c.b * 255)) <= tolerance;
}

std::string str(const Rgb& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

TEST_F(RendererTest, LitRedBoxOnGreyPlaneShowsRedGroundAndSky) {
    boxOnPlane();
    draw();
    const Rgb c = centre();
    EXPECT_GT(c.r, 100) << str(c);
    EXPECT_LT(c.g * 3, c.r) << str(c);
    EXPECT_LT(c.b * 3, c.r) << str(c);
    // Below the box the grey ground, lit and neutral.
    const Rgb ground = at(kW / 2, kH - 2);
    EXPECT_GT(ground.r, 40) << str(ground);
    EXPECT_LE(std::abs(ground.r - ground.g), 3) << str(ground);
    EXPECT_LE(std::abs(ground.g - ground.b), 3) << str(ground);
    // Above the horizon nothing but the camera's clear colour.
    EXPECT_TRUE(near(at(kW / 2, 1), kSky)) << str(at(kW / 2, 1));
    // One instanced draw per shape in use.
    EXPECT_EQ(renderer->drawCalls(), 2);
    EXPECT_EQ(renderer->objectsDrawn(), 2);
}

TEST_F(RendererTest, SunlightBrightensTheFaceItReaches) {
    boxOnPlane();
    auto* sun = scene.find("Sun")->getComponent<Light>();
    draw();
    const int lit = centre().r;
    // Only the intensity changes between the two frames, so the drop in red is the sun's share
    // alone. The ambient light still colours the box in the second frame, hence a margin of 20
    // instead of a test for black.
    sun->setIntensity(0);
    draw();
    EXPECT_LT(centre().r + 20, lit) << "a light of intensity 0 lights nothing";
}

TEST_F(RendererTest, PointLightsReachAsFarAsTheirRange) {
    // Looking straight down at grey ground with a lamp 1 m above the centre.
    addCamera("Camera", {0, 5, 0})->object().transform().setRotation(Quaternion::euler(90, 0, 0));
    addMesh("Ground", "plane", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    // No kind is set, so the test relies on a new Light shining as a point light by default.
    auto* lamp = scene.createObject("Lamp")->addComponent<Light>();
    lamp->object().transform().setPosition({0, 1, 0});
    lamp->setIntensity(2);
    lamp->setRange(3);
    draw();
    // From 5 m up the view reaches about 3.85 m to each side, so column 1 shows ground near x =
    // -3.67. That is roughly 3.8 m from the lamp, beyond its range of 3.
    const int under = centre().r, edge = at(1, kH / 2).r;
    EXPECT_GT(under, edge + 60) << "brightest under the lamp";
    lamp->setEnabled(false);
    draw();
    const int unlit = centre().r;
    EXPECT_LT(unlit + 60, under);
    EXPECT_NEAR(edge, unlit, 2) << "ground past the range gets no light from the lamp";
}

TEST_F(RendererTest, EmissionSwitchesTheGlowOnAndOff) {
    boxOnPlane();
    // The colour is set while emission is still off, so the first frame is a baseline showing that
    // a colour alone does not glow. Once switched on, green can gain up to 0.8 * 255 = 204,
    // comfortably above the 150 asked for.
    box->setEmissionColor({0, 0.8f, 0, 1});
    draw();
    const Rgb off = centre();
    box->setEmissionOn(true);
    draw();
    const Rgb on = centre();
    EXPECT_GT(on.g, off.g + 150) << str(off) << " -> " << str(on);
    EXPECT_NEAR(on.r, off.r, 2) << "emission adds light, it does not replace the base colour";
    box->setEmissionOn(false);
    draw();
    EXPECT_EQ(centre().g, off.g);
}

TEST_F(RendererTest, ALevelsEnvironmentSetsTheFogAndTheAmbientLight) {
    // The box 4 m away: a fog ending at 1 m paints it the fog colour; the renderer's own
    // settings (no fog) hold while the level's Environment is missing or switched off.
    boxOnPlane();
    draw();
    const Rgb plain = centre();
    auto* env = scene.createObject("Environment")->addComponent<Environment>();
    // The box face is 3.5 m away, past the fog end of 1 m, so it should take the full fog colour.
    // The fog switch is left untouched here, which means the component has to start with fog on.
    env->fogStart = 0;
    env->fogEnd = 1;
    env->fogColor = {0, 1, 0, 1};
    draw();
    EXPECT_TRUE(near(centre(), env->fogColor, 4)) << "fogged " << str(centre());
    // Fog must go off before the ambient is judged, or the box would stay green whatever light
    // falls on it. Ambient then rises from the fixture's 0.3 to 1.
    env->fog = false;
    env->ambient = {1, 1, 1, 1};
    draw();
    EXPECT_GT(centre().r, plain.r + 20) << "a brighter ambient: " << str(plain) << " -> " << str(centre());
    env->setEnabled(false);
    draw();
    EXPECT_EQ(centre().r, plain.r) << "a disabled Environment leaves the renderer's settings";
    env->setEnabled(true);
    env->fog = true;
    // A NaN start and a negative end are unusable distances. With the default range the box at 3.5
    // m is far nearer than 60 m and keeps its own colour; the wide tolerance of 40 also rejects a
    // partly green result.
    env->fogStart = std::nanf("");
    env->fogEnd = -5;
    draw();
    EXPECT_FALSE(near(centre(), env->fogColor, 40)) << "broken distances keep the default 60..400 m fog";
}

TEST_F(RendererTest, HiddenObjectsAreNotDrawn) {
    enum class Hide { Nothing, Object, Parent, Renderer, NoMesh };
    const struct {
        const char* what;
        Hide hide;
        bool drawn;
    } cases[] = {
        {"visible box", Hide::Nothing, true},     {"inactive object", Hide::Object, false},
        {"inactive parent", Hide::Parent, false}, {"disabled renderer", Hide::Renderer, false},
        {"empty mesh name", Hide::NoMesh, false},
    };
    for (const auto& c : cases) {
        // A fresh scene per case keeps one way of hiding from leaking into the next. The fixture's
        // renderer is reused, so the object count must start over with each frame.
        Scene s("hidden");
        s.start();
        auto* cam = s.createObject("Camera")->addComponent<Camera>();
        cam->object().transform().setPosition({0, 0, -4});
        cam->setClearColor(kSky);
        SceneObject* parent = s.createObject("Parent");
        // No mesh is set, so the visible case also depends on a new MeshRenderer drawing a shape
        // by default. The yellow emission makes it stand out from the sky without any light in the
        // scene.
        auto* m = s.createObject("Box", parent)->addComponent<MeshRenderer>();
        m->setColor({1, 1, 0, 1});
        m->setEmissionColor({1, 1, 0, 1});
        m->setEmissionOn(true);
        if (c.hide == Hide::Object) m->object().setActive(false);
        if (c.hide == Hide::Parent) parent->setActive(false);
        if (c.hide == Hide::Renderer) m->setEnabled(false);
        if (c.hide == Hide::NoMesh) m->setMesh("");
        renderer->render(s);
        pixels.assign(kW * kH * 4, 0);
        ASSERT_TRUE(renderer->readPixels(pixels));
        EXPECT_EQ(!near(centre(), kSky), c.drawn) << c.what << ": " << str(centre());
        // The pixel alone could miss an object drawn somewhere off centre; the count shows that a
        // hidden one was skipped altogether.
        EXPECT_EQ(renderer->objectsDrawn(), c.drawn ? 1 : 0) << c.what;
    }
}

TEST_F(RendererTest, OnlyTheEnabledCameraWithTheHighestDepthRenders) {
    constexpr Color kFront{0.9f, 0.1f, 0.1f, 1}, kBack{0.1f, 0.9f, 0.1f, 1};
    auto* front = addCamera("Front", {0, 0, -4}, kFront);
    // The other camera keeps its default depth, which has to be below 1 for the first case to pick
    // this one. Both stand at the same spot, so only clear colour and direction tell them apart.
    front->setDepth(1);
    auto* back = addCamera("Back", {0, 0, -4}, kBack);
    // Turned away from the box, so it shows only its clear colour.
    back->object().transform().setRotation(Quaternion::euler(0, 180, 0));
    addMesh("Box", "box", {0, 0, 0}, {1, 1, 1, 1})->setEmissionOn(true);
    const struct {
        const char* what;
        bool frontOn, backOn;
        bool boxSeen;
        Color clear;
    } cases[] = {
        {"both on: the higher depth", true, true, true, kFront},
        {"front disabled: the other one", false, true, false, kBack},
        {"only the front", true, false, true, kFront},
        {"none: black", false, false, false, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        front->setEnabled(c.frontOn);
        back->setEnabled(c.backOn);
        draw();
        // The box spans only about 6 pixels either side of the centre, so the corner shows pure
        // clear colour and tells which camera rendered. With no camera enabled the frame must be
        // black, not the colour of the last active one.
        EXPECT_TRUE(near(at(1, 1), c.clear)) << c.what << ": corner " << str(at(1, 1));
        EXPECT_EQ(!near(centre(), c.clear), c.boxSeen) << c.what << ": centre " << str(centre());
    }
}

TEST_F(RendererTest, LineRendererDrawsACameraFacingStripOfItsWidth) {
    addCamera("Camera", {0, 0, -4});
    auto* line = scene.createObject("Cable")->addComponent<LineRenderer>();
    line->setColor({1, 1, 0, 1});
    // Seen end-on sideways: the strip must turn to face the camera to be seen at all.
    const Vector3 points[] = {{-3, 0, 0}, {3, 0, 0}};
    line->setPositions(points);
    const struct {
        const char* what;
        float width;
        // This is a lower bound, not an exact count. At 4 m the view is about 4.62 m high over 48
        // rows, or 10.4 rows per metre: a width of 0.2 covers about 2 rows and a width of 1 about
        // 10.
        int rowsHigh; // rows the strip covers at the centre column
    } cases[] = {
        {"no width draws nothing", 0, 0},
        {"thin", 0.2f, 1},
        {"wide", 1.0f, 10},
    };
    // Starts below any possible count. The cases must stay ordered by growing width, because each
    // visible strip has to cover more rows than the case before it.
    int previous = -1;
    for (const auto& c : cases) {
        line->setWidth(c.width);
        draw();
        int rows = 0;
        for (int y = 0; y < kH; ++y)
            if (near(at(kW / 2, y), {1, 1, 0, 1}, 8)) ++rows;
        if (c.rowsHigh == 0) {
            // Nothing to draw.
            EXPECT_EQ(rows, 0) << c.what;
            EXPECT_EQ(renderer->drawCalls(), 0) << c.what;
        } else {
            EXPECT_GE(rows, c.rowsHigh) << c.what;
            EXPECT_GT(rows, previous) << c.what << ": wider lines cover more rows";
            EXPECT_EQ(renderer->drawCalls(), 1) << c.what;
        }
        previous = rows;
    }
    // Points local to a moved object follow it.
    line->setUseWorldSpace(false);
    line->setWidth(0.5f);
    line->object().transform().setPosition({0, 5, 0});
    draw();
    EXPECT_TRUE(near(centre(), kSky)) << "the strip moved up out of the centre";
}

TEST_F(RendererTest, DebugWiresShowInFrontOfTheSceneOnlyInTheDebugView) {
    boxOnPlane();
    const Color wire{0, 1, 1, 1};
    // A wire across the screen's middle, behind the red box as seen from the camera.
    auto addWire = [&] { DebugLines::line({-3, 0.5f, 2}, {3, 0.5f, 2}, wire); };
    // The debug view and its lines are static state that outlives the fixture. Doing the reset in
    // a destructor makes it run however the test body ends, so later tests do not inherit visible
    // wires.
    struct Restore {
        ~Restore() {
            DebugLines::setVisible(false);
            DebugLines::clear();
        }
    } restore;

    DebugLines::setVisible(false);
    addWire();
    draw();
    EXPECT_FALSE(near(centre(), wire, 8)) << "hidden debug view: " << str(centre());

    // The wire is not added again: the one added while the view was hidden must have survived that
    // draw and appear as soon as the view is switched on.
    DebugLines::setVisible(true);
    draw();
    EXPECT_TRUE(near(centre(), wire, 8)) << "drawn over the box in front of it: " << str(centre());
    // At 6 m the wire spans roughly columns 11 to 52, while the box covers about 26 to 38. Column
    // 16 therefore shows the wire against the background, and the centre shows it over the box.
    EXPECT_TRUE(near(at(kW / 4, kH / 2), wire, 8)) << "beside the box too: " << str(at(kW / 4, kH / 2));
    EXPECT_FALSE(near(at(kW / 2, kH / 4), wire, 8)) << "about two pixels wide, not a band";

    // A later frame with nothing added draws no stale wires.
    Time::beginFrame(1 / 60.0f);
    draw();
    EXPECT_FALSE(near(centre(), wire, 8)) << "the next frame: " << str(centre());
}

TEST_F(RendererTest, ShadowsFollowTheQualityLevel) {
    // Sun straight down; a box floating above the ground shades the ground below it.
    addCamera("Camera", {0, 4, -6})->object().transform().setRotation(Quaternion::euler(35, 0, 0));
    addSun(90)->setShadows(LightShadows::Soft);
    addMesh("Ground", "plane", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    addMesh("Roof", "box", {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f, 1})->object().transform().setLocalScale({3, 0.2f, 3});
    // The ground straight below the roof, seen past its front edge.
    const auto groundBelow = [&] { return at(kW / 2, kH * 52 / 100).r; };
    const struct {
        const char* what;
        int shadowResolution;
        bool shadowed;
    } cases[] = {{"shadows off", 0, false}, {"shadow map 512", 512, true}};
    // Filled by the first case and compared in the second, so the case without shadows has to run
    // first.
    int unshadowed = 0;
    for (const auto& c : cases) {
        useQuality(c.shadowResolution, 0);
        draw();
        if (!c.shadowed) {
            unshadowed = groundBelow();
            EXPECT_EQ(renderer->drawCalls(), 2) << c.what;
        } else {
            EXPECT_LT(groundBelow() + 40, unshadowed) << c.what;
            EXPECT_EQ(renderer->drawCalls(), 4) << c.what << ": each casting shape once more for the shadow map";
        }
    }
}

TEST_F(RendererTest, BatchesEveryObjectOfAShapeIntoOneDraw) {
    addCamera("Camera", {0, 2, -12});
    addSun();
    for (int i = 0; i < 20; ++i) {
        const Color c{i / 20.0f, 1 - i / 20.0f, 0.5f, 1};
        // Spreads the shapes over five columns and four rows: i = 7 lands at x = 0, z = 1. The
        // balls sit at y = 2, the camera's height, so the middle one in the front row covers the
        // centre pixel checked below.
        addMesh("Box", "box", {static_cast<float>(i % 5) - 2, 0, static_cast<float>(i / 5)}, c);
        addMesh("Ball", "sphere", {static_cast<float>(i % 5) - 2, 2, static_cast<float>(i / 5)}, c);
    }
    // Turns on multisampling without shadows. Shadow passes would add draws and spoil the count of
    // one per shape.
    useQuality(0, 4);
    draw();
    EXPECT_EQ(renderer->objectsDrawn(), 40);
    EXPECT_EQ(renderer->drawCalls(), 2) << "distinct colours still share one instanced draw per shape";
    EXPECT_FALSE(near(centre(), kSky)) << "multisampled frames resolve into what is read back";
}

TEST_F(RendererTest, BodiesAreDrawnBetweenTheirLastTwoSteps) {
    // A thin glowing slab sliding 1 m per physics step, drawn itself or through a child.
    for (const bool onChild : {false, true}) {
        Engine engine;
        PhysicsWorld::ensure();
        Scene& s = engine.scene();
        auto* cam = s.createObject("Camera")->addComponent<Camera>();
        cam->object().transform().setPosition({0, 0, -4});
        cam->setClearColor(kSky);
        SceneObject* slab = s.createObject("Slab");
        auto* body = slab->addComponent<RigidBody>();
        body->useGravity = false;
        // In the child case the body stays on the parent and only the child has a mesh, so the
        // mesh moves on screen only if the parent's blended pose is passed down.
        SceneObject* drawn = onChild ? s.createObject("Look", slab) : slab;
        drawn->transform().setLocalScale({0.2f, 1, 1});
        auto* m = drawn->addComponent<MeshRenderer>();
        m->setEmissionColor({1, 1, 1, 1});
        m->setEmissionOn(true);
        body->setVelocity({50, 0, 0});
        // Two whole steps give the body a previous and a current pose and leave no time over. The
        // half step afterwards then produces an alpha of exactly one half without a third physics
        // step.
        engine.frame(Time::kFixedStep);
        engine.frame(Time::kFixedStep);
        // Half a step more moves no body; it is how far between poses the frame draws.
        EXPECT_NEAR(engine.interpolationAlpha(), 0, 1e-4f);
        engine.frame(Time::kFixedStep * 0.5f);
        EXPECT_NEAR(engine.interpolationAlpha(), 0.5f, 1e-4f);
        // The two poses are read from the body instead of being assumed, so the check depends on
        // the blend between them and not on where the body started.
        const float x0 = body->interpolatedPosition(0).x, x1 = body->interpolatedPosition(1).x;
        ASSERT_GT(x1 - x0, 0.5f) << "the body did not move";
        // Where the slab's centre lands on screen, from the camera's field of view.
        const auto expectedColumn = [&](float x) {
            // The half height at 4 m is 4 * tan(30°), about 2.31 m, and the 4:3 frame widens that
            // to 3.08 m. A slab at x = 1.5 is then expected at (1.5 / 3.08 + 1) / 2 * 64, about
            // column 47.6.
            const float halfWidth = 4 * std::tan(30.0f * 3.14159265f / 180) * kW / kH;
            return (x / halfWidth + 1) / 2 * kW;
        };
        for (const float alpha : {0.0f, 0.5f, 1.0f}) {
            renderer->render(s, alpha);
            pixels.assign(kW * kH * 4, 0);
            ASSERT_TRUE(renderer->readPixels(pixels));
            float sum = 0;
            int n = 0;
            for (int x = 0; x < kW; ++x)
                if (!near(at(x, kH / 2), kSky)) {
                    // Averages the centres of the columns that are not sky, which places the slab
                    // to a fraction of a pixel. The emission matters here: front and side faces
                    // both have to differ from the sky to be counted.
                    sum += x + 0.5f;
                    ++n;
                }
            // Stops before the division below when nothing was drawn in this row.
            ASSERT_GT(n, 0) << "alpha " << alpha;
            EXPECT_NEAR(sum / n, expectedColumn(x0 + (x1 - x0) * alpha), 1.0f)
                << (onChild ? "child of the body" : "the body itself") << ", alpha " << alpha;
        }
    }
}

TEST(Primitives, MatchTheColliderSizes) {
    const struct {
        MeshShape shape;
        Vector3 size; // bounding box edges, metres
    } cases[] = {
        {MeshShape::Box, {1, 1, 1}},     {MeshShape::Sphere, {1, 1, 1}}, {MeshShape::Cylinder, {1, 2, 1}},
        {MeshShape::Capsule, {1, 2, 1}}, {MeshShape::Cone, {1, 1, 1}},   {MeshShape::Plane, {10, 0, 10}},
    };
    for (const auto& c : cases) {
        const MeshData m = buildPrimitive(c.shape);
        ASSERT_FALSE(m.indices.empty());
        // The bounds start inside out, so the first vertex replaces both corners. An untouched
        // start value would give a hugely negative size and fail the comparison.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (int v = 0; v < m.vertexCount(); ++v) {
            // As read here, a vertex is a run of floats with the position at 0 to 2, the normal at
            // 3 to 5 and the texture coordinates at 6 and 7.
            const float* p = &m.vertices[static_cast<std::size_t>(v) * kMeshVertexFloats];
            lo = {std::min(lo.x, p[0]), std::min(lo.y, p[1]), std::min(lo.z, p[2])};
            hi = {std::max(hi.x, p[0]), std::max(hi.y, p[1]), std::max(hi.z, p[2])};
            // Normals are unit length and point away from the centre.
            const float len = std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]);
            EXPECT_NEAR(len, 1, 1e-4f);
            if (c.shape != MeshShape::Plane) {
                // A positive dot product of position and normal means the normal faces outward.
                // The small negative allowance lets normals at right angles to the position pass
                // despite rounding.
                EXPECT_GE(p[0] * p[3] + p[1] * p[4] + p[2] * p[5], -1e-4f);
            }
            // Texture coordinates stay within one copy of the image; tiling repeats it.
            EXPECT_TRUE(p[6] >= 0 && p[6] <= 1 && p[7] >= 0 && p[7] <= 1) << p[6] << ", " << p[7];
        }
        for (std::uint32_t i : m.indices)
            ASSERT_LT(i, static_cast<std::uint32_t>(m.vertexCount()));
        const Vector3 size = hi - lo;
        EXPECT_NEAR(size.x, c.size.x, 1e-3f) << static_cast<int>(c.shape);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f) << static_cast<int>(c.shape);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f) << static_cast<int>(c.shape);
        // Equal extents above and below zero cancel out: a cylinder from -1 to 1 sums to 0, while
        // one standing on the origin would give 2.
        EXPECT_NEAR(hi.y + lo.y, 0, 1e-3f) << "centred on the origin";
    }
    EXPECT_TRUE(buildPrimitive(MeshShape::None).indices.empty());
}

TEST_F(RendererTest, ScreenshotWritesAPngOfTheFrame) {
    boxOnPlane();
    renderer->resize(40, 30);
    draw();
    // The process id in the folder name keeps test runs going on at the same time from overwriting
    // or deleting each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("sw_shot_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(saveScreenshot(*renderer, path).ok());
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the decoded rows 40 * 4 bytes wide whatever the file stores,
    // which the offset below relies on. The buffer belongs to the caller and is released with
    // stbi_image_free.
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // Same pixels as the frame, top row first.
    for (const auto& [x, y] : {std::array{20, 15}, std::array{20, 1}, std::array{20, 28}}) {
        const unsigned char* p = img + (y * 40 + x) * 4;
        const Rgb q = at(x, y);
        EXPECT_EQ(p[0], q.r);
        EXPECT_EQ(p[1], q.g);
        EXPECT_EQ(p[2], q.b);
        EXPECT_EQ(p[3], 255);
    }
    stbi_image_free(img);

    // A folder that is not there: an error naming the file, nothing left behind.
    const std::string bad = (dir / "missing" / "frame.png").string();
    const Status s = saveScreenshot(*renderer, bad);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find(bad), std::string::npos) << s.error();
    // A size change without a frame at that size has nothing to save.
    renderer->resize(80, 60);
    EXPECT_FALSE(saveScreenshot(*renderer, path + "2.png").ok());
    EXPECT_FALSE(std::filesystem::exists(path + "2.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
