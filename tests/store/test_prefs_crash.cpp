// A writer killed at any moment leaves a whole store that holds every value it saved.
#include "engine/core/Log.h"
#include "engine/store/LevelProgress.h"
#include "engine/store/Prefs.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <thread>

using namespace sw;
using namespace sw::storetest;

namespace {

// Kills per run: enough to land in commits and checkpoints, few enough for CI.
constexpr int kKills = 30;
// Keys each save rewrites together, so a torn transaction would show as keys that disagree.
constexpr int kBatch = 200;

std::string batchKey(int i) {
    return "b" + std::to_string(i);
}
std::string textFor(std::int64_t n) {
    return "save " + std::to_string(n) + " it's \"quoted\"";
}

/// The child: continues the count it finds and acknowledges each save once it returned.
[[noreturn]] void writeUntilKilled(const fs::path& folder, int ackFd) {
    Prefs::open(folder); // opened after the fork, as SQLite requires
    std::int64_t n = Prefs::getInt("counter", 0);
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < until;) {
        ++n;
        // Every seventh save empties the store and fills it again in the same transaction.
        if (n % 7 == 0) Prefs::deleteAll();
        for (int i = 0; i < kBatch; ++i)
            Prefs::setInt(batchKey(i), static_cast<int>(n));
        Prefs::setString("text", textFor(n));
        Prefs::setInt("counter", static_cast<int>(n));
        LevelProgress::setBool("level", "star_" + std::to_string(n % 3 + 1), n % 2 == 0);
        if (!Prefs::save()) ::_exit(3);
        if (::write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
    ::_exit(5); // never killed: the parent stopped waiting
}

/// Waits up to `timeoutMs` for data on `fd`.
bool readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

TEST(PrefsCrash, KilledWritersNeverCorruptTheStoreOrLoseASavedValue) {
    TempDir dir;
    std::mt19937 rng(20240611u);
    std::int64_t lastAcked = 0;
    int landedMidSave = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        Prefs::close(); // no connection may cross the fork
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writeUntilKilled(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        // Most kills land among saves; every fifth may land while the child opens the file.
        const bool saving = round % 5 == 4 || readable(fds[0], 10000);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(saving) << "the writer never saved";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

        std::int64_t n = 0;
        while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n))
            lastAcked = n;
        ::close(fds[0]);

        {
            LogCapture log;
            ASSERT_TRUE(Prefs::open(dir.path()));
            EXPECT_EQ(log.count("preferences:"), 0) << log.lines().front();
        }
        ASSERT_EQ(Prefs::checkIntegrity(), "ok");
        ASSERT_TRUE(namesStartingWith(dir.path(), "prefs.db.corrupt-").empty());
        // The save in flight at the kill may or may not have committed, nothing else.
        const int counter = Prefs::getInt("counter", 0);
        ASSERT_TRUE(counter == lastAcked || counter == lastAcked + 1)
            << "counter " << counter << ", last acknowledged save " << lastAcked;
        if (counter == lastAcked + 1) ++landedMidSave;
        lastAcked = counter; // the next child continues from what is stored
        if (counter > 0) {
            for (int i = 0; i < kBatch; ++i)
                ASSERT_EQ(Prefs::getInt(batchKey(i), -1), counter) << batchKey(i);
            ASSERT_EQ(Prefs::getString("text"), textFor(counter));
        }
    }
    Prefs::close();
    EXPECT_GE(lastAcked, kKills * 4 / 5) << "too few saves ran to test anything";
    std::printf("[          ] %d kills, %lld saves, %d kills between commit and acknowledgement\n", kKills,
                static_cast<long long>(lastAcked), landedMidSave);
}

TEST(PrefsCrash, SaveIsTheLineBetweenKeptAndLost) {
    TempDir dir;
    Prefs::close();
    const int code = inChild([&] {
        Prefs::open(dir.path());
        Prefs::setInt("saved", 1);
        if (!Prefs::save()) return false;
        Prefs::setInt("unsaved", 2);
        Prefs::setInt("saved", 3);
        LevelProgress::setCompleted("yard"); // progress is written at once, no save needed
        LevelProgress::setBool("yard", "star_2", true);
        ::_exit(0); // as sudden as a crash: nothing runs after this
    });
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(Prefs::getInt("saved"), 1);
    EXPECT_FALSE(Prefs::hasKey("unsaved"));
    EXPECT_TRUE(LevelProgress::isCompleted("yard"));
    EXPECT_TRUE(LevelProgress::getBool("yard", "star_2"));
    Prefs::close();
}

} // namespace
