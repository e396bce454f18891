// Cost of the orbit cameras' late step (mouse-look, pose, zoom, pause key) and of the
// hinged-part easing, each against an empty late hook on as many objects. Prints CSV rows;
// the ratios are what to compare.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/cameras/CamCabine.h"
#include "game/cameras/CameraOrbitCar.h"
#include "game/cameras/CameraOrbitEx.h"
#include "game/carrier/Cabin.h"
#include "game/carrier/KeyController.h"
#include "game/carrier/Trailer2.h"

#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace sw;

namespace {

/// A late hook that does nothing, so only the dispatch is measured.
class EmptyLateHook : public Component {
    SW_COMPONENT(EmptyLateHook)
  public:
    void onLateFrame() override;
};
void EmptyLateHook::describe(TypeBuilder<EmptyLateHook>&) {}
// Kept out of line, with a memory clobber as its body, so the compiler can't drop the call whose
// cost is the baseline.
[[gnu::noinline]] void EmptyLateHook::onLateFrame() {
    benchmark::ClobberMemory();
}
SW_REGISTER_COMPONENT(EmptyLateHook)

constexpr int kPerType = 100;
// Each fill adds three components per row, 300 in all: three empty hooks, three cameras, or one
// cab and two trailers. A change to one fill must keep this count, or the ratios stop comparing
// like with like.
constexpr int kHooks = 3 * kPerType;

enum class Fill { Empty, Cameras, Hinges };

// Builds the scene for one fill. The key controller and the target object exist in every fill, the
// empty one too, so their cost is in the baseline as well and doesn't count against the cameras or
// hinges alone.
struct World {
    Engine engine;
    explicit World(Fill fill) {
        Scene& s = engine.scene();
        auto* keys = s.createObject("Keys")->addComponent<KeyController>();
        keys->cameraOnMouse = Key::P;
        keys->openTrailer = Key::O;
        SceneObject* target = s.createObject("Target");
        for (int i = 0; i < kPerType; ++i) {
            const std::string n = std::to_string(i);
            if (fill == Fill::Empty) {
                for (int j = 0; j < 3; ++j)
                    s.createObject("E" + n + "_" + std::to_string(j))->addComponent<EmptyLateHook>();
            } else if (fill == Fill::Cameras) {
                auto* a = s.createObject("Orbit" + n)->addComponent<CameraOrbitCar>();
                a->keyControllerScript = keys;
                a->craneCam = target;
                auto* b = s.createObject("Cab" + n)->addComponent<CamCabine>();
                b->keyControllerScript = keys;
                b->cabina = target;
                s.createObject("Free" + n)->addComponent<CameraOrbitEx>()->target_Car = target;
            } else {
                // One cab (four parts) and two trailers (three covers each) per row: 10 parts.
                SceneObject* cabObject = s.createObject("Cab" + n);
                auto* cab = cabObject->addComponent<Cabin>();
                cab->Door_Left = s.createObject("DL", cabObject);
                cab->Door_Right = s.createObject("DR", cabObject);
                cab->Window_Left = s.createObject("WL", cabObject);
                cab->Window_Right = s.createObject("WR", cabObject);
                // All four parts share the key that also opens the trailers, so a single tap in
                // `runFrames` reaches every hinged part in the scene.
                cab->keyLeftDoor = cab->keyRightDoor = cab->keyLeftWindow = cab->keyRightWindow = Key::O;
                cab->angelFB_LeftDoor = cab->angelFB_RightDoor = cab->angelFB_LeftWindow = cab->angelFB_RightWindow =
                    60;
                for (int t = 0; t < 2; ++t) {
                    SceneObject* trailer = s.createObject("Trailer" + n + "_" + std::to_string(t));
                    auto* covers = trailer->addComponent<Trailer2>();
                    covers->keyControllerScript = keys;
                    covers->cover0 = s.createObject("L", trailer);
                    covers->cover1 = s.createObject("R", trailer);
                    covers->cover2 = s.createObject("B", trailer);
                    covers->angelFB_coverLeft = covers->angelFB_coverRight = covers->angelFB_coverBack = 80;
                }
            }
        }
        // The first frame runs untimed, so work done once at the start stays out of the
        // measurement.
        engine.frame(1 / 60.f);
    }
};

// Feeds the same input to each fill, so its cost is in both sides of a ratio. The mouse moves
// every frame, the wheel turns on frames 0, 30, 60 and so on, and O is tapped once per simulated
// second. The key bound to `cameraOnMouse` is never tapped here. Input goes in before the frame
// that is to see it.
void runFrames(benchmark::State& state, Fill fill) {
    World world(fill);
    int frame = 0;
    for (auto _ : state) {
        Input::addMouseDelta(0.3f, -0.2f, frame % 30 == 0 ? 1.0f : 0.0f);
        if (frame % 60 == 0) Input::tapKey(Key::O);
        ++frame;
        world.engine.frame(1 / 60.f);
    }
}

void BM_EmptyLateHooks(benchmark::State& state) {
    runFrames(state, Fill::Empty);
}
BENCHMARK(BM_EmptyLateHooks);

void BM_OrbitCameras(benchmark::State& state) {
    runFrames(state, Fill::Cameras);
}
BENCHMARK(BM_OrbitCameras);

// The 300 components here drive 1000 parts: 100 rows of four cab parts and six trailer covers.
void BM_HingedParts(benchmark::State& state) {
    runFrames(state, Fill::Hinges);
}
BENCHMARK(BM_HingedParts);

} // namespace

// Results are looked up by benchmark name, so renaming a function above means changing the string
// here too. The ratios divide whole frames, engine overhead included, not just the late hooks: 30
// us against an empty 10 us prints 3.00. Since the component counts match, this is also the ratio
// per component.
int main(int argc, char** argv) {
    sw::bench::Collector collector;
    if (!sw::bench::run(argc, argv, collector)) return 1;
    const double empty = collector.seconds("BM_EmptyLateHooks");
    const double cams = collector.seconds("BM_OrbitCameras");
    const double hinges = collector.seconds("BM_HingedParts");
    std::printf("name,frame_us,components,ratio_over_empty_hooks\n");
    std::printf("empty_late_hooks,%.2f,%d,1.00\n", empty * 1e6, kHooks);
    std::printf("orbit_cameras,%.2f,%d,%.2f\n", cams * 1e6, kHooks, cams / empty);
    std::printf("hinged_parts,%.2f,%d,%.2f\n", hinges * 1e6, kHooks, hinges / empty);
    return 0;
}
