#pragma once
#include "engine/core/Result.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// A scene loading in the background: it advances one step at the end of each frame and
/// swaps in at the end of the frame in which it is ready and activation is allowed.
class AsyncLoad {
  public:
    /// Where a held-back load stops: exactly this float, so a `>= 0.9f` test holds.
    static constexpr float kReadyProgress = 0.9f;
    /// Frame ends a load takes to reach kReadyProgress (the file is read in the first).
    static constexpr int kSteps = 3;

    /// 0 at the request, kReadyProgress once built, 1 when swapped in.
    float progress() const { return progress_; }
    /// True once the scene is active, or at once for a load that failed. A held-back load
    /// never reports done.
    bool isDone() const { return state_ == State::Done || state_ == State::Failed; }
    bool allowSceneActivation() const { return allowActivation_; }
    /// While false the load holds at kReadyProgress; setting it true swaps the scene in at
    /// the end of this frame (the next frame when set between frames).
    void setAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    /// The scene is unknown or its file did not load (the errors were logged); nothing swaps.
    bool failed() const { return state_ == State::Failed; }
    /// Another scene load replaced this one before it activated; it stays where it stopped.
    bool discarded() const { return state_ == State::Discarded; }
    /// The build-list name and index of the scene being loaded.
    const std::string& sceneName() const { return name_; }
    int buildIndex() const { return index_; }

  private:
    friend class SceneManager;
    enum class State { Loading, Ready, Done, Failed, Discarded };

    State state_ = State::Loading;
    float progress_ = 0;
    bool allowActivation_ = true;
    int steps_ = 0;
    int index_ = -1;
    std::string name_;
    std::string file_;
    std::unique_ptr<Scene> scene_;
};

/// A scene read and built from its file, not yet active.
struct SceneBuild {
    std::unique_ptr<Scene> scene; ///< nullptr when it failed
    /// One line saying what failed ("no scene named …", "… did not load").
    std::string error;
    /// The loader's own lines, `FILE:LINE: OBJECT/PATH: message`.
    std::vector<std::string> details;
    bool ok() const { return scene != nullptr; }
};

/// Scene loading over the build list: by name or build index, synchronously (the swap at
/// the end of the frame) or asynchronously with progress and held-back activation. Loaded
/// scenes carry their build-list name and index. The time scale is left as it is.
class SceneManager : public EngineService {
  public:
    /// Made by Engine::service<SceneManager>(); one per engine.
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;

    /// The scene manager of the current engine.
    static SceneManager& current();

    /// The build list file (default levels/build.json); read on first use after a change.
    void setBuildListPath(std::string path);
    const std::string& buildListPath() const { return listPath_; }
    /// The build list, or nullptr when it cannot be read (logged once per path).
    const BuildList* buildList();

    /// Name of the active scene (its build-list name when it came from the list).
    const std::string& activeSceneName() const;
    /// Build index of the active scene, -1 for one that is not in the build list.
    int activeBuildIndex() const;
    /// Scenes in the build list (0 when it cannot be read).
    int sceneCount();

    /// Swaps to the named build-list scene at the end of this frame (at once between
    /// frames); the old scene's objects get their destroy hooks. Discards pending async
    /// loads. An unknown name or a file that does not load: logged, false, the scene stays.
    bool loadScene(std::string_view name);
    /// As loadScene(name), by build index.
    bool loadScene(int buildIndex);

    /// Starts loading a build-list scene in the background; never null. Unknown scenes give
    /// a load that has already failed (logged).
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    /// Async loads not yet done, failed or discarded.
    int pendingLoads() const { return static_cast<int>(pending_.size()); }

    /// Reads and builds a build-list scene without activating it (nothing is logged).
    SceneBuild build(std::string_view name);
    SceneBuild build(int buildIndex);
    /// Reads and builds a scene file; a file the build list holds gets that entry's name
    /// and index.
    SceneBuild buildFile(const std::string& path);
    /// Makes a built scene the active one at the end of this frame (at once between frames)
    /// and discards pending async loads.
    void activate(std::unique_ptr<Scene> scene);

    /// Advances pending async loads one step and swaps in one that is ready and allowed.
    void frameEnd() override;

    /// Runs `hook` at every level change, just before the new scene is queued (the store
    /// puts the menus' settings on disk there). Process-wide, for every engine; modules above
    /// the scene add theirs from a static initialiser, so the scene never includes them.
    static void addLevelChangeHook(void (*hook)());

  private:
    SceneBuild buildEntry(int index);
    SceneBuild buildListed(int index, const std::string& name, const std::string& file);
    /// The build list's folder: where scenes may take template files from.
    std::string levelsFolder() const;
    std::optional<int> lookUp(std::string_view name, std::string& error);
    std::optional<int> checkIndex(int index, std::string& error);
    std::shared_ptr<AsyncLoad> startAsync(std::optional<int> index, const std::string& what, std::string error);
    void discardPending();
    static void logFailure(const SceneBuild& b);

    Engine& engine_;
    std::string listPath_ = "levels/build.json";
    std::optional<BuildList> list_;
    std::string listError_;
    bool listRead_ = false;
    std::vector<std::shared_ptr<AsyncLoad>> pending_;
};

} // namespace sw
