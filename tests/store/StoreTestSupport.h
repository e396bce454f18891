#pragma once
// Helpers shared by the store tests: a fresh folder per test and child processes.
#include "engine/store/LevelProgress.h"
#include "engine/store/Prefs.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace sw::storetest {

namespace fs = std::filesystem;

/// A fresh folder per test, removed afterwards (permissions restored first).
class TempDir : public sw::test::TempDir {
  public:
    TempDir() : sw::test::TempDir("sw_store") {}
};

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Names in `dir` that start with `prefix`, sorted.
inline std::vector<std::string> namesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Exit status of a child that ran `body` (0 when it returned true; -1 when it did not exit).
/// The child never returns into the test framework.
inline int inChild(const std::function<bool()>& body, bool dropRoot = false) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Root ignores file permissions: the checks that need them run as "nobody".
        if (dropRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(97);
        const bool ok = body();
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// For child bodies: prints what failed (gtest assertions do not cross the fork).
inline bool check(bool ok, const std::string& what) {
    if (!ok) std::fprintf(stderr, "child check failed: %s\n", what.c_str());
    return ok;
}

/// Opens the store in a fresh folder for the test and closes it afterwards.
class StoreTest : public ::testing::Test {
  protected:
    void TearDown() override { Prefs::close(); }
    TempDir dir;
};

} // namespace sw::storetest
