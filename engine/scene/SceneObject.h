#pragma once
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sw {

class Scene;
class SceneObject;

/// Told when a watched object's world pose may have changed: its transform or an ancestor's
/// was set, or it or an ancestor moved to another parent. Lets a system keep state derived
/// from poses (static colliders) without reading every pose every step.
class PoseWatcher {
  public:
    virtual void poseChanged(SceneObject& watched) = 0;

  protected:
    ~PoseWatcher() = default;
};

/// A named node of the scene tree with a tag, an active flag, a transform and components.
/// Created through Scene (createObject, instantiate, the loader); destroyed through destroy().
class SceneObject : public Object {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    /// Own active flag.
    bool activeSelf() const { return active_; }
    /// False when this object or any ancestor is inactive.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activation runs onCreate (first time) and onEnable for enabled components below;
    /// deactivation runs onDisable and stops their routines.
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    /// Re-parents (nullptr: to the scene root). With worldPositionStays the world pose is
    /// kept, else the local pose. Refuses (logs) to parent an object under itself.
    void setParent(SceneObject* newParent, bool worldPositionStays = true);
    /// Descendant by relative path of names ("Super/Boom"); nullptr when absent.
    SceneObject* find(std::string_view path) const;
    /// Path from the scene root, names joined by '/'.
    std::string path() const;
    /// True when `ancestor` is this object or above it.
    bool isChildOf(const SceneObject* ancestor) const;
    /// Being destroyed at the end of this frame (or already).
    bool destroyPending() const { return destroyPending_; }

    /// Starts telling `w` of pose changes of this object (once per call; remove as often).
    /// Setting a transform costs nothing extra where no object at or below it is watched.
    void addPoseWatcher(PoseWatcher* w);
    void removePoseWatcher(PoseWatcher* w);

    // ---- components ------------------------------------------------------------------------
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// First component of T on this object; listed kinds (widgets, canvases, renderers) are
    /// found by their tag, without a cast.
    template <class T> T* getComponent() const {
        if constexpr (ListedKind<T>) {
            const int kind = T::listKind();
            for (const auto& c : components_)
                if (c->isKind(kind) && !c->isBeingDestroyed()) return static_cast<T*>(c.get());
        } else {
            for (const auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isBeingDestroyed()) return t;
        }
        return nullptr;
    }
    template <class T> void getComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if constexpr (ListedKind<T>) {
                if (c->isKind(T::listKind()) && !c->isBeingDestroyed()) out.push_back(static_cast<T*>(c.get()));
            } else if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isBeingDestroyed()) {
                out.push_back(t);
            }
        }
    }
    /// First component of T on this object or a descendant (depth first).
    template <class T> T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    /// First component of T on this object or an ancestor.
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// A component by its registered type name (or nullptr).
    Component* getComponent(std::string_view typeName) const;
    /// Adds a new component; runs its onCreate/onEnable now when the object is active.
    template <class T> T* addComponent() {
        auto c = std::make_unique<T>();
        T* p = c.get();
        attachComponent(std::move(c));
        return p;
    }
    /// Adds a component by registered type name; nullptr (logged) when unknown.
    Component* addComponent(std::string_view typeName);
    Component* attachComponent(std::unique_ptr<Component> c);

  private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    explicit SceneObject(std::string name);

    void refreshActive(bool parentActive);
    void setSceneRecursive(Scene* s);
    /// Tells the watchers at and below this object that their pose may have changed.
    void notifyPose() {
        if (watchedBelow_ != 0) notifyPoseWalk();
    }
    void notifyPoseWalk();
    void addWatchedBelow(std::int64_t n);

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool activeInHierarchy_ = false; // false until placed in a scene
    bool destroyPending_ = false;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    Transform transform_{*this};
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<PoseWatcher*> poseWatchers_;
    std::uint32_t watchedBelow_ = 0; // pose watchers on this object and its descendants
};

template <class T> T* Component::getComponent() const {
    return owner_ ? owner_->getComponent<T>() : nullptr;
}

} // namespace sw
