/*
 * Keeps integer and string settings in an in-memory map backed by an SQLite table. Opening a file
 * loads its rows into the map; from then on reads are answered from the map alone, while setters
 * and deletes change the map and record what still has to be written. A flush turns those records
 * into one transaction, and it runs on save, on close and at normal exit. One process-wide state
 * object holds the map, the connection and the prepared statements. It also lends the connection
 * to level progress, which close detaches before the database goes away.
 */
#include "engine/store/Prefs.h"

#include "engine/core/Log.h"
#include "engine/store/Database.h"
#include "engine/store/StringMap.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace sw {
namespace fs = std::filesystem;

namespace {

// One key's value in memory. `kind` says which of `i` and `s` counts, so readers must check it
// first. A default-built entry is Absent and clean, which makes the first set of a new key always
// count as a change.
struct Entry {
    enum class Kind : std::uint8_t { Absent, Int, Text };
    Kind kind = Kind::Absent; // Absent with `dirty`: a delete waiting for the next save
    bool dirty = false;
    std::int64_t i = 0;
    std::string s;
};

// While a file is open, `clearPending` and `dirty` together describe how the map differs from it.
// Code that changes an entry must therefore go through markDirty(), or the change is never
// written.
struct PrefsState {
    using Map = store::StringMap<Entry>;
    Map entries;
    /// Entries changed since the last save (map nodes keep their address across rehashes), so
    /// a save touches only what changed.
    std::vector<Map::value_type*> dirty;
    // Set by deleteAll(): the rows in the file are still there and must be removed before the
    // dirty entries are written.
    bool clearPending = false;
    std::unique_ptr<store::Database> db;
    // Prepared on `db`, so they have to be released before it; release() keeps that order.
    store::Statement upsert, remove, removeAll;
    fs::path file;
    fs::path tempFolder;

    ~PrefsState() {
        // A normal exit keeps what was set; only a crash loses unsaved values. Level progress
        // may already be gone at exit, so it is left alone here.
        (void)flush(false);
        release();
    }

    // The flag keeps each entry in the list at most once. A second copy would be fatal in flush(),
    // which erases deleted entries while walking the list and would then follow a pointer to a
    // freed node.
    void markDirty(Map::value_type& kv) {
        if (!kv.second.dirty) {
            kv.second.dirty = true;
            dirty.push_back(&kv);
        }
    }

    Status flush(bool log);
    /// Closes the file and forgets everything, level progress included.
    void drop();
    /// Closes the file and removes a temporary folder.
    void release();
};

// Built on first use and destroyed at normal exit, which is when the destructor makes the last
// save.
PrefsState& state() {
    static PrefsState s;
    return s;
}

// The limit itself is allowed: 1048576 bytes pass, 1048577 are refused. The log line shows at most
// the first 64 bytes of the key, so a huge key cannot flood the log.
bool tooLong(std::string_view what, std::string_view key, std::size_t size) {
    if (size <= Prefs::kMaxBytes) return false;
    Log::error("preferences: " + std::string(what) + " of " + std::to_string(size) + " bytes refused (limit " +
               std::to_string(Prefs::kMaxBytes) + ") for key \"" + std::string(key.substr(0, 64)) + "\"");
    return true;
}

// Writes the pending changes in one transaction. The pending records are cleared only after the
// commit, so a failure at any step leaves them complete and the next save tries them all again.
Status PrefsState::flush(bool log) {
    if (!db) return Error{"the preferences store is in memory only"};
    // Said once when the file was opened; a save changes nothing in it.
    if (db->readOnly()) return Error{"the preferences file " + file.string() + " is read-only; changes are not kept"};
    if (dirty.empty() && !clearPending) return {};
    auto failed = [&]() -> Status {
        // Taken before the rollback, which is itself a database call and could replace the
        // message.
        const std::string why = db->lastError();
        db->rollback();
        upsert.reset();
        remove.reset();
        removeAll.reset();
        if (log) Log::error("preferences: saving to " + file.string() + " failed: " + why);
        return Error{"saving preferences failed: " + why};
    };
    if (!db->begin()) return failed();
    // The wipe comes first, so keys set after deleteAll() survive: deleteAll() then setInt("a", 1)
    // leaves exactly the row "a" in the table.
    if (clearPending && !removeAll.run()) return failed();
    for (Map::value_type* kv : dirty) {
        const std::string& key = kv->first;
        const Entry& e = kv->second;
        if (e.kind == Entry::Kind::Absent) {
            remove.bind(1, key);
            if (!remove.run()) return failed();
            continue;
        }
        upsert.bind(1, key);
        if (e.kind == Entry::Kind::Int) {
            upsert.bind(2, std::string_view("int"));
            upsert.bind(3, e.i);
        } else {
            upsert.bind(2, std::string_view("text"));
            upsert.bind(3, std::string_view(e.s));
        }
        if (!upsert.run()) return failed();
    }
    if (!db->commit()) return failed();
    clearPending = false;
    // Deleted entries have done their work once the row is gone, so they leave the map here. Their
    // pointers in `dirty` dangle from then on, and the list is emptied right after the loop.
    for (Map::value_type* kv : dirty) {
        kv->second.dirty = false;
        if (kv->second.kind == Entry::Kind::Absent) entries.erase(entries.find(std::string_view(kv->first)));
    }
    dirty.clear();
    return {};
}

// Level progress is detached first because it may still be using the connection that release()
// closes.
void PrefsState::drop() {
    store::progressDetach();
    release();
    entries.clear();
    dirty.clear();
    clearPending = false;
}

// Statements go before the connection they belong to, and the connection before the temporary
// folder that holds its file. Entries and pending changes are not touched; drop() clears those.
void PrefsState::release() {
    upsert = {};
    remove = {};
    removeAll = {};
    db.reset();
    file.clear();
    if (!tempFolder.empty()) {
        std::error_code ec;
        fs::remove_all(tempFolder, ec);
        tempFolder.clear();
    }
}

/// Reads every row of a freshly opened file; 0 or the failing SQLite code.
int loadAll(PrefsState& s, std::string& why) {
    store::Statement all = s.db->prepare("SELECT key, kind, value FROM prefs");
    // A statement that could not be prepared counts as a failed step, so both cases share the
    // error path below the loop.
    store::Statement::Step step = all.valid() ? all.step() : store::Statement::Step::Failed;
    for (; step == store::Statement::Step::Row; step = all.step()) {
        Entry e;
        const std::string_view kind = all.columnText(1);
        // A kind other than "int" is loaded as text. Loaded entries stay clean, so opening a file
        // causes no writes.
        if (kind == "int") {
            e.kind = Entry::Kind::Int;
            e.i = all.columnInt(2);
        } else {
            e.kind = Entry::Kind::Text;
            e.s = all.columnText(2);
        }
        s.entries.insert_or_assign(std::string(all.columnText(0)), std::move(e));
    }
    if (step == store::Statement::Step::Failed) {
        why = s.db->lastError();
        // Zero means success to the caller, so a failure without a code is reported as 1.
        return all.code() ? all.code() : 1;
    }
    s.upsert = s.db->prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    s.remove = s.db->prepare("DELETE FROM prefs WHERE key = ?1");
    s.removeAll = s.db->prepare("DELETE FROM prefs");
    for (const store::Statement* st : {&s.upsert, &s.remove, &s.removeAll})
        if (!st->valid()) {
            why = s.db->lastError();
            return st->code();
        }
    // Done last, so level progress is attached only after the preferences have loaded and their
    // statements are ready.
    if (const int rc = store::progressAttach(*s.db); rc != 0) {
        why = s.db->lastError();
        return rc;
    }
    return 0;
}

// BadFile is the one result that makes openIn() move the file aside and try again; Unavailable
// leaves the file where it is.
enum class Attempt { Opened, BadFile, Unavailable };

Attempt tryOpen(PrefsState& s, const fs::path& file, std::string& why) {
    store::Database::Opened o = store::Database::open(file);
    if (!o.db) {
        why = o.why;
        return o.failure == store::Database::Failure::BadFile ? Attempt::BadFile : Attempt::Unavailable;
    }
    s.db = std::move(o.db);
    s.file = file;
    // Remembered here because drop() closes the database on the failure path, where the answer is
    // still needed.
    const bool readOnly = s.db->readOnly();
    const int rc = loadAll(s, why);
    if (rc == 0) {
        if (readOnly)
            Log::warning("preferences: " + file.string() +
                         " is read-only; stored settings are loaded, but changes in this session will not be kept");
        return Attempt::Opened;
    }
    const auto failure = store::Database::classify(rc);
    // Discards rows read before the failure and closes the file, so a retry starts from an empty
    // map and nothing holds the file while it is moved aside.
    s.drop();
    // A file we may only read is bad only when SQLite says it is corrupt; a table it lacks
    // (an older file) leaves it alone.
    if (readOnly && !store::Database::isCorruption(rc)) return Attempt::Unavailable;
    return failure == store::Database::Failure::BadFile ? Attempt::BadFile : Attempt::Unavailable;
}

} // namespace

// The pointer is borrowed and stays valid only until release() closes the database.
store::Database* store::sharedDatabase() {
    // Level progress writes through this; a read-only file keeps its progress in memory.
    const PrefsState& s = state();
    return s.db && !s.db->readOnly() ? s.db.get() : nullptr;
}

namespace {

bool openIn(PrefsState& s, const fs::path& folder) {
    if (folder.empty()) {
        Log::warning("preferences: no data folder (neither XDG_DATA_HOME nor HOME is set); settings stay in "
                     "memory this session");
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::warning("preferences: cannot create " + folder.string() + " (" + ec.message() +
                     "); settings stay in memory this session");
        return false;
    }
    const fs::path file = folder / "prefs.db";
    std::string why;
    Attempt a = tryOpen(s, file, why);
    if (a == Attempt::BadFile) {
        auto aside = store::moveAside(file);
        if (!aside.ok()) {
            Log::error("preferences: " + file.string() + " is unusable (" + why + ") and " + aside.error() +
                       "; settings stay in memory this session");
            return false;
        }
        Log::error("preferences: " + file.string() + " is unusable (" + why + "); moved it aside to " +
                   aside.value().string() + " and starting from defaults");
        // A single retry, now that the bad file is out of the way. If this fails too, for whatever
        // reason, the store stays in memory.
        a = tryOpen(s, file, why);
    }
    if (a != Attempt::Opened) {
        Log::warning("preferences: cannot use " + file.string() + " (" + why +
                     "); settings stay in memory this session");
        return false;
    }
    return true;
}

} // namespace

bool Prefs::open(const fs::path& folder) {
    close();
    // A read-only file opens successfully and its values are loaded, yet the result is false
    // because saves cannot reach it.
    return openIn(state(), folder) && persistent();
}

bool Prefs::openTemporary() {
    close();
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / "siteworks-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` must be a writable buffer and holds the real
    // folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
        Log::warning("preferences: cannot make a temporary folder under " + base.string() +
                     "; settings stay in memory this session");
        return false;
    }
    const bool ok = openIn(state(), pattern);
    // Recorded only after openIn(), since a failed attempt inside it calls drop(), which would
    // delete the folder before the retry. It is recorded on failure as well, so close() still
    // removes the folder.
    state().tempFolder = pattern;
    return ok;
}

void Prefs::close() {
    PrefsState& s = state();
    // Skipped in memory, where flush() could only return an error.
    if (s.db) (void)s.flush(true);
    s.drop();
}

fs::path Prefs::defaultFolder() {
    // Relative XDG paths are to be ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return fs::path(xdg) / "siteworks";
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return fs::path(home) / ".local" / "share" / "siteworks";
    // An empty path makes openIn() log the reason and keep the store in memory.
    return {};
}

bool Prefs::persistent() {
    const PrefsState& s = state();
    return s.db && !s.db->readOnly();
}

fs::path Prefs::file() {
    return state().file;
}

// A stored number outside the range of int counts as missing: with 3000000000 in the file the
// caller gets `def`, not a wrapped value.
int Prefs::getInt(std::string_view key, int def) {
    const auto& entries = state().entries;
    const auto it = entries.find(key);
    if (it == entries.end() || it->second.kind != Entry::Kind::Int) return def;
    const std::int64_t v = it->second.i;
    // Only a file written by something else can hold a wider number.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(v);
}

std::string Prefs::getString(std::string_view key, std::string_view def) {
    const auto& entries = state().entries;
    const auto it = entries.find(key);
    if (it == entries.end() || it->second.kind != Entry::Kind::Text) return std::string(def);
    return it->second.s;
}

Value Prefs::value(std::string_view key) {
    const auto& entries = state().entries;
    const auto it = entries.find(key);
    if (it == entries.end()) return {};
    switch (it->second.kind) {
    case Entry::Kind::Int:
        // Passes on the 64-bit number without the range check of getInt(), so the two can differ
        // for a very large value.
        return Value(it->second.i);
    case Entry::Kind::Text:
        return Value(it->second.s);
    case Entry::Kind::Absent:
        break;
    }
    return {};
}

void Prefs::setInt(std::string_view key, int value) {
    if (tooLong("a key", key, key.size())) return;
    PrefsState& s = state();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) it = s.entries.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    // Setting the value already held marks nothing, so repeating it every frame adds no work to
    // the next save. A deleted key has kind Absent and gets past this test, even when set to 0.
    if (e.kind == Entry::Kind::Int && e.i == value) return;
    e.kind = Entry::Kind::Int;
    e.i = value;
    e.s.clear();
    s.markDirty(*it);
}

void Prefs::setString(std::string_view key, std::string_view value) {
    // Both sizes are checked before the map is touched, so a refused write leaves the old value in
    // place.
    if (tooLong("a key", key, key.size()) || tooLong("a value", key, value.size())) return;
    PrefsState& s = state();
    auto it = s.entries.find(key);
    if (it == s.entries.end()) it = s.entries.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    if (e.kind == Entry::Kind::Text && e.s == value) return;
    e.kind = Entry::Kind::Text;
    e.s.assign(value);
    e.i = 0;
    s.markDirty(*it);
}

bool Prefs::hasKey(std::string_view key) {
    const auto& entries = state().entries;
    const auto it = entries.find(key);
    // A deleted key keeps its entry until the next successful save, so finding it in the map is
    // not enough.
    return it != entries.end() && it->second.kind != Entry::Kind::Absent;
}

void Prefs::deleteKey(std::string_view key) {
    PrefsState& s = state();
    const auto it = s.entries.find(key);
    if (it == s.entries.end() || it->second.kind == Entry::Kind::Absent) return;
    // The entry stays as a marker, because the save needs its key to delete the row and `dirty`
    // may already point at it.
    it->second.kind = Entry::Kind::Absent;
    it->second.s.clear();
    s.markDirty(*it);
}

void Prefs::deleteAll() {
    PrefsState& s = state();
    s.entries.clear();
    // These pointers lead into the nodes just freed, so the list must be emptied together with the
    // map.
    s.dirty.clear();
    s.clearPending = true;
}

Status Prefs::save() {
    return state().flush(true);
}

std::string Prefs::checkIntegrity() {
    PrefsState& s = state();
    if (!s.db) return "in memory only";
    return s.db->integrityCheck();
}

} // namespace sw
