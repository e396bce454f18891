// Textured materials drawn headless through EGL: texels land where the mesh's texture
// coordinates put them, tinted and tiled; a texture that cannot load leaves the plain colour.
#include "engine/core/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Textures.h"
#include "engine/scene/Scene.h"
#include "engine/services/AppConfig.h"
#include "engine/services/Quality.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sw;

namespace {

// Writes small images to a temporary folder, points the texture cache at it and checks that the
// right texels reach the right pixels of a 64 by 48 offscreen frame. The fixture lights its scenes
// with white ambient only, so an expected pixel is simply texel times tint, and a helper turns
// metres on a surface into a pixel to sample. Other tests count draw calls and captured log lines
// to cover batching, shadows and failed loads. The texture folder is shared state: teardown puts
// the usual one back, which the last test needs because it loads the program's own images without
// choosing a folder.
constexpr int kW = 64, kH = 48;
constexpr Color kSky{0.1f, 0.2f, 0.9f, 1};

struct Rgb {
    int r, g, b;
};
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

std::string str(const Rgb& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}
// Both sides are already 0..255 values here. The tolerance of 4 absorbs rounding, such as a tint
// of 0.5 giving 127 or 128.
bool near(const Rgb& a, const Rgb& b, int tolerance = 4) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Created on the first call and shared from then on, by the fixture's renderers and by the last
// test, which uses the context without a renderer.
GlContext& sharedContext() {
    static std::string why;
    static std::unique_ptr<GlContext> ctx = createSurfacelessContext(&why);
    if (!ctx) ADD_FAILURE() << "no offscreen GL context: " << why;
    return *ctx;
}

/// An 8 × 8 image in four quadrants, top row first: red | green over blue | white.
void writeQuadrants(const std::string& path) {
    std::vector<std::uint8_t> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Splits at 4 in both directions: x = 5, y = 2 is in the upper right and becomes
            // green, stored from byte (2 * 8 + 5) * 4 = 84. Four different colours make a flipped
            // or mirrored image show up as a wrong sample.
            const Rgb c = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
            std::uint8_t* p = &rgba[(y * 8 + x) * 4];
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = 255;
        }
    ASSERT_TRUE(stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4));
}

class TextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppConfig config = AppConfig::defaults();
        config.qualityLevels = {{"test", {0, 0, 500}}};
        config.defaultQuality = 0;
        Quality::configure(config);
        // The folder has to exist before the images are written, and both come before the cache is
        // pointed at it, so the first lookup already finds them.
        std::filesystem::create_directories(dir);
        writeQuadrants(dir + "/quads.png");
        { std::ofstream(dir + "/broken.png") << "not a png at all"; }
        TextureCache::setDirectory(TextureKind::Surface, dir);
        renderer = std::make_unique<SceneRenderer>(sharedContext());
        ASSERT_TRUE(renderer->ok()) << renderer->error();
        renderer->resize(kW, kH);
        // Full white ambient and no sun: a surface shows exactly its colour times its texel.
        RenderEnvironment env;
        env.fog = false;
        env.ambient = {1, 1, 1, 1};
        renderer->setEnvironment(env);
        scene.start();
        camera = scene.createObject("Camera")->addComponent<Camera>();
        camera->setClearColor(kSky);
    }
    void TearDown() override {
        // The folder setting is static and outlives the fixture. Left unchanged, later lookups
        // would go to a folder that the next line deletes.
        TextureCache::setDirectory(TextureKind::Surface, "assets/textures");
        std::filesystem::remove_all(dir);
    }

    MeshRenderer* addMesh(const char* mesh, const char* texture) {
        auto* m = scene.createObject(mesh)->addComponent<MeshRenderer>();
        m->setMesh(mesh);
        m->setTexture(texture);
        return m;
    }
    void draw() { draw(scene); }
    // Takes any scene, so table tests can build a new one per case and still use the fixture's
    // renderer and pixel buffer. The size is fixed to kW by kH, which these tests never change.
    void draw(const Scene& s) {
        renderer->render(s);
        pixels.assign(static_cast<std::size_t>(kW) * kH * 4, 0);
        ASSERT_TRUE(renderer->readPixels(pixels));
    }
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    /// The pixel showing the point (right, up) metres from the centre of a surface facing
    /// the camera `distance` metres away (60° vertical field of view).
    Rgb facing(float right, float up, float distance) const {
        // At 3 m the half height is 3 * tan(30°), about 1.73 m, shown by 24 rows. The point (-0.5,
        // 0.5) lies 6.9 pixels left of and above the centre, giving pixel (25, 17). Both axes use
        // the height's scale because pixels are square; up is subtracted because rows count
        // downward.
        const float halfHeight = distance * std::tan(30.0f * 3.14159265f / 180);
        const float px = kW / 2.0f + right / halfHeight * (kH / 2.0f);
        const float py = kH / 2.0f - up / halfHeight * (kH / 2.0f);
        return at(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
    }

    std::string dir = (std::filesystem::temp_directory_path() / ("sw_tex_" + std::to_string(::getpid()))).string();
    Scene scene{"textures"};
    std::unique_ptr<SceneRenderer> renderer;
    Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

TEST_F(TextureTest, FacesShowTheImageUprightTintedAndTiled) {
    struct Sample {
        float right, up; // metres from the face centre, as the camera sees it
        Rgb want;
    };
    const struct {
        const char* what;
        const char* mesh;
        Vector3 scale;
        // Number of image copies along each side of a face. With 2 on a 2 m face a copy is 1 m
        // wide, so (-0.25, 0.75) falls in the right half and upper half of the first copy and
        // shows green.
        float tiling;
        Color tint;
        std::vector<Sample> samples;
    } cases[] = {
        // A 2 m box face 3 m away: each quadrant of the image on a quarter of the face.
        {"box front face",
         "box",
         {2, 2, 2},
         1,
         Color::white(),
         {{-0.5f, 0.5f, kRed}, {0.5f, 0.5f, kGreen}, {-0.5f, -0.5f, kBlue}, {0.5f, -0.5f, kWhite}}},
        {"tinted by the base colour",
         "box",
         {2, 2, 2},
         1,
         {1, 0.5f, 0, 1},
         {{-0.5f, 0.5f, kRed}, {0.5f, 0.5f, {0, 128, 0}}, {-0.5f, -0.5f, {0, 0, 0}}, {0.5f, -0.5f, {255, 128, 0}}}},
        {"tiled twice: four copies",
         "box",
         {2, 2, 2},
         2,
         Color::white(),
         {{-0.75f, 0.75f, kRed},
          {-0.25f, 0.75f, kGreen},
          {0.25f, 0.75f, kRed},
          {0.25f, 0.25f, kBlue},
          {0.75f, 0.25f, kWhite}}},
        // The plane seen from above: image top toward +z (up on screen), u along +x.
        {"plane from above",
         "plane",
         {0.2f, 1, 0.2f},
         1,
         Color::white(),
         {{-0.5f, 0.5f, kRed}, {0.5f, 0.5f, kGreen}, {-0.5f, -0.5f, kBlue}, {0.5f, -0.5f, kWhite}}},
    };
    for (const auto& c : cases) {
        Scene s("case");
        s.start();
        auto* cam = s.createObject("Camera")->addComponent<Camera>();
        cam->setClearColor(kSky);
        // The plane lies flat and needs a camera straight above it, turned down by 90 degrees;
        // boxes are viewed from the front.
        const bool fromAbove = std::string(c.mesh) == "plane";
        if (fromAbove) {
            cam->object().transform().setPosition({0, 4, 0});
            cam->object().transform().setRotation(Quaternion::euler(90, 0, 0));
        } else {
            cam->object().transform().setPosition({0, 0, -4});
        }
        auto* m = s.createObject("Thing")->addComponent<MeshRenderer>();
        m->setMesh(c.mesh);
        m->setTexture("quads");
        m->setTiling(c.tiling);
        m->setColor(c.tint);
        m->object().transform().setLocalScale(c.scale);
        draw(s);
        // Distance to the visible surface, not to the object's centre. The box is scaled to 2 m,
        // so its front face is 1 m closer than the camera's 4 m, while the plane has no thickness.
        const float distance = fromAbove ? 4 : 3;
        for (const Sample& p : c.samples) {
            const Rgb got = facing(p.right, p.up, distance);
            EXPECT_TRUE(near(got, p.want))
                << c.what << " at (" << p.right << ", " << p.up << "): " << str(got) << ", want " << str(p.want);
        }
    }
}

TEST_F(TextureTest, BatchesByShapeAndTextureAndLeavesUntexturedScenesAsTheyWere) {
    camera->object().transform().setPosition({0, 2, -12});
    const struct {
        const char* what;
        // The first case fills all six places and has no nullptr, so the loop below stops at
        // either the marker or the end of the array.
        const char* textures[6]; // of six boxes; nullptr ends the list
        int drawCalls;
    } cases[] = {
        {"untextured: one draw for the shape", {"", "", "", "", "", ""}, 1},
        {"one texture shared: still one", {"quads", "quads.png", "quads", nullptr}, 1},
        {"textured and plain boxes: one each", {"quads", "", "quads", "", nullptr}, 2},
        {"a texture that did not load batches with the plain ones", {"missing", "", "quads", nullptr}, 2},
    };
    for (const auto& c : cases) {
        Scene s("batch");
        s.start();
        s.createObject("Camera")->addComponent<Camera>()->object().transform().setPosition({0, 2, -12});
        int count = 0;
        for (const char* t : c.textures) {
            if (!t) break;
            auto* m = s.createObject("Box")->addComponent<MeshRenderer>();
            m->setTexture(t);
            // Boxes 1 m wide stand 1.5 m apart starting at x = -3, so they never overlap. The
            // counter moves on in the same expression and ends as the number of objects expected.
            m->object().transform().setPosition({static_cast<float>(count++) * 1.5f - 3, 0, 0});
        }
        // Catches the message about the missing image while this case renders; only the counts are
        // checked here.
        LogCapture log;
        renderer->render(s);
        // In the last case the failed texture and the empty name fall into one batch and the
        // loaded image forms the other, hence two draws for three boxes.
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls) << c.what;
        EXPECT_EQ(renderer->objectsDrawn(), count) << c.what;
    }
}

TEST_F(TextureTest, TexturedCastersShadeTheGroundWithOneShadowDrawPerShape) {
    // Sun straight down; a roof of two differently textured halves floats over plain ground.
    camera->object().transform().setPosition({0, 4, -6});
    camera->object().transform().setRotation(Quaternion::euler(35, 0, 0));
    auto* sun = scene.createObject("Sun")->addComponent<Light>();
    sun->setKind(LightKind::Directional);
    sun->setShadows(LightShadows::Soft);
    sun->object().transform().setRotation(Quaternion::euler(90, 20, 0));
    addMesh("plane", "")->setColor({0.5f, 0.5f, 0.5f, 1});
    const char* halves[] = {"quads", "other"};
    for (int i = 0; i < 2; ++i) {
        auto* roof = addMesh("box", halves[i]);
        roof->object().transform().setPosition({i == 0 ? -0.75f : 0.75f, 1.5f, 0});
        roof->object().transform().setLocalScale({1.5f, 0.2f, 3});
    }
    // A second name with the same picture is enough to make a separate texture. The copy may come
    // after the name is set, because images are looked up while drawing, but it must be there
    // before the first draw.
    std::filesystem::copy_file(dir + "/quads.png", dir + "/other.png");
    // The brighter of the ground below either half: both halves must shade it.
    const auto groundBelow = [&] { return std::max(at(kW * 3 / 8, kH * 52 / 100).r, at(kW * 5 / 8, kH * 52 / 100).r); };
    const struct {
        const char* what;
        int shadowResolution;
        // Without shadows there are three draws: the plain plane and the box once per texture. The
        // shadow map ignores textures, so it adds one for the plane and one for both roof halves
        // together, making five.
        int drawCalls;
    } cases[] = {{"shadows off", 0, 3}, {"shadow map 512", 512, 5}};
    int unshadowed = 0;
    for (const auto& c : cases) {
        AppConfig config = AppConfig::defaults();
        config.qualityLevels = {{"test", {c.shadowResolution, 0, 500}}};
        config.defaultQuality = 0;
        Quality::configure(config);
        RenderEnvironment env = renderer->environment();
        // Starts from the renderer's current environment so that fog stays off, and lowers only
        // the ambient from full white to 0.3. The sun's share then stands out when the two cases
        // are compared.
        env.ambient = {0.3f, 0.3f, 0.3f, 1};
        renderer->setEnvironment(env);
        draw();
        EXPECT_EQ(renderer->drawCalls(), c.drawCalls)
            << c.what << ": a draw per shape and texture, then one shadow draw per shape";
        // The first case records the brightness that the second one is measured against, so their
        // order matters.
        if (c.shadowResolution == 0)
            unshadowed = groundBelow();
        else
            EXPECT_LT(groundBelow() + 40, unshadowed) << c.what;
    }
}

TEST_F(TextureTest, ATextureThatCannotLoadDrawsThePlainColourAndIsLoggedOnce) {
    camera->object().transform().setPosition({0, 0, -4});
    const struct {
        const char* what;
        const char* name;
        // The start of the expected message. It tells names turned down for where they point apart
        // from names that were tried and could not be loaded.
        const char* logged;
    } cases[] = {
        {"no such file", "nowhere", "texture \"nowhere\": cannot load"},
        {"not a PNG", "broken.png", "texture \"broken.png\": cannot load"},
        {"leaves the folder", "../quads", "texture \"../quads\" refused"},
        {"absolute path", "/etc/passwd", "texture \"/etc/passwd\" refused"},
    };
    for (const auto& c : cases) {
        Scene s("missing");
        s.start();
        auto* cam = s.createObject("Camera")->addComponent<Camera>();
        cam->object().transform().setPosition({0, 0, -4});
        cam->setClearColor(kSky);
        // Two renderers naming it over several frames: still one line.
        for (float x : {-0.6f, 0.6f}) {
            auto* m = s.createObject("Box")->addComponent<MeshRenderer>();
            m->setTexture(c.name);
            m->setColor({0.8f, 0.4f, 0.2f, 1});
            m->object().transform().setPosition({x, 0, 0});
        }
        // The capture starts after the texture names are set and still has to see the message, so
        // loading happens during the draws and not in setTexture.
        LogCapture log;
        for (int f = 0; f < 3; ++f)
            draw(s);
        // Two boxes over three frames ask for the image six times, yet one message is allowed, so
        // a failure has to be remembered. The next check makes sure nothing else was logged
        // either.
        EXPECT_EQ(log.count(c.logged), 1) << c.what;
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        // The front of the right-hand box is 3.5 m away. Its plain colour of 0.8, 0.4, 0.2 gives
        // 204, 102, 51 under white ambient, which shows the failed texture neither hides nor
        // darkens it.
        EXPECT_TRUE(near(facing(0.6f, 0, 3.5f), {204, 102, 51}, 3)) << c.what << ": " << str(facing(0.6f, 0, 3.5f));
    }
}

TEST_F(TextureTest, AChangedFolderLoadsTheImageAgain) {
    camera->object().transform().setPosition({0, 0, -4});
    addMesh("box", "quads")->object().transform().setLocalScale({2, 2, 2});
    draw();
    // This first frame matters: it proves the red image was loaded and in use before the folder
    // changes. Without it, green below could just be a first load.
    ASSERT_TRUE(near(facing(-0.5f, 0.5f, 3), kRed)) << str(facing(-0.5f, 0.5f, 3));
    // The same name in another folder is another image: here all green.
    const std::string other = dir + "/other";
    std::filesystem::create_directories(other);
    std::vector<std::uint8_t> green(4 * 4 * 4);
    // The vector starts at zero, so setting only the second and fourth byte of each pixel gives
    // opaque green.
    for (std::size_t i = 0; i < green.size(); i += 4) {
        green[i + 1] = 255;
        green[i + 3] = 255;
    }
    ASSERT_TRUE(stbi_write_png((other + "/quads.png").c_str(), 4, 4, 4, green.data(), 16));
    // Neither the mesh nor its texture name changes, so the next frame turns green only if images
    // loaded from the earlier folder are no longer used.
    TextureCache::setDirectory(TextureKind::Surface, other);
    draw();
    EXPECT_TRUE(near(facing(-0.5f, 0.5f, 3), kGreen)) << str(facing(-0.5f, 0.5f, 3));
}

TEST(GeneratedTextures, LoadFromTheAssetFolders) {
    GlContext& ctx = sharedContext();
    // The cache is used directly here, with no renderer to select the context, so it must be made
    // current before textures are created.
    ASSERT_TRUE(ctx.makeCurrent());
    TextureCache cache;
    LogCapture log;
    for (const char* name :
         {"asphalt", "concrete", "gravel", "hazard_stripes", "crate_planks", "corrugated_metal", "grass"}) {
        const TextureInfo t = cache.find(TextureKind::Surface, name);
        // An id of 0 stands for an image that did not load; the width check then confirms that the
        // real picture was read.
        EXPECT_NE(t.id, 0u) << name;
        EXPECT_EQ(t.width, 128) << name;
    }
    for (const char* name : {"round_button", "arrow", "hook", "light", "indicator", "trailer", "camera"})
        EXPECT_NE(cache.find(TextureKind::Sprite, name).id, 0u) << name;
    // A successful load must also be silent. The first line is fetched only when the check fails,
    // at which point the list is known to have one.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

} // namespace
