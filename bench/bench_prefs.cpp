// Preferences: 10,000 get/set pairs against a plain std::unordered_map, and one save that
// writes 10,000 changed keys in one transaction against saves of a single key. Prints CSV
// rows; the ratios are what to compare.
#include "engine/store/Prefs.h"

#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

using namespace sw;

namespace {

constexpr int kKeys = 10000;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    keys.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i)
        keys.push_back("key" + std::to_string(i));
    return keys;
}
// The list is built once, on the first call, and lives until the program ends, so the references
// the benchmarks hold stay valid and later calls build no strings.
const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = makeKeys();
    return k;
}

void BM_PrefsGetSet(benchmark::State& state) {
    const auto& ks = keys();
    // Writes each key once before the timed loop, so the loop measures overwriting and reading
    // rather than first insertion. The map benchmark below fills its keys the same way to keep the
    // ratio fair.
    for (const auto& k : ks)
        Prefs::setInt(k, 0);
    int round = 0;
    for (auto _ : state) {
        ++round;
        long sum = 0;
        for (int i = 0; i < kKeys; ++i) {
            // Adding the round shifts each value by one per iteration: ks[5] gets 6 in round 1 and
            // 7 in round 2, so a set never repeats the value of the round before.
            Prefs::setInt(ks[i], i + round);
            sum += Prefs::getInt(ks[i]);
        }
        // Without a use of the sum, the optimiser could drop the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_PrefsGetSet);

void BM_UnorderedMapGetSet(benchmark::State& state) {
    const auto& ks = keys();
    std::unordered_map<std::string, int> map;
    for (const auto& k : ks)
        map[k] = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        long sum = 0;
        for (int i = 0; i < kKeys; ++i) {
            map[ks[i]] = i + round;
            // The line above has just stored this key, so find() can't return end() and the result
            // needs no check.
            sum += map.find(ks[i])->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMapGetSet);

void BM_SaveBatch(benchmark::State& state) {
    const auto& ks = keys();
    int round = 0;
    for (auto _ : state) {
        // Changing the 10,000 values stays off the clock; only the save is timed.
        state.PauseTiming();
        ++round;
        for (int i = 0; i < kKeys; ++i)
            Prefs::setInt(ks[i], i + round);
        state.ResumeTiming();
        if (!Prefs::save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveBatch)->Unit(benchmark::kMillisecond);

void BM_SaveOneKey(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        // Here the set is timed together with the save. It is one call against a whole save, and a
        // new value each iteration gives every save something to write.
        Prefs::setInt("sayi", ++round);
        if (!Prefs::save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveOneKey)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!Prefs::openTemporary()) {
        std::fprintf(stderr, "bench_prefs: no store file to write to\n");
        return 1;
    }
    sw::bench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    Prefs::close();

    // One iteration covers kKeys pairs, so the time is divided by them: 0.001 s per iteration
    // gives 0.001 * 1e9 / 10000 = 100 ns a pair.
    const double prefsNs = collector.seconds("BM_PrefsGetSet") * 1e9 / kKeys;
    const double mapNs = collector.seconds("BM_UnorderedMapGetSet") * 1e9 / kKeys;
    const double batchMs = collector.seconds("BM_SaveBatch") * 1e3;
    // The batch time again, spread over its keys: 20 ms gives 2 us a key. If a single-key save
    // took 50 us, the last column would read 25.
    const double perKeyUs = collector.seconds("BM_SaveBatch") * 1e6 / kKeys;
    const double oneUs = collector.seconds("BM_SaveOneKey") * 1e6;
    std::printf("name,per_pair_ns_prefs,per_pair_ns_map,ratio\n");
    std::printf("prefs_get_set,%.2f,%.2f,%.2f\n", prefsNs, mapNs, prefsNs / mapNs);
    std::printf("name,save_10000_keys_ms,per_key_us_batched,save_one_key_us,one_key_save_over_batched_key\n");
    std::printf("prefs_save,%.2f,%.3f,%.1f,%.1f\n", batchMs, perKeyUs, oneUs, oneUs / perKeyUs);
    return 0;
}
