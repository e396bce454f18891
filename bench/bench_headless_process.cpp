// The scripted crane minute through the real executable, whole process: start-up, level
// load, 3,600 frames at 1/60 s and exit, as `siteworks --headless` runs it. Once with sound
// (the default output: the silent loopback device on a machine without a sound card) and
// once with --no-audio, alternating, best of several runs each. Prints CSV rows.
// bench_headless_process [SITEWORKS] [RUNS]; run from the repository root. The executable
// defaults to the one beside this program's folder (build/release/siteworks).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kLevel = "levels/crane_yard.json";
constexpr const char* kScript = "bench/scripts/crane_minute.sw";
constexpr double kSimSeconds = 60.0;

struct RunTime {
    double wall = 0, cpu = 0;
    bool ok = false;
};

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

/// One run of the executable, its output sent to /dev/null; ok when it exited 0.
RunTime runOnce(const std::string& exe, bool sound) {
    std::vector<std::string> args = {exe, "--headless", "--scene", kLevel, "--script", kScript};
    if (!sound) args.emplace_back("--no-audio");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    RunTime r;
    const double cpu0 = childCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu = childCpuSeconds() - cpu0;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::string exe;
    int runs = 7;
    if (argc > 1) exe = argv[1];
    if (argc > 2) runs = std::clamp(std::atoi(argv[2]), 1, 100);
    if (exe.empty()) {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        exe = (self.parent_path().parent_path() / "siteworks").string();
    }
    if (!fs::exists(exe) || !fs::exists(kLevel) || !fs::exists(kScript)) {
        std::fprintf(stderr, "bench_headless_process: needs %s, %s and %s (run from the repository root)\n",
                     exe.c_str(), kLevel, kScript);
        return 1;
    }
    RunTime best[2];
    for (RunTime& b : best)
        b.wall = b.cpu = 1e30;
    for (int i = 0; i < runs; ++i)
        for (int sound = 1; sound >= 0; --sound) {
            const RunTime r = runOnce(exe, sound == 1);
            if (!r.ok) {
                std::fprintf(stderr, "bench_headless_process: %s %s failed\n", exe.c_str(), sound ? "" : "--no-audio");
                return 1;
            }
            best[sound].wall = std::min(best[sound].wall, r.wall);
            best[sound].cpu = std::min(best[sound].cpu, r.cpu);
        }
    std::printf("name,runs,sim_seconds,wall_s,cpu_s,sim_s_per_wall_s,sim_s_per_cpu_s\n");
    for (int sound = 1; sound >= 0; --sound)
        std::printf("%s,%d,%.0f,%.4f,%.4f,%.1f,%.1f\n", sound ? "process_minute_sound" : "process_minute_no_audio",
                    runs, kSimSeconds, best[sound].wall, best[sound].cpu, kSimSeconds / best[sound].wall,
                    kSimSeconds / best[sound].cpu);
    std::printf("name,sound_over_no_audio\nprocess_sound_cost,%.3f\n", best[1].wall / best[0].wall);
    return 0;
}
