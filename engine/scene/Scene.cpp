/*
 * Owns a tree of objects and their components, and drives the hooks on them from creation to
 * destruction. Trees are built or cloned detached, then adopted, which links them in and activates
 * them. Structural changes only set dirty flags; the run passes and the listed kinds rebuild their
 * flat, depth-first lists from the tree when next used. Immediate destroy requests wait in queues,
 * delayed ones wait as handles with a due time, and processDestroys turns both into hook calls and
 * then frees the memory. Since the flat lists hold raw pointers into the tree, removals mark them
 * dirty as well.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <unordered_map>

namespace sw {

// The counter is incremented before it is read, so the first scene gets serial 1 and the member's
// default of 0 is never a constructed scene's number.
Scene::Scene(std::string name) : name_(std::move(name)) {
    static std::uint64_t made = 0;
    serial_ = ++made;
    all_.reserve(64);
    routineOwners_.reserve(16);
    physicsHooks_.reserve(64);
    frameHooks_.reserve(64);
    lateHooks_.reserve(64);
}

Scene::~Scene() {
    tearingDown_ = true;
    // Last-placed roots go first so earlier objects outlive what may refer to them.
    while (!roots_.empty()) {
        // Hooks run while the root is still owned by roots_; the pop then frees it. Templates are
        // released afterwards with no teardown call, so endComponent never runs for them.
        teardown(*roots_.back());
        roots_.pop_back();
    }
    templates_.clear();
}

void Scene::start() {
    if (started_) return;
    started_ = true;
    markOrderDirty();
    // The size is read again on each turn, so a root added by a hook during activation is visited
    // too.
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        SceneObject* r = roots_[i].get();
        // Re-run activation with hooks now that the scene is live.
        std::vector<SceneObject*> stack{r};
        // Clears the active flag over the whole tree before refreshActive, so activation starts
        // from a state where nothing counts as active yet.
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->activeInHierarchy_ = false;
            for (auto& c : o->children_)
                stack.push_back(c.get());
        }
        r->refreshActive(true);
    }
}

std::unique_ptr<SceneObject> Scene::makeDetached(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    return adopt(makeDetached(std::move(name)), parent);
}

// Takes ownership of the tree; a null root yields nullptr and changes nothing. The scene pointer,
// the link to the parent and the dirty mark are all in place before refreshActive, so hooks run by
// it find the object already in the tree. A root object counts as having an active parent.
SceneObject* Scene::adopt(std::unique_ptr<SceneObject> root, SceneObject* parent) {
    if (!root) return nullptr;
    SceneObject* r = root.get();
    r->parent_ = parent;
    r->setSceneRecursive(this);
    (parent ? parent->children_ : roots_).push_back(std::move(root));
    markOrderDirty();
    r->refreshActive(parent ? parent->activeInHierarchy_ : true);
    return r;
}

namespace {
using HandleMap = std::unordered_map<std::uint64_t, Object*>;
// Packs a handle into one map key, index in the high 32 bits and generation in the low ones: index
// 3, generation 2 gives 0x0000000300000002. A reused index with another generation is therefore a
// different key.
std::uint64_t key(Handle h) {
    return (static_cast<std::uint64_t>(h.index) << 32) | h.generation;
}

// Copies objects and components in depth-first order and records each original's handle against
// its copy. References are left alone here, because a field may point at a part of the tree that
// has not been copied yet.
std::unique_ptr<SceneObject> cloneTree(const SceneObject& src, HandleMap& map, std::vector<Component*>& made) {
    std::unique_ptr<SceneObject> o = Scene::makeDetached(src.name());
    map[key(src.handle())] = o.get();
    o->setTag(src.tag());
    o->setActive(src.activeSelf());
    o->transform().setLocalPosition(src.transform().localPosition());
    o->transform().setLocalRotation(src.transform().localRotation());
    o->transform().setLocalScale(src.transform().localScale());
    for (const auto& c : src.components()) {
        std::unique_ptr<Component> copy = c->typeInfo().clone(*c);
        map[key(c->handle())] = copy.get();
        made.push_back(o->attachComponent(std::move(copy)));
    }
    for (const auto& ch : src.children()) {
        // Detached trees are linked by hand: adopt() is for placing into a scene.
        Scene::linkChild(*o, cloneTree(*ch, map, made));
    }
    return o;
}

/// The copies made of one tree, for the references inside it.
class CopyMap final : public RefRemap {
  public:
    // Keeps only a reference, so the map must outlive this object; in remapRefs both last just for
    // the call.
    explicit CopyMap(const HandleMap& map) : map_(map) {}
    // Yields nullptr for a handle that is not in the copied tree, which is how a field's remap can
    // tell outside references from inside ones.
    Object* copyOf(Handle h) const override {
        auto it = map_.find(key(h));
        return it == map_.end() ? nullptr : it->second;
    }

  private:
    const HandleMap& map_;
};

// Walks the field table of the component's type, so which references are remapped depends on the
// fields that type describes.
void remapRefs(Component& c, const HandleMap& map) {
    const CopyMap copies(map);
    for (const FieldDesc& f : c.typeInfo().fields)
        fieldKind(f.kind).remap(f, f.addr(c), copies);
}
} // namespace

// Only links: unlike adopt, it neither marks the order dirty nor refreshes activation. The child
// takes whatever scene the parent has at that moment.
void Scene::linkChild(SceneObject& parent, std::unique_ptr<SceneObject> child) {
    child->parent_ = &parent;
    child->setSceneRecursive(parent.scene_);
    parent.children_.push_back(std::move(child));
}

// Works in two passes: the map must be complete before the first field is remapped, or a reference
// to a later sibling would not be found.
std::unique_ptr<SceneObject> Scene::cloneDetached(const SceneObject& original) {
    HandleMap map;
    std::vector<Component*> made;
    std::unique_ptr<SceneObject> copy = cloneTree(original, map, made);
    for (Component* c : made)
        remapRefs(*c, map);
    return copy;
}

SceneObject* Scene::instantiate(const SceneObject& original, SceneObject* parent) {
    return adopt(cloneDetached(original), parent);
}

SceneObject* Scene::instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                SceneObject* parent) {
    // The pose is set before adopt, so hooks that run during placement already see the final
    // position and rotation. With a parent, the world pose is turned into a local one: a parent
    // turned 90 degrees and a wanted world rotation of 90 degrees about the same axis give a local
    // rotation of identity. Local scale stays as in the original.
    std::unique_ptr<SceneObject> copy = cloneDetached(original);
    Transform& t = copy->transform();
    if (parent) {
        t.setLocalPosition(parent->transform().inverseTransformPoint(position));
        t.setLocalRotation(parent->transform().rotation().inverse() * rotation);
    } else {
        t.setLocalPosition(position);
        t.setLocalRotation(rotation);
    }
    return adopt(std::move(copy), parent);
}

void Scene::destroy(SceneObject* o, float delay) {
    if (!o || o->destroyPending_) return;
    if (delay > 0) {
        // Stores a handle and not a pointer, because the object may be gone before the time comes.
        // destroyPending_ stays false meanwhile, so an earlier immediate destroy still works.
        delayed_.push_back({o->handle(), true, Time::time() + delay});
        return;
    }
    o->destroyPending_ = true;
    pendingObjects_.push_back(o);
}

void Scene::destroy(Component* c, float delay) {
    if (!c || c->destroyed_) return;
    if (delay > 0) {
        delayed_.push_back({c->handle(), false, Time::time() + delay});
        return;
    }
    // destroyed_ is set only when the component is really ended, so a second request in the same
    // frame has to be caught by searching the queue.
    for (Component* p : pendingComponents_)
        if (p == c) return;
    // Lookups stop finding it now, so a replacement added this frame is the one found.
    c->destroyRequested_ = true;
    pendingComponents_.push_back(c);
}

// Names are not checked for duplicates; findTemplate returns the one added first. The returned
// pointer stays valid when the vector grows, since only the owning pointers move.
SceneObject* Scene::addTemplate(std::string name, std::unique_ptr<SceneObject> t) {
    SceneObject* raw = t.get();
    templates_.emplace_back(std::move(name), std::move(t));
    return raw;
}

SceneObject* Scene::findTemplate(std::string_view name) const {
    for (const auto& [n, t] : templates_)
        if (n == name) return t.get();
    return nullptr;
}

// Splits off the first segment and leaves the rest to the root's own find: "A/B/C" looks for a
// root "A" and asks it for "B/C". If several roots share the name, a failed search in one goes on
// to the next.
SceneObject* Scene::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

namespace {
SceneObject* findTag(const SceneObject& o, std::string_view tag) {
    // The const_cast is needed because the walk goes over a const tree while callers receive an
    // object they may change.
    if (o.activeInHierarchy() && !o.destroyPending() && o.tag() == tag) return const_cast<SceneObject*>(&o);
    for (const auto& c : o.children())
        if (SceneObject* f = findTag(*c, tag)) return f;
    return nullptr;
}
void findTags(const SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (o.activeInHierarchy() && !o.destroyPending() && o.tag() == tag) out.push_back(const_cast<SceneObject*>(&o));
    for (const auto& c : o.children())
        findTags(*c, tag, out);
}
} // namespace

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& r : roots_)
        if (SceneObject* f = findTag(*r, tag)) return f;
    return nullptr;
}

// Appends to `out` without clearing it, so a caller that reuses the vector must empty it first.
void Scene::findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (const auto& r : roots_)
        findTags(*r, tag, out);
}

// ---- the shown view ------------------------------------------------------------------------------

void Scene::addView(Component& view, const float& depth) {
    for (const View& v : views_)
        if (v.component == &view) return;
    views_.push_back({&view, &depth});
}

void Scene::removeView(Component& view) {
    std::erase_if(views_, [&](const View& v) { return v.component == &view; });
}

// ---- listed kinds -------------------------------------------------------------------------------

int Scene::newListKind() {
    static std::atomic<int> next{0};
    const int k = next++;
    // Valid kinds are 0 to 31, one bit each in a 32-bit mask and one slot each in lists_. A kind
    // of 32 would overrun both, so the process stops here.
    if (k >= kMaxListKinds) {
        Log::error("Scene: more than " + std::to_string(kMaxListKinds) + " listed component kinds");
        std::abort();
    }
    return k;
}

// The bit in listedIn_ is the real membership; lists_ is just a cache built from it. Joining
// therefore costs two bit operations, and joining twice does not dirty the list again.
void Scene::list(int kind, Component& c) {
    const std::uint32_t bit = 1u << kind;
    if (c.listedIn_ & bit) return;
    c.listedIn_ |= bit;
    listsDirty_ |= bit;
}

void Scene::unlist(int kind, Component& c) {
    const std::uint32_t bit = 1u << kind;
    if (!(c.listedIn_ & bit)) return;
    c.listedIn_ &= ~bit;
    listsDirty_ |= bit; // rebuilt before anyone reads it again
}

void Scene::relist(Component& c, bool in) {
    // Visits the set bits from lowest to highest; `kinds & (kinds - 1)` drops the lowest one. For
    // binary 1010 it handles kind 1, is left with 1000, handles kind 3, and stops at 0.
    for (std::uint32_t kinds = c.kinds_; kinds; kinds &= kinds - 1) {
        const int kind = std::countr_zero(kinds);
        if (in)
            list(kind, c);
        else
            unlist(kind, c);
    }
}

void Scene::collectListed(const SceneObject& o, std::uint32_t bit, std::vector<Component*>& out) const {
    // An inactive object ends the walk for its whole subtree, while its components keep their
    // listedIn_ bits and can show up again after a later rebuild.
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components_)
        if (c->listedIn_ & bit) out.push_back(c.get());
    for (const auto& child : o.children_)
        collectListed(*child, bit, out);
}

// Returns a reference to the cached vector, which a later rebuild of the same kind refills in
// place. Pointers or iterators into it should not be kept across changes to the tree or to
// membership.
const std::vector<Component*>& Scene::listed(int kind) const {
    const std::uint32_t bit = 1u << kind;
    auto& out = lists_[kind];
    if (listsDirty_ & bit) {
        listsDirty_ &= ~bit;
        out.clear();
        for (const auto& r : roots_)
            collectListed(*r, bit, out);
    }
    return out;
}

namespace {
// Position of `o` among its siblings, and its depth below the root.
std::size_t siblingIndex(const SceneObject& o, const std::vector<std::unique_ptr<SceneObject>>& roots) {
    const auto& list = o.parent() ? o.parent()->children() : roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &o) return i;
    return list.size();
}
int depthOf(const SceneObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent())
        ++d;
    return d;
}
std::size_t componentIndex(const Component& c) {
    const auto& list = c.object().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return i;
    return list.size();
}
// Depth-first scene order: an object comes before its children, siblings in list order.
bool precedes(const Component& a, const Component& b, const std::vector<std::unique_ptr<SceneObject>>& roots) {
    const SceneObject* oa = &a.object();
    const SceneObject* ob = &b.object();
    if (oa == ob) return componentIndex(a) < componentIndex(b);
    int da = depthOf(oa), db = depthOf(ob);
    // An ancestor comes first.
    const SceneObject* ua = oa;
    const SceneObject* ub = ob;
    while (da > db) {
        ua = ua->parent();
        --da;
    }
    while (db > da) {
        ub = ub->parent();
        --db;
    }
    // Meeting here means one object is an ancestor of the other. If `ua` was never raised, a's
    // object is that ancestor and comes first.
    if (ua == ub) return ua == oa;
    // Two different roots also end this loop, as both parents are then null; siblingIndex compares
    // them by their place in `roots`.
    while (ua->parent() != ub->parent()) {
        ua = ua->parent();
        ub = ub->parent();
    }
    return siblingIndex(*ua, roots) < siblingIndex(*ub, roots);
}
} // namespace

Component* Scene::currentView() const {
    Component* best = nullptr;
    float bestDepth = 0;
    for (const View& v : views_) {
        if (v.component->isBeingDestroyed()) continue;
        const float d = *v.depth;
        // The `!best` test lets the first candidate win whatever its depth, so negative depths
        // work although bestDepth starts at 0. Scene order is worked out only on an exact tie.
        if (!best || d > bestDepth || (d == bestDepth && precedes(*v.component, *best, roots_))) {
            best = v.component;
            bestDepth = d;
        }
    }
    return best;
}

// ---- the loop ----------------------------------------------------------------------------------

void Scene::collectOrder(SceneObject& o) {
    for (const auto& c : o.components_) {
        if (c->destroyed_) continue;
        all_.push_back(c.get());
        const unsigned hooks = c->typeInfo().hooks;
        if (hooks & TypeInfo::kPhysicsHook) physicsHooks_.push_back(c.get());
        if (hooks & TypeInfo::kFrameHook) frameHooks_.push_back(c.get());
        if (hooks & TypeInfo::kLateHook) lateHooks_.push_back(c.get());
    }
    for (const auto& ch : o.children_)
        collectOrder(*ch);
}

void Scene::rebuildOrder() {
    all_.clear();
    physicsHooks_.clear();
    frameHooks_.clear();
    lateHooks_.clear();
    for (const auto& r : roots_)
        collectOrder(*r);
    orderDirty_ = false;
    // Routine owners are a filtered copy of all_, so they must be derived again whenever all_
    // changes.
    routineOwnersDirty_ = true;
}

void Scene::rebuildRoutineOwners() {
    routineOwners_.clear();
    for (Component* c : all_) {
        // The flag mirrors membership in routineOwners_. An owner whose routines have finished
        // stays listed until the next rebuild, which is why runRoutines checks for an empty set
        // again.
        c->inRoutineOwners_ = !c->routines_.empty();
        if (c->inRoutineOwners_) routineOwners_.push_back(c);
    }
    routineOwnersDirty_ = false;
}

const std::vector<Component*>& Scene::order() {
    if (orderDirty_) rebuildOrder();
    return all_;
}

void Scene::runFirstFrames() {
    if (orderDirty_) rebuildOrder();
    // Cleared first: a component enabled by a first-frame hook sets it again for the next pass.
    if (!firstFramesPending_) return;
    firstFramesPending_ = false;
    // The count is fixed at the start. Objects added by a hook only mark the order dirty, so they
    // wait for the next pass.
    for (std::size_t i = 0, n = all_.size(); i < n; ++i) {
        Component* c = all_[i];
        if (c->on_ && !c->firstFrameDone_ && !c->destroyed_) {
            // Set before updateLive because a component counts as live only once its first frame
            // is done, and before the hook so that it runs once in a component's life, even if it
            // is disabled and enabled again.
            c->firstFrameDone_ = true;
            c->updateLive();
            c->onFirstFrame();
        }
    }
}

void Scene::runPhysicsHooks() {
    if (orderDirty_) rebuildOrder();
    for (std::size_t i = 0, n = physicsHooks_.size(); i < n; ++i)
        if (physicsHooks_[i]->live_) physicsHooks_[i]->onPhysicsStep();
}

void Scene::runFrame() {
    if (orderDirty_) rebuildOrder();
    for (std::size_t i = 0, n = frameHooks_.size(); i < n; ++i)
        if (frameHooks_[i]->live_) frameHooks_[i]->onFrame();
}

void Scene::runRoutines() {
    if (orderDirty_) rebuildOrder();
    if (routineOwnersDirty_) rebuildRoutineOwners();
    for (std::size_t i = 0, n = routineOwners_.size(); i < n; ++i) {
        Component* c = routineOwners_[i];
        // Asks for an active object but not for live_, so being disabled does not by itself keep a
        // component's routines out of this pass.
        if (!c->routines_.empty() && !c->destroyed_ && c->owner_->activeInHierarchy_) c->resumeRoutines();
    }
}

void Scene::runLateFrame() {
    if (orderDirty_) rebuildOrder();
    for (std::size_t i = 0, n = lateHooks_.size(); i < n; ++i)
        if (lateHooks_[i]->live_) lateHooks_[i]->onLateFrame();
}

void Scene::sendTrigger(SceneObject& o, TriggerPhase phase, Collider& other) {
    // Indexing with a fresh size tolerates hooks that attach components, and those are reached in
    // the same call if live. live_ is read just before each call, so a component switched off by
    // an earlier one's hook is skipped.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (!c->live_) continue;
        switch (phase) {
        case TriggerPhase::Enter:
            c->onTriggerEnter(other);
            break;
        case TriggerPhase::Stay:
            c->onTriggerStay(other);
            break;
        case TriggerPhase::Leave:
            c->onTriggerLeave(other);
            break;
        }
    }
}

void Scene::endComponent(Component& c) {
    // Once only: routines stop, then onDisable if it is on, then onDestroy if it was created.
    if (c.destroyed_) return;
    // Set before any hook runs, so a hook that leads back here for the same component returns at
    // once. on_ is likewise cleared before onDisable.
    c.destroyed_ = true;
    c.stopAllRoutines();
    if (c.on_) {
        c.on_ = false;
        c.updateLive();
        c.onDisable();
    }
    c.updateLive();
    if (c.created_) c.onDestroy();
}

// Runs the ending hooks for an object's components before those of its children, and frees
// nothing; the caller drops the tree afterwards. Marking the object pending first makes a destroy
// call on it from a hook do nothing.
void Scene::teardown(SceneObject& o) {
    o.destroyPending_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i)
        endComponent(*o.components_[i]);
    for (std::size_t i = 0; i < o.children_.size(); ++i)
        teardown(*o.children_[i]);
}

void Scene::destroyNow(SceneObject* o) {
    teardown(*o);
    // The owning list is searched after teardown, since hooks may have changed it.
    auto& from = o->parent_ ? o->parent_->children_ : roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == o) {
            // Ownership moves to a local so that the erase is complete before the object's
            // destructor runs at the end of this block.
            std::unique_ptr<SceneObject> gone = std::move(*it);
            from.erase(it);
            break;
        }
    markOrderDirty();
}

void Scene::destroyComponentNow(Component* c) {
    SceneObject* o = c->owner_;
    endComponent(*c);
    auto& comps = o->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            // As in destroyNow, the component is destroyed only after the list has been closed up.
            std::unique_ptr<Component> gone = std::move(*it);
            comps.erase(it);
            break;
        }
    markOrderDirty();
}

void Scene::processDestroys() {
    if (!delayed_.empty()) {
        const double now = Time::time();
        std::size_t out = 0;
        // Compacts in place while keeping the order. With now at 4 and entries due at 5, 2 and 9,
        // the first stays in slot 0, the second is queued for destruction, the third moves to slot
        // 1, and the size becomes 2. Entries whose target no longer exists are dropped.
        for (std::size_t i = 0; i < delayed_.size(); ++i) {
            const Delayed d = delayed_[i];
            Object* target = HandleTable::lookup(d.target);
            if (!target) continue;
            if (d.at > now) {
                delayed_[out++] = d;
                continue;
            }
            if (d.isObject)
                destroy(static_cast<SceneObject*>(target));
            else
                destroy(static_cast<Component*>(target));
        }
        delayed_.resize(out);
    }
    // Destroy hooks may destroy more; a bounded number of rounds keeps a bad loop finite.
    for (int round = 0; round < 16 && (!pendingObjects_.empty() || !pendingComponents_.empty()); ++round) {
        std::vector<Component*> comps;
        // Swapping empties the queue before hooks run, so requests made by them land in a fresh
        // one and are handled in the next round. Whatever is left after 16 rounds stays queued for
        // the next call.
        comps.swap(pendingComponents_);
        for (Component* c : comps) {
            // Skip components whose object is going anyway.
            bool objectGoing = false;
            for (SceneObject* o : pendingObjects_)
                if (c->owner_->isChildOf(o)) objectGoing = true;
            // A skipped component is not lost: teardown of its object ends it along with the
            // others.
            if (!objectGoing) destroyComponentNow(c);
        }
        std::vector<SceneObject*> objs;
        objs.swap(pendingObjects_);
        for (SceneObject* o : objs) {
            // A child of another object destroyed in this round goes with its parent.
            bool parentGoing = false;
            for (SceneObject* other : objs)
                if (other != o && o->isChildOf(other)) parentGoing = true;
            if (!parentGoing) destroyNow(o);
        }
    }
}

// An inactive object delivers to nobody and so also logs the warning. Components already being
// destroyed do not count as receivers.
void sendMessage(SceneObject& o, std::string_view name, const Value& arg) {
    int received = 0;
    if (o.activeInHierarchy()) {
        for (std::size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            if (c->isBeingDestroyed()) continue;
            if (const HandlerDesc* h = c->typeInfo().message(name)) {
                h->invoke(*c, arg);
                ++received;
            }
        }
    }
    if (received == 0)
        Log::warning("SendMessage '" + std::string(name) + "' has no receiver on object '" + o.path() + "'");
}

} // namespace sw
