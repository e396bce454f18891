#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/scene/Reflection.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sw {

class SceneObject;
class Transform;
class Collider;

/// Game logic attached to a scene object. Every hook is optional. Hooks run only while the
/// component is enabled and its object is active in the hierarchy, in scene order (depth
/// first), components in the order listed. Subclasses use SW_COMPONENT(Type).
class Component : public Object {
  public:
    Component() = default;
    /// A copy has the source's enabled flag and fields but fresh engine state.
    Component(const Component& o) : Object(o), enabled_(o.enabled_), kinds_(o.kinds_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const TypeInfo& typeInfo() const = 0;

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    /// Enabling runs onEnable (and onCreate first, the first time) when the object is active.
    void setEnabled(bool on);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Destroyed, or to be destroyed at the end of this frame's destroy pass.
    bool isBeingDestroyed() const { return destroyed_ || destroyRequested_; }
    /// Another component of the same object.
    template <class T> T* getComponent() const;
    /// True when the component is of the listed kind `kind` (see joinKind): a tag test, no cast.
    bool isKind(int kind) const { return (kinds_ >> kind) & 1u; }

    // ---- hooks ---------------------------------------------------------------------------
    /// Once, when the object is instantiated or first activated.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    /// Once, before the first onFrame after it is first enabled.
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    /// After every component's onFrame and the routines.
    virtual void onLateFrame() {}
    /// Each fixed physics step, before the solver; Time::delta() is the fixed step.
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerLeave(Collider&) {}
    /// When destroyed (only if onCreate ran).
    virtual void onDestroy() {}
    /// After a described field was written through setField (level data, a script's `set`),
    /// for components that keep state derived from their fields. Code that writes fields
    /// directly calls it itself where the component says so.
    virtual void fieldsWritten() {}

    // ---- routines ------------------------------------------------------------------------
    /// Adopts a routine that has already run to its first wait; `name` must outlive it
    /// (a literal). A routine that already finished is dropped.
    void startRoutine(std::string_view name, Routine routine);
    /// Stops every running routine of that name (deferred when called from inside it).
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    /// Number of routines of that name still running.
    int routineCount(std::string_view name) const;

  protected:
    /// For the constructor of a kind of component the scene lists (Scene::newListKind): the
    /// component is in the scene's list of `kind` while it is enabled on an active object,
    /// and isKind(kind) holds for it and its copies.
    void joinKind(int kind) { kinds_ |= 1u << kind; }

  private:
    friend class SceneObject;
    friend class Scene;

    struct RoutineSlot {
        std::string_view name;
        Routine::Handle handle;
        bool stopped = false;
    };

    void resumeRoutines();
    void destroyStoppedRoutines();
    void updateLive();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false; // onCreate ran
    bool on_ = false;      // onEnable ran without a matching onDisable
    std::uint32_t listedIn_ = 0; // the scene lists (kinds) this component is in, one bit each
    std::uint32_t kinds_ = 0;    // the listed kinds it is of, one bit each (joinKind)
    bool firstFrameDone_ = false;
    bool destroyed_ = false;        // destroy done (or under way)
    bool destroyRequested_ = false; // waits for the frame's destroy pass; lookups skip it
    bool live_ = false;             // hooks run: on_ && firstFrameDone_ && !destroyed_
    bool resuming_ = false;         // inside resumeRoutines
    bool inRoutineOwners_ = false;  // listed in the scene's routine pass
    std::vector<RoutineSlot> routines_;
};

/// A component type the scene lists by kind: it declares `static int listKind()` (a number from
/// Scene::newListKind, joined in its constructor with joinKind) and `using ListedType` naming
/// itself. Subclasses inherit both, so only the declaring type matches: for them lookups cast.
template <class T>
concept ListedKind = std::is_same_v<typename T::ListedType, T> && std::is_same_v<decltype(T::listKind()), int>;

} // namespace sw
