// Render state the game writes and the renderer reads: cameras, lights, materials, lines.
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneQuery.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace sw;
using ::testing::HasSubstr;

namespace {

/// A component holding a renderer array, as the delivery marker's recolouring code does.
class RendererArrayProbe : public Component {
    SW_COMPONENT(RendererArrayProbe)
  public:
    // Refs to the base type, so one array can hold mesh and line renderers side by side.
    std::vector<Ref<Renderer>> rend;
};
// Names the field for the type system; level data fills the array under this key.
void RendererArrayProbe::describe(TypeBuilder<RendererArrayProbe>& t) {
    t.field("rend", &RendererArrayProbe::rend);
}
// Lets a level's "type" entry create the probe by its class name.
SW_REGISTER_COMPONENT(RendererArrayProbe)

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kAmber{1, 0.6f, 0, 1};

TEST(CurrentCamera, IsTheEnabledOneWithTheHighestDepth) {
    // The defaults describe a camera that can render, so a case spells out only what it switches
    // off: {1, true, false} is depth 1, enabled, on an inactive object.
    struct Cam {
        float depth;
        bool enabled = true;
        bool active = true;
        bool parentActive = true;
    };
    struct Case {
        const char* what;
        std::vector<Cam> cams;
        int expected; // index into cams, -1 for none
    };
    const Case cases[] = {
        {"one camera", {{0}}, 0},
        {"higher depth wins", {{0}, {1}}, 1},
        {"order does not matter", {{2}, {1}}, 0},
        {"negative depths", {{-5}, {-1}}, 1},
        {"a disabled camera does not render", {{0}, {1, false}}, 0},
        {"nor one on an inactive object", {{0}, {1, true, false}}, 0},
        {"nor one under an inactive parent", {{0}, {1, true, true, false}}, 0},
        {"equal depths: the first in scene order", {{1}, {1}, {0}}, 0},
        {"none enabled", {{0, false}, {1, false}}, -1},
        {"no cameras", {}, -1},
    };
    for (const Case& c : cases) {
        Scene scene("cams");
        scene.start();
        std::vector<Camera*> made;
        for (const Cam& cam : c.cams) {
            // Each camera gets a parent of its own, so that switching one parent off cannot hide
            // the other cameras of the case.
            SceneObject* parent = scene.createObject("Rig");
            auto* camera = scene.createObject("Cam", parent)->addComponent<Camera>();
            camera->setDepth(cam.depth);
            camera->setEnabled(cam.enabled);
            camera->object().setActive(cam.active);
            // Switched off after the camera exists, so the lookup has to respect a parent's state
            // that changed later, not just the state at creation.
            parent->setActive(cam.parentActive);
            made.push_back(camera);
        }
        EXPECT_EQ(Camera::current(scene), c.expected < 0 ? nullptr : made[static_cast<std::size_t>(c.expected)])
            << c.what;
    }
}

TEST(CurrentCamera, FollowsTheGameSwitchingBetweenOrbitAndCab) {
    Scene scene("cams");
    scene.start();
    auto* orbit = scene.createObject("Orbit")->addComponent<Camera>();
    auto* cab = scene.createObject("Cab")->addComponent<Camera>();
    cab->setEnabled(false);
    EXPECT_EQ(Camera::current(scene), orbit);
    orbit->setEnabled(false);
    cab->setEnabled(true);
    EXPECT_EQ(Camera::current(scene), cab);
    scene.destroy(&cab->object());
    scene.processDestroys();
    // The orbit camera is still disabled, so with the cab gone there is nothing to fall back on
    // and the result is null, not the last camera used.
    EXPECT_EQ(Camera::current(scene), nullptr);
}

TEST(CameraSettings, StayUsable) {
    Scene scene("cams");
    scene.start();
    auto* cam = scene.createObject("Cam")->addComponent<Camera>();
    LogCapture log;
    // Finite angles are clamped to 1–179 degrees: 500 becomes 179 and 0 becomes 1. NaN cannot be
    // clamped, so it is refused and the 1 set before it stays.
    cam->setFieldOfView(500);
    EXPECT_EQ(cam->fieldOfView(), 179.0f);
    cam->setFieldOfView(0);
    EXPECT_EQ(cam->fieldOfView(), 1.0f);
    cam->setFieldOfView(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(cam->fieldOfView(), 1.0f);
    // Both pairs are refused whole: in the first the far plane lies before the near one, in the
    // second the near plane is at 0. The defaults 0.3 and 1000 survive, the 10 included.
    cam->setClipPlanes(5, 1);
    cam->setClipPlanes(0, 10);
    EXPECT_EQ(cam->nearClip(), 0.3f);
    EXPECT_EQ(cam->farClip(), 1000.0f);
    cam->setClipPlanes(0.1f, 50);
    EXPECT_EQ(cam->farClip(), 50.0f);
    // The NaN angle and the two clip pairs; the clamped angles do not count as refusals.
    EXPECT_EQ(log.count("refused"), 3);
}

TEST(Lights, OnlyEnabledLightsOnActiveObjectsShineInSceneOrder) {
    Scene scene("lights");
    scene.start();
    SceneObject* truck = scene.createObject("Truck");
    auto* left = scene.createObject("HeadlightL", truck)->addComponent<Light>();
    auto* right = scene.createObject("HeadlightR", truck)->addComponent<Light>();
    auto* sun = scene.createObject("Sun")->addComponent<Light>();
    sun->setKind(LightKind::Directional);
    // The same vector goes into every call below. The shorter lists expected later hold only
    // because collectActive replaces its contents instead of appending to them.
    std::vector<Light*> on;
    Light::collectActive(scene, on);
    EXPECT_EQ(on, (std::vector<Light*>{left, right, sun}));

    right->setEnabled(false); // the game's headlights-off step
    Light::collectActive(scene, on);
    EXPECT_EQ(on, (std::vector<Light*>{left, sun}));
    // The left headlight is still enabled itself; its inactive parent is what takes it out.
    truck->setActive(false);
    Light::collectActive(scene, on);
    EXPECT_EQ(on, (std::vector<Light*>{sun}));

    LogCapture log;
    // None of these setters was called on the sun before, so a refused value must leave the
    // default: intensity 1, range 10, white.
    sun->setIntensity(-1);
    sun->setRange(0);
    sun->setColor({std::numeric_limits<float>::infinity(), 0, 0, 1});
    EXPECT_EQ(sun->intensity(), 1.0f);
    EXPECT_EQ(sun->range(), 10.0f);
    EXPECT_EQ(sun->color(), Color::white());
    EXPECT_EQ(log.count("refused"), 3);
}

// Drawn frames walk the scene's list of mesh renderers, kept on enable and disable: it must
// still read as the scene tree does, in its order, after the tree changes.
TEST(DrawnLists, MeshRenderersFollowTheTreeAndTheirEnabledState) {
    Scene scene("meshes");
    scene.start();
    SceneObject* crate = scene.createObject("Crate");
    SceneObject* rack = scene.createObject("Rack");
    auto* crateMesh = crate->addComponent<MeshRenderer>();
    auto* rackMesh = rack->addComponent<MeshRenderer>();
    SceneObject* stored = scene.createObject("Stored");
    // Inactive before it gets its renderer, so the mesh must stay out of the drawn list until the
    // object is switched on further down.
    stored->setActive(false);
    auto* storedMesh = stored->addComponent<MeshRenderer>();
    // Walks the list afresh on each call, so every check sees the state right after the change
    // above it.
    auto drawn = [&] {
        std::vector<MeshRenderer*> out;
        forEachActive<MeshRenderer>(scene, [&](MeshRenderer& m) { out.push_back(&m); });
        return out;
    };
    EXPECT_EQ(drawn(), (std::vector<MeshRenderer*>{crateMesh, rackMesh}));

    crate->setParent(rack); // the crate now comes after the rack in scene order
    EXPECT_EQ(drawn(), (std::vector<MeshRenderer*>{rackMesh, crateMesh}));
    stored->setActive(true);
    // Only the rack's renderer goes off, not the rack object, so the crate below it is still
    // drawn.
    rackMesh->setEnabled(false);
    EXPECT_EQ(drawn(), (std::vector<MeshRenderer*>{crateMesh, storedMesh}));
    // Enabled last, yet expected first below: a renderer coming back takes its place in the tree,
    // not the end of the list.
    rackMesh->setEnabled(true);
    scene.destroy(crateMesh); // gone from the frame at once, from the scene at the frame's end
    EXPECT_EQ(drawn(), (std::vector<MeshRenderer*>{rackMesh, storedMesh}));
    scene.processDestroys();
    EXPECT_EQ(drawn(), (std::vector<MeshRenderer*>{rackMesh, storedMesh}));
    // Destroys the rack object with the crate under it, so rackMesh and crateMesh must not be used
    // after the next line.
    scene.destroy(rack);
    scene.processDestroys();
    EXPECT_EQ(drawn(), (std::vector<MeshRenderer*>{storedMesh}));
}

// Runs a whole Engine instead of a bare Scene, because copying a shared material's values into the
// renderers' fields happens in engine.frame().
struct MaterialTest : ::testing::Test {
    Engine engine;
    Scene& scene() { return engine.scene(); }
    // With no shared material given, the renderer keeps a material of its own.
    MeshRenderer* lamp(const std::string& name, MaterialAsset* shared = nullptr) {
        auto* r = scene().createObject(name)->addComponent<MeshRenderer>();
        if (shared) r->setSharedMaterial(shared);
        return r;
    }
    // Reads the stored field through the type description, as scripts do. For a renderer with a
    // shared material this can lag behind accessors such as emissionOn(), which follow the asset
    // at once, while the field catches up by the frame's end.
    static Value field(Component& c, const char* name) { return getField(*c.typeInfo().field(name), c); }
};

TEST_F(MaterialTest, EmissionSwitchesOnAndOffOnTheRenderersOwnMaterial) {
    MeshRenderer* r = lamp("Lamp");
    r->setEmissionColor(kAmber);
    // The colour is stored but the switch is still off, so nothing is emitted yet.
    EXPECT_EQ(r->material().emitted(), Color::black());
    r->setEmissionOn(true);
    EXPECT_TRUE(r->emissionOn());
    EXPECT_EQ(r->material().emitted(), kAmber);
    r->setEmissionOn(false);
    EXPECT_EQ(r->material().emitted(), Color::black());
    EXPECT_EQ(r->material().emission, kAmber); // switched off, not forgotten
}

TEST_F(MaterialTest, CopiesOfARendererRecolourIndependently) {
    MeshRenderer* original = lamp("Marker");
    // Blue is set before copying, so a material shared by the two would show up as the original
    // turning red.
    original->setColor(kBlue);
    SceneObject* copy = scene().instantiate(original->object());
    auto* r = copy->getComponent<MeshRenderer>();
    r->setColor(kRed);
    EXPECT_EQ(original->color(), kBlue);
    EXPECT_EQ(r->color(), kRed);
}

TEST_F(MaterialTest, ASharedMaterialLightsEveryRendererUsingIt) {
    // The shared material is itself a component on a scene object; renderers point to it and do
    // not hold it.
    auto* lampMaterial = scene().createObject("Materials")->addComponent<MaterialAsset>();
    lampMaterial->setEmissionColor(kAmber);
    MeshRenderer* left = lamp("Left", lampMaterial);
    MeshRenderer* right = lamp("Right", lampMaterial);
    MeshRenderer* body = lamp("Body");

    lampMaterial->setEmissionOn(true); // the game's headlights-on step, once for the machine
    // No frame has run since the switch, so these accessors must look at the shared material and
    // not at mirrored fields.
    EXPECT_TRUE(left->emissionOn());
    EXPECT_TRUE(right->emissionOn());
    EXPECT_FALSE(body->emissionOn());

    // Recolouring one renderer gives it its own copy, taken with the shared values of now
    // (here within the frame, before anything mirrored them).
    left->setColor(kRed);
    // The setter cut the link. From here the asset's switch reaches only the right lamp, while the
    // left one keeps the emission it had when its copy was taken.
    EXPECT_EQ(left->sharedMaterial(), nullptr);
    lampMaterial->setEmissionOn(false);
    EXPECT_TRUE(left->emissionOn());
    EXPECT_EQ(left->color(), kRed);
    EXPECT_FALSE(right->emissionOn());
    EXPECT_EQ(right->sharedMaterial(), lampMaterial);

    // What scripts and the inspector read mirrors the shared material by the frame's end.
    lampMaterial->setEmissionOn(true);
    engine.frame(1 / 60.f);
    EXPECT_EQ(field(*right, "emissionOn"), Value(true));
    EXPECT_EQ(field(*right, "emission"), Value(kAmber));
    EXPECT_EQ(field(*left, "color"), Value(kRed));
}

TEST_F(MaterialTest, AScriptWritingARendererFieldMakesItsMaterialItsOwn) {
    auto* shared = scene().createObject("Materials")->addComponent<MaterialAsset>();
    MeshRenderer* r = lamp("Lamp", shared);
    // Lets the shared look settle into the fields first, so that the write below is a change made
    // by the script and not the first mirroring.
    engine.frame(1 / 60.f);
    // setField returns an error text; an empty one means the value was written.
    ASSERT_EQ(setField(*r->typeInfo().field("color"), *r, Value(kRed)), "");
    EXPECT_EQ(r->color(), kRed);
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    // Changed after the script's write and followed by a frame, so a link still in place would
    // overwrite the red with blue.
    shared->setColor(kBlue);
    engine.frame(1 / 60.f);
    EXPECT_EQ(r->color(), kRed);
    EXPECT_EQ(field(*r, "color"), Value(kRed));
}

// Level data and scripts write the asset's fields directly, not through its setters: each
// such write still reaches the renderers' mirrored fields by the frame's end.
TEST_F(MaterialTest, AScriptWritingTheAssetReachesItsRenderersByTheFrameEnd) {
    auto* shared = scene().createObject("Materials")->addComponent<MaterialAsset>();
    MeshRenderer* r = lamp("Lamp", shared);
    engine.frame(1 / 60.f);
    // One entry for each field, because a write that bypasses the setters has to be noticed for
    // every one of them.
    const struct {
        const char* field;
        Value written;
    } writes[] = {{"color", Value(kRed)},
                  {"emission", Value(kAmber)},
                  {"emissionOn", Value(true)},
                  {"texture", Value(std::string("grass"))},
                  {"tiling", Value(3.0f)}};
    for (const auto& w : writes) {
        engine.frame(1 / 60.f); // a quiet frame first: nothing pending
        ASSERT_EQ(setField(*shared->typeInfo().field(w.field), *shared, w.written), "") << w.field;
        engine.frame(1 / 60.f);
        EXPECT_EQ(field(*r, w.field), w.written) << w.field;
        // Mirroring writes the renderer's fields too, but must not be taken for a script's write,
        // which would give the renderer its own material and cut the link.
        EXPECT_EQ(r->sharedMaterial(), shared) << w.field;
    }
}

TEST_F(MaterialTest, ADestroyedSharedMaterialLeavesTheLastMirroredLook) {
    auto* shared = scene().createObject("Materials")->addComponent<MaterialAsset>();
    shared->setColor(kBlue);
    MeshRenderer* r = lamp("Lamp", shared);
    // Destroyed before any frame has run with the link in place, so the blue must be in the
    // renderer's own values by the end of this frame, when the asset is gone.
    scene().destroy(&shared->object());
    engine.frame(1 / 60.f);
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_EQ(r->color(), kBlue);
}

TEST_F(MaterialTest, ASharedTextureMirrorsUntilAScriptWritesTheRenderersOwn) {
    auto* shared = scene().createObject("Materials")->addComponent<MaterialAsset>();
    shared->setTexture("corrugated_metal");
    shared->setTiling(4);
    const struct {
        const char* field;
        Value written;
    } writes[] = {{"texture", Value(std::string("crate_planks"))}, {"tiling", Value(2.0f)}};
    for (const auto& w : writes) {
        // A new renderer for each case, since the write below cuts the previous one loose from the
        // asset.
        MeshRenderer* r = lamp("Shed", shared);
        engine.frame(1 / 60.f);
        EXPECT_EQ(r->texture(), "corrugated_metal") << w.field;
        EXPECT_EQ(field(*r, "texture"), Value(std::string("corrugated_metal"))) << w.field << ": mirrored";
        EXPECT_EQ(r->tiling(), 4) << w.field;
        ASSERT_EQ(setField(*r->typeInfo().field(w.field), *r, w.written), "") << w.field;
        EXPECT_EQ(r->sharedMaterial(), nullptr) << w.field;
        EXPECT_EQ(field(*r, w.field), w.written) << w.field;
        // The asset changing afterwards no longer reaches it.
        shared->setTexture("grass");
        engine.frame(1 / 60.f);
        // Holds for both cases: after a texture write the renderer has its own "crate_planks", and
        // after a tiling write it must still not follow the asset to "grass".
        EXPECT_NE(r->texture(), "grass") << w.field;
        // Puts the asset back, because the next case expects its new renderer to start from this
        // texture.
        shared->setTexture("corrugated_metal");
    }
    LogCapture log;
    MeshRenderer* r = lamp("Odd");
    r->setTiling(std::numeric_limits<float>::infinity());
    shared->setTiling(std::numeric_limits<float>::quiet_NaN());
    // The renderer never had a tiling set, so it stays at the default 1, while the asset keeps the
    // 4 from above.
    EXPECT_EQ(r->tiling(), 1);
    EXPECT_EQ(shared->tiling(), 4);
    EXPECT_EQ(log.count("non-finite tiling refused"), 2);
}

TEST(RendererReferences, ARendererArrayTakesMeshAndLineRenderersFromLevelData) {
    // The array names plain objects, and the loader has to find the renderer on each. "#mat"
    // refers to an object by its id instead of its name.
    const char* good = R"({ "name": "marker", "objects": [
        { "name": "Mat", "id": "mat", "components": [ { "type": "MaterialAsset", "color": [0, 0, 1, 1],
            "emission": "#FFAA00FF", "emissionOn": true } ] },
        { "name": "Ring", "components": [ { "type": "MeshRenderer", "mesh": "cylinder", "sharedMaterial": "#mat" } ] },
        { "name": "Line", "components": [ { "type": "LineRenderer", "points": [[0, 0, 0], [0, 2, 0]], "width": 0.05 } ] },
        { "name": "Marker", "components": [ { "type": "RendererArrayProbe", "rend": ["Ring", "Line"] } ] } ] })";
    LoadResult r = loadSceneText(good, "marker.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
    r.scene->start();
    auto* probe = r.scene->find("Marker")->getComponent<RendererArrayProbe>();
    ASSERT_EQ(probe->rend.size(), 2u);
    // Each entry must resolve to the concrete renderer on the named object, in the order the level
    // lists them.
    EXPECT_NE(dynamic_cast<MeshRenderer*>(probe->rend[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<LineRenderer*>(probe->rend[1].get()), nullptr);
    // Ring sets neither colour nor emission itself; both come from the shared material, and
    // without a frame having run.
    EXPECT_TRUE(probe->rend[0]->emissionOn());
    EXPECT_EQ(probe->rend[0]->color(), kBlue);
    EXPECT_EQ(static_cast<LineRenderer*>(probe->rend[1].get())->positionCount(), 2);

    // Textures are level data of meshes and materials; lines draw none, so naming one is an error.
    const char* textured = R"({ "name": "yard", "objects": [
        { "name": "Mat", "id": "mat", "components": [ { "type": "MaterialAsset", "texture": "concrete",
            "tiling": 5 } ] },
        { "name": "Ground", "components": [ { "type": "MeshRenderer", "mesh": "plane", "texture": "asphalt.png",
            "tiling": 10 } ] },
        { "name": "Slab", "components": [ { "type": "MeshRenderer", "sharedMaterial": "#mat" } ] } ] })";
    LoadResult t = loadSceneText(textured, "yard.json");
    ASSERT_TRUE(t.ok()) << (t.errors.empty() ? "" : t.errors[0].format());
    t.scene->start();
    const auto* ground = t.scene->find("Ground")->getComponent<MeshRenderer>();
    EXPECT_EQ(ground->texture(), "asphalt.png");
    EXPECT_EQ(ground->tiling(), 10);
    // Slab names no texture or tiling of its own, so both values must come through "#mat".
    const auto* slab = t.scene->find("Slab")->getComponent<MeshRenderer>();
    EXPECT_EQ(slab->texture(), "concrete");
    EXPECT_EQ(slab->tiling(), 5);
    const char* lineTexture = R"({ "name": "l", "objects": [
        { "name": "Cable", "components": [ { "type": "LineRenderer", "texture": "asphalt" } ] } ] })";
    // The unsupported key fails the whole load; it is not skipped with a warning.
    EXPECT_FALSE(loadSceneText(lineTexture, "l.json").ok());

    const char* bad = R"({ "name": "marker", "objects": [
        { "name": "Lamp", "components": [ { "type": "Light" } ] },
        { "name": "Marker", "components": [ { "type": "RendererArrayProbe", "rend": ["Lamp"] } ] } ] })";
    // Lamp exists, but carries only a Light. The reference must fail for its type, with an error
    // that says so, and not end up as an empty entry.
    LoadResult b = loadSceneText(bad, "bad.json");
    ASSERT_FALSE(b.ok());
    EXPECT_THAT(b.errors[0].format(), HasSubstr("has no Renderer"));
}

TEST(MeshShapes, NamesPickABuiltInShapeOrASafeFile) {
    struct Case {
        const char* mesh;
        MeshShape shape;
    };
    // A file name may hold folders and spaces, but a parent step, a leading slash or a backslash
    // makes it None, the same as an unknown word.
    const Case cases[] = {
        {"box", MeshShape::Box},
        {"cylinder", MeshShape::Cylinder},
        {"sphere", MeshShape::Sphere},
        {"capsule", MeshShape::Capsule},
        {"plane", MeshShape::Plane},
        {"cone", MeshShape::Cone},
        {"machines/crane boom.obj", MeshShape::File},
        {"", MeshShape::None},
        {"bxo", MeshShape::None}, // a misspelt shape, not a file
        {"Box", MeshShape::None}, // names are case-sensitive like every level name
        {"../outside.obj", MeshShape::None},
        {"/abs/crane.obj", MeshShape::None},
        {"models\\crane.obj", MeshShape::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(meshShapeOf(c.mesh), c.shape) << '"' << c.mesh << '"';

    Scene scene("m");
    scene.start();
    LogCapture log;
    // The setter reports the bad name together with the object's name, so the typo can be found in
    // the level.
    scene.createObject("Typo")->addComponent<MeshRenderer>()->setMesh("bxo");
    EXPECT_EQ(log.count("Typo: mesh \"bxo\" is neither"), 1);
}

// Gives each test a started scene with one line that has no points set. The scene owns the
// renderer; the pointer is only a shortcut to it.
struct LineTest : ::testing::Test {
    Scene scene{"lines"};
    LineRenderer* line = nullptr;
    void SetUp() override {
        scene.start();
        line = scene.createObject("Cable")->addComponent<LineRenderer>();
    }
};

TEST_F(LineTest, CablesTakeTwoWorldPointsEachFrame) {
    const Vector3 a{1, 8, 2}, b{1, 3, 2.5f};
    line->setPositionCount(2);
    line->setPosition(0, a);
    line->setPosition(1, b);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->worldPosition(0), a);
    EXPECT_EQ(line->worldPosition(1), b);
    // Moving the line's own object does not move world-space points.
    line->transform().setPosition({10, 0, 0});
    EXPECT_EQ(line->worldPosition(1), b);

    line->setWidth(0.02f);
    line->setWidthMultiplier(0.017f);
    // The two widths multiply: 0.02 × 0.017 is 0.00034 m.
    EXPECT_FLOAT_EQ(line->drawnWidth(), 0.02f * 0.017f);
}

TEST_F(LineTest, LocalPointsFollowTheTransform) {
    line->setUseWorldSpace(false);
    line->transform().setPosition({1, 2, 3});
    // A quarter turn about y takes the local point (0, 0, 1) to (1, 0, 0); adding the position (1,
    // 2, 3) gives (2, 2, 3).
    line->transform().setEulerAngles({0, 90, 0});
    line->setPositions(std::array<Vector3, 1>{Vector3{0, 0, 1}});
    const Vector3 w = line->worldPosition(0);
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, 3, 1e-5);
}

TEST_F(LineTest, SlingsSetEightPointsAtOnce) {
    std::array<Vector3, 8> pts{};
    // Even points sit together at (0, 5, 0) and odd ones fan out to (i, 0, 1), so the line runs
    // back to the top between the legs. Point 7 is therefore (7, 0, 1).
    for (int i = 0; i < 8; ++i)
        pts[static_cast<std::size_t>(i)] = i % 2 == 0 ? Vector3{0, 5, 0} : Vector3{float(i), 0, 1};
    line->setPositions(pts);
    EXPECT_EQ(line->positionCount(), 8);
    EXPECT_EQ(line->position(7), (Vector3{7, 0, 1}));
    line->setPositionCount(2); // shrinking keeps the first points
    EXPECT_EQ(line->position(1), (Vector3{1, 0, 1}));
    line->setPositionCount(3); // growing adds points at the origin
    // Point 2 was (0, 5, 0) before the line shrank to two; a zero here shows that growing does not
    // bring the old value back.
    EXPECT_EQ(line->position(2), Vector3{});
}

TEST_F(LineTest, BadPointsAreIgnoredAndReportedOnce) {
    line->setPositionCount(2);
    const Vector3 nan{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    LogCapture log;
    // The same bad calls come three times, as from a script that repeats them each frame, yet each
    // kind of message may appear in the log only once.
    for (int frame = 0; frame < 3; ++frame) {
        // With two points the valid indices are 0 and 1, so 2 is the first one past the end.
        line->setPosition(2, {1, 1, 1});
        line->setPosition(-1, {1, 1, 1});
        line->setPosition(0, nan);
        line->setPositions(std::array<Vector3, 2>{Vector3{}, nan});
    }
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->position(0), Vector3{});
    EXPECT_EQ(log.count("outside the 2 points"), 1);
    // Covers setPosition and setPositions together: the two share one report for non-finite
    // points.
    EXPECT_EQ(log.count("non-finite point refused"), 1);

    // Counts out of range are clamped, not refused: negative gives an empty line, too many gives
    // kMaxPoints.
    line->setPositionCount(-4);
    EXPECT_EQ(line->positionCount(), 0);
    line->setPositionCount(LineRenderer::kMaxPoints + 100);
    EXPECT_EQ(line->positionCount(), LineRenderer::kMaxPoints);
    // A negative width is ignored, which leaves the default 0.1.
    line->setWidth(-1);
    EXPECT_FLOAT_EQ(line->width(), 0.1f);
}

} // namespace
