// Steady-state frames must not touch the heap: every global allocation form is counted
// while a window is open, and a warmed-up scene runs its frames inside that window.
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "tests/alloc/AllocationWindow.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

// Replaces the global operator new and delete forms so that allocations are counted while a window
// is open, then uses this on the counter itself and on warmed-up scenes. AllocationWindow has no
// state of its own: it switches the two globals here, so only one window can be open at a time and
// opening another restarts the count. Allocations from any thread are included, but direct malloc
// calls are not. The scene tests warm up first, record baselines, count 100 frames and then check
// that those frames did real work.
std::atomic<long> g_allocations{0};
// Both atomics are constant-initialised, so they are ready even for allocations made by other
// static initialisers.
std::atomic<bool> g_counting{false};

// A zero-size request becomes one byte, because malloc(0) may return null and that would look like
// a failure.
void* countedAlloc(std::size_t size) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

void* countedAlignedAlloc(std::size_t size, std::align_val_t align) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    // posix_memalign rejects alignments smaller than a pointer. With 8-byte pointers, a request
    // for 4 is raised to 8, while 64 is kept.
    const std::size_t a =
        static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(align);
    // The function reports failure through its return value; null is passed on so that the caller
    // decides whether to throw.
    if (posix_memalign(&p, a, size == 0 ? 1 : size) != 0) return nullptr;
    return p;
}

// Used by the throwing forms only; the nothrow forms hand the null to their caller.
void* orThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

sw::test::AllocationWindow::AllocationWindow() {
    // Zeroed before counting starts, so no allocation can be added and then wiped.
    g_allocations = 0;
    g_counting = true;
}
sw::test::AllocationWindow::~AllocationWindow() {
    // Ends counting when a test leaves the scope early, for instance through a failed ASSERT;
    // after count() it changes nothing.
    g_counting = false;
}
long sw::test::AllocationWindow::count() {
    // Closes the window before reading, so whatever the assertion macros allocate afterwards is
    // not included. A window cannot be resumed: later calls return the same number.
    g_counting = false;
    return g_allocations.load();
}

// clang-format off
void* operator new(std::size_t n) { return orThrow(countedAlloc(n)); }
void* operator new[](std::size_t n) { return orThrow(countedAlloc(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new(std::size_t n, std::align_val_t a) { return orThrow(countedAlignedAlloc(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return orThrow(countedAlignedAlloc(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAlignedAlloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return countedAlignedAlloc(n, a); }

// Every delete form ends in free(), which accepts memory from both malloc and posix_memalign, so
// size and alignment can be ignored. Releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
// clang-format on

using namespace sw;
using sw::test::AllocationWindow;
using sw::test::HookProbe;
using sw::test::TestMover;

namespace {

// Keeps results alive so the optimiser cannot drop an allocation it sees is unused.
void* volatile g_sink = nullptr;
template <class T> T* keep(T* p) {
    g_sink = p;
    return p;
}

// An alignment of 64 is above the usual default for operator new, which makes the compiler choose
// the align_val_t overloads.
struct alignas(64) OverAligned {
    char bytes[64];
};

TEST(AllocationCounter, SeesEveryAllocationFormOnlyWhileOpen) {
    struct Case {
        const char* form;
        std::function<void()> allocate;
    };
    // Each entry allocates exactly once. The table is built before any window opens, so the
    // std::function objects do not disturb the counts.
    const Case cases[] = {
        {"new", [] { delete keep(new int(1)); }},
        {"new[]", [] { delete[] keep(new int[3]); }},
        {"nothrow new", [] { delete keep(new (std::nothrow) int(1)); }},
        {"nothrow new[]", [] { delete[] keep(new (std::nothrow) int[3]); }},
        {"aligned new", [] { delete keep(new OverAligned); }},
        {"aligned new[]", [] { delete[] keep(new OverAligned[2]); }},
        {"aligned nothrow new", [] { delete keep(new (std::nothrow) OverAligned); }},
        {"aligned nothrow new[]", [] { delete[] keep(new (std::nothrow) OverAligned[2]); }},
    };
    for (const Case& c : cases) {
        AllocationWindow w;
        c.allocate();
        EXPECT_EQ(w.count(), 1) << c.form;
        c.allocate(); // window closed: not counted
        // Reads the counter directly, showing that the second call left it at 1.
        EXPECT_EQ(g_allocations.load(), 1) << c.form;
    }
}

/// Every frame pings a probe's object by message and reads keys and axes.
class Pinger : public Component {
    SW_COMPONENT(Pinger)
  public:
    Ref<SceneObject> target;
    int keyFrames = 0;
    float horizontalSum = 0, mouseSum = 0;

    void onFrame() override {
        // Without a target the message is skipped, but the input is still read.
        if (target) sendMessage(*target, "Ping", Value(1));
        if (Input::getKey(Key::D)) ++keyFrames;
        horizontalSum += Input::getAxis("Horizontal");
        mouseSum += Input::getAxis("Mouse X");
    }
};
void Pinger::describe(TypeBuilder<Pinger>& t) {
    t.field("target", &Pinger::target);
}
SW_REGISTER_COMPONENT(Pinger)

/// Starts a short child routine from a long-running one, every frame.
class Spawner : public Component {
    SW_COMPONENT(Spawner)
  public:
    int childrenDone = 0;

    void begin() { startRoutine("parent", parent()); }

  private:
    // Suspends once, so it finishes one frame after it was started.
    Routine child() {
        co_await nextFrame();
        ++childrenDone;
    }
    // Never ends. By default a coroutine frame comes from operator new, so starting a child every
    // frame would show in the count unless that memory is reused.
    Routine parent() {
        for (;;) {
            startRoutine("child", child());
            co_await nextFrame();
        }
    }
};
void Spawner::describe(TypeBuilder<Spawner>& t) {
    t.state("childrenDone", &Spawner::childrenDone);
}
SW_REGISTER_COMPONENT(Spawner)

constexpr int kWarmUpFrames = 20;
constexpr int kCountedFrames = 100;

struct SteadyState : ::testing::Test {
    // Each test gets a new fixture, and so its own engine and a frame number starting at 0.
    Engine engine;
    int frameNo = 0;

    /// One frame with fresh input: D held on alternate frames, the mouse always moving.
    void step() {
        Input::setKey(Key::D, frameNo % 2 == 0);
        Input::addMouseDelta(1.5f, -0.5f);
        ++frameNo;
        engine.frame(1 / 60.f);
    }
    // The window opens after warm-up and covers the input calls as well as the frames.
    long countFrames(int n) {
        AllocationWindow w;
        for (int i = 0; i < n; ++i)
            step();
        return w.count();
    }
};

TEST_F(SteadyState, BusySceneFramesAllocateNothing) {
    Scene& scene = engine.scene();
    SceneObject* lamp = scene.createObject("Lamp");
    lamp->addComponent<HookProbe>();
    std::vector<TestMover*> movers;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = scene.createObject("Obj" + std::to_string(i));
        o->addComponent<HookProbe>();
        auto* m = o->addComponent<TestMover>();
        m->key = Key::D;
        movers.push_back(m);
    }
    TestMover* blinker = movers.front();
    blinker->lamp = lamp;
    blinker->blinkSeconds = 0.05f;
    // Large enough that the routine cannot run out of blinks during the test.
    blinker->blinkTimes = 1'000'000;
    blinker->blink();
    SceneObject* target = scene.find("Obj7");
    auto* pinger = scene.createObject("Pinger")->addComponent<Pinger>();
    pinger->target = target;

    for (int i = 0; i < kWarmUpFrames; ++i)
        step();
    auto* probe = target->getComponent<HookProbe>();
    const int pingsBefore = probe->pings;
    // Baselines are taken after warm-up, so the later differences cover the counted frames only.
    const int blinksBefore = blinker->blinks;
    const int keyFramesBefore = pinger->keyFrames;
    const float zBefore = movers.back()->transform().position().z;

    EXPECT_EQ(countFrames(kCountedFrames), 0);

    // The counted frames did the work they were meant to exercise.
    EXPECT_EQ(probe->pings - pingsBefore, kCountedFrames);
    // A 0.05 s interval is three frames, giving about 33 in 100 frames; 20 leaves slack for
    // timing.
    EXPECT_GE(blinker->blinks - blinksBefore, 20);
    // The blink routine must still be running, and only once.
    EXPECT_EQ(blinker->routineCount("blink"), 1);
    // D is down on even frames, so frames 20 to 119 contain 50 of them.
    EXPECT_EQ(pinger->keyFrames - keyFramesBefore, kCountedFrames / 2);
    EXPECT_NE(pinger->horizontalSum, 0.0f);
    EXPECT_GT(pinger->mouseSum, 0.0f);
    EXPECT_GT(movers.back()->transform().position().z, zBefore);
}

TEST_F(SteadyState, StartingARoutineEveryFrameAllocatesNothing) {
    auto* spawner = engine.scene().createObject("Spawner")->addComponent<Spawner>();
    spawner->begin();
    for (int i = 0; i < kWarmUpFrames; ++i)
        step();
    const int doneBefore = spawner->childrenDone;

    EXPECT_EQ(countFrames(kCountedFrames), 0);

    // In each counted frame one child starts and the one from the frame before finishes, so the
    // two stay in balance.
    EXPECT_EQ(spawner->childrenDone - doneBefore, kCountedFrames);
    EXPECT_EQ(spawner->routineCount("parent"), 1);
}

} // namespace
