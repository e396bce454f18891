#pragma once
// Shared by the benchmark programs: they print ratios measured in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace sw::bench {

/// Console output as usual, plus the fastest CPU and wall time per iteration of each
/// benchmark (the minimum over repetitions is the least disturbed by other load on the machine).
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> best;
    std::map<std::string, double> bestReal;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
            const double perIter = r.cpu_accumulated_time / static_cast<double>(r.iterations);
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            auto [it, fresh] = best.try_emplace(name, perIter);
            if (!fresh) it->second = std::min(it->second, perIter);
            const double realPerIter = r.real_accumulated_time / static_cast<double>(r.iterations);
            auto [rit, rfresh] = bestReal.try_emplace(name, realPerIter);
            if (!rfresh) rit->second = std::min(rit->second, realPerIter);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /// Best seconds per iteration of a benchmark ("BM_Name" or "BM_Name/ARGS"), NaN when it did not run.
    double seconds(const std::string& name) const {
        auto it = best.find(name);
        return it == best.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }
    /// As seconds(), wall-clock time (what a player waits for).
    double realSeconds(const std::string& name) const {
        auto it = bestReal.find(name);
        return it == bestReal.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }
};

/// Runs every benchmark named on the command line into `collector`; false (after printing
/// why) when the command line holds arguments Google Benchmark does not know.
inline bool run(int& argc, char** argv, Collector& collector) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return true;
}

} // namespace sw::bench
