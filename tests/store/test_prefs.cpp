// The preferences store: reads, writes and kinds; what survives a reopen; bad files moved
// aside; folders that cannot hold a store; scripted runs kept off the player's store.
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <vector>

using namespace sw;
using namespace sw::storetest;

namespace {

// ---- reads and writes ------------------------------------------------------------------------

struct ReadCase {
    // Also the name of the case's own folder, so no case sees another's file.
    const char* name;
    // Returns void because gtest's ASSERT macros, used in some of these bodies, need a function
    // that returns nothing.
    std::function<void()> act; // on key "k" (and "other")
    int asInt;                 // getInt("k", -7)
    std::string asString;      // getString("k", "d")
    bool has;
    // Compares the kind as well as the content: Value("42") and Value(42) are different answers.
    Value value;
};

// Called twice per case, before the save and after a reopen, so memory and file are held to the
// same answers. `when` tells the two apart in a failure.
void expectReads(const ReadCase& c, const char* when) {
    SCOPED_TRACE(when);
    // -7 and "d" are stored by none of the cases, so seeing one means the default was used.
    EXPECT_EQ(Prefs::getInt("k", -7), c.asInt);
    EXPECT_EQ(Prefs::getString("k", "d"), c.asString);
    EXPECT_EQ(Prefs::hasKey("k"), c.has);
    EXPECT_EQ(Prefs::value("k"), c.value);
}

using PrefsReadWrite = StoreTest;

TEST_F(PrefsReadWrite, ReadsFollowWritesAtOnceAndAfterReopen) {
    // Kinds are not converted: the string "42" read as an int gives the default -7, and the int 42
    // read as a string gives "d". An empty string is still a value, so hasKey stays true for it.
    const std::vector<ReadCase> cases = {
        {"absent", [] {}, -7, "d", false, Value()},
        {"int", [] { Prefs::setInt("k", 42); }, 42, "d", true, Value(42)},
        {"string", [] { Prefs::setString("k", "42"); }, -7, "42", true, Value("42")},
        {"empty_string_is_a_value", [] { Prefs::setString("k", ""); }, -7, "", true, Value("")},
        {"int_limits", [] { Prefs::setInt("k", INT_MIN); }, INT_MIN, "d", true, Value(INT_MIN)},
        {"string_replaces_int",
         [] {
             // Both writes are pending when the save comes, and only the later one may reach the
             // file.
             Prefs::setInt("k", 1);
             Prefs::setString("k", "x");
         },
         -7, "x", true, Value("x")},
        {"int_replaces_saved_string",
         [] {
             Prefs::setString("k", "x");
             ASSERT_TRUE(Prefs::save());
             // The string is already in the file, so the next save has to replace the stored row's
             // kind as well as its content.
             Prefs::setInt("k", 5);
         },
         5, "d", true, Value(5)},
        {"deleted_before_save",
         [] {
             Prefs::setInt("k", 3);
             // The key never reached the file, so the delete only has to cancel a pending write.
             Prefs::deleteKey("k");
         },
         -7, "d", false, Value()},
        {"deleted_after_save",
         [] {
             Prefs::setInt("k", 3);
             ASSERT_TRUE(Prefs::save());
             // Here the row is in the file. Forgetting the key in memory would pass the first
             // check but bring 3 back after the reopen.
             Prefs::deleteKey("k");
         },
         -7, "d", false, Value()},
        {"set_again_after_delete",
         [] {
             Prefs::setInt("k", 3);
             ASSERT_TRUE(Prefs::save());
             Prefs::deleteKey("k");
             // Delete and set fall between the same two saves, so the save must not apply the
             // delete after the new value.
             Prefs::setInt("k", 4);
         },
         4, "d", true, Value(4)},
        {"delete_all_after_save",
         [] {
             Prefs::setInt("k", 3);
             Prefs::setString("other", "o");
             ASSERT_TRUE(Prefs::save());
             // Both rows are already saved, so this wipe has to reach the file and not just the
             // values in memory.
             Prefs::deleteAll();
         },
         -7, "d", false, Value()},
        {"set_after_delete_all",
         [] {
             Prefs::setInt("k", 3);
             Prefs::setString("other", "o");
             ASSERT_TRUE(Prefs::save());
             Prefs::deleteAll();
             // Set after the wipe and before the save: the save has to clear the old rows first
             // and then write this one. The other order would lose "after".
             Prefs::setString("k", "after");
         },
         -7, "after", true, Value("after")},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        ASSERT_TRUE(Prefs::open(folder));
        // Runs on a store that was just opened and is empty, so the case's own steps are all that
        // "k" has been through.
        c.act();
        expectReads(c, "before save");
        ASSERT_TRUE(Prefs::save());
        // Closing first makes the next open read the file rather than values still held in memory.
        Prefs::close();
        ASSERT_TRUE(Prefs::open(folder));
        expectReads(c, "after reopen");
        // Whatever happened to "k", "other" was either never set or went with deleteAll.
        EXPECT_FALSE(Prefs::hasKey("other"));
        Prefs::close();
    }
}

TEST_F(PrefsReadWrite, DefaultsWithoutArgumentsAreZeroAndEmpty) {
    ASSERT_TRUE(Prefs::open(dir.path()));
    Prefs::setString("s", "text");
    Prefs::setInt("i", 9);
    // The key exists but holds a string, so the answer is the same 0 a missing key gets.
    EXPECT_EQ(Prefs::getInt("s"), 0);
    EXPECT_EQ(Prefs::getString("i"), "");
    EXPECT_EQ(Prefs::getInt("missing"), 0);
}

TEST_F(PrefsReadWrite, KeysAndValuesThatLookLikeSqlAreStoredVerbatim) {
    // The strings with NUL bytes carry explicit lengths (3 + 1 + 6 = 10 and 5 + 1 + 4 + 1 + 4 =
    // 15), as a plain literal would stop at the first NUL. "Key", "key" and "key " have to stay
    // three separate keys, so neither case nor trailing space may be folded.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"'; DROP TABLE prefs; --", "x'); DELETE FROM prefs; --"},
        {"key\" OR 1=1 --", "%_*? LIKE '%'"},
        {"Key", "upper"},
        {"key", "lower"},
        {"key ", "trailing space"},
        {std::string("nul\0inside", 10), std::string("value\0with\0nuls", 15)},
        {"Kargo Bırakıldı", "Level Tamamlandı ✓"},
        {"", "the empty key"},
        {"\xff\xfe not utf-8", "\x80\x81"},
    };
    ASSERT_TRUE(Prefs::open(dir.path()));
    for (const auto& [k, v] : texts)
        Prefs::setString(k, v);
    // The same check through the integer setter, which stores a different kind of value.
    Prefs::setInt("1; DROP TABLE prefs", 77);
    ASSERT_TRUE(Prefs::save());
    Prefs::close();

    ASSERT_TRUE(Prefs::open(dir.path()));
    // Looks at the whole file, in case one of the texts ran as SQL and damaged it without
    // disturbing the keys read below.
    EXPECT_EQ(Prefs::checkIntegrity(), "ok");
    for (const auto& [k, v] : texts)
        EXPECT_EQ(Prefs::getString(k, "missing"), v) << "key " << k;
    EXPECT_EQ(Prefs::getInt("1; DROP TABLE prefs", -1), 77);
    EXPECT_FALSE(Prefs::hasKey("nul")) << "a key must not stop at its NUL byte";
}

TEST_F(PrefsReadWrite, CloseSavesWhatWasSetAndLaterSavesAreIncremental) {
    ASSERT_TRUE(Prefs::open(dir.path()));
    Prefs::setInt("a", 1);
    ASSERT_TRUE(Prefs::save());
    Prefs::setString("b", "two"); // never saved explicitly: a normal close keeps it
    // Closing writes what is pending, so "b" is kept although the last save came before it was
    // set.
    Prefs::close();

    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(Prefs::getInt("a"), 1);
    EXPECT_EQ(Prefs::getString("b"), "two");
    // A save with one change keeps every other saved key.
    Prefs::setInt("a", 2);
    ASSERT_TRUE(Prefs::save());
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(Prefs::getInt("a"), 2);
    EXPECT_EQ(Prefs::getString("b"), "two");
}

// The limit is inclusive and applies to a key and to a value: kMaxBytes is stored, kMaxBytes + 1
// is refused with a log line, and a refused write leaves the earlier value alone.
TEST_F(PrefsReadWrite, OversizedWritesAreRefusedAndLaterSavesStillWork) {
    ASSERT_TRUE(Prefs::open(dir.path()));
    Prefs::setString("k", "old");
    LogCapture log;
    Prefs::setString("k", std::string(Prefs::kMaxBytes + 1, 'x'));
    // The value is tiny here; the key alone is over the limit.
    Prefs::setInt(std::string(Prefs::kMaxBytes + 1, 'k'), 1);
    EXPECT_EQ(log.count("refused"), 2);
    EXPECT_EQ(Prefs::getString("k"), "old");
    // Exactly at the limit. It is saved with the rest, which shows that the refused writes left
    // nothing behind to make the save fail.
    Prefs::setString("big", std::string(Prefs::kMaxBytes, 'y'));
    ASSERT_TRUE(Prefs::save());
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(Prefs::getString("k"), "old");
    EXPECT_EQ(Prefs::getString("big").size(), Prefs::kMaxBytes);
}

// ---- a full disk -----------------------------------------------------------------------------

/// Runs `body` in a child whose store folder is on a full disk: a 1 MiB tmpfs in a private
/// mount namespace where the child may mount one (root), else the same folder with a file
/// size limit. `fill` takes the space away, `free` gives it back.
int onAFullDisk(const fs::path& folder,
                const std::function<bool(const std::function<void()>& fill, const std::function<void()>& free)>& body) {
    // The mount, the signal setting and the size limit all belong to the child, so they vanish
    // with it and the test process keeps its normal disk.
    return inChild([&] {
        // The steps depend on their order: first a mount table of its own, then private
        // propagation so the new mount does not spread to the rest of the system, and only then
        // the tmpfs. If one is refused, the && chain stops and the size limit is used instead.
        const bool tmpfs = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
        const fs::path filler = folder / "filler";
        std::function<void()> fill, free;
        if (tmpfs) {
            // Captures by value, because the function object is called after this block has ended.
            fill = [=] {
                std::FILE* f = std::fopen(filler.c_str(), "wb");
                const std::string block(4096, 'f');
                // Flushing after each block sends it to the file at once, so a full disk shows up
                // as a failed flush instead of hiding in stdio's buffer. The loop ends on the
                // first short write or failed flush.
                while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
                }
                if (f) std::fclose(f);
            };
            // Deleting the filler returns its blocks to the tmpfs, and the store's own file is not
            // touched.
            free = [=] { fs::remove(filler); };
        } else {
            // Going past RLIMIT_FSIZE raises this signal, which ends the process by default.
            // Ignored, it lets the write fail with an error the store can report.
            std::signal(SIGXFSZ, SIG_IGN);
            fill = [] {
                rlimit r{};
                ::getrlimit(RLIMIT_FSIZE, &r);
                // Only the soft limit drops to 64 KiB. The hard limit stays as it was, because a
                // process without privileges can raise the soft one only as far as that.
                r.rlim_cur = 64 * 1024;
                ::setrlimit(RLIMIT_FSIZE, &r);
            };
            free = [] {
                rlimit r{};
                ::getrlimit(RLIMIT_FSIZE, &r);
                r.rlim_cur = r.rlim_max;
                ::setrlimit(RLIMIT_FSIZE, &r);
            };
        }
        return body(fill, free);
    });
}

// A save that fails for want of space keeps the store usable: once space returns the next
// save holds every value set since, and the file stays whole.
TEST_F(PrefsReadWrite, AFailedSaveLeavesTheStoreUsableForTheNextOne) {
    // Runs in the child, where gtest failures would be lost. Each check prints its own message,
    // and the combined result becomes the exit status.
    const int code = onAFullDisk(dir.path(), [&](const auto& fill, const auto& free) {
        bool ok = check(Prefs::open(dir.path()), "the store opens");
        Prefs::setInt("before", 1);
        ok &= check(Prefs::save().ok(), "a save with room succeeds");
        fill();
        LogCapture log;
        // 200 KiB is over the 64 KiB limit and does not fit on the filled tmpfs, yet it fits
        // easily in 1 MiB once the space is back.
        Prefs::setString("big", std::string(200 * 1024, 'b'));
        const Status full = Prefs::save();
        ok &= check(!full.ok(), "a save on a full disk fails");
        // "not an error" is SQLite's text for success; finding it here would mean the message was
        // fetched after the real error had been replaced. The check is skipped when the save
        // succeeded, as there is no error to read.
        ok &= check(full.ok() || full.error().find("not an error") == std::string::npos,
                    "it says why: " + (full.ok() ? "" : full.error()));
        Prefs::setInt("during", 2);
        // "big" is still pending next to the small new value, so this save meets the same lack of
        // space.
        ok &= check(!Prefs::save().ok(), "still full, still failing");
        free();
        // Set after the space returned but before the next save, so one save has to carry values
        // from before, during and after the failure.
        Prefs::setInt("after", 3);
        const Status again = Prefs::save();
        ok &= check(again.ok(), "the save after space returns succeeds: " + (again.ok() ? "" : again.error()));
        Prefs::close();
        // Reading back through a new open proves the values are in the file and not just in
        // memory.
        ok &= check(Prefs::open(dir.path()), "the store reopens");
        ok &= check(Prefs::getInt("before") == 1 && Prefs::getInt("during") == 2 && Prefs::getInt("after") == 3,
                    "every value set since is kept");
        ok &= check(Prefs::getString("big").size() == 200 * 1024, "the value that did not fit at first is kept");
        ok &= check(Prefs::checkIntegrity() == "ok", "the file is whole");
        Prefs::close();
        return ok;
    });
    // 1 means a check failed, and -1 that the child never exited normally, for instance because a
    // signal ended it.
    EXPECT_EQ(code, 0);
}

// ---- bad files -------------------------------------------------------------------------------

/// A store file with enough rows to fill several pages.
void makeFullStore(const fs::path& folder) {
    ASSERT_TRUE(Prefs::open(folder));
    // 300 values of 100 bytes are about 30,000 bytes before keys and overhead, more than seven
    // pages of 4096 bytes.
    for (int i = 0; i < 300; ++i)
        Prefs::setString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    ASSERT_TRUE(Prefs::save());
    Prefs::close();
}

struct BadFileCase {
    const char* name;
    // Leaves an unusable `prefs.db` in the folder, which exists already when this is called.
    std::function<void(const fs::path& folder)> make;
};

using PrefsBadFile = StoreTest;

TEST_F(PrefsBadFile, IsMovedAsideWithItsJournalAndPlayStartsFromDefaults) {
    // 200 × 23 = 4600 bytes, longer than one 4096-byte page and without a database header. It is
    // kept in a variable so that the copy moved aside can be compared byte for byte.
    const std::string garbage = [] {
        std::string g;
        for (int i = 0; i < 200; ++i)
            g += "this is not a database ";
        return g;
    }();
    const std::vector<BadFileCase> cases = {
        {"garbage",
         [&](const fs::path& f) {
             writeFile(f / "prefs.db", garbage);
             // Planted beside the bad file to see that the two are moved together and keep
             // matching names.
             writeFile(f / "prefs.db-wal", "stale journal");
         }},
        {"directory", [](const fs::path& f) { fs::create_directories(f / "prefs.db" / "inner"); }},
        {"damaged_pages",
         [](const fs::path& f) {
             // Starts from a real store, so the header is valid and only the later content is bad.
             makeFullStore(f);
             std::string bytes = readFile(f / "prefs.db");
             // Makes sure the overwrite below stays inside the file and leaves some original
             // content after it.
             ASSERT_GT(bytes.size(), 5u * 4096u);
             // Bytes 4096 to 16383 are overwritten, while the first 4096, which hold the file
             // header, stay intact. The file still looks like a database at its start, so the
             // store has to look further to notice the damage.
             for (std::size_t i = 4096; i < 4u * 4096u; ++i)
                 bytes[i] = static_cast<char>(0xA5);
             writeFile(f / "prefs.db", bytes);
         }},
        {"symlink_loop", [](const fs::path& f) { fs::create_symlink("prefs.db", f / "prefs.db"); }},
    };
    // The stamp is eight digits, a T, six digits and a Z, with nothing after it: regex_match needs
    // the whole name to fit.
    const std::regex asideName(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z)");
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        fs::create_directories(folder);
        c.make(folder);
        // Noted before the open, which moves the journal away with its file.
        const bool hadWal = fs::exists(folder / "prefs.db-wal");
        {
            LogCapture log;
            ASSERT_TRUE(Prefs::open(folder));
            // The count of 1 covers the case with a journal too: two files are moved but one line
            // is logged.
            EXPECT_EQ(log.count("moved it aside to " + (folder / "prefs.db.corrupt-").string()), 1)
                << (log.lines().empty() ? "" : log.lines().front());
        }
        // "key1" was in the store that got damaged; none of its rows may leak into the fresh one.
        EXPECT_FALSE(Prefs::hasKey("key1"));
        const auto aside = namesStartingWith(folder, "prefs.db.corrupt-");
        ASSERT_FALSE(aside.empty());
        // The names come sorted, and a name sorts before the same name with "-wal" added, so
        // aside[0] is the database and not its journal.
        EXPECT_TRUE(std::regex_match(aside[0], asideName)) << aside[0];
        // Wrapped in std::string so the text is compared; two char pointers would compare
        // addresses.
        if (c.name == std::string("garbage")) {
            EXPECT_EQ(readFile(folder / aside[0]), garbage);
        }
        if (c.name == std::string("directory")) {
            // The directory is moved as a whole, so what it contained is still inside.
            EXPECT_TRUE(fs::exists(folder / aside[0] / "inner"));
        }
        // The journal goes with its file, or it would be replayed into the new one.
        EXPECT_EQ(aside.size(), hadWal ? 2u : 1u);
        if (hadWal) {
            EXPECT_EQ(readFile(folder / (aside[0] + "-wal")), "stale journal");
        }

        // The fresh store works and stays healthy.
        Prefs::setInt("after", 1);
        ASSERT_TRUE(Prefs::save());
        Prefs::close();
        // A separate capture for the second open, which has to be silent: the replacement is an
        // ordinary store and must not be moved aside in turn.
        LogCapture log;
        ASSERT_TRUE(Prefs::open(folder));
        EXPECT_EQ(Prefs::getInt("after"), 1);
        EXPECT_EQ(Prefs::checkIntegrity(), "ok");
        EXPECT_EQ(log.count("preferences:"), 0);
        Prefs::close();
    }
}

TEST_F(PrefsBadFile, AnEmptyFileIsAnEmptyStoreNotACorruptOne) {
    // SQLite takes a file of zero bytes as a new, empty database, so there is nothing to rescue
    // and nothing to log.
    writeFile(dir / "prefs.db", "");
    LogCapture log;
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(log.count("preferences:"), 0);
    EXPECT_TRUE(namesStartingWith(dir.path(), "prefs.db.corrupt-").empty());
}

TEST_F(PrefsBadFile, TwoBadFilesInOneSecondKeepBothCopies) {
    // Different contents of equal length, so the comparison at the end can tell which file was
    // kept and would notice one overwriting the other.
    writeFile(dir / "prefs.db", std::string(5000, 'A'));
    ASSERT_TRUE(Prefs::open(dir.path()));
    Prefs::close();
    // The stamp in the moved name counts whole seconds, so this second bad file will usually ask
    // for the name the first one took.
    writeFile(dir / "prefs.db", std::string(5000, 'B'));
    ASSERT_TRUE(Prefs::open(dir.path()));
    const auto aside = namesStartingWith(dir.path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readFile(dir / aside[0]), readFile(dir / aside[1])};
    // Sorted because the test does not depend on which of the two names holds which file.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(5000, 'A'), std::string(5000, 'B')}));
}

TEST_F(PrefsBadFile, AnUnreadableFileIsMovedAsideUnharmed) {
    ASSERT_TRUE(Prefs::open(dir.path()));
    Prefs::setInt("kept", 5);
    ASSERT_TRUE(Prefs::save());
    Prefs::close();
    // Renaming a file needs write permission on its folder, not on the file. Opening the folder to
    // everyone lets "nobody" move the store and create a new one.
    fs::permissions(dir.path(), fs::perms::all);
    // With no permission bits left the child can neither read nor write the file. It has to drop
    // root, because root would open the file regardless.
    fs::permissions(dir / "prefs.db", fs::perms::none);

    const int code = inChild(
        [&] {
            // Created inside the child, since lines logged there never reach the parent's memory.
            LogCapture log;
            bool ok = check(Prefs::open(dir.path()), "a fresh store opens");
            ok &= check(log.count("moved it aside") == 1, "one line names the moved file");
            ok &= check(!Prefs::hasKey("kept"), "play starts from defaults");
            Prefs::close();
            return ok;
        },
        /*dropRoot=*/true);
    EXPECT_EQ(code, 0);

    // The moved copy still holds what was saved.
    const auto aside = namesStartingWith(dir.path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The mode travelled with the rename, so reading has to be allowed again before the old store
    // can be opened.
    fs::permissions(dir / aside[0], fs::perms::owner_read | fs::perms::owner_write);
    // Removes the fresh store the child created, to make room for the rescued one under the name
    // the store opens.
    fs::remove(dir / "prefs.db");
    fs::rename(dir / aside[0], dir / "prefs.db");
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_EQ(Prefs::getInt("kept"), 5);
}

// Read-only is not corrupt: the stored values load, changes stay in memory with one log
// line, and the file is neither renamed nor written. Runs as "nobody" (root writes anyway).
TEST_F(PrefsBadFile, AReadOnlyStoreIsReadAndLeftAlone) {
    struct Case {
        const char* name;
        // Applied once a normal store has been written, so each case starts with a file that holds
        // real values.
        fs::perms file, folder;
    };
    const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // On a folder the execute bit is the right to reach the files in it. Without it the store
    // could not be read at all, which is a different situation.
    const fs::perms rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // In the second case the file itself is writable, but SQLite also needs to create its journal
    // beside it, which the folder does not allow.
    const Case cases[] = {
        {"a read-only file", r, fs::perms::all},
        {"a read-only folder", r | fs::perms::owner_write, rx},
        {"both", r, rx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        ASSERT_TRUE(Prefs::open(folder));
        Prefs::setInt("kept", 5);
        Prefs::setString("name", "Vinç");
        ASSERT_TRUE(Prefs::save());
        Prefs::close();
        fs::permissions(folder / "prefs.db", c.file);
        fs::permissions(folder, c.folder);
        const std::string before = readFile(folder / "prefs.db");
        // Kept along with the bytes, because writing the same content again would pass a
        // comparison of the bytes alone.
        const auto written = fs::last_write_time(folder / "prefs.db");

        const int code = inChild(
            [&] {
                LogCapture log;
                // False means "will not be kept" and not "nothing loaded": the stored values are
                // readable straight afterwards.
                bool ok = check(!Prefs::open(folder), "open says saves will not be kept");
                ok &= check(Prefs::getInt("kept") == 5 && Prefs::getString("name") == "Vinç", "stored values load");
                // Checks the wording and also that it is the only line, so no second complaint
                // comes with it.
                ok &= check(log.count("is read-only; stored settings are loaded, but changes in this session will "
                                      "not be kept") == 1 &&
                                log.lines().size() == 1,
                            "one log line says so");
                Prefs::setInt("kept", 6);
                ok &= check(Prefs::getInt("kept") == 6, "changes play on in memory");
                ok &= check(!Prefs::save().ok(), "a save says it kept nothing");
                Prefs::close();
                // The same capture is still open here, so a repeated warning from the save or the
                // close would raise the count above 1.
                ok &= check(log.lines().size() == 1, "saves and close log nothing more");
                return ok;
            },
            /*dropRoot=*/true);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(namesStartingWith(folder, "prefs.db.corrupt").empty()) << "never moved aside";
        EXPECT_EQ(readFile(folder / "prefs.db"), before) << "never written";
        EXPECT_EQ(fs::last_write_time(folder / "prefs.db"), written);
        // Gives the permissions back so the parent can open the store normally and the temporary
        // folder can be removed.
        fs::permissions(folder, fs::perms::owner_all);
        fs::permissions(folder / "prefs.db", fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(Prefs::open(folder));
        // Still 5: the child's 6 lived only in its own memory.
        EXPECT_EQ(Prefs::getInt("kept"), 5);
        Prefs::close();
    }
}

// ---- no store at all -------------------------------------------------------------------------

using PrefsInMemory = StoreTest;

/// In a folder that cannot hold a store: one log line, then reads and writes in memory.
bool playsOnInMemory(const fs::path& folder) {
    LogCapture log;
    bool ok = check(!Prefs::open(folder), "open reports no file");
    ok &= check(!Prefs::persistent(), "not persistent");
    // The size check catches other lines that the search for this text would pass over.
    ok &= check(log.count("settings stay in memory") == 1 && log.lines().size() == 1, "exactly one log line");
    Prefs::setInt("sayi", 2);
    Prefs::setString("chkSounds", "false");
    ok &= check(Prefs::getInt("sayi") == 2 && Prefs::getString("chkSounds") == "false", "values kept in memory");
    ok &= check(!Prefs::save().ok(), "save says nothing was written");
    ok &= check(log.lines().size() == 1, "a save in memory logs nothing more");
    Prefs::close();
    return ok;
}

TEST_F(PrefsInMemory, AFolderThatCannotBeMadeKeepsPlayGoing) {
    writeFile(dir / "plain", "a file, not a folder");
    // The parent of this path is a regular file, so the folder cannot be created even by root, and
    // no child without root is needed.
    EXPECT_TRUE(playsOnInMemory(dir / "plain" / "siteworks"));
}

TEST_F(PrefsInMemory, AReadOnlyFolderKeepsPlayGoing) {
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(inChild([&] { return playsOnInMemory(dir.path()); }, /*dropRoot=*/true), 0);
    // Looked up from the parent, to show that the attempt left no half-made file behind.
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
}

TEST_F(PrefsInMemory, BeforeOpenTheStoreIsMemoryOnly) {
    // The store is process-wide; this drops one that an earlier test may have left open.
    Prefs::close();
    EXPECT_FALSE(Prefs::persistent());
    EXPECT_EQ(Prefs::file(), fs::path());
    Prefs::setInt("x", 1);
    EXPECT_EQ(Prefs::getInt("x"), 1);
    // The save fails because there is no file, although the value itself can be read.
    EXPECT_FALSE(Prefs::save().ok());
    EXPECT_EQ(Prefs::checkIntegrity(), "in memory only");
    // Opening a real store starts from the file, not from what memory held.
    ASSERT_TRUE(Prefs::open(dir.path()));
    EXPECT_FALSE(Prefs::hasKey("x"));
}

// ---- folders ---------------------------------------------------------------------------------

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, since the pointer from getenv can become invalid once the variable
        // is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist. It is then unset again, because
        // set-but-empty is a different state from unset.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // The pointer is kept, not the text, so the name has to outlive the object; callers here pass
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefsFolders, DefaultFolderFollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An empty or relative first value counts as not set and the home folder is used instead. With
    // neither available the answer is an empty path.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/siteworks"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/siteworks"}, // relative XDG paths are ignored
        {"", "/home/p", "/home/p/.local/share/siteworks"},
        {nullptr, "/home/p", "/home/p/.local/share/siteworks"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        // Both variables are set for each row and restored at the end of the iteration, so a row
        // does not depend on the one before it.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Prefs::defaultFolder(), fs::path(c.expected));
    }
}

TEST(PrefsFolders, TemporaryStoreIsFreshAndRemovedAtClose) {
    TempDir tmp;
    // Points temporary folders at this test's own, so leftovers can be seen. Declared after `tmp`,
    // it is restored before that folder is deleted.
    ScopedEnv env("TMPDIR", tmp.path().c_str());
    ASSERT_TRUE(Prefs::openTemporary());
    // Remembered now, because after the second openTemporary the store reports the new path.
    const fs::path first = Prefs::file();
    // Two levels up: the file sits in a folder of its own directly below TMPDIR, and that folder
    // is what has to disappear.
    EXPECT_EQ(first.parent_path().parent_path(), tmp.path());
    Prefs::setInt("a", 1);
    ASSERT_TRUE(Prefs::save());
    ASSERT_TRUE(Prefs::openTemporary()); // replaces the first, which goes away
    EXPECT_NE(Prefs::file(), first);
    EXPECT_FALSE(Prefs::hasKey("a"));
    // The whole first folder goes, not just the database in it.
    EXPECT_FALSE(fs::exists(first.parent_path()));
    Prefs::close();
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

// ---- the command line ------------------------------------------------------------------------

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ScriptRun {
    // Stays -1 when the command could not be started or did not exit normally.
    int code = -1;
    std::string output;
};

ScriptRun runScript(const fs::path& script, const std::vector<std::string>& extra, const fs::path& tmp) {
    // The run starts in the source folder so that relative paths resolve there. Written before the
    // command, TMPDIR applies to that process alone and leaves the test's own environment
    // unchanged.
    std::string cmd = "cd " + shellQuote(SW_SOURCE_DIR) + " && TMPDIR=" + shellQuote(tmp.string()) + " " +
                      shellQuote(SW_EXE) + " --headless --script " + shellQuote(script.string());
    for (const auto& a : extra)
        cmd += " " + shellQuote(a);
    // popen reads only standard output, so errors are folded into it to be searched as well.
    cmd += " 2>&1";
    ScriptRun r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // Reads to the end before pclose, because a child still writing to a closed pipe could be
    // stopped by a signal and its exit code lost.
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;)
        r.output.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(PrefsCommandLine, ScriptedRunsGetAFreshStoreUnlessADataDirIsGiven) {
    TempDir dir;
    // Separate from the scripts and the data folder, so that any entry left in it is a store that
    // was not cleaned up.
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    writeFile(dir / "write.sw", "prefs set sayi 4\nprefs set GameMode \"TimeMode\"\nexpect prefs.sayi == 4\n");
    // `none` matches a key that is not set, so this script passes only on a store without the two
    // values.
    writeFile(dir / "fresh.sw", "expect prefs.sayi == none\nexpect prefs.GameMode == none\n");
    writeFile(dir / "kept.sw", "expect prefs.sayi == 4\nexpect prefs.GameMode == \"TimeMode\"\n");
    writeFile(dir / "plain", "not a folder");

    struct Step {
        const char* script;
        std::vector<std::string> args;
        int code;
        const char* output; // a fragment the run prints, or ""
    };
    const std::string data = (dir / "data").string();
    // Lies below a regular file, so the folder cannot be created.
    const std::string unusable = (dir / "plain" / "data").string();
    // The order carries the meaning: each "fresh" run follows one that wrote the same keys, and
    // "kept" follows the write to the same data folder. The last row exits with 0 because its own
    // expect is answered from memory.
    const std::vector<Step> steps = {
        {"write.sw", {}, 0, ""},
        {"fresh.sw", {}, 0, ""}, // the first run's values went with its temporary folder
        {"write.sw", {"--data-dir", data}, 0, ""},
        {"kept.sw", {"--data-dir", data}, 0, ""},
        {"fresh.sw", {}, 0, ""}, // and a run without a folder still does not see them
        {"write.sw", {"--data-dir", unusable}, 0, "settings stay in memory this session"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.script) + (s.args.empty() ? "" : " " + s.args.back()));
        const ScriptRun r = runScript(dir / s.script, s.args, tmp);
        EXPECT_EQ(r.code, s.code) << r.output;
        // An empty fragment is found at position 0 of any output, so rows with "" check the code
        // alone.
        EXPECT_NE(r.output.find(s.output), std::string::npos) << r.output;
        EXPECT_TRUE(fs::is_empty(tmp)) << "a temporary store was left behind";
    }
    // A folder given by the caller is kept after the run, unlike the temporary ones.
    EXPECT_TRUE(fs::is_regular_file(dir / "data" / "prefs.db"));
}

} // namespace
