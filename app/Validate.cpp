/*
 * Checks a work list of files and prints each problem found, then a one-line summary. Every path
 * is routed by its ending and, for JSON, by its top-level keys: script, build list, progress list,
 * or otherwise a scene for the loader. A build list feeds its scenes back into the same work list,
 * so naming the list is enough to check them too. The result is 1 if there was an error and 0
 * otherwise; warnings are counted but don't change it.
 */
#include "app/Validate.h"

#include "app/Script.h"
#include "engine/core/TextFile.h"
#include "engine/scene/JsonLines.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/LevelProgress.h"

#include <algorithm>
#include <filesystem>

namespace sw {
namespace {

/// A list file rather than a scene: a JSON object holding `listKey` ("scenes" for a build
/// list, "levels" for progress.json) and no "objects". Read and parsed under the loader's
/// own size, file-type and nesting limits.
bool isListFile(const std::string& path, const char* listKey) {
    if (!path.ends_with(".json")) return false;
    std::string text;
    // A file that can't be read or parsed counts as "not a list", so it falls through to the scene
    // loader in validateFiles, which has to report it.
    if (!readTextFile(path, kMaxSceneFileBytes, text).empty()) return false;
    JsonDoc doc;
    std::vector<JsonError> errs;
    if (!parseJsonLines(text, kMaxSceneNesting, doc, errs)) return false;
    return doc.find(doc.root(), listKey) && !doc.find(doc.root(), "objects");
}

// Gives two spellings of one existing file, such as "a.sw" and "x/../a.sw", the same key for the
// duplicate check. If the path can't be resolved, its raw text is the key.
std::string key(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

} // namespace

int validateFiles(const std::vector<std::string>& files, std::ostream& out, const std::string& levelsFolder) {
    std::vector<std::string> queue(files.begin(), files.end());
    std::vector<std::string> seen;
    int errors = 0, warnings = 0, checked = 0;
    auto error = [&](const LoadMessage& m) {
        out << m.format() << '\n';
        ++errors;
    };

    // Indexed because the body appends to `queue`, which would invalidate iterators; `file` is a
    // copy for the same reason.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const std::string file = queue[i];
        const std::string k = key(file);
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
        seen.push_back(k);
        ++checked;

        if (file.ends_with(".sw")) {
            std::string text;
            if (std::string e = readTextFile(file, script::kMaxScriptFileBytes, text); !e.empty()) {
                error({file, 0, "", e});
                continue;
            }
            // Parsing yields only the first error, so a script adds at most one to the count per
            // run.
            const script::ParseResult parsed = script::parse(text);
            if (!parsed.ok()) error({file, parsed.error->line, "", parsed.error->message});
            continue;
        }
        if (isListFile(file, "scenes")) {
            const auto list = BuildList::load(file);
            if (!list.ok()) {
                error({file, 0, "", list.error()});
                continue;
            }
            for (const BuildList::Entry& e : list.value().scenes) {
                std::error_code ec;
                // A missing scene is reported against the list that names it and isn't queued, so
                // it gives one error and isn't counted as checked.
                if (!std::filesystem::is_regular_file(e.file, ec))
                    error({file, 0, "", "scene \"" + e.name + "\": no file " + e.file});
                else
                    queue.push_back(e.file);
            }
            continue;
        }
        if (isListFile(file, "levels")) {
            // Its scenes are the build list's beside it.
            const auto buildList = std::filesystem::path(file).parent_path() / "build.json";
            for (const std::string& e : LevelProgress::checkConfig(file, buildList)) {
                // These messages arrive as finished strings, so they bypass `error` and must be
                // counted here.
                out << e << '\n';
                ++errors;
            }
            continue;
        }
        const LoadResult r = loadSceneFile(file, levelsFolder);
        for (const LoadMessage& m : r.errors)
            error(m);
        for (const LoadMessage& m : r.warnings) {
            out << "warning: " << m.format() << '\n';
            ++warnings;
        }
        // Catches a load that gave neither a scene nor an error, which would otherwise pass as
        // valid.
        if (r.errors.empty() && !r.scene) error({file, 0, "", "the file did not load"});
    }
    out << "validate: " << checked << (checked == 1 ? " file, " : " files, ") << errors
        << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings") << '\n';
    return errors > 0 ? 1 : 0;
}

} // namespace sw
