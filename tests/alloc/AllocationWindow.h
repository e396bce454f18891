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

} // namespace sw::test
