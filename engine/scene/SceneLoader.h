#pragma once
#include "engine/core/Result.h"
#include "engine/core/TextFile.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// One loader message; format() gives `FILE:LINE: OBJECT/PATH: message` on one line, control bytes escaped.
struct LoadMessage {
    std::string file;
    int line = 0;
    std::string objectPath; ///< "" when the message concerns the file as a whole
    std::string text;
    std::string format() const;
};

struct LoadResult {
    /// The built scene (not started), or nullptr when any error was found: nothing half-loaded.
    std::unique_ptr<Scene> scene;
    std::vector<LoadMessage> errors;
    /// Unset reference fields (legal level data, listed by validate).
    std::vector<LoadMessage> warnings;
    bool ok() const { return scene && errors.empty(); }
};

/// Level files are untrusted: bigger files are refused before parsing.
inline constexpr std::size_t kMaxSceneFileBytes = 32u * 1024u * 1024u;
/// Deeper JSON nesting is refused.
inline constexpr int kMaxSceneNesting = kMaxJsonNesting;

/// The folder of the default build list (levels/build.json), relative to the working folder.
inline constexpr const char* kDefaultLevelsFolder = "levels";

/// Reads, checks and builds a scene file (templates from other files included). Template
/// files must resolve (symlinks included) inside the scene's own folder, `levelsFolder` (the
/// build list's folder) or the game's own levels folder.
LoadResult loadSceneFile(const std::string& path, const std::string& levelsFolder = kDefaultLevelsFolder);
/// As loadSceneFile for text already in memory; `fileName` names it in messages and is the
/// base for relative template files.
LoadResult loadSceneText(std::string_view text, const std::string& fileName,
                         const std::string& levelsFolder = kDefaultLevelsFolder);

/// levels/build.json: the scenes in build-index order.
struct BuildList {
    struct Entry {
        std::string name;
        std::string file; ///< resolved against the build list's folder
    };
    std::vector<Entry> scenes;
    /// Build index of a scene name, or -1.
    int indexOf(std::string_view name) const;
    static Result<BuildList> load(const std::string& path);
};

} // namespace sw
