/*
 * Turns the JSON text of a scene into a Scene, or into a list of errors, and also reads the build
 * list that names the scenes. A load first parses the main file and registers its templates, then
 * builds each template once as a prototype and builds the scene objects, cloning prototypes where
 * they are placed. References are only recorded during building and are resolved once the objects
 * exist, since they may point forward. Warnings and budgets are checked after that, and a Scene is
 * handed out only if no error was reported. One Loader holds the state of one load, and its scopes
 * keep views and pointers into the parsed files, which it therefore keeps until the end.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/core/TextFile.h"
#include "engine/input/Input.h"
#include "engine/scene/JsonLines.h"
#include "engine/scene/Reflection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace sw {

std::string LoadMessage::format() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    s += ": ";
    if (!objectPath.empty()) s += objectPath + ": ";
    s += text;
    // Object, template and file names reach the path unquoted; a control byte in one (a
    // "\n" in a name) must not split the message or drive the terminal.
    return escapeBytes(s, false);
}

namespace {
namespace fs = std::filesystem;

/// Templates placing templates can multiply a small file into a huge tree. Objects and
/// components count alike: building and copying them is what a load spends. The cap keeps
/// the worst small file to about a second in the sanitizer build the fuzzer runs.
constexpr std::size_t kMaxLoadedParts = 50000;
/// Copies also repeat every list element and string of what they copy, which the part
/// count does not see: the JSON values plus string and key bytes all copies may repeat.
constexpr std::size_t kMaxCopiedWeight = 8u * 1024u * 1024u;
/// Messages listed per load (errors and warnings each); the rest are counted as one line.
constexpr std::size_t kMaxMessages = 200;
/// Templates nested inside templates deeper than this are refused: building each level
/// costs native stack.
constexpr std::size_t kMaxTemplateDepth = 32;

std::string sizeText(std::size_t bytes) {
    return std::to_string(bytes) + " bytes";
}

/// Reads a whole scene file, refusing special and oversized files before reading.
std::string readFile(const std::string& path, std::string& out) {
    // The result is the error text, empty on success; the content arrives in `out`.
    return readTextFile(path, kMaxSceneFileBytes, out);
}


// Two spellings of one file must give one key, or the file would be parsed twice and its templates
// built twice. weakly_canonical also accepts paths that do not exist yet; if it fails, the key is
// the absolute path tidied by text alone.
std::string canonicalKey(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    if (ec) c = fs::absolute(p, ec).lexically_normal();
    return c.generic_string();
}

/// JSON values plus string and key bytes under `n`: about the text a copy of it repeats.
std::size_t jsonWeight(const JsonDoc& doc, const JsonNode& n) {
    // For {"a": "xyz"} this is 1 for the object, 1 for the key byte and 1 + 3 for the string, 6 in
    // all. The recursion goes as deep as the JSON does, which the nesting limit given to the
    // parser bounds.
    std::size_t w = 1 + (n.type == JsonType::String ? n.count : 0);
    for (const JsonMember& m : doc.members(n))
        w += m.keyLength + jsonWeight(doc, doc.value(m));
    return w;
}

struct FileCtx;

// The line is where the id was first written, for the duplicate message. Ids taken over into a
// placed copy carry 0, since duplicates were already checked in the template.
struct IdEntry {
    SceneObject* object;
    int line;
};

/// Where references written in one place resolve: a template body (or one placed copy of
/// it), or the scene file's own objects (root == nullptr).
struct Scope {
    SceneObject* root = nullptr;
    // The keys are views obtained from a file's JsonDoc, so the FileCtx must outlive the scope.
    std::unordered_map<std::string_view, IdEntry> ids;
};

/// A reference or event field, set once every object exists.
struct Pending {
    Component* comp; ///< nullptr: overridden by a placing object
    const FieldDesc* field;
    const FileCtx* file;
    std::uint32_t node;
    // Points at a scope owned elsewhere: by a BuildCtx, or the loader's scene scope.
    Scope* scope;
};

/// A component written in a file, for the unset-reference warnings.
struct CompEntry {
    Component* comp;
    const FileCtx* file;
    std::uint32_t node;
};

// What building leaves behind for the later passes. Each template has one, and the scene's objects
// share another; placing a copy appends the template's entries to the context of whoever places
// it.
struct BuildCtx {
    std::vector<Pending> pendings;
    // Held by pointer because Pending entries keep Scope addresses, which must survive the vector
    // growing.
    std::vector<std::unique_ptr<Scope>> scopes;
    std::vector<CompEntry> comps;
};

// A named object body and the prototype built from it. The body is built at most once; each
// placement clones the prototype and takes over the recorded references, ids and component entries
// by index.
struct Template {
    FileCtx* file = nullptr;
    std::string_view name;
    std::uint32_t body = 0;
    // Building marks a template whose body is being worked on, so meeting it again in that state
    // means it places itself, directly or through others. Failed is final: the template is not
    // tried again.
    enum class State { NotBuilt, Building, Built, Failed } state = State::NotBuilt;
    std::unique_ptr<SceneObject> proto;
    BuildCtx ctx; // ctx.scopes[0] is the template's own scope

    // The same, by position in the prototype's depth-first order, so that a copy (same
    // order) takes them over without a pointer map per copy.
    struct PendingAt {
        // Index into the prototype's components, counted over the whole tree and not per object.
        std::uint32_t comp;
        const FieldDesc* field;
        const FileCtx* file;
        std::uint32_t node;
        // Index into scopeAt. placeCopy shifts it by the number of scopes the receiving context
        // already holds.
        std::uint32_t scope;
    };
    // One scope with pointers replaced by object positions: the template's own scope, or that of a
    // template copy placed inside it.
    struct ScopeAt {
        std::uint32_t root;
        std::vector<std::pair<std::string_view, std::uint32_t>> ids;
    };
    struct CompAt {
        std::uint32_t comp;
        const FileCtx* file;
        std::uint32_t node;
    };
    // Filled by flatten() only when the template was built without errors, as are the two counts
    // below.
    std::vector<PendingAt> pendingAt;
    std::vector<ScopeAt> scopeAt;
    std::vector<CompAt> compAt;
    std::size_t objectCount = 0;
    std::size_t componentCount = 0;
    /// JSON values plus string and key bytes a copy repeats, the copies it holds included.
    std::size_t weight = 0;
    /// 1 + the depth of the deepest template placed inside it.
    std::size_t depth = 1;
    /// Holds a stand-in for a template that could not be placed (already reported).
    bool tainted = false;
};

// One parsed file and its templates. Imported files get one as well, even when opening them fails.
struct FileCtx {
    std::string name; ///< as shown in messages
    fs::path dir;
    // Position in Loader::files_, used to sort messages; the main scene file has 0.
    int order = 0;
    // Set once parsing succeeds. A failed import stays registered with false here, so placing from
    // it again neither reads the file nor repeats the message.
    bool usable = false;
    JsonDoc doc;
    std::vector<std::unique_ptr<Template>> templates;
    std::unordered_map<std::string_view, Template*> templateByName;
};

// The order must match the name table in objectKeyIndex, because a position in that table is cast
// to these values by use as an index.
enum ObjectKey {
    kName,
    kTag,
    kActive,
    kPosition,
    kRotation,
    kScale,
    kId,
    kTemplate,
    kComponents,
    kChildren,
    kKeyCount
};

// Gives the ObjectKey value for a key, or -1 for an unknown one, which buildObject reports.
int objectKeyIndex(std::string_view k) {
    static constexpr std::string_view names[kKeyCount] = {"name",  "tag", "active",   "position",   "rotation",
                                                          "scale", "id",  "template", "components", "children"};
    for (int i = 0; i < kKeyCount; ++i)
        if (names[i] == k) return i;
    return -1;
}

// Visits a parent before its children and children in their stored order. flatten() and
// placeCopy() both number objects with this walk, so a change in its order must hold for both.
template <class F> void forEachDepthFirst(SceneObject& o, F&& f) {
    f(o);
    for (const auto& c : o.children())
        forEachDepthFirst(*c, f);
}

// State of a single load. run() is meant for one call per instance: files, part counts, seen
// messages and the path index are not reset.
class Loader {
  public:
    LoadResult run(std::string_view text, const std::string& fileName, const std::string& levelsFolder);

  private:
    // The file's order travels beside the message, because LoadMessage itself has only the file
    // name and could not be sorted with the main file first.
    struct Msg {
        int fileOrder;
        LoadMessage m;
    };

    /// A field kind reading one value of a file, for a component on `o`; references resolve
    /// only for a pending field (read once every object exists).
    class ReadField final : public LevelRead {
      public:
        ReadField(Loader& loader, const FileCtx& f, const SceneObject& o, const Pending* p)
            : LevelRead(f.doc), loader_(loader), file_(f), object_(o), pending_(p) {}
        // Goes out with the path of the object being filled; the node index lets copies of one
        // template say the same thing only once.
        void error(int line, std::string text, std::uint32_t sayOnceFor) override {
            loader_.error(file_, line, &object_, std::move(text), sayOnceFor);
        }
        // Without a pending entry there is no scope to search and not every object exists yet, so
        // the answer is null and no error is reported.
        SceneObject* lookup(std::uint32_t node) override {
            return pending_ ? loader_.lookup(*pending_, node) : nullptr;
        }

      private:
        Loader& loader_;
        const FileCtx& file_;
        const SceneObject& object_;
        const Pending* pending_;
    };

    // ---- messages ------------------------------------------------------------------------
    void report(std::vector<Msg>& to, const FileCtx& f, int line, std::string path, std::string text,
                std::uint32_t dedupeNode = UINT32_MAX) {
        // A file of a million bad values would cost more in messages than in text.
        if (to.size() > kMaxMessages) return;
        if (to.size() == kMaxMessages) {
            to.push_back({f.order, LoadMessage{f.name,
                                               0,
                                               {},
                                               "more than " + std::to_string(kMaxMessages) +
                                                   " problems; the rest are not listed"}});
            return;
        }
        if (dedupeNode != UINT32_MAX) {
            // Copies of one template repeat the same check on the same text: say it once.
            std::string key = std::to_string(f.order) + ":" + std::to_string(dedupeNode) + ":" + text;
            // The text is part of the key, so two different complaints about one node are both
            // kept. The object path is not, so the message names the first copy that ran into it.
            if (!seen_.insert(std::move(key)).second) return;
        }
        to.push_back({f.order, LoadMessage{f.name, line, std::move(path), std::move(text)}});
    }
    void error(const FileCtx& f, int line, const SceneObject* o, std::string text,
               std::uint32_t dedupeNode = UINT32_MAX) {
        report(errors_, f, line, o ? pathOf(o) : std::string(), std::move(text), dedupeNode);
    }
    void errorAt(const FileCtx& f, int line, std::string path, std::string text) {
        report(errors_, f, line, std::move(path), std::move(text));
    }
    // Walks up to the root, then joins the names downwards: a chain of Bolt, Door, House becomes
    // "House/Door/Bolt". A template's root is shown by its label, such as "templates/Door". `o`
    // must not be null, since the chain would be empty.
    std::string pathOf(const SceneObject* o) const {
        std::vector<const SceneObject*> chain;
        for (const SceneObject* p = o; p; p = p->parent())
            chain.push_back(p);
        auto it = labels_.find(chain.back());
        std::string s = it != labels_.end() ? it->second : chain.back()->name();
        for (std::size_t i = chain.size() - 1; i-- > 0;)
            s += "/" + chain[i]->name();
        return s;
    }

    // ---- files and templates --------------------------------------------------------------
    FileCtx& addFile(std::string name, fs::path dir) {
        // Allocated one by one so that the returned reference, and the FileCtx pointers held by
        // templates and pending entries, stay valid as more files are added.
        auto f = std::make_unique<FileCtx>();
        f->name = std::move(name);
        f->dir = std::move(dir);
        f->order = static_cast<int>(files_.size());
        files_.push_back(std::move(f));
        return *files_.back();
    }
    bool parse(FileCtx& f, std::string_view text);
    void indexTemplates(FileCtx& f, const JsonNode& templates);
    FileCtx* openImport(const FileCtx& from, std::string_view relative, int line, const std::string& path);
    Template* findTemplate(const FileCtx& from, std::string_view ref, int line, const std::string& path);
    bool ensureBuilt(Template& t, const FileCtx& from, int line, const std::string& path);
    void buildTemplate(Template& t);
    void flatten(Template& t);
    std::unique_ptr<SceneObject> placeCopy(Template& t, BuildCtx& ctx);
    std::string templateLabel(const Template& t) const;
    bool reserveParts(std::size_t parts, std::size_t weight, const FileCtx& f, int line, const std::string& path);

    // ---- building -------------------------------------------------------------------------
    SceneObject* buildObject(FileCtx& f, std::uint32_t nodeIndex, BuildCtx& ctx, Scope& scope, SceneObject* parent,
                             std::unique_ptr<SceneObject>* rootOut, std::string_view defaultName,
                             const std::string* rootLabel);
    void buildComponents(FileCtx& f, const JsonNode& list, BuildCtx& ctx, Scope& scope, SceneObject& o,
                         std::size_t inherited, std::size_t pendingFrom, std::size_t pendingTo, std::size_t compFrom);
    void applyTransform(const FileCtx& f, const JsonMember* m, int which, SceneObject& o);

    // ---- references -----------------------------------------------------------------------
    void resolveAll(BuildCtx& ctx) {
        // Entries without a component were replaced by a placing object's own value and have
        // nothing left to fill.
        for (const Pending& p : ctx.pendings)
            if (p.comp) resolve(p);
    }
    void resolve(const Pending& p);
    SceneObject* lookup(const Pending& p, std::uint32_t node);
    void warnUnset(const BuildCtx& ctx);
    void checkBudgets(const BuildCtx& ctx);
    SceneObject* findPath(std::string_view path);

    // Owns every file opened in this load; the scene file is the first.
    std::vector<std::unique_ptr<FileCtx>> files_;
    // Keyed by canonicalKey(), so different spellings of a path find the same entry. The main file
    // is in it too.
    std::unordered_map<std::string, FileCtx*> fileByKey_;
    FileCtx* main_ = nullptr;
    /// Resolved folders template files may come from: the scene's own and the levels folder.
    std::vector<fs::path> templateRoots_;
    Scope sceneScope_;
    BuildCtx sceneCtx_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    // Display paths of template roots, which have no parent to name them by. Roots of scene
    // objects are not in here and show their own name.
    std::unordered_map<const SceneObject*, std::string> labels_;
    // From full object path to object, filled by the first findPath() call and not updated
    // afterwards.
    std::unordered_map<std::string, SceneObject*> pathIndex_;
    bool pathIndexBuilt_ = false;
    // Templates being built at this moment, the outermost first. It is empty while the scene's own
    // objects are built, which several checks use to tell the two cases apart.
    std::vector<Template*> buildStack_;
    // Objects and components reserved so far. Prototypes count as well as their copies.
    std::size_t partCount_ = 0;
    std::size_t copiedWeight_ = 0;
    // Hitting a cap once makes each later reservation that does not fit fail too; one message is
    // enough.
    bool capReported_ = false;
    std::vector<Msg> errors_, warnings_;
    std::unordered_set<std::string> seen_;
};

bool Loader::parse(FileCtx& f, std::string_view text) {
    if (text.size() > kMaxSceneFileBytes) {
        errorAt(f, 0, {},
                "file too large (" + sizeText(text.size()) + "; the limit is " + sizeText(kMaxSceneFileBytes) + ")");
        return false;
    }
    std::vector<JsonError> errs;
    // Errors are reported whether or not the parse ran to its end; only an incomplete document
    // stops here. A complete one with errors is still walked, so that its other problems show up
    // in the same load.
    const bool complete = parseJsonLines(text, kMaxSceneNesting, f.doc, errs);
    for (auto& e : errs)
        errorAt(f, e.line, {}, std::move(e.message));
    if (!complete) return false;
    if (f.doc.root().type != JsonType::Object) {
        errorAt(f, static_cast<int>(f.doc.root().line), {},
                std::string("a scene file holds a JSON object, not ") + jsonTypeName(f.doc.root()));
        return false;
    }
    f.usable = true;
    return true;
}

// Only registers the bodies; none is built here. That is what lets a template place another one
// written further down. A badly named or non-object entry is reported and left out, so placing it
// later counts as an unknown template.
void Loader::indexTemplates(FileCtx& f, const JsonNode& templates) {
    for (const JsonMember& m : f.doc.members(templates)) {
        std::string_view name = f.doc.key(m);
        const JsonNode& body = f.doc.value(m);
        const std::string label = "templates/" + std::string(name);
        // '#' separates file from template name in a reference and '/' separates the names in an
        // object path, so neither can be part of a template name.
        if (name.empty() || name.find('#') != std::string_view::npos || name.find('/') != std::string_view::npos) {
            errorAt(f, static_cast<int>(m.keyLine), label, "a template name must be non-empty, without '#' or '/'");
            continue;
        }
        if (body.type != JsonType::Object) {
            errorAt(f, static_cast<int>(body.line), label,
                    std::string("a template is a JSON object, not ") + jsonTypeName(body));
            continue;
        }
        auto t = std::make_unique<Template>();
        t->file = &f;
        t->name = name;
        t->body = m.value;
        f.templateByName.emplace(name, t.get());
        f.templates.push_back(std::move(t));
    }
}

// The path is taken relative to the folder of the file that names it, not of the scene:
// "parts/b.json" written in levels/a.json means levels/parts/b.json. Returns null if the file
// cannot be used.
FileCtx* Loader::openImport(const FileCtx& from, std::string_view relative, int line, const std::string& path) {
    const fs::path full = (from.dir / fs::path(relative)).lexically_normal();
    const std::string key = canonicalKey(full);
    // A scene naming its own file lands here and gets the main FileCtx back, not a second parse of
    // it.
    if (auto it = fileByKey_.find(key); it != fileByKey_.end()) return it->second->usable ? it->second : nullptr;

    FileCtx& f = addFile(full.generic_string(), full.parent_path());
    // Registered before anything can fail, so that a bad file is opened and reported once however
    // many objects place from it.
    fileByKey_.emplace(key, &f);
    // Level data names template files like asset names: inside the levels, never "../", an
    // absolute path or a symlink out of them. Checked on the resolved path before any read.
    std::error_code ec;
    const fs::path resolved = fs::canonical(full, ec);
    const bool inside = !ec && std::any_of(templateRoots_.begin(), templateRoots_.end(), [&](const fs::path& root) {
        // With the root /game/levels, /game/levels/a/b.json becomes "a/b.json" and passes, while
        // /game/x.json becomes "../x.json" and is refused. An empty result means no relative path
        // exists.
        const fs::path rel = resolved.lexically_relative(root);
        return !rel.empty() && *rel.begin() != "..";
    });
    if (!ec && !inside) {
        errorAt(from, line, path,
                "template file " + quoteForMessage(relative) + " is outside the scene's folder and the levels folder");
        return nullptr;
    }
    std::string text;
    if (std::string e = readFile(f.name, text); !e.empty()) {
        errorAt(from, line, path, "template file " + quoteForMessage(f.name) + ": " + e);
        return nullptr;
    }
    if (!parse(f, text)) return nullptr;
    // Only the templates of an imported file matter; its objects belong to its own scene.
    if (const JsonMember* t = f.doc.find(f.doc.root(), "templates")) {
        const JsonNode& n = f.doc.value(*t);
        if (n.type != JsonType::Object) {
            errorAt(f, static_cast<int>(n.line), {}, "\"templates\" is a JSON object of name: template");
            // Turns the file off again after a successful parse, so later placements get null
            // straight away.
            f.usable = false;
            return nullptr;
        }
        indexTemplates(f, n);
    }
    return &f;
}

// Accepts "Wheel" and "#Wheel" for a template of the file the reference is written in, and
// "parts.json#Wheel" for one of another file. An imported template's references therefore look in
// its own file first, not in the scene.
Template* Loader::findTemplate(const FileCtx& from, std::string_view ref, int line, const std::string& path) {
    const FileCtx* file = &from;
    std::string_view name = ref;
    // Splits at the last '#'. Template names cannot contain one, while a file name may.
    if (std::size_t hash = ref.rfind('#'); hash != std::string_view::npos) {
        name = ref.substr(hash + 1);
        if (hash > 0) {
            file = openImport(from, ref.substr(0, hash), line, path);
            if (!file) return nullptr;
        }
    }
    auto it = file->templateByName.find(name);
    if (it == file->templateByName.end()) {
        errorAt(from, line, path, "unknown template " + quoteForMessage(ref));
        return nullptr;
    }
    return it->second;
}

// A template of the scene file shows its bare name; others show their file, relative to the
// scene's folder if possible, and the name, as in "parts/b.json#Wheel".
std::string Loader::templateLabel(const Template& t) const {
    if (t.file == main_) return std::string(t.name);
    std::string file = t.file->name;
    if (!main_->dir.empty()) {
        fs::path rel = fs::path(t.file->name).lexically_relative(main_->dir);
        if (!rel.empty()) file = rel.generic_string();
    }
    return file + "#" + std::string(t.name);
}

// Must succeed before a template is placed. Builds it on first use and returns false if it failed,
// is part of a cycle or nests too deeply. Also records in the template being built how deep it has
// become.
bool Loader::ensureBuilt(Template& t, const FileCtx& from, int line, const std::string& path) {
    switch (t.state) {
    case Template::State::Built:
        break;
    // Silent, because the errors that made it fail were reported when it was built.
    case Template::State::Failed:
        return false;
    case Template::State::Building: {
        std::string chain;
        // The stack may start with templates that merely lead to the cycle. With X, A, B on it and
        // B placing A, the search starts at A and the message reads "A -> B -> A".
        auto start = std::find(buildStack_.begin(), buildStack_.end(), &t);
        for (auto it = start; it != buildStack_.end(); ++it)
            chain += templateLabel(**it) + " -> ";
        errorAt(from, line, path, "template cycle: " + chain + templateLabel(t));
        return false;
    }
    case Template::State::NotBuilt:
        if (buildStack_.size() >= kMaxTemplateDepth) break; // reported below, like a deep chain built earlier
        buildTemplate(t);
        if (t.state != Template::State::Built) return false;
        break;
    }
    // The same limit whichever order the templates are written in.
    const std::size_t depth = t.state == Template::State::Built ? t.depth : kMaxTemplateDepth;
    if (!buildStack_.empty() && depth >= kMaxTemplateDepth) {
        errorAt(from, line, path, "templates placed inside templates deeper than " + std::to_string(kMaxTemplateDepth));
        return false;
    }
    // Placing a template of depth 3 makes the one around it at least 4. Since 32 and above was
    // refused, the result never exceeds 32.
    if (!buildStack_.empty()) buildStack_.back()->depth = std::max(buildStack_.back()->depth, depth + 1);
    return true;
}

// Builds the body once and decides whether it may be placed. The prototype stays even on failure,
// so that its references can still be checked.
void Loader::buildTemplate(Template& t) {
    // Set before the body is walked, since ensureBuilt() recognises a cycle by this state.
    t.state = Template::State::Building;
    buildStack_.push_back(&t);
    const std::size_t errorsBefore = errors_.size();
    t.ctx.scopes.push_back(std::make_unique<Scope>());
    Scope& own = *t.ctx.scopes.front();
    const std::string label = "templates/" + std::string(t.name);
    t.weight = jsonWeight(t.file->doc, t.file->doc.node(t.body)); // copies placed inside add theirs
    buildObject(*t.file, t.body, t.ctx, own, nullptr, &t.proto, t.name, &label);
    // The root exists only now. Nothing reads it earlier, because references are resolved after
    // building.
    own.root = t.proto.get();
    buildStack_.pop_back();
    t.state =
        t.proto && !t.tainted && errors_.size() == errorsBefore ? Template::State::Built : Template::State::Failed;
    if (t.state == Template::State::Built) flatten(t);
}

// Replaces the pointers gathered while building with depth-first positions. If A has two
// components and its child B has one, the objects are 0 and 1, and the components 0, 1 and 2.
// Needs a complete prototype, as at() throws for an object that is not in the tree.
void Loader::flatten(Template& t) {
    std::unordered_map<const SceneObject*, std::uint32_t> objIndex;
    std::unordered_map<const Component*, std::uint32_t> compIndex;
    std::uint32_t nObj = 0, nComp = 0;
    forEachDepthFirst(*t.proto, [&](SceneObject& o) {
        objIndex.emplace(&o, nObj++);
        for (const auto& c : o.components())
            compIndex.emplace(c.get(), nComp++);
    });
    t.objectCount = nObj;
    t.componentCount = nComp;
    std::unordered_map<const Scope*, std::uint32_t> scopeIndex;
    for (const auto& s : t.ctx.scopes) {
        Template::ScopeAt at;
        at.root = objIndex.at(s->root);
        for (const auto& [id, e] : s->ids)
            at.ids.emplace_back(id, objIndex.at(e.object));
        scopeIndex.emplace(s.get(), static_cast<std::uint32_t>(t.scopeAt.size()));
        t.scopeAt.push_back(std::move(at));
    }
    // Overridden entries are dropped here, so no copy carries them along.
    for (const Pending& p : t.ctx.pendings)
        if (p.comp) t.pendingAt.push_back({compIndex.at(p.comp), p.field, p.file, p.node, scopeIndex.at(p.scope)});
    for (const CompEntry& c : t.ctx.comps)
        t.compAt.push_back({compIndex.at(c.comp), c.file, c.node});
}

// Clones the prototype and gives the copy fresh scopes and its own pending entries, appended to
// `ctx`. Relies on the clone having objects and components in the same order as the prototype. The
// caller must have reserved the parts.
std::unique_ptr<SceneObject> Loader::placeCopy(Template& t, BuildCtx& ctx) {
    std::unique_ptr<SceneObject> copy = Scene::cloneDetached(*t.proto);
    std::vector<SceneObject*> objs;
    std::vector<Component*> comps;
    objs.reserve(t.objectCount);
    forEachDepthFirst(*copy, [&](SceneObject& o) {
        objs.push_back(&o);
        for (const auto& c : o.components())
            comps.push_back(c.get());
    });
    // Stored scope numbers start at 0 for each template, while `ctx` may hold scopes of earlier
    // copies. With 4 present, the template's scope 1 becomes scope 5.
    const std::size_t firstScope = ctx.scopes.size();
    for (const auto& at : t.scopeAt) {
        auto s = std::make_unique<Scope>();
        // Each copy gets its own scopes, so an id inside it leads to the object in this copy and
        // two copies do not clash.
        s->root = objs[at.root];
        for (const auto& [id, i] : at.ids)
            s->ids.emplace(id, IdEntry{objs[i], 0});
        ctx.scopes.push_back(std::move(s));
    }
    for (const auto& p : t.pendingAt)
        ctx.pendings.push_back({comps[p.comp], p.field, p.file, p.node, ctx.scopes[firstScope + p.scope].get()});
    for (const auto& c : t.compAt)
        ctx.comps.push_back({comps[c.comp], c.file, c.node});
    return copy;
}

// Must be called before objects or components are created. Both caps are tested first and nothing
// is charged on refusal: with 49,990 parts used, a copy of 20 is refused, but one of 10 still
// fits.
bool Loader::reserveParts(std::size_t parts, std::size_t weight, const FileCtx& f, int line, const std::string& path) {
    const bool partsFit = partCount_ + parts <= kMaxLoadedParts;
    if (partsFit && copiedWeight_ + weight <= kMaxCopiedWeight) {
        partCount_ += parts;
        copiedWeight_ += weight;
        return true;
    }
    if (!capReported_) {
        capReported_ = true;
        errorAt(f, line, path,
                partsFit
                    ? "template copies repeat more than " + std::to_string(kMaxCopiedWeight) +
                          " JSON values and string bytes"
                    : "the file expands to more than " + std::to_string(kMaxLoadedParts) + " objects and components");
    }
    return false;
}

// ---- objects ----------------------------------------------------------------------------------

void Loader::applyTransform(const FileCtx& f, const JsonMember* m, int which, SceneObject& o) {
    // A missing key leaves the value the object already has, which for a placed copy is the
    // template's.
    if (!m) return;
    const JsonNode& n = f.doc.value(*m);
    Vector3 v;
    if (!jsonVector3(f.doc, n, v)) {
        static constexpr const char* names[] = {"position", "rotation", "scale"};
        error(f, static_cast<int>(n.line), &o,
              std::string("\"") + names[which] + "\" takes [x, y, z] (3 finite numbers), not " + jsonTypeName(n));
        return;
    }
    Transform& t = o.transform();
    // `which` follows the order of the names above: position, rotation, scale.
    if (which == 0)
        t.setLocalPosition(v);
    else if (which == 1)
        t.setLocalEulerAngles(v);
    else
        t.setLocalScale(v);
}

// Builds one object with everything below it. With a parent, the object is linked to it; without
// one, `rootOut` must be given and receives ownership. A template copy is placed first and the
// object's own keys are then applied on top. Returns null if the node is no JSON object or the
// part cap is reached, and then nothing below it is built.
SceneObject* Loader::buildObject(FileCtx& f, std::uint32_t nodeIndex, BuildCtx& ctx, Scope& scope, SceneObject* parent,
                                 std::unique_ptr<SceneObject>* rootOut, std::string_view defaultName,
                                 const std::string* rootLabel) {
    const JsonDoc& doc = f.doc;
    const JsonNode& n = doc.node(nodeIndex);
    const int line = static_cast<int>(n.line);
    if (n.type != JsonType::Object) {
        error(f, line, parent, std::string("an object is a JSON object, not ") + jsonTypeName(n));
        return nullptr;
    }
    // Gathers the keys before using them, because JSON may list them in any order while "template"
    // has to be handled before the keys that change the copy.
    const JsonMember* keys[kKeyCount] = {};
    bool hasUnknown = false;
    for (const JsonMember& m : doc.objectMembers(n)) {
        int k = objectKeyIndex(doc.key(m));
        if (k < 0)
            hasUnknown = true;
        else
            keys[k] = &m;
    }

    std::string_view name = defaultName;
    bool nameOk = true;
    if (keys[kName]) {
        const JsonNode& v = doc.value(*keys[kName]);
        std::string_view s = doc.str(v);
        if (v.type != JsonType::String || s.empty() || s.find('/') != std::string_view::npos) {
            // Keeps a bad name off the template copy. Since the key is present, the missing-name
            // error further down stays quiet too.
            nameOk = false;
            error(f, static_cast<int>(v.line), parent,
                  std::string("\"name\" is a non-empty string without '/', not ") +
                      (v.type == JsonType::String ? quoteForMessage(s) : jsonTypeName(v)));
        } else {
            name = s;
        }
    }
    // Where this object will sit, for messages written before it exists.
    auto provisionalPath = [&](std::string_view fallback) {
        std::string own(name.empty() ? fallback : name);
        if (parent) return pathOf(parent) + "/" + own;
        return rootLabel ? *rootLabel : own;
    };

    std::unique_ptr<SceneObject> obj;
    bool fromTemplate = false;
    // Marks where this object's entries begin. What placeCopy() appends lies between these marks
    // and the ends taken afterwards, so overrides touch this copy and not another one.
    std::size_t pendingFrom = ctx.pendings.size(), compFrom = ctx.comps.size();
    if (keys[kTemplate]) {
        const JsonNode& v = doc.value(*keys[kTemplate]);
        std::string_view ref = doc.str(v);
        if (v.type != JsonType::String || ref.empty()) {
            error(f, static_cast<int>(v.line), parent,
                  std::string("\"template\" is a template name or \"file.json#Name\", not ") + jsonTypeName(v));
        } else {
            // Without a '#', rfind gives npos and adding 1 wraps to 0, so "Wheel" stays whole,
            // while "parts.json#Wheel" gives "Wheel".
            const std::string where = provisionalPath(ref.substr(ref.rfind('#') + 1));
            Template* t = findTemplate(f, ref, static_cast<int>(v.line), where);
            // The order matters: the counts and the full weight passed to reserveParts() are final
            // only once ensureBuilt() has succeeded.
            if (t && ensureBuilt(*t, f, static_cast<int>(v.line), where) &&
                reserveParts(t->objectCount + t->componentCount, t->weight, f, static_cast<int>(v.line), where)) {
                obj = placeCopy(*t, ctx);
                // A copy of the enclosing template will repeat this one as well, so its weight
                // adds up through each level.
                if (!buildStack_.empty()) buildStack_.back()->weight += t->weight;
                fromTemplate = true;
                if (keys[kName] && nameOk) obj->setName(std::string(name));
            }
        }
        // A plain object takes the place of the template that could not be placed, so the keys,
        // components and children written here are still checked in this load.
        if (!obj) {
            if (!buildStack_.empty()) buildStack_.back()->tainted = true;
            if (name.empty()) name = ref.substr(ref.rfind('#') + 1);
        }
    }
    const std::size_t pendingTo = ctx.pendings.size();
    if (!obj) {
        if (name.empty() && !keys[kTemplate] && !keys[kName])
            errorAt(f, line, provisionalPath("?"), "an object needs a \"name\"");
        if (!reserveParts(1, 0, f, line, provisionalPath("?"))) return nullptr;
        obj = Scene::makeDetached(std::string(name.empty() ? std::string_view("?") : name));
    }
    // Taken before ownership moves away; the rest of the function works through this pointer.
    SceneObject* o = obj.get();
    // Attached before the remaining keys are read, so that errors from here on show the object's
    // full path.
    if (parent) {
        Scene::linkChild(*parent, std::move(obj));
    } else {
        *rootOut = std::move(obj);
        if (rootLabel) labels_.emplace(o, *rootLabel);
    }

    if (hasUnknown)
        for (const JsonMember& m : doc.members(n))
            if (objectKeyIndex(doc.key(m)) < 0)
                error(f, static_cast<int>(m.keyLine), o, "unknown key " + quoteForMessage(doc.key(m)));

    // The id goes into the scope of the text it is written in, not of the copy it names. A scene
    // object can thus give a placed copy an id that other scene objects use. On a duplicate, the
    // first one keeps the id.
    if (keys[kId]) {
        const JsonNode& v = doc.value(*keys[kId]);
        std::string_view id = doc.str(v);
        if (v.type != JsonType::String || id.empty()) {
            error(f, static_cast<int>(v.line), o, std::string("\"id\" is a non-empty string, not ") + jsonTypeName(v));
        } else if (auto [it, added] = scope.ids.emplace(id, IdEntry{o, static_cast<int>(v.line)}); !added) {
            error(f, static_cast<int>(v.line), o,
                  "duplicate id " + quoteForMessage(id) + " (first at line " + std::to_string(it->second.line) + ")");
        }
    }
    if (keys[kTag]) {
        const JsonNode& v = doc.value(*keys[kTag]);
        if (v.type != JsonType::String)
            error(f, static_cast<int>(v.line), o, std::string("\"tag\" is a string, not ") + jsonTypeName(v));
        else
            o->setTag(std::string(doc.str(v)));
    }
    if (keys[kActive]) {
        const JsonNode& v = doc.value(*keys[kActive]);
        if (v.type != JsonType::Bool)
            error(f, static_cast<int>(v.line), o, std::string("\"active\" is true or false, not ") + jsonTypeName(v));
        else
            o->setActive(v.b);
    }
    applyTransform(f, keys[kPosition], 0, *o);
    applyTransform(f, keys[kRotation], 1, *o);
    applyTransform(f, keys[kScale], 2, *o);

    // The components a copy brought along may be overridden by entries of the same type. An object
    // not made from a template passes 0, so each of its entries adds a component.
    if (keys[kComponents]) {
        const JsonNode& v = doc.value(*keys[kComponents]);
        if (v.type != JsonType::Array)
            error(f, static_cast<int>(v.line), o,
                  std::string("\"components\" is an array of components, not ") + jsonTypeName(v));
        else
            buildComponents(f, v, ctx, scope, *o, fromTemplate ? o->components().size() : 0, pendingFrom, pendingTo,
                            compFrom);
    }
    if (keys[kChildren]) {
        const JsonNode& v = doc.value(*keys[kChildren]);
        if (v.type != JsonType::Array) {
            error(f, static_cast<int>(v.line), o,
                  std::string("\"children\" is an array of objects, not ") + jsonTypeName(v));
        } else {
            // Children share the context and scope, so ids are unique across a whole template body
            // or the whole scene file. They are appended after those the template copy brought
            // along.
            for (const JsonMember& m : doc.members(v))
                buildObject(f, m.value, ctx, scope, o, nullptr, {}, nullptr);
        }
    }
    return o;
}

// Each entry either changes an inherited component of the same type or adds a new one. With two
// inherited lights and three light entries, the first two entries change them in order and the
// third adds one. The ranges given select the entries of this copy in `ctx`.
void Loader::buildComponents(FileCtx& f, const JsonNode& list, BuildCtx& ctx, Scope& scope, SceneObject& o,
                             std::size_t inherited, std::size_t pendingFrom, std::size_t pendingTo,
                             std::size_t compFrom) {
    const JsonDoc& doc = f.doc;
    std::vector<bool> matched(inherited, false);
    // Fixed before the loop adds entries, so the search below covers only what the copy brought
    // along.
    const std::size_t compTo = ctx.comps.size();
    for (const JsonMember& em : doc.members(list)) {
        const JsonNode& e = doc.value(em);
        const int line = static_cast<int>(e.line);
        if (e.type != JsonType::Object) {
            error(f, line, &o, std::string("a component is a JSON object, not ") + jsonTypeName(e));
            continue;
        }
        const JsonMember* typeMember = doc.find(e, "type");
        if (!typeMember) {
            error(f, line, &o, "a component needs a \"type\"");
            continue;
        }
        const JsonNode& tv = doc.value(*typeMember);
        if (tv.type != JsonType::String) {
            error(f, static_cast<int>(tv.line), &o,
                  std::string("\"type\" is a component type name, not ") + jsonTypeName(tv));
            continue;
        }
        const TypeInfo* ti = TypeRegistry::find(doc.str(tv));
        if (!ti) {
            error(f, static_cast<int>(tv.line), &o, "unknown component type " + quoteForMessage(doc.str(tv)));
            continue;
        }

        Component* c = nullptr;
        bool overriding = false;
        // New components are attached while this loop runs, but indexes below `inherited` must
        // keep naming the copy's own components.
        for (std::size_t i = 0; i < inherited; ++i)
            if (!matched[i] && o.components()[i]->typeInfo().name == ti->name) {
                matched[i] = true;
                c = o.components()[i].get();
                overriding = true;
                break;
            }
        if (!c) {
            // Past the cap this entry is skipped, fields included.
            if (!reserveParts(1, 0, f, line, pathOf(&o))) continue;
            c = o.attachComponent(ti->create());
        }

        // From now on warnings about this component point at the overriding entry, where it can be
        // corrected, and not at the template's text. Moving the entry also keeps the component
        // from being listed, and counted against a budget, twice.
        bool entryMoved = false;
        if (overriding)
            for (std::size_t i = compFrom; i < compTo; ++i)
                if (ctx.comps[i].comp == c) {
                    ctx.comps[i].file = &f;
                    ctx.comps[i].node = em.value;
                    entryMoved = true;
                }
        if (!entryMoved) ctx.comps.push_back({c, &f, em.value});

        for (const JsonMember& m : doc.members(e)) {
            std::string_view key = doc.key(m);
            const JsonNode& v = doc.value(m);
            if (key == "type") continue;
            if (key == "enabled") {
                if (v.type != JsonType::Bool)
                    error(f, static_cast<int>(v.line), &o,
                          std::string("\"enabled\" is true or false, not ") + jsonTypeName(v));
                else
                    c->setEnabled(v.b);
                continue;
            }
            const FieldDesc* fd = ti->field(key);
            if (!fd) {
                error(f, static_cast<int>(m.keyLine), &o, "unknown field " + quoteForMessage(key) + " of " + ti->name);
                continue;
            }
            // Such fields can be found by name, so without this test a file could set them.
            if (fd->readOnly) {
                error(f, static_cast<int>(m.keyLine), &o, "field '" + fd->name + "' of " + ti->name + " is read-only");
                continue;
            }
            // These kinds may name objects that are written later, so only the place of the value
            // is kept. Other kinds are read at once.
            if (fieldKind(fd->kind).afterObjects) {
                if (overriding)
                    for (std::size_t i = pendingFrom; i < pendingTo; ++i)
                        if (ctx.pendings[i].comp == c && ctx.pendings[i].field == fd) ctx.pendings[i].comp = nullptr;
                ctx.pendings.push_back({c, fd, &f, m.value, &scope});
            } else {
                ReadField read(*this, f, o, nullptr);
                fieldKind(fd->kind).read(*fd, *c, read, m.value);
            }
        }
    }
}

// ---- references -------------------------------------------------------------------------------

SceneObject* Loader::findPath(std::string_view path) {
    // Built on first use, which must come after all scene objects exist, since later ones would be
    // missing from it. run() keeps to this by resolving last.
    if (!pathIndexBuilt_) {
        pathIndexBuilt_ = true;
        // One map for the whole file: levels hold thousands of references.
        std::vector<std::pair<SceneObject*, std::string>> stack;
        // Pushed in reverse so that the stack yields objects in file order. If two share the path
        // "House/Door", try_emplace keeps the one written first.
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
            stack.emplace_back(it->get(), (*it)->name());
        while (!stack.empty()) {
            auto [o, p] = std::move(stack.back());
            stack.pop_back();
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
                stack.emplace_back(it->get(), p + "/" + (*it)->name());
            pathIndex_.try_emplace(std::move(p), o);
        }
    }
    auto it = pathIndex_.find(std::string(path));
    return it == pathIndex_.end() ? nullptr : it->second;
}

// Finds the object a reference means: "#id" by id, "@Name" a template's prototype, anything else
// by path. An unresolved one is reported and gives null. A lone "#" or "@" is treated as a path.
SceneObject* Loader::lookup(const Pending& p, std::uint32_t node) {
    const FileCtx& f = *p.file;
    const JsonNode& n = f.doc.node(node);
    std::string_view ref = f.doc.str(n);
    SceneObject* found = nullptr;
    if (ref.size() > 1 && ref[0] == '#') {
        std::string_view id = ref.substr(1);
        // Ids of the same template body or copy win over the scene's, so a template keeps its
        // meaning wherever it is placed, yet may still name a scene object.
        if (auto it = p.scope->ids.find(id); it != p.scope->ids.end())
            found = it->second.object;
        else if (auto jt = sceneScope_.ids.find(id); jt != sceneScope_.ids.end())
            found = jt->second.object;
    } else if (ref.size() > 1 && ref[0] == '@') {
        // Looks in the scene file even if the reference is written in an imported one, because
        // only the scene file's templates are handed to the finished Scene and outlive the load.
        auto it = main_->templateByName.find(ref.substr(1));
        if (it != main_->templateByName.end()) {
            if (it->second->state != Template::State::Built) return nullptr; // its own errors say why
            found = it->second->proto.get();
        }
    } else if (!ref.empty()) {
        // Inside a template the path is first tried from the root of that body or copy and then
        // from the scene's roots. Scene objects have no scope root and use full paths only.
        if (p.scope->root) found = p.scope->root->find(ref);
        if (!found) found = findPath(ref);
    }
    if (!found)
        error(f, static_cast<int>(n.line), &p.comp->object(), "unresolved reference " + quoteForMessage(ref), node);
    return found;
}

void Loader::resolve(const Pending& p) {
    // Uses the file the value was written in, which for a copy may be an imported one; the node
    // index has a meaning only in that file.
    ReadField read(*this, *p.file, p.comp->object(), &p);
    fieldKind(p.field->kind).read(*p.field, *p.comp, read, p.node);
}

// Runs after references are resolved, since before that each single reference would look unset.
void Loader::warnUnset(const BuildCtx& ctx) {
    for (const CompEntry& e : ctx.comps) {
        const TypeInfo& ti = e.comp->typeInfo();
        for (const FieldDesc& fd : ti.fields) {
            // Applies to single, writable references that are not marked optional; other fields
            // may stay empty without a warning.
            if (fd.readOnly || fd.optional || fieldKind(fd.kind).refs != RefShape::One) continue;
            if (getField(fd, *e.comp).asObject()) continue;
            report(warnings_, *e.file, static_cast<int>(e.file->doc.node(e.node).line), pathOf(&e.comp->object()),
                   ti.name + "." + fd.name + " is not set", e.node);
        }
        if (!ti.dataWarnings) continue;
        std::vector<std::string> texts;
        ti.dataWarnings(*e.comp, texts);
        for (const std::string& t : texts)
            report(warnings_, *e.file, static_cast<int>(e.file->doc.node(e.node).line), pathOf(&e.comp->object()),
                   ti.name + ": " + t, e.node);
    }
}

// Templates can multiply a small file into more of a costly thing than a world can hold
// (1,500 boxes on one spot took gigabytes): such a scene is refused, at the first one past.
void Loader::checkBudgets(const BuildCtx& ctx) {
    // Counted per component type over the whole scene, copies included.
    std::unordered_map<const TypeInfo*, std::size_t> used;
    for (const CompEntry& e : ctx.comps) {
        const TypeInfo& ti = e.comp->typeInfo();
        if (!ti.budget || !ti.budget->counts(*e.comp)) continue;
        // True only for the first component past the limit: with a limit of 3 the fourth is
        // reported, and the fifth is not.
        if (++used[&ti] != ti.budget->limit + 1) continue;
        errorAt(*e.file, static_cast<int>(e.file->doc.node(e.node).line), pathOf(&e.comp->object()),
                "more than " + std::to_string(ti.budget->limit) + " " + ti.budget->what +
                    " in one scene (the limit of what one scene may hold)");
    }
}

// Runs the whole load. The order of the passes is fixed: templates are registered, then built,
// then objects are built, then references resolved, and only then come warnings and budgets.
LoadResult Loader::run(std::string_view text, const std::string& fileName, const std::string& levelsFolder) {
    const fs::path filePath(fileName);
    main_ = &addFile(fileName, filePath.parent_path());
    std::error_code ec;
    // A file name without a folder has an empty parent path, so the current folder stands in. A
    // folder that cannot be resolved is left out of the roots.
    if (fs::path own = fs::canonical(filePath.parent_path().empty() ? "." : filePath.parent_path(), ec); !ec)
        templateRoots_.push_back(std::move(own));
    // The game's own levels folder too: test and player-made build lists place its machines.
    for (const std::string& folder : {levelsFolder, std::string(kDefaultLevelsFolder)})
        if (!folder.empty())
            if (fs::path levels = fs::canonical(folder, ec); !ec) templateRoots_.push_back(std::move(levels));
    // Lets an import that names the scene's own file find it in openImport().
    fileByKey_.emplace(canonicalKey(filePath), main_);
    std::string sceneName = filePath.stem().string();

    if (parse(*main_, text)) {
        const JsonDoc& doc = main_->doc;
        // Only remembered here: "objects" may come before "templates" in the file, but its
        // templates must be registered before any object is built.
        const JsonNode* objects = nullptr;
        for (const JsonMember& m : doc.members(doc.root())) {
            std::string_view k = doc.key(m);
            const JsonNode& v = doc.value(m);
            const int line = static_cast<int>(v.line);
            if (k == "name") {
                if (v.type == JsonType::String && !doc.str(v).empty())
                    sceneName = doc.str(v);
                else
                    errorAt(*main_, line, {}, std::string("\"name\" is a non-empty string, not ") + jsonTypeName(v));
            } else if (k == "templates") {
                if (v.type == JsonType::Object)
                    indexTemplates(*main_, v);
                else
                    errorAt(*main_, line, {}, std::string("\"templates\" is a JSON object, not ") + jsonTypeName(v));
            } else if (k == "objects") {
                if (v.type == JsonType::Array)
                    objects = &v;
                else
                    errorAt(*main_, line, {}, std::string("\"objects\" is an array, not ") + jsonTypeName(v));
            } else {
                errorAt(*main_, static_cast<int>(m.keyLine), {}, "unknown top-level key " + quoteForMessage(k));
            }
        }
        // Templates nobody places are built too, so their errors show. Those already built because
        // an earlier template places them are skipped.
        for (const auto& t : main_->templates)
            if (t->state == Template::State::NotBuilt) buildTemplate(*t);
        if (objects) {
            for (const JsonMember& m : doc.members(*objects)) {
                std::unique_ptr<SceneObject> root;
                buildObject(*main_, m.value, sceneCtx_, sceneScope_, nullptr, &root, {}, nullptr);
                if (root) roots_.push_back(std::move(root));
            }
        }
        // Includes failed templates that still have a prototype, to report their bad references in
        // the same load. Prototypes of imported files are not resolved; only their copies are, as
        // part of whoever placed them.
        for (const auto& t : main_->templates)
            if (t->proto) resolveAll(t->ctx);
        resolveAll(sceneCtx_);
        for (const auto& t : main_->templates)
            if (t->proto) warnUnset(t->ctx);
        warnUnset(sceneCtx_);
        // Only the scene's own components count. Prototypes are left out, as they are no part of
        // the scene's object tree.
        checkBudgets(sceneCtx_);
    }

    LoadResult result;
    auto finish = [](std::vector<Msg>& from, std::vector<LoadMessage>& to) {
        // The passes report out of order, so messages are sorted by file, then line. The stable
        // sort keeps messages of one line in the order they were found.
        std::stable_sort(from.begin(), from.end(), [](const Msg& a, const Msg& b) {
            return a.fileOrder != b.fileOrder ? a.fileOrder < b.fileOrder : a.m.line < b.m.line;
        });
        to.reserve(from.size());
        for (auto& m : from)
            to.push_back(std::move(m.m));
    };
    finish(errors_, result.errors);
    finish(warnings_, result.warnings);
    // One error is enough to withhold the scene; the warnings are still returned.
    if (!result.errors.empty()) return result;

    auto scene = std::make_unique<Scene>(sceneName);
    scene->setFile(fileName);
    for (auto& r : roots_)
        scene->adopt(std::move(r));
    for (const auto& t : main_->templates)
        scene->addTemplate(std::string(t->name), std::move(t->proto));
    result.scene = std::move(scene);
    return result;
}

} // namespace

// Reads the text from memory; `fileName` is used for messages, for the default scene name and as
// the starting point for template files.
LoadResult loadSceneText(std::string_view text, const std::string& fileName, const std::string& levelsFolder) {
    Loader loader;
    return loader.run(text, fileName, levelsFolder);
}

LoadResult loadSceneFile(const std::string& path, const std::string& levelsFolder) {
    std::string text;
    if (std::string e = readFile(path, text); !e.empty()) {
        LoadResult r;
        r.errors.push_back({path, 0, {}, e});
        return r;
    }
    return loadSceneText(text, path, levelsFolder);
}

// ---- build list -------------------------------------------------------------------------------

int BuildList::indexOf(std::string_view name) const {
    // Position of the first scene with that exact name, or -1; load() also uses it to find
    // duplicates.
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Collects every problem it can find before failing, so one run shows them all. A list is returned
// only if there were none.
Result<BuildList> BuildList::load(const std::string& path) {
    std::string text;
    if (std::string e = readFile(path, text); !e.empty()) return Error{path + ": " + e};
    std::vector<JsonError> errs;
    JsonDoc doc;
    auto fail = [&](int line, const std::string& m) { errs.push_back({line, m}); };
    BuildList list;
    if (parseJsonLines(text, kMaxSceneNesting, doc, errs)) {
        const JsonNode& root = doc.root();
        const JsonNode* scenesNode = nullptr;
        if (root.type != JsonType::Object) fail(static_cast<int>(root.line), "a build list is a JSON object");
        for (const JsonMember& m : doc.members(root)) {
            if (doc.key(m) == "scenes")
                scenesNode = &doc.value(m);
            else
                fail(static_cast<int>(m.keyLine), "unknown key " + quoteForMessage(doc.key(m)));
        }
        if (root.type == JsonType::Object && !scenesNode)
            fail(static_cast<int>(root.line), "a build list needs \"scenes\"");
        if (scenesNode && scenesNode->type != JsonType::Array)
            fail(static_cast<int>(scenesNode->line),
                 std::string("\"scenes\" is an array, not ") + jsonTypeName(*scenesNode));
        const fs::path dir = fs::path(path).parent_path();
        // Stays empty if "scenes" is missing or of the wrong type, which skips the loop without
        // another error.
        JsonMembers entries;
        if (scenesNode && scenesNode->type == JsonType::Array) entries = doc.members(*scenesNode);
        for (const JsonMember& em : entries) {
            const JsonNode& e = doc.value(em);
            const int line = static_cast<int>(e.line);
            if (e.type != JsonType::Object) {
                fail(line, std::string("a scene entry is { \"name\", \"file\" }, not ") + jsonTypeName(e));
                continue;
            }
            std::string_view name, file;
            bool ok = true;
            for (const JsonMember& m : doc.members(e)) {
                std::string_view k = doc.key(m);
                const JsonNode& v = doc.value(m);
                // Picks the variable that the key fills; null marks an unknown key.
                std::string_view* slot = k == "name" ? &name : k == "file" ? &file : nullptr;
                if (!slot) {
                    fail(static_cast<int>(m.keyLine), "unknown key " + quoteForMessage(k));
                    ok = false;
                } else if (v.type != JsonType::String || doc.str(v).empty()) {
                    fail(static_cast<int>(v.line), "\"" + std::string(k) + "\" is a non-empty string");
                    ok = false;
                } else {
                    *slot = doc.str(v);
                }
            }
            // Entries already reported stop here, so a bad value is not also reported as missing.
            if (!ok) continue;
            if (name.empty() || file.empty()) {
                fail(line, "a scene entry needs \"name\" and \"file\"");
                continue;
            }
            if (list.indexOf(name) >= 0) {
                fail(line, "scene " + quoteForMessage(name) + " is listed twice");
                continue;
            }
            // Files are relative to the folder of the build list: "a/b.json" in levels/build.json
            // becomes "levels/a/b.json".
            list.scenes.push_back({std::string(name), (dir / fs::path(file)).lexically_normal().generic_string()});
        }
    }
    if (!errs.empty()) {
        std::string message;
        // One problem per line, each with the path and, if above 0, the line number.
        for (const auto& e : errs)
            message += (message.empty() ? "" : "\n") + path + (e.line > 0 ? ":" + std::to_string(e.line) : "") + ": " +
                       e.message;
        return Error{message};
    }
    return list;
}

} // namespace sw
