/*
 * Turns build-list entries or file paths into built scenes and hands them to the engine for
 * swapping. A request is first checked against a lazily read, cached build list, then built
 * through the scene loader, and finally passes through activate(), the one place here that queues
 * a scene. Synchronous loads do all this within the call; asynchronous ones sit in pending_ and
 * move forward in frameEnd(). Both share that list, and activating a scene from either route drops
 * whatever is still pending.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <filesystem>

namespace sw {

namespace {
// The vector is a function-local static, built on first use, so a hook added from another module's
// static initialiser finds it ready whatever the initialisation order.
std::vector<void (*)()>& levelChangeHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}
} // namespace

void SceneManager::addLevelChangeHook(void (*hook)()) {
    if (hook) levelChangeHooks().push_back(hook);
}

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    pending_.reserve(4);
}

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::current() {
    Engine* e = Engine::current();
    SW_ASSERT(e != nullptr, "scene loading needs a running engine");
    return e->service<SceneManager>();
}

// Forgets the cached list and its error, so the next lookup reads the new path. Pointers obtained
// earlier from buildList() no longer point to a valid list after this.
void SceneManager::setBuildListPath(std::string path) {
    listPath_ = std::move(path);
    listRead_ = false;
    list_.reset();
    listError_.clear();
}

const BuildList* SceneManager::buildList() {
    if (!listRead_) {
        // Set before the read, so a failure is cached too: the file is not tried again until
        // setBuildListPath() is called, and listError_ keeps the reason for later lookups.
        listRead_ = true;
        auto loaded = BuildList::load(listPath_);
        if (loaded.ok())
            list_ = std::move(loaded.value());
        else
            listError_ = loaded.error();
    }
    return list_ ? &*list_ : nullptr;
}

const std::string& SceneManager::activeSceneName() const {
    return engine_.scene().name();
}

int SceneManager::activeBuildIndex() const {
    return engine_.scene().buildIndex();
}

int SceneManager::sceneCount() {
    const BuildList* l = buildList();
    return l ? static_cast<int>(l->scenes.size()) : 0;
}

// ---- building ----------------------------------------------------------------------------------

std::optional<int> SceneManager::lookUp(std::string_view name, std::string& error) {
    const BuildList* l = buildList();
    if (!l) {
        error = "cannot look up \"" + std::string(name) + "\": the build list is unusable: " + listError_;
        return std::nullopt;
    }
    const int i = l->indexOf(name);
    if (i < 0) {
        error = "no scene named \"" + std::string(name) + "\" in " + listPath_;
        return std::nullopt;
    }
    return i;
}

std::optional<int> SceneManager::checkIndex(int index, std::string& error) {
    const BuildList* l = buildList();
    if (!l) {
        error = "cannot look up build index " + std::to_string(index) + ": the build list is unusable: " + listError_;
        return std::nullopt;
    }
    // With three scenes listed, 0 to 2 pass and -1 or 3 is refused. buildEntry() and startAsync()
    // index the list without checking again, so they rely on this test or on lookUp().
    if (index < 0 || index >= static_cast<int>(l->scenes.size())) {
        error = "no scene with build index " + std::to_string(index) + " in " + listPath_ + " (it lists " +
                std::to_string(l->scenes.size()) + ")";
        return std::nullopt;
    }
    return index;
}

// Needs a loaded list and an index already accepted by lookUp() or checkIndex().
SceneBuild SceneManager::buildEntry(int index) {
    const BuildList::Entry& e = list_->scenes[static_cast<std::size_t>(index)];
    return buildListed(index, e.name, e.file);
}

// "levels/build.json" gives "levels"; a bare "build.json" has no parent path and gives ".", the
// working folder.
std::string SceneManager::levelsFolder() const {
    const std::filesystem::path folder = std::filesystem::path(listPath_).parent_path();
    return folder.empty() ? "." : folder.string();
}

SceneBuild SceneManager::buildListed(int index, const std::string& name, const std::string& file) {
    SceneBuild b;
    LoadResult r = loadSceneFile(file, levelsFolder());
    if (!r.ok()) {
        for (const LoadMessage& m : r.errors)
            b.details.push_back(m.format());
        b.error = "\"" + name + "\" (" + file + ") did not load";
        return b;
    }
    // The list's name and index replace whatever the loader put in the scene, so the active scene
    // can be traced back to its entry.
    r.scene->setName(name);
    r.scene->setBuildIndex(index);
    b.scene = std::move(r.scene);
    return b;
}

SceneBuild SceneManager::build(std::string_view name) {
    SceneBuild b;
    const auto i = lookUp(name, b.error);
    // The move is required: SceneBuild owns a unique_ptr, so the conditional could not copy b into
    // its result. On failure b carries only the error text.
    return i ? buildEntry(*i) : std::move(b);
}

SceneBuild SceneManager::build(int buildIndex) {
    SceneBuild b;
    const auto i = checkIndex(buildIndex, b.error);
    return i ? buildEntry(*i) : std::move(b);
}

SceneBuild SceneManager::buildFile(const std::string& path) {
    namespace fs = std::filesystem;
    SceneBuild b;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        b.error = "no scene file " + path;
        return b;
    }
    int index = -1;
    // Entries are compared as files on disk, so different spellings of one path still match, and
    // the first match wins. The error code keeps a missing entry from throwing. Without a usable
    // list, index stays -1 and the file is built all the same.
    if (const BuildList* l = buildList())
        for (std::size_t i = 0; i < l->scenes.size() && index < 0; ++i)
            if (fs::equivalent(l->scenes[i].file, path, ec)) index = static_cast<int>(i);
    LoadResult r = loadSceneFile(path, levelsFolder());
    if (!r.ok()) {
        for (const LoadMessage& m : r.errors)
            b.details.push_back(m.format());
        b.error = path + " did not load";
        return b;
    }
    if (index >= 0) {
        r.scene->setName(list_->scenes[static_cast<std::size_t>(index)].name);
        r.scene->setBuildIndex(index);
    }
    b.scene = std::move(r.scene);
    return b;
}

// ---- loading -----------------------------------------------------------------------------------

void SceneManager::logFailure(const SceneBuild& b) {
    for (const std::string& d : b.details)
        Log::error(d);
    Log::error("scene: " + b.error + "; the current scene stays");
}

// Callers may still hold these handles, so each is marked Discarded and its built scene is freed
// now instead of when the last handle goes. Progress stays where it was.
void SceneManager::discardPending() {
    for (const auto& load : pending_) {
        load->state_ = AsyncLoad::State::Discarded;
        load->scene_.reset();
    }
    pending_.clear();
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    // A null scene returns before anything is discarded or any hook runs.
    if (!scene) return;
    discardPending();
    for (void (*hook)() : levelChangeHooks())
        hook();
    // requestScene keeps a copyable callable; the scene rides in a shared holder.
    auto holder = std::make_shared<std::unique_ptr<Scene>>(std::move(scene));
    // The first call moves the scene out of the holder; a second call would return null.
    engine_.requestScene([holder] { return std::move(*holder); });
}

bool SceneManager::loadScene(std::string_view name) {
    SceneBuild b = build(name);
    // A failed build returns before activate(), so pending async loads survive as well as the
    // current scene.
    if (!b.ok()) {
        logFailure(b);
        return false;
    }
    activate(std::move(b.scene));
    return true;
}

bool SceneManager::loadScene(int buildIndex) {
    SceneBuild b = build(buildIndex);
    if (!b.ok()) {
        logFailure(b);
        return false;
    }
    activate(std::move(b.scene));
    return true;
}

std::shared_ptr<AsyncLoad> SceneManager::startAsync(std::optional<int> index, const std::string& what,
                                                    std::string error) {
    auto load = std::make_shared<AsyncLoad>();
    // A failed request never enters pending_, so frameEnd() does not touch it; its index stays -1
    // and its name is what the caller asked for.
    if (!index) {
        load->state_ = AsyncLoad::State::Failed;
        load->name_ = what;
        Log::error("scene: " + error + "; the current scene stays");
        return load;
    }
    // The entry is copied: the build list may change before the file is read.
    const BuildList::Entry& e = list_->scenes[static_cast<std::size_t>(*index)];
    load->index_ = *index;
    load->name_ = e.name;
    load->file_ = e.file;
    pending_.push_back(load);
    return load;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
    std::string error;
    const auto i = lookUp(name, error);
    return startAsync(i, std::string(name), std::move(error));
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    std::string error;
    const auto i = checkIndex(buildIndex, error);
    return startAsync(i, std::to_string(buildIndex), std::move(error));
}

void SceneManager::frameEnd() {
    if (pending_.empty()) return;
    // A swap asked for some other way (level progress, Engine::requestScene) wins as well.
    if (engine_.sceneLoadPending()) {
        discardPending();
        return;
    }
    using State = AsyncLoad::State;
    std::shared_ptr<AsyncLoad> activating;
    for (const auto& load : pending_) {
        if (load->state_ == State::Loading) {
            ++load->steps_;
            if (load->steps_ == 1) {
                // The whole file is read and built in the first step; later steps only
                // report progress, so the swap itself is cheap.
                SceneBuild b = buildListed(load->index_, load->name_, load->file_);
                if (!b.ok()) {
                    logFailure(b);
                    load->state_ = State::Failed;
                    continue;
                }
                load->scene_ = std::move(b.scene);
            }
            // With kSteps at 3, successive frame ends report 0.3, 0.6 and 0.9, and the third makes
            // the load Ready.
            if (load->steps_ >= AsyncLoad::kSteps) {
                load->state_ = State::Ready;
                load->progress_ = AsyncLoad::kReadyProgress;
            } else {
                load->progress_ = AsyncLoad::kReadyProgress * static_cast<float>(load->steps_) /
                                  static_cast<float>(AsyncLoad::kSteps);
            }
        }
        // Checked in the same pass that makes a load Ready, so an allowed one swaps without an
        // extra frame. The earliest request wins; a held-back load stays in pending_ and is
        // checked again each frame.
        if (load->state_ == State::Ready && load->allowActivation_ && !activating) activating = load;
    }
    // Failed loads are removed only after the loop, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(pending_, [](const auto& l) { return l->state_ == State::Failed; });
    if (!activating) return;
    // The scene is taken out and the load marked Done and removed before activate(), whose
    // discardPending() would otherwise free the scene and mark this load Discarded.
    std::unique_ptr<Scene> scene = std::move(activating->scene_);
    activating->state_ = State::Done;
    activating->progress_ = 1;
    std::erase(pending_, activating);
    // Every other pending load is discarded: one scene swap per frame.
    activate(std::move(scene));
}

} // namespace sw
