#pragma once
// The allocation counter of the alloc tests: the global operator new hook that feeds it is
// defined once, in test_steady_state_alloc.cpp.

namespace sw::test {

/// Counts the global allocations made between construction and count().
class AllocationWindow {
  public:
    AllocationWindow();
    ~AllocationWindow();
    AllocationWindow(const AllocationWindow&) = delete;
    AllocationWindow& operator=(const AllocationWindow&) = delete;
    /// Stops counting and returns the allocations seen.
    long count();
};

/// The allocations made while `step` runs `frames` times.
template <class F> long allocationsOver(int frames, F&& step) {
    AllocationWindow window;
    for (int i = 0; i < frames; ++i)
        step();
    return window.count();
}

} // namespace sw::test
