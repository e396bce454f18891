#include "engine/store/Database.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace sw::store {
namespace fs = std::filesystem;

namespace {

// Each table is keyed by text and written by upserts; STRICT keeps the stored types honest.
constexpr const char* kSchema = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS prefs(
    key TEXT PRIMARY KEY NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('int', 'text')),
    value ANY NOT NULL
) STRICT, WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS level_progress(
    level TEXT PRIMARY KEY NOT NULL,
    completed INTEGER NOT NULL
) STRICT, WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS level_properties(
    level TEXT NOT NULL,
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    PRIMARY KEY (level, name)
) STRICT, WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS progress_state(
    key TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
) STRICT, WITHOUT ROWID;
COMMIT;
)sql";

constexpr int kBusyTimeoutMs = 2000;

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool taken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

/// False for a non-empty file that does not start like a database. Checked before SQLite
/// sees the file: closing a failed connection can delete the journal beside it.
bool looksLikeDatabase(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return true; // unreadable: SQLite reports that itself
    char head[16] = {};
    in.read(head, sizeof head);
    const auto got = static_cast<std::size_t>(in.gcount());
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return got == 0 || (got == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0);
}

/// True when an existing file may be read but not written, or its folder may not hold the
/// journal files beside it. (An unreadable file is unusable, and is moved aside.)
bool writeProtected(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return ::access(file.c_str(), R_OK) == 0 &&
           (::access(file.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0);
}

/// `file` as an SQLite URI with `query`; bytes a URI path may not hold are %-escaped.
std::string fileUri(const fs::path& file, const char* query) {
    const std::string path = fs::absolute(file).string();
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            uri += b;
        }
    }
    return uri + "?" + query;
}

} // namespace

// ---- Statement -----------------------------------------------------------------------------

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), code_(o.code_), bindFailed_(o.bindFailed_) {
    o.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        code_ = o.code_;
        bindFailed_ = o.bindFailed_;
        o.stmt_ = nullptr;
    }
    return *this;
}

void Statement::bind(int i, std::string_view text) {
    if (!stmt_) return;
    // A null pointer would bind SQL NULL; an empty text is still text.
    const char* data = text.data() ? text.data() : "";
    const int rc = sqlite3_bind_text64(stmt_, i, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        code_ = rc;
        bindFailed_ = true;
    }
}

void Statement::bind(int i, std::int64_t v) {
    if (!stmt_) return;
    const int rc = sqlite3_bind_int64(stmt_, i, v);
    if (rc != SQLITE_OK) {
        code_ = rc;
        bindFailed_ = true;
    }
}

Statement::Step Statement::step() {
    if (!stmt_ || bindFailed_) return Step::Failed;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    code_ = rc;
    return Step::Failed;
}

bool Statement::run() {
    Step s = step();
    while (s == Step::Row)
        s = step();
    const bool ok = s == Step::Done;
    if (ok) {
        reset();
    } else if (stmt_ && !bindFailed_) {
        // A failed step (a full disk on COMMIT) must not stay with a cached statement: the
        // next run starts afresh. code() still says why this one failed.
        sqlite3_reset(stmt_);
    }
    return ok;
}

void Statement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    code_ = 0;
    bindFailed_ = false;
}

std::int64_t Statement::columnInt(int i) const {
    return sqlite3_column_int64(stmt_, i);
}

std::string_view Statement::columnText(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    const int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

// ---- Database ------------------------------------------------------------------------------

Database::Failure Database::classify(int code) {
    switch (code & 0xff) {
    case SQLITE_OK:
        return Failure::None;
    // Not the file's fault: keep it for next time.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
        return Failure::Unavailable;
    default:
        return Failure::BadFile;
    }
}

bool Database::isCorruption(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

std::string Database::codeText(int code) {
    return sqlite3_errstr(code);
}

Database::Opened Database::open(const fs::path& file) {
    Opened out;
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    const bool linkThere = taken(file);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        // A symlink loop or a path we may not look at: as unusable as garbage.
        out.failure = linkThere ? Failure::BadFile : Failure::Unavailable;
        out.why = ec.message();
        return out;
    }
    const bool existed = fs::exists(st) || linkThere;
    if (fs::exists(st) && !fs::is_regular_file(st)) {
        out.failure = Failure::BadFile;
        out.why = "not a regular file";
        return out;
    }
    if (existed && !looksLikeDatabase(file)) {
        out.failure = Failure::BadFile;
        out.why = "not a database";
        return out;
    }

    if (existed && writeProtected(file)) return openReadOnly(file);

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    std::unique_ptr<Database> db(new Database(raw));
    auto fail = [&](int code, std::string why) {
        out.failure = classify(code);
        // A file we could not create is the folder's problem, not a file to move aside.
        if (out.failure == Failure::BadFile && !existed) out.failure = Failure::Unavailable;
        out.why = std::move(why);
        return std::move(out);
    };
    if (rc != SQLITE_OK) return fail(rc, raw ? sqlite3_errmsg(raw) : codeText(rc));
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (sqlite3_db_readonly(raw, "main") == 1) {
        db.reset();
        return openReadOnly(file);
    }

    {
        Statement wal = db->prepare("PRAGMA journal_mode=WAL");
        if (wal.step() != Statement::Step::Row) return fail(wal.code(), db->lastError());
        // Some file systems cannot hold the WAL index; the rollback journal is just as safe.
    }
    {
        Statement sync = db->prepare("PRAGMA synchronous=NORMAL");
        if (!sync.run()) return fail(sync.code(), db->lastError());
    }
    {
        Statement check = db->prepare("PRAGMA quick_check");
        if (check.step() != Statement::Step::Row) return fail(check.code(), db->lastError());
        if (check.columnText(0) != "ok")
            return fail(SQLITE_CORRUPT, "quick_check: " + std::string(check.columnText(0)));
    }
    char* err = nullptr;
    const int schemaRc = sqlite3_exec(raw, kSchema, nullptr, nullptr, &err);
    if (schemaRc != SQLITE_OK) {
        std::string why = err ? err : codeText(schemaRc);
        sqlite3_free(err);
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(schemaRc, why);
    }
    db->begin_ = db->prepare("BEGIN IMMEDIATE");
    db->commit_ = db->prepare("COMMIT");
    db->rollback_ = db->prepare("ROLLBACK");
    if (!db->begin_.valid() || !db->commit_.valid() || !db->rollback_.valid())
        return fail(db->begin_.code() | db->commit_.code() | db->rollback_.code(), db->lastError());
    out.db = std::move(db);
    return out;
}

Database::Opened Database::openReadOnly(const fs::path& file) {
    Opened out;
    // A WAL file needs its shared-memory index beside it; where that cannot be made, the
    // file is read as it stands on disk (immutable), which is right for a file no one writes.
    for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(fileUri(file, query).c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE, nullptr);
        std::unique_ptr<Database> db(new Database(raw));
        db->readOnly_ = true;
        int code = rc;
        std::string why = rc != SQLITE_OK ? (raw ? sqlite3_errmsg(raw) : codeText(rc)) : std::string();
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(raw, kBusyTimeoutMs);
            Statement check = db->prepare("PRAGMA quick_check");
            if (check.step() != Statement::Step::Row) {
                code = check.code() ? check.code() : SQLITE_CANTOPEN;
                why = db->lastError();
            } else if (check.columnText(0) != "ok") {
                code = SQLITE_CORRUPT;
                why = "quick_check: " + std::string(check.columnText(0));
            }
        }
        if (code == SQLITE_OK) {
            out.db = std::move(db);
            return out;
        }
        // Only a file SQLite calls corrupt or not a database is bad; not being allowed to
        // write it, or to make its journal index, is no fault of the file.
        out.failure = isCorruption(code) ? Failure::BadFile : Failure::Unavailable;
        out.why = why;
        if (out.failure == Failure::BadFile) return out;
    }
    return out;
}

Database::~Database() {
    begin_ = Statement();
    commit_ = Statement();
    rollback_ = Statement();
    // Every statement is finalized by now, so close never leaves the file open.
    sqlite3_close(db_);
}

Statement Database::prepare(const char* sql) {
    Statement s;
    s.db_ = db_;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt_, nullptr);
    if (rc != SQLITE_OK) {
        s.code_ = rc;
        if (s.stmt_) sqlite3_finalize(s.stmt_);
        s.stmt_ = nullptr;
    }
    return s;
}

bool Database::begin() {
    return begin_.run();
}
bool Database::commit() {
    return commit_.run();
}
void Database::rollback() {
    // Harmless when no transaction is open (SQLite may already have rolled it back).
    if (sqlite3_get_autocommit(db_) == 0) rollback_.run();
    rollback_.reset();
}

std::string Database::integrityCheck() {
    Statement check = prepare("PRAGMA integrity_check");
    std::string report;
    Statement::Step s = check.step();
    while (s == Statement::Step::Row) {
        if (!report.empty()) report += "; ";
        report += check.columnText(0);
        s = check.step();
    }
    if (s == Statement::Step::Failed) return "integrity_check failed: " + lastError();
    return report;
}

std::string Database::lastError() const {
    return sqlite3_errmsg(db_);
}

// ---- moving a bad file aside ------------------------------------------------------------

Result<fs::path> moveAside(const fs::path& file) {
    const std::string base = file.string() + ".corrupt-" + utcStamp();
    std::string target = base;
    for (int n = 1; taken(target) || taken(target + "-wal") || taken(target + "-shm"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    if (taken(file)) {
        fs::rename(file, target, ec);
        if (ec) return Error{"cannot rename " + file.string() + " to " + target + ": " + ec.message()};
    }
    // A journal left beside a fresh file would be replayed into it: it goes along, or away.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = file.string() + suffix;
        if (!taken(side)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec) {
            std::error_code removeEc;
            fs::remove_all(side, removeEc);
            if (removeEc) return Error{"cannot move or remove " + side.string() + ": " + ec.message()};
        }
    }
    return fs::path(target);
}

} // namespace sw::store
