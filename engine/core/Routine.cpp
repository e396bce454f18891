/*
 * Supplies pooled memory for coroutine frames, the owning handle's cleanup and the timing of
 * waits. An awaiter records the frame and deadline in the promise, and routineReady later compares
 * them with Time. The free lists are shared and unlocked, so frames must be created and destroyed
 * on one thread.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <exception>
#include <new>

namespace sw {
namespace {
// Free lists per 64-byte size class up to 4 KiB; bigger frames use the heap directly.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 64;
struct FreeNode {
    FreeNode* next;
};
FreeNode* freeLists[kClasses] = {};
} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to a class: 100 bytes gives 2, a 128-byte block, while 4033 gives 64 and goes to
    // the heap. operator delete must compute the same class.
    std::size_t c = (size + kClass - 1) / kClass;
    if (c >= kClasses) return ::operator new(size);
    if (FreeNode* n = freeLists[c]) {
        freeLists[c] = n->next;
        return n;
    }
    return ::operator new(c * kClass);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = freeLists[c];
    freeLists[c] = n;
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine stopped by an exception");
    }
    stopRequested = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        // Emptying the source keeps its destructor from destroying the same frame again.
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitFrame = Time::frameCount();
    // Clears any deadline left by an earlier seconds() wait.
    h.promise().resumeAt = 0;
}

void SecondsAwaiter::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitFrame = Time::frameCount();
    h.promise().resumeAt = Time::time() + s;
}

bool routineReady(const Routine::promise_type& p) {
    // The strict comparison makes even seconds(0) wait for a later frame.
    return Time::frameCount() > p.waitFrame && Time::time() >= p.resumeAt;
}

} // namespace sw
