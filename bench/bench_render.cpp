// A yard of 500 primitive objects (50 of them falling bodies) under one shadow-casting sun,
// drawn at 1280×720 through the offscreen context (llvmpipe here). Prints the frame time
// split, the renderer's share of the frame and the draw calls per frame.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"

#include "bench/BenchOffscreen.h"
#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace sw;
using sw::bench::threadCpuSeconds;

namespace {

constexpr int kObjects = 500;
constexpr int kBodies = 50;
constexpr int kMaterials = 10;
const char* const kShapes[] = {"box", "sphere", "cylinder", "capsule", "cone"};

// Holds the scene and the running totals that main() averages. The render callback captures this
// object's address, so a Yard must stay where it was built; copying or moving it would leave the
// callback pointing at the old one.
struct Yard {
    SceneRenderer* renderer;
    Engine engine;
    // Read by the render callback on every frame, so both benchmarks can share one scene and
    // differ only in whether it is drawn.
    bool drawing = true;
    // Accumulated over the measured frames.
    double input = 0, physics = 0, logic = 0, render = 0, renderCpu = 0;
    long frames = 0;
    double undrawn = 0; // frame time without the renderer, same scene
    long undrawnFrames = 0;
    int drawCalls = 0;

    explicit Yard(SceneRenderer& r) : renderer(&r) {
        PhysicsWorld::ensure();
        Scene& s = engine.scene();
        auto* cam = s.createObject("Camera")->addComponent<Camera>();
        cam->object().transform().setPosition({0, 18, -30});
        cam->object().transform().setEulerAngles({30, 0, 0});
        auto* sun = s.createObject("Sun")->addComponent<Light>();
        sun->setKind(LightKind::Directional);
        sun->setShadows(LightShadows::Soft);
        sun->object().transform().setEulerAngles({50, 30, 0});
        SceneObject* ground = s.createObject("Ground");
        ground->transform().setLocalScale({6, 1, 6});
        ground->addComponent<MeshRenderer>()->setMesh("plane");
        // The ground has a mesh but no collider, and this object a collider but no mesh. With its
        // centre at -0.5 and a height scale of 1, a unit box has its top at y = 0, level with the
        // plane.
        SceneObject* floor = s.createObject("Floor");
        floor->transform().setPosition({0, -0.5f, 0});
        floor->transform().setLocalScale({60, 1, 60});
        floor->addComponent<BoxCollider>();
        for (int i = 0; i < kObjects; ++i) {
            SceneObject* o = s.createObject("Obj" + std::to_string(i));
            const bool body = i < kBodies;
            // A grid of 25 columns and 20 rows, 2 apart; i / 25 must stay an integer division to
            // give the row. Object 137 is in column 12, row 5, so x = 0 and z = 0. Bodies start
            // between y = 3 and 7.9, each 0.1 above the last.
            o->transform().setPosition({static_cast<float>(i % 25) * 2 - 24, body ? 3.0f + i * 0.1f : 0.5f,
                                        static_cast<float>(i / 25) * 2 - 10});
            auto* m = o->addComponent<MeshRenderer>();
            m->setMesh(body ? "box" : kShapes[i % 5]);
            // Ten colours, repeating every ten objects: i = 137 gives k = 0.7. As ten is a
            // multiple of the five shapes, each unbodied shape comes in just two of them; cones,
            // for one, get k = 0.4 or 0.9.
            const float k = static_cast<float>(i % kMaterials) / kMaterials;
            m->setColor({k, 1 - k, 0.4f, 1});
            if (body) {
                o->addComponent<BoxCollider>();
                o->addComponent<RigidBody>();
            }
        }
        engine.setRenderer([this](Scene& scene) {
            if (!drawing) return;
            const double c0 = threadCpuSeconds();
            renderer->render(scene, engine.interpolationAlpha());
            // Read before finish(), so renderCpu holds only this thread's work in render() and
            // leaves out the wait for the rasteriser.
            renderCpu += threadCpuSeconds() - c0;
            // Wait for the rasteriser, so the frame time holds the whole drawing cost.
            renderer->finish();
            drawCalls = renderer->drawCalls();
        });
        // Runs one frame through the engine directly, not through frame() below, so first-frame
        // work stays out of the totals.
        engine.frame(1 / 60.f);
    }

    // Adds to totals that are never reset. The library may call a benchmark several times while it
    // settles on an iteration count, and those frames count too, which is why the sums are divided
    // by frames and not by the last run's iterations.
    void frame() {
        engine.frame(1 / 60.f);
        const FrameTimings& t = engine.timings();
        input += t.input;
        physics += t.physics;
        logic += t.logic;
        render += t.render;
        ++frames;
    }
};

// Benchmark functions receive only the state, so the yard reaches them through this pointer.
// main() must set it before running them.
Yard* g_yard = nullptr;

void BM_YardFrame(benchmark::State& state) {
    g_yard->drawing = true;
    for (auto _ : state)
        g_yard->frame();
}
BENCHMARK(BM_YardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YardFrameWithoutDrawing(benchmark::State& state) {
    g_yard->drawing = false;
    for (auto _ : state) {
        g_yard->engine.frame(1 / 60.f);
        const FrameTimings& t = g_yard->engine.timings();
        // The render part is included although the callback returns at once, so this total has the
        // same four parts as the drawn frame it is compared with.
        g_yard->undrawn += t.input + t.physics + t.logic + t.render;
        ++g_yard->undrawnFrames;
    }
    // Restores the flag so that later frames are drawn again.
    g_yard->drawing = true;
}
BENCHMARK(BM_YardFrameWithoutDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The settings' shadowed level with multisampling off: the figures are about the passes.
    AppConfig config = AppConfig::defaults();
    config.qualityLevels = {{"bench", {2048, 0, 600}}};
    // The list above now has a single entry, so 0 is its only valid index.
    config.defaultQuality = 0;
    std::unique_ptr<sw::bench::Offscreen> view = sw::bench::openOffscreen("bench_render", config, 1280, 720);
    if (!view) return 1;
    g_yard = new Yard(*view->renderer);
    sw::bench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    const Yard& y = *g_yard;
    // A benchmark filter can leave the drawn frames out; dividing by 1 then prints the times as 0.
    const double n = static_cast<double>(y.frames ? y.frames : 1);
    // The mean frame is the sum of the engine's own four timings, not the benchmark library's
    // figure. With 12 ms of rendering in a 15 ms frame, render_share prints 0.80.
    const double frame = (y.input + y.physics + y.logic + y.render) / n;
    std::printf("name,frame_ms,input_ms,physics_ms,logic_ms,render_ms,render_cpu_ms,render_share,render_cpu_share\n");
    std::printf("yard_500,%.2f,%.3f,%.3f,%.3f,%.2f,%.2f,%.2f,%.3f\n", frame * 1e3, y.input / n * 1e3,
                y.physics / n * 1e3, y.logic / n * 1e3, y.render / n * 1e3, y.renderCpu / n * 1e3, y.render / n / frame,
                y.renderCpu / n / frame);
    // One per shape in the main pass, once more per casting shape for the shadow map.
    std::printf("name,draw_calls,materials,shapes,shadow_passes\n");
    // Only the draw calls are measured. The other counts are fixed by the scene: ten object
    // colours plus the ground's material, and five shapes plus the plane. Change them along with
    // the yard.
    std::printf("yard_500,%d,%d,%d,1\n", y.drawCalls, kMaterials + 1, 6);
    const double undrawn = y.undrawn / static_cast<double>(y.undrawnFrames ? y.undrawnFrames : 1);
    std::printf("name,frame_ms_without_drawing,frame_over_undrawn_frame\n");
    std::printf("yard_500,%.3f,%.1f\n", undrawn * 1e3, frame / undrawn);
    // The yard keeps a plain pointer to the renderer that view provides, so it is deleted here,
    // before view goes out of scope.
    delete g_yard;
    return 0;
}
