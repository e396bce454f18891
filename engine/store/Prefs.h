#pragma once
#include "engine/core/Result.h"
#include "engine/scene/Value.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sw {

/// The process-wide preferences store: integer and string values by key, main thread only.
///
/// Reads and writes go to memory at once (the game reads its own writes); save() writes every
/// change since the last save to `prefs.db` in one transaction. Values set but not saved are
/// lost if the process dies; saved values never are, and no crash leaves the file half
/// written. Integers and strings are distinct: reading a key as the other kind gives the
/// default. Until open() the store lives in memory only (tests, tools).
class Prefs {
  public:
    /// Longest key and longest string value, bytes; longer ones are refused with a log line,
    /// so one oversized write can never make every later save fail.
    static constexpr std::size_t kMaxBytes = 1u << 20;

    /// Opens `folder`/prefs.db (the folder is created when missing), replacing any store open
    /// before (which is saved first). A corrupt or unreadable file is moved aside to
    /// `prefs.db.corrupt-<UTC time>` with a log line and play starts from defaults; when no file
    /// can be used at all the store runs in memory with one log line. A healthy file that may
    /// not be written (or sits in a read-only folder) is read: its values load, changes stay
    /// in memory (said once in the log), and the file is never renamed or written.
    /// Returns persistent().
    static bool open(const std::filesystem::path& folder);
    /// Opens in a fresh folder under the system temp folder, removed again by close(): for
    /// scripted runs that must not touch the player's store. Returns persistent().
    static bool openTemporary();
    /// Saves, closes the file (removing a temporary folder) and goes on empty, in memory.
    static void close();
    /// $XDG_DATA_HOME/siteworks, else $HOME/.local/share/siteworks; empty when neither is known.
    static std::filesystem::path defaultFolder();
    /// True when a file backs the store and takes its saves (false for a read-only one).
    static bool persistent();
    /// The file behind the store ("" in memory).
    static std::filesystem::path file();

    /// The integer under `key`, or `def` when the key is absent or holds a string.
    static int getInt(std::string_view key, int def = 0);
    /// The string under `key`, or `def` when the key is absent or holds an integer.
    static std::string getString(std::string_view key, std::string_view def = {});
    /// Int or String, None when absent (what scripts and the inspector show).
    static Value value(std::string_view key);
    /// Stores an integer, replacing whatever the key held.
    static void setInt(std::string_view key, int value);
    /// Stores a string (any bytes), replacing whatever the key held.
    static void setString(std::string_view key, std::string_view value);
    /// True when `key` holds a value of either kind.
    static bool hasKey(std::string_view key);
    /// Removes `key` (nothing when absent).
    static void deleteKey(std::string_view key);
    /// Removes every key (level progress is kept).
    static void deleteAll();
    /// Writes every change since the last save in one transaction. An error when the write
    /// failed (the changes stay pending for the next save) or the store is in memory only.
    static Status save();
    /// "ok", or what SQLite's integrity check of the file reports (diagnostics and tests).
    static std::string checkIntegrity();
};

} // namespace sw
