#pragma once
#include "engine/scene/SceneObject.h"
#include "engine/scene/Value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

enum class TriggerPhase { Enter, Stay, Leave };

/// One loaded level: the tree of scene objects, the level's templates, and the ordered list
/// of components the engine loop walks.
class Scene {
  public:
    explicit Scene(std::string name = "");
    /// Destroys every object, running onDisable and onDestroy.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int buildIndex() const { return buildIndex_; }
    /// Differs for every scene made in this process (a reload is a new scene), so level state
    /// kept in statics can tell "same level" from "loaded again".
    std::uint64_t serial() const { return serial_; }
    void setBuildIndex(int i) { buildIndex_ = i; }
    /// The file the scene was loaded from ("" for a scene built in code).
    const std::string& file() const { return file_; }
    void setFile(std::string f) { file_ = std::move(f); }

    /// Runs onCreate/onEnable for everything placed so far, in scene order; objects placed
    /// afterwards get theirs at once. Until then the scene is being built (loader).
    void start();
    bool started() const { return started_; }

    // ---- building ----------------------------------------------------------------------------
    /// A new empty active object under `parent` (nullptr: at the root), in place now.
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// An object outside any scene, for the loader and clones; no hooks run until adopted.
    static std::unique_ptr<SceneObject> makeDetached(std::string name);
    /// Places a detached tree under `parent` (nullptr: root) and runs onCreate/onEnable for
    /// its active parts in scene order.
    SceneObject* adopt(std::unique_ptr<SceneObject> root, SceneObject* parent = nullptr);
    /// Deep copy of `original` (a template or a live object) with references inside the copy
    /// pointing to the copy; placed under `parent` keeping the original's local pose.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    /// As above, at a world position and rotation.
    SceneObject* instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                             SceneObject* parent = nullptr);
    /// A detached deep copy (references remapped), for the loader's template expansion.
    static std::unique_ptr<SceneObject> cloneDetached(const SceneObject& original);
    /// Appends `child` under `parent` while both are detached (loader, clones).
    static void linkChild(SceneObject& parent, std::unique_ptr<SceneObject> child);

    /// Destroys the object and its children at the end of the frame (after `delay` seconds
    /// of scaled time when > 0).
    void destroy(SceneObject* o, float delay = 0);
    /// Destroys one component at the end of the frame (after `delay`).
    void destroy(Component* c, float delay = 0);

    // ---- templates ----------------------------------------------------------------------------
    /// Keeps a detached object as a named template (never active, never found by path).
    SceneObject* addTemplate(std::string name, std::unique_ptr<SceneObject> t);
    SceneObject* findTemplate(std::string_view name) const;

    // ---- finding -----------------------------------------------------------------------------
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    /// By path from the scene root ("Canvas/CranePanel"); nullptr when absent.
    SceneObject* find(std::string_view path) const;
    /// First active object with the tag in scene order, or nullptr; objects already asked to be
    /// destroyed this frame are skipped.
    SceneObject* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;

    // ---- the loop (called by Engine) -----------------------------------------------------------
    void runFirstFrames();
    void runPhysicsHooks();
    void runFrame();
    void runRoutines();
    void runLateFrame();
    /// Deferred and due delayed destroys.
    void processDestroys();
    /// Trigger hooks of every live component on `o` (physics calls it for both sides).
    void sendTrigger(SceneObject& o, TriggerPhase phase, Collider& other);

    // ---- the shown view ------------------------------------------------------------------------
    /// A view (a camera) enabled on an active object; `depth` is where its draw depth is read.
    /// Views register on enable and leave on disable, so finding the shown one walks no tree.
    void addView(Component& view, const float& depth);
    void removeView(Component& view);
    /// The view shown and heard: the registered one with the highest depth, on equal depths
    /// the first in scene order; nullptr when none. Allocates nothing.
    Component* currentView() const;

    // ---- listed kinds ---------------------------------------------------------------------------
    /// Kinds of component a drawn frame walks (meshes, lines, lights...) join a list on enable
    /// and leave it on disable, so the frame walks only those and casts nothing.
    static constexpr int kMaxListKinds = 32;
    /// A fresh kind number, taken once per component type.
    static int newListKind();
    void list(int kind, Component& c);
    void unlist(int kind, Component& c);
    /// Puts `c` in (or takes it out of) the list of every kind it is of (Component::joinKind).
    void relist(Component& c, bool in);
    /// The enabled components of `kind` on active objects, in scene order. Rebuilt by one walk
    /// (no casts) only after one joined or left or the tree changed; allocates nothing once
    /// its capacity is reached.
    const std::vector<Component*>& listed(int kind) const;

    /// Live components (enabled, active, first frame done) in scene order.
    const std::vector<Component*>& order();
    void markOrderDirty() {
        orderDirty_ = true;
        listsDirty_ = ~0u;
    }

  private:
    friend class SceneObject;
    friend class Component;

    struct Delayed {
        Handle target;
        bool isObject;
        double at;
    };

    void rebuildOrder();
    void rebuildRoutineOwners();
    void collectOrder(SceneObject& o);
    void destroyNow(SceneObject* o);
    void destroyComponentNow(Component* c);
    /// The end of one component, the same on tear-down and on destroying it alone.
    static void endComponent(Component& c);
    void teardown(SceneObject& o);

    std::string name_;
    std::string file_;
    int buildIndex_ = -1;
    std::uint64_t serial_ = 0;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::pair<std::string, std::unique_ptr<SceneObject>>> templates_;
    std::vector<Component*> all_; // every component in scene order
    // The components whose type has that hook, in scene order (most have none of them).
    std::vector<Component*> physicsHooks_, frameHooks_, lateHooks_;
    std::vector<Component*> order_; // hooks walk this; rebuilt only between phases
    // Components that have run routines since the order was last built, in scene order: the
    // routine pass walks these, not every component.
    std::vector<Component*> routineOwners_;
    bool orderDirty_ = true;
    bool routineOwnersDirty_ = false; // a component outside routineOwners_ started a routine
    bool firstFramesPending_ = false; // a component went live-pending since the last first-frame pass
    struct View {
        Component* component;
        const float* depth;
    };
    std::vector<View> views_;
    void collectListed(const SceneObject& o, std::uint32_t bit, std::vector<Component*>& out) const;
    mutable std::array<std::vector<Component*>, kMaxListKinds> lists_;
    mutable std::uint32_t listsDirty_ = ~0u;
    std::vector<SceneObject*> pendingObjects_;
    std::vector<Component*> pendingComponents_;
    std::vector<Delayed> delayed_;
    bool tearingDown_ = false;
    bool started_ = false;
};

/// Calls the message handler `name` on every component of `o` that registered it. No
/// receiver: one log line naming the object and the message.
void sendMessage(SceneObject& o, std::string_view name, const Value& arg = {});

} // namespace sw
