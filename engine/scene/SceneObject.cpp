/*
 * Maintains a tree of named nodes in which each node owns its children and components. A changed
 * active flag or parent leads to refreshActive, which runs component hooks and descends only where
 * the effective state flips. Pose changes travel down through notifyPose, which skips subtrees
 * whose watcher count is zero; addWatchedBelow keeps that count right along the parent chain.
 * setParent uses all of these, so its order matters: the world pose is read first, then ownership
 * and counts move, and the activation hooks run last, on the finished tree.
 */
#include "engine/scene/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace sw {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// Left to themselves, members die in reverse declaration order, which would drop the components
// before the children.
SceneObject::~SceneObject() {
    // Children first, then components: a component's destructor may still look at its object.
    children_.clear();
    components_.clear();
}

std::string SceneObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

// The walk starts at this object itself, so an object counts as its own child here; setParent
// relies on that to refuse parenting an object to itself.
bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// Descends one name per round, taking the first child that matches when siblings share a name.
// "Super/Boom" looks for "Super" here, then "Boom" below it. An empty path returns this object,
// and one trailing slash is ignored.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

// The name must equal the component's own registered type name; a base type's name does not match.
Component* SceneObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->isBeingDestroyed() && c->typeInfo().name == typeName) return c.get();
    return nullptr;
}

Component* SceneObject::addComponent(std::string_view typeName) {
    const TypeInfo* t = TypeRegistry::find(typeName);
    if (!t) {
        Log::error("'" + path() + "': unknown component type '" + std::string(typeName) + "'");
        return nullptr;
    }
    return attachComponent(t->create());
}

// Takes ownership; c must not be null. The hooks run here only if the scene has started and the
// object is active in it.
Component* SceneObject::attachComponent(std::unique_ptr<Component> c) {
    Component* p = c.get();
    p->owner_ = this;
    components_.push_back(std::move(c));
    if (scene_) {
        scene_->markOrderDirty();
        if (scene_->started() && activeInHierarchy_) {
            // Set before the hook, so that a refreshActive triggered from inside onCreate does not
            // create the component again.
            p->created_ = true;
            p->onCreate();
            // Tested again because onCreate may have disabled or destroyed the component, or
            // deactivated the object.
            if (p->enabled_ && activeInHierarchy_ && !p->destroyed_) {
                p->on_ = true;
                p->updateLive();
                p->onEnable();
            }
        }
    }
    return p;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    // A root has no parent flag to inherit, so being in a scene stands in for an active parent.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr);
}

// Recomputes the effective flag from the parent's. Before the scene has started only the flags
// change and no hook runs.
void SceneObject::refreshActive(bool parentActive) {
    bool now = parentActive && active_ && scene_ != nullptr;
    bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed && scene_ && scene_->started()) {
        // Index loops: hooks may add components or children.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (now) {
                if (!c->created_) {
                    c->created_ = true;
                    c->onCreate();
                }
                if (c->enabled_ && !c->on_ && activeInHierarchy_ && !c->destroyed_) {
                    c->on_ = true;
                    c->updateLive();
                    c->onEnable();
                }
            } else {
                // Outside the on_ test, so routines of a component that is already disabled stop
                // too.
                c->stopAllRoutines();
                if (c->on_) {
                    c->on_ = false;
                    c->updateLive();
                    c->onDisable();
                }
            }
        }
    }
    // An unchanged result ends the descent, since the children's input is the same. The member is
    // passed rather than the local value because a hook may have switched this object meanwhile.
    if (changed) {
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->refreshActive(activeInHierarchy_);
    }
}

void SceneObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_)
        c->setSceneRecursive(s);
}

// The pointer is not owned: a watcher must be removed before it dies. Adding it twice means two
// calls per change and two removals.
void SceneObject::addPoseWatcher(PoseWatcher* w) {
    if (!w) return;
    poseWatchers_.push_back(w);
    addWatchedBelow(1);
}

void SceneObject::removePoseWatcher(PoseWatcher* w) {
    for (auto it = poseWatchers_.begin(); it != poseWatchers_.end(); ++it)
        if (*it == w) {
            poseWatchers_.erase(it);
            addWatchedBelow(-1);
            return;
        }
}

// Adjusts this object and its ancestors by n, which is negative on removal; the sum is taken in
// signed 64 bits, so 3 plus -1 gives 2.
void SceneObject::addWatchedBelow(std::int64_t n) {
    for (SceneObject* o = this; o; o = o->parent_)
        o->watchedBelow_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(o->watchedBelow_) + n);
}

void SceneObject::notifyPoseWalk() {
    // Index loops: a watcher only records the change, but stays safe if it unwatches.
    for (std::size_t i = 0; i < poseWatchers_.size(); ++i)
        poseWatchers_[i]->poseChanged(*this);
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->notifyPose();
}

void SceneObject::setParent(SceneObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(this)) {
        Log::error("'" + path() + "' cannot become a child of its own descendant '" + newParent->path() + "'");
        return;
    }
    if (!scene_ || (newParent && newParent->scene_ != scene_)) {
        Log::error("'" + path() + "': setParent across scenes or on a detached object is not supported");
        return;
    }
    // Read while the old parent is still in place, since these values are derived through it.
    Vector3 wp = transform_.position();
    Quaternion wr = transform_.rotation();
    Vector3 ws = transform_.lossyScale();

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    std::unique_ptr<SceneObject> self;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Ownership is held here between the two lists; otherwise the erase would destroy this
            // object.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    auto& to = newParent ? newParent->children_ : scene_->roots_;
    to.push_back(std::move(self));
    const std::int64_t watched = watchedBelow_;
    // The old chain must lose the count before parent_ changes, and the new chain gains it after.
    // With 2 watchers in this subtree, each old ancestor drops by 2 and each new one rises by 2.
    if (parent_) parent_->addWatchedBelow(-watched);
    parent_ = newParent;
    if (parent_) parent_->addWatchedBelow(watched);
    notifyPose();

    if (worldPositionStays) {
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        Vector3 ps = newParent ? newParent->transform_.lossyScale() : Vector3::one();
        // World scale 2 under a parent scale of 4 gives local 0.5. A zero parent scale keeps the
        // world value, as a division would give a non-finite scale that setLocalScale rejects.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        transform_.setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    scene_->markOrderDirty();
    refreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

} // namespace sw
