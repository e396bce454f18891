#pragma once
// The game's one source of chance (cargo spawn points, template picks). Seeded from the clock
// at start so each play differs; tests and tools seed it to replay a run.
#include <cstdint>

namespace sw {

/// Process-wide pseudo-random numbers, main thread only.
class Random {
  public:
    /// Replays the same sequence for the same seed.
    static void seed(std::uint64_t s);
    /// A whole number drawn uniformly from [lo, hiExclusive); lo when the range is empty.
    static int range(int lo, int hiExclusive);
};

} // namespace sw
