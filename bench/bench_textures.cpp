// The cost of textured surfaces: the same yard of 500 primitives under one shadow-casting
// sun drawn at 1280×720 through the offscreen context (llvmpipe here), once in plain
// colours and once with every object textured from the seven generated textures. Prints
// the draw calls of each and the textured frame time over the plain one, measured in one run.
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/services/AppConfig.h"

#include "bench/BenchOffscreen.h"
#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace sw;

namespace {

constexpr int kObjects = 500;
constexpr int kMaterials = 10;
const char* const kShapes[] = {"box", "sphere", "cylinder", "capsule", "cone"};
const char* const kTextures[] = {"asphalt",      "concrete",         "gravel", "hazard_stripes",
                                 "crate_planks", "corrugated_metal", "grass"};

struct Yard {
    Scene scene{"yard"};
    int drawCalls = 0;

    explicit Yard(bool textured) {
        scene.start();
        auto* cam = scene.createObject("Camera")->addComponent<Camera>();
        cam->object().transform().setPosition({0, 18, -30});
        cam->object().transform().setEulerAngles({30, 0, 0});
        auto* sun = scene.createObject("Sun")->addComponent<Light>();
        sun->setKind(LightKind::Directional);
        sun->setShadows(LightShadows::Soft);
        sun->object().transform().setEulerAngles({50, 30, 0});
        SceneObject* ground = scene.createObject("Ground");
        ground->transform().setLocalScale({6, 1, 6});
        auto* g = ground->addComponent<MeshRenderer>();
        g->setMesh("plane");
        if (textured) {
            g->setTexture("asphalt");
            g->setTiling(30);
        }
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = scene.createObject("Obj" + std::to_string(i));
            o->transform().setPosition(
                {static_cast<float>(i % 25) * 2 - 24, 0.5f, static_cast<float>(i / 25) * 2 - 10});
            auto* m = o->addComponent<MeshRenderer>();
            m->setMesh(kShapes[i % 5]);
            const float k = static_cast<float>(i % kMaterials) / kMaterials;
            m->setColor({k, 1 - k, 0.4f, 1});
            if (textured) m->setTexture(kTextures[i % 7]);
        }
    }
};

SceneRenderer* g_renderer = nullptr;
Yard* g_plain = nullptr;
Yard* g_textured = nullptr;

void drawYard(benchmark::State& state, Yard& yard) {
    for (auto _ : state) {
        g_renderer->render(yard.scene);
        // Wait for the rasteriser, so the time holds the whole drawing cost.
        g_renderer->finish();
    }
    yard.drawCalls = g_renderer->drawCalls();
}

void BM_PlainYard(benchmark::State& state) {
    drawYard(state, *g_plain);
}
BENCHMARK(BM_PlainYard)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void BM_TexturedYard(benchmark::State& state) {
    drawYard(state, *g_textured);
}
BENCHMARK(BM_TexturedYard)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    // The settings' shadowed level with multisampling off, as the render benchmark uses.
    AppConfig config = AppConfig::defaults();
    config.qualityLevels = {{"bench", {2048, 0, 600}}};
    config.defaultQuality = 0;
    std::unique_ptr<sw::bench::Offscreen> off = sw::bench::openOffscreen("bench_textures", config, 1280, 720);
    if (!off) return 1;
    SceneRenderer& renderer = *off->renderer;
    g_renderer = &renderer;
    Yard plain(false), textured(true);
    g_plain = &plain;
    g_textured = &textured;
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;
    const double p = collector.realSeconds("BM_PlainYard"), t = collector.realSeconds("BM_TexturedYard");
    std::printf("name,plain_ms,textured_ms,textured_over_plain,plain_draw_calls,textured_draw_calls,textures\n");
    std::printf("yard_500,%.2f,%.2f,%.2f,%d,%d,%d\n", p * 1e3, t * 1e3, t / p, plain.drawCalls, textured.drawCalls, 7);
    return 0;
}
