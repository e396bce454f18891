/*
 * Draws integers from one process-wide Mersenne Twister, seeded from the steady clock on first
 * use; seed() restarts it from a chosen state.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <random>

namespace sw {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g;
}
} // namespace

void Random::seed(std::uint64_t s) {
    generator().seed(s);
}

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // 64-bit span: the widest int range still fits.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hiExclusive) - lo);
    // The distribution includes both bounds, hence span - 1: range(3, 6) gives 3, 4 or 5.
    std::uniform_int_distribution<std::uint64_t> pick(0, span - 1);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(pick(generator())));
}

} // namespace sw
