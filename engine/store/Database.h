#pragma once
// Private to engine/store: the one SQLite file that preferences and level progress share.
// Only engine/store sources include this header; it names SQLite's types without its header.
#include "engine/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sw::store {

/// A prepared statement. Values are always bound, never spliced into the SQL text.
class Statement {
  public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// False when preparing failed (code() says why).
    bool valid() const { return stmt_ != nullptr; }
    /// Binds any bytes (NULs included) to 1-based parameter `i`; the bytes must outlive the
    /// next step.
    void bind(int i, std::string_view text);
    void bind(int i, std::int64_t v);

    /// What one step gave.
    enum class Step { Row, Done, Failed };
    /// One step: a row is ready, the statement is done, or it failed.
    Step step();
    /// Steps to the end and resets; true when it ran to completion. A failed run leaves the
    /// statement ready to run again (code() keeps the failure until reset()).
    bool run();
    /// Rewinds and clears the bindings.
    void reset();

    /// Column `i` (0-based) of the current row as an integer.
    std::int64_t columnInt(int i) const;
    /// Column `i` of the current row as bytes; valid until the next step or reset.
    std::string_view columnText(int i) const;
    /// The SQLite result code of the last failure (0 when none).
    int code() const { return code_; }

  private:
    friend class Database;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = 0;
    bool bindFailed_ = false; ///< a failed bind refuses to step until reset()
};

/// The open store file: WAL journal, synchronous=NORMAL, a busy timeout, the schema in place.
class Database {
  public:
    /// Why open() gave no database.
    enum class Failure {
        None,
        /// The file is there but unreadable, corrupt, not a database, not writable, or not a
        /// file at all: it should be moved aside.
        BadFile,
        /// The file could not be used for a reason that is not the file's fault (no folder,
        /// busy, disk full, out of memory): keep it and go on without it.
        Unavailable,
    };
    /// The open database, or why there is none.
    struct Opened {
        std::unique_ptr<Database> db;
        Failure failure = Failure::None;
        std::string why;
    };

    /// Opens or creates `file` and checks it (quick_check) before anything is read. A healthy
    /// file that may not be written (its mode, its folder's, a read-only mount) opens
    /// read-only: nothing in or beside it is created, changed or renamed.
    static Opened open(const std::filesystem::path& file);
    /// True when the file was opened read-only: it can be read, never written.
    bool readOnly() const { return readOnly_; }
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Prepares constant SQL text (check valid()).
    Statement prepare(const char* sql);
    /// BEGIN IMMEDIATE / COMMIT / ROLLBACK on cached statements.
    bool begin();
    bool commit();
    void rollback();
    /// "ok", or what PRAGMA integrity_check reported.
    std::string integrityCheck();
    /// Message of the last failure on this connection.
    std::string lastError() const;

    /// True for the codes that mean the file itself is damaged or not a database.
    static bool isCorruption(int code);
    /// How a failure code found while opening or loading should be treated.
    static Failure classify(int code);
    /// Short text for a result code.
    static std::string codeText(int code);

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    static Opened openReadOnly(const std::filesystem::path& file);
    sqlite3* db_;
    bool readOnly_ = false;
    Statement begin_, commit_, rollback_;
};

/// Renames `file` (and its -wal and -shm files) to `file.corrupt-<UTC time>` (plus the same
/// suffixes, so the copy still opens whole). Returns the new main path.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file);

// ---- the seam between the two halves (Prefs owns the connection) -------------------------

/// The open store file, or nullptr while the store runs in memory only.
Database* sharedDatabase();
/// Level progress reads its tables from a freshly opened file; a failure code means the
/// file is unusable (0 on success).
int progressAttach(Database& db);
/// The file is closing (or the open is abandoned): level progress drops its statements and
/// cached rows.
void progressDetach();

} // namespace sw::store
