/*
 * Remembers the current level, the completed levels and their named boolean properties, and maps
 * level names to scenes. Reads of saved progress are answered from memory, which progressAttach()
 * fills from the database; setters change memory first and then upsert one row if a database is
 * open, so progress also works without one. The name-to-scene list comes from a JSON file parsed
 * on first need, and loadLevel() and currentLevel() depend on it. Everything shares one static
 * state with no lock, so calls must not overlap between threads.
 */
#include "engine/store/LevelProgress.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/JsonLines.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Database.h"
#include "engine/store/Prefs.h"
#include "engine/store/StringMap.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace sw {
namespace fs = std::filesystem;

namespace {

/// A config file is a short list; anything bigger is not one.
constexpr std::uintmax_t kMaxConfigBytes = 1u << 20;

// One accepted entry of the level list. parseConfig() lets through only entries with exactly one
// of scene and index, so index >= 0 alone tells which kind it is.
struct ConfigEntry {
    std::string name;
    std::string scene; ///< build-list name, or "" when given by index
    int index = -1;    ///< build index, or -1 when given by scene name
    std::uint32_t line = 0;
};

// A record may exist with completed still false, when only a property was set for the level.
struct LevelRecord {
    bool completed = false;
    store::StringMap<bool> flags;
};

struct ProgressState {
    fs::path configFile = "levels/progress.json";
    // True once a read was tried, even a failed one; configure() clears it to force a new read.
    bool configRead = false;
    bool configOk = false;
    std::vector<ConfigEntry> levels;

    // In-memory copy of the level_progress and level_properties tables, keyed by level name.
    store::StringMap<LevelRecord> records;
    std::string current;
};

ProgressState& state() {
    static ProgressState s;
    return s;
}

// The text comes from the connection's latest error, so call this before any other statement runs
// on it.
void logWriteFailure(const char* what, store::Database& db) {
    Log::error(std::string("level progress: could not save ") + what + ": " + db.lastError());
}

// Returns the problems found, each with file name and, where known, line; an empty result means
// the list is accepted. Checking goes on after a bad entry so that one run reports them all, which
// means `out` can hold the good entries even when errors are returned.
std::vector<std::string> parseConfig(const fs::path& file, std::vector<ConfigEntry>& out) {
    std::vector<std::string> errors;
    const std::string name = file.string();
    auto fail = [&](std::uint32_t line, const std::string& m) {
        errors.push_back(name + ":" + std::to_string(line) + ": " + m);
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || !fs::is_regular_file(file, ec)) return {name + ": cannot read the level list"};
    if (size > kMaxConfigBytes)
        return {name + ": the level list is over " + std::to_string(kMaxConfigBytes) + " bytes"};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Reading through rdbuf() sets no flags on `in`, so this catches a failed open, which sets
    // failbit without eofbit. An empty file passes here and is left to the parser.
    if (!in.good() && !in.eof()) return {name + ": cannot read the level list"};

    JsonDoc doc;
    std::vector<JsonError> syntax;
    const bool parsed = parseJsonLines(text.str(), kMaxSceneNesting, doc, syntax);
    for (const JsonError& e : syntax)
        fail(static_cast<std::uint32_t>(e.line), e.message);
    if (!parsed) return errors;

    const JsonNode& root = doc.root();
    if (root.type != JsonType::Object) {
        fail(root.line, "a level list is a JSON object with \"levels\"");
        return errors;
    }
    const JsonNode* levels = nullptr;
    for (const JsonMember& m : doc.members(root)) {
        if (doc.key(m) == "levels")
            levels = &doc.value(m);
        else
            fail(m.keyLine, "unknown key " + quoteForMessage(doc.key(m)));
    }
    if (!levels) {
        fail(root.line, "a level list needs \"levels\"");
        return errors;
    }
    if (levels->type != JsonType::Array) {
        fail(levels->line, std::string("\"levels\" is an array, not ") + jsonTypeName(*levels));
        return errors;
    }
    for (const JsonMember& em : doc.members(*levels)) {
        const JsonNode& e = doc.value(em);
        if (e.type != JsonType::Object) {
            fail(e.line, std::string("a level is { \"name\", \"scene\" or \"index\" }, not ") + jsonTypeName(e));
            continue;
        }
        ConfigEntry entry;
        entry.line = e.line;
        // The has flags record which keys were given, while ok turns false on any bad key. The
        // loop keeps going after that, so all bad keys of an entry are reported before the entry
        // is dropped.
        bool hasName = false, hasScene = false, hasIndex = false, ok = true;
        for (const JsonMember& m : doc.members(e)) {
            const std::string_view k = doc.key(m);
            const JsonNode& v = doc.value(m);
            if (k == "name" || k == "scene") {
                if (v.type != JsonType::String || doc.str(v).empty()) {
                    fail(v.line, "\"" + std::string(k) + "\" is a non-empty string");
                    ok = false;
                    continue;
                }
                (k == "name" ? entry.name : entry.scene) = doc.str(v);
                (k == "name" ? hasName : hasScene) = true;
            } else if (k == "index") {
                const bool whole = (v.type == JsonType::Int && v.i >= 0) || v.type == JsonType::UInt;
                // The sign was checked first, so the cast to unsigned cannot wrap. The upper limit
                // keeps the later cast to int in range: 1000000 is accepted, 1000001 is refused.
                if (!whole || (v.type == JsonType::Int ? static_cast<std::uint64_t>(v.i) : v.u) > 1'000'000) {
                    fail(v.line, "\"index\" is a build index: a whole number from 0");
                    ok = false;
                    continue;
                }
                entry.index = static_cast<int>(v.type == JsonType::Int ? v.i : static_cast<std::int64_t>(v.u));
                hasIndex = true;
            } else {
                fail(m.keyLine, "unknown key " + quoteForMessage(k));
                ok = false;
            }
        }
        if (!ok) continue;
        if (!hasName) {
            fail(e.line, "a level needs a \"name\"");
            continue;
        }
        // Equal flags mean both keys or neither were given; both cases are refused.
        if (hasScene == hasIndex) {
            fail(e.line, "level " + quoteForMessage(entry.name) + " needs either \"scene\" or \"index\"");
            continue;
        }
        // Only entries already accepted are compared, so a name whose first entry was refused is
        // not reported as a duplicate.
        bool duplicate = false;
        for (const ConfigEntry& seen : out)
            duplicate = duplicate || seen.name == entry.name;
        if (duplicate) {
            fail(e.line, "level " + quoteForMessage(entry.name) + " is listed twice");
            continue;
        }
        out.push_back(std::move(entry));
    }
    return errors;
}

/// Reads the config once (again after configure()); its errors are logged once.
void readConfig(ProgressState& s) {
    if (s.configRead) return;
    // Set before parsing so that a broken file is not parsed and logged again on every call.
    s.configRead = true;
    s.levels.clear();
    const std::vector<std::string> errors = parseConfig(s.configFile, s.levels);
    for (const std::string& e : errors)
        Log::error("level progress: " + e);
    s.configOk = errors.empty();
    // One error discards the whole list, so no caller works with half of it.
    if (!s.configOk) s.levels.clear();
}

// Returns null for an unlisted name. The pointer goes into s.levels and is dead once readConfig()
// reads the file again.
const ConfigEntry* findLevel(const ProgressState& s, std::string_view name) {
    for (const ConfigEntry& e : s.levels)
        if (e.name == name) return &e;
    return nullptr;
}

/// Whether `scene` is the one the level loads (scenes from the build list carry its names).
bool isActive(const ConfigEntry& e, const Scene& scene, SceneManager& scenes) {
    if (e.index >= 0) return scene.buildIndex() == e.index;
    if (scene.name() == e.scene) return true;
    const BuildList* list = scenes.buildList();
    // The scene's own name may differ from the one in the level list, so the listed name is also
    // looked up as a build index. The >= 0 test stops a scene without a build index from matching
    // a name the build list lacks, whose lookup is negative too.
    return list && scene.buildIndex() >= 0 && list->indexOf(e.scene) == scene.buildIndex();
}

/// The one place a level's scene is asked for; the scene manager logs why one does not load.
bool requestLevelScene(SceneManager& scenes, const ConfigEntry& e) {
    return e.index >= 0 ? scenes.loadScene(e.index) : scenes.loadScene(e.scene);
}

} // namespace

// ---- the store's file ----------------------------------------------------------------------

int store::progressAttach(Database& db) {
    ProgressState& s = state();
    // Emptied first so that rows from a previously attached file do not mix with this one's. A
    // failed read returns with the rows so far still cached; progressDetach() drops them.
    s.records.clear();
    s.current.clear();
    Statement levels = db.prepare("SELECT level, completed FROM level_progress");
    Statement::Step step = levels.valid() ? levels.step() : Statement::Step::Failed;
    for (; step == Statement::Step::Row; step = levels.step())
        s.records[std::string(levels.columnText(0))].completed = levels.columnInt(1) != 0;
    // 0 would mean success to the caller, so a failure that carries no code is returned as 1.
    if (step == Statement::Step::Failed) return levels.code() ? levels.code() : 1;

    Statement props = db.prepare("SELECT level, name, value FROM level_properties");
    step = props.valid() ? props.step() : Statement::Step::Failed;
    // Indexing creates the record when a level has properties but no level_progress row; it then
    // counts as not completed.
    for (; step == Statement::Step::Row; step = props.step())
        s.records[std::string(props.columnText(0))].flags[std::string(props.columnText(1))] = props.columnInt(2) != 0;
    if (step == Statement::Step::Failed) return props.code() ? props.code() : 1;

    Statement current = db.prepare("SELECT value FROM progress_state WHERE key = 'current'");
    step = current.valid() ? current.step() : Statement::Step::Failed;
    // A missing row is no failure: the step gives Done and the current level stays empty.
    if (step == Statement::Step::Row) s.current = current.columnText(0);
    if (step == Statement::Step::Failed) return current.code() ? current.code() : 1;
    return 0;
}

// Drops only what came from the database; the parsed level list does not depend on it and stays.
void store::progressDetach() {
    ProgressState& s = state();
    s.records.clear();
    s.current.clear();
}

// ---- LevelProgress -------------------------------------------------------------------------

void LevelProgress::configure(const fs::path& progressFile) {
    ProgressState& s = state();
    s.configFile = progressFile;
    // The new file is not opened here but at the next call that needs the list.
    s.configRead = false;
}

// Works from the active scene, and falls back to the last level set when there is no engine or the
// scene has neither name nor build index. A scene that no listed level uses is reported by its own
// name.
std::string LevelProgress::currentLevel() {
    ProgressState& s = state();
    Engine* engine = Engine::current();
    if (!engine) return s.current;
    const Scene& scene = engine->scene();
    if (scene.name().empty() && scene.buildIndex() < 0) return s.current;
    readConfig(s);
    SceneManager& scenes = engine->service<SceneManager>();
    // Several levels can share a scene, so the last level set is tried first. If A and B both load
    // "cave" and B was set last, the answer is B; the list order alone would give A.
    if (const ConfigEntry* last = findLevel(s, s.current); last && isActive(*last, scene, scenes)) return s.current;
    for (const ConfigEntry& e : s.levels)
        if (isActive(e, scene, scenes)) return e.name;
    return scene.name().empty() ? s.current : scene.name();
}

void LevelProgress::setCurrentLevel(std::string_view level) {
    ProgressState& s = state();
    if (s.current == level) return;
    s.current = level;
    if (store::Database* db = store::sharedDatabase()) {
        store::Statement st = db->prepare("INSERT INTO progress_state(key, value) VALUES('current', ?1) "
                                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        st.bind(1, level);
        // If preparing failed, bind() does nothing and run() returns false, so this one test
        // covers every step. The value in memory stays changed either way.
        if (!st.run()) logWriteFailure("the current level", *db);
    }
}

void LevelProgress::setCompleted(std::string_view level, bool completed) {
    ProgressState& s = state();
    auto it = s.records.find(level);
    if (it == s.records.end()) {
        // An unknown level already reads as not completed, so there is nothing to store.
        if (!completed) return;
        it = s.records.emplace(std::string(level), LevelRecord{}).first;
    }
    if (it->second.completed == completed) return;
    it->second.completed = completed;
    if (store::Database* db = store::sharedDatabase()) {
        store::Statement st = db->prepare("INSERT INTO level_progress(level, completed) VALUES(?1, ?2) "
                                          "ON CONFLICT(level) DO UPDATE SET completed = excluded.completed");
        st.bind(1, level);
        st.bind(2, std::int64_t{completed ? 1 : 0});
        if (!st.run()) logWriteFailure("a completed level", *db);
    }
}

bool LevelProgress::isCompleted(std::string_view level) {
    const ProgressState& s = state();
    const auto it = s.records.find(level);
    return it != s.records.end() && it->second.completed;
}

// Unlike setCompleted(), a first false is stored too, because getBool() takes a default. After
// setBool("a", "x", false), getBool("a", "x", true) gives false; without the stored value it would
// give true.
void LevelProgress::setBool(std::string_view level, std::string_view property, bool value) {
    ProgressState& s = state();
    auto it = s.records.find(level);
    if (it == s.records.end()) it = s.records.emplace(std::string(level), LevelRecord{}).first;
    auto& flags = it->second.flags;
    auto f = flags.find(property);
    if (f != flags.end() && f->second == value) return;
    if (f == flags.end())
        flags.emplace(std::string(property), value);
    else
        f->second = value;
    if (store::Database* db = store::sharedDatabase()) {
        store::Statement st = db->prepare("INSERT INTO level_properties(level, name, value) VALUES(?1, ?2, ?3) "
                                          "ON CONFLICT(level, name) DO UPDATE SET value = excluded.value");
        st.bind(1, level);
        st.bind(2, property);
        st.bind(3, std::int64_t{value ? 1 : 0});
        if (!st.run()) logWriteFailure("a level property", *db);
    }
}

bool LevelProgress::getBool(std::string_view level, std::string_view property, bool def) {
    const ProgressState& s = state();
    const auto it = s.records.find(level);
    if (it == s.records.end()) return def;
    const auto f = it->second.flags.find(property);
    return f == it->second.flags.end() ? def : f->second;
}

// Forgets completions and properties but keeps the current level, both in memory and in
// progress_state.
void LevelProgress::clear() {
    ProgressState& s = state();
    s.records.clear();
    store::Database* db = store::sharedDatabase();
    if (!db) return;
    store::Statement levels = db->prepare("DELETE FROM level_progress");
    store::Statement props = db->prepare("DELETE FROM level_properties");
    // One transaction, so the file loses both tables' rows or neither. The chain stops at the
    // first failure, including a DELETE that could not be prepared.
    if (!db->begin() || !levels.run() || !props.run() || !db->commit()) {
        // Logged before the rollback, which would replace the connection's error message.
        logWriteFailure("the cleared progress", *db);
        db->rollback();
    }
}

// Parses into a local list and leaves the shared state alone, so it can check any file without
// changing the configured one. With an empty build list path only the level list itself is
// checked.
std::vector<std::string> LevelProgress::checkConfig(const fs::path& progressFile, const fs::path& buildList) {
    std::vector<ConfigEntry> levels;
    std::vector<std::string> errors = parseConfig(progressFile, levels);
    if (!errors.empty() || buildList.empty()) return errors;
    auto list = BuildList::load(buildList.string());
    if (!list.ok()) return errors;
    const int count = static_cast<int>(list.value().scenes.size());
    for (const ConfigEntry& e : levels) {
        // With three scenes, index 2 is found and index 3 is reported.
        const bool found = e.index >= 0 ? e.index < count : list.value().indexOf(e.scene) >= 0;
        if (!found)
            errors.push_back(
                progressFile.string() + ":" + std::to_string(e.line) + ": level " + quoteForMessage(e.name) +
                " names " +
                (e.index >= 0 ? "build index " + std::to_string(e.index) : "scene " + quoteForMessage(e.scene)) +
                ", which " + buildList.string() + " does not hold");
    }
    return errors;
}

// Names come in file order; the result is empty when the level list has errors.
std::vector<std::string> LevelProgress::levelNames() {
    ProgressState& s = state();
    readConfig(s);
    std::vector<std::string> names;
    for (const ConfigEntry& e : s.levels)
        names.push_back(e.name);
    return names;
}

// Each failure is both logged and returned, and leaves the current level as it was.
Status LevelProgress::loadLevel(std::string_view level) {
    auto fail = [](const std::string& m) -> Status {
        Log::error("level progress: " + m);
        return Error{m};
    };
    ProgressState& s = state();
    readConfig(s);
    const std::string name(level);
    // Tested before the lookup: a list with errors has been emptied, so every name would otherwise
    // be reported as unknown.
    if (!s.configOk) return fail("cannot load level \"" + name + "\": " + s.configFile.string() + " has errors");
    const ConfigEntry* entry = findLevel(s, level);
    if (!entry) return fail("no level named \"" + name + "\" in " + s.configFile.string());
    Engine* engine = Engine::current();
    if (!engine) return fail("cannot load level \"" + name + "\": no engine is running");
    if (!requestLevelScene(engine->service<SceneManager>(), *entry))
        return fail("level \"" + name + "\": its scene did not load");
    // Only after the scene manager accepted the request, so a refused load is never saved as the
    // current level.
    setCurrentLevel(level);
    // A level change is where the store saves the values nobody asked to save.
    (void)Prefs::save();
    return {};
}

} // namespace sw
