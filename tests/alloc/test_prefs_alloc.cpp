// The cargo counters read their shared count every frame and save it on each delivery:
// reading, rewriting and saving keys that already exist must not touch the heap.
#include "engine/store/Prefs.h"
#include "tests/alloc/AllocationWindow.h"

#include <gtest/gtest.h>

namespace {

using sw::Prefs;

long allocationsOfRounds(int rounds, bool save) {
    long sum = 0;
    sw::test::AllocationWindow window;
    for (int i = 0; i < rounds; ++i) {
        Prefs::setInt("sayi", i);
        // Keys past the short-string buffer, so a lookup through a temporary string shows.
        sum += Prefs::getInt("sayi") + Prefs::getInt("a key that was never written", 1);
        sum += Prefs::hasKey("GameMode of the last menu visit") ? 1 : 0;
        if (save && !Prefs::save()) return -1;
    }
    const long n = window.count();
    return sum > 0 ? n : -1;
}

TEST(PrefsAlloc, SteadyReadsWritesAndSavesAllocateNothing) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "file" : "memory");
        if (persistent)
            ASSERT_TRUE(Prefs::openTemporary());
        else
            Prefs::close();
        Prefs::setString("GameMode of the last menu visit", "TimeMode");
        // Warm-up: the first write of a key and the first save size what they keep.
        ASSERT_GE(allocationsOfRounds(2, persistent), 0);
        EXPECT_EQ(allocationsOfRounds(200, persistent), 0);
        Prefs::close();
    }
}

} // namespace
