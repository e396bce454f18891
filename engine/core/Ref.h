#pragma once
#include <cstdint>
#include <type_traits>

namespace sw {

class Object;

/// Generational handle to an engine object (scene object or component): reads as invalid
/// once its target is gone, never dangles.
struct Handle {
    std::uint32_t index = 0; ///< slot + 1; 0 is the null handle
    std::uint32_t generation = 0;
    constexpr bool isNull() const { return index == 0; }
    constexpr bool operator==(const Handle&) const = default;
};

/// The process-wide slot table behind handles. Main thread only.
class HandleTable {
public:
    static Handle acquire(Object* target);
    static void release(Handle h);
    /// The live object, or nullptr when the handle is null or stale.
    static Object* lookup(Handle h);
};

/// Base of everything a `Ref` can point to.
class Object {
public:
    Object() : handle_(HandleTable::acquire(this)) {}
    Object(const Object&) : handle_(HandleTable::acquire(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { HandleTable::release(handle_); }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

/// A weak reference: null when unset or once the target is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The live target or nullptr.
    T* get() const { return static_cast<T*>(HandleTable::lookup(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    /// Unset (never assigned, or cleared) — as opposed to assigned but destroyed.
    bool isUnset() const { return handle_.isNull(); }
    Handle handle() const { return handle_; }
    void reset() { handle_ = {}; }

private:
    Handle handle_;
};

} // namespace sw
