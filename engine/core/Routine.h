#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sw {

/// A timed sequence: a coroutine that waits one frame (`co_await nextFrame()`) or some
/// seconds of scaled time (`co_await seconds(s)`). Calling a routine function runs it at
/// once up to its first wait; hand the result to Component::startRoutine so the engine
/// resumes it once a frame. Pass state as parameters: capturing lambdas dangle.
class Routine {
public:
    struct promise_type {
        double resumeAt = 0;         ///< scaled time at which a seconds() wait ends
        std::uint64_t waitFrame = 0; ///< frame in which the routine last suspended
        bool stopRequested = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        /// Coroutine frames come from a size-bucketed pool: starting routines in steady
        /// state does not touch the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool done() const { return !h_ || h_.done(); }
    /// Gives up ownership of the coroutine frame.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

/// Waits until the next frame's routine pass.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
/// Waits `s` seconds of scaled time (forever while the time scale is 0).
struct SecondsAwaiter {
    double s;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline NextFrameAwaiter nextFrame() { return {}; }
inline SecondsAwaiter seconds(double s) { return {s}; }

/// True when a suspended routine may resume now: a later frame than its suspension and,
/// for a seconds() wait, the scaled clock has reached its end.
bool routineReady(const Routine::promise_type& p);

} // namespace sw
