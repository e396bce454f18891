#pragma once
// The kinds of described fields, and everything each kind does, in one place: its name, how it
// reads from and writes to a Value, how a level file's JSON value is read into it (with the
// loader's guards), how it is copied and how its references follow an instantiated copy.
//
// A new kind: add it to FieldKind, map its C++ member type below (FieldType), and add its row
// to the table in FieldKinds.cpp (a struct with the kind's operations). The table is checked
// against this enum when it compiles. Then give the loader tests' LoaderProbe a field of the
// kind and tests/app/test_field_kinds.cpp a case for it: that test fails for a kind without
// one, and takes each through a level file, a run-time copy and a script's read and write.
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Value.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace sw {

class Component;
class JsonDoc;
class Object;
class SceneObject;
struct EventCall;
struct FieldDesc;

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector3,
    Color,
    Quaternion, ///< a rotation, read and written as Euler degrees (z, then x, then y)
    Key,
    Enum,
    ObjectRef,        ///< Ref<SceneObject>: "transform" and "scene object" references
    ComponentRef,     ///< Ref<T> for a component type T
    ObjectRefList,    ///< std::vector<Ref<SceneObject>>
    ComponentRefList, ///< std::vector<Ref<T>>
    FloatList,
    IntList,
    StringList,
    Vector3List,
    Events,
};
inline constexpr int kFieldKindCount = static_cast<int>(FieldKind::Events) + 1;

/// Which kind a member of C++ type M is (TypeBuilder picks it); a type with no kind does not
/// compile. Component references also name their target type.
template <class M, class = void> struct FieldType { static_assert(sizeof(M) == 0, "unsupported field type"); };
template <FieldKind K> struct KindIs { static constexpr FieldKind kind = K; };
template <> struct FieldType<bool> : KindIs<FieldKind::Bool> {};
template <> struct FieldType<int> : KindIs<FieldKind::Int> {};
template <> struct FieldType<float> : KindIs<FieldKind::Float> {};
template <> struct FieldType<std::string> : KindIs<FieldKind::String> {};
template <> struct FieldType<Vector3> : KindIs<FieldKind::Vector3> {};
template <> struct FieldType<Color> : KindIs<FieldKind::Color> {};
template <> struct FieldType<Quaternion> : KindIs<FieldKind::Quaternion> {};
template <> struct FieldType<Key> : KindIs<FieldKind::Key> {};
template <class E> struct FieldType<E, std::enable_if_t<std::is_enum_v<E>>> : KindIs<FieldKind::Enum> {};
template <> struct FieldType<Ref<SceneObject>> : KindIs<FieldKind::ObjectRef> {};
template <class R> struct FieldType<Ref<R>> : KindIs<FieldKind::ComponentRef> { using Target = R; };
template <> struct FieldType<std::vector<Ref<SceneObject>>> : KindIs<FieldKind::ObjectRefList> {};
template <class R> struct FieldType<std::vector<Ref<R>>> : KindIs<FieldKind::ComponentRefList> { using Target = R; };
template <> struct FieldType<std::vector<float>> : KindIs<FieldKind::FloatList> {};
template <> struct FieldType<std::vector<int>> : KindIs<FieldKind::IntList> {};
template <> struct FieldType<std::vector<std::string>> : KindIs<FieldKind::StringList> {};
template <> struct FieldType<std::vector<Vector3>> : KindIs<FieldKind::Vector3List> {};
template <> struct FieldType<std::vector<EventCall>> : KindIs<FieldKind::Events> {};

/// Where the references of a copied object tree point: at the copies of what was copied.
class RefRemap {
  public:
    /// The copy of the object or component `h` names, or nullptr when it was not copied.
    virtual Object* copyOf(Handle h) const = 0;

  protected:
    ~RefRemap() = default;
};

/// The loader's side of reading one level-file value into a field: the file's JSON tree,
/// where messages go (the file's name and the component's object) and how references resolve.
class LevelRead {
  public:
    static constexpr std::uint32_t kEveryTime = UINT32_MAX;
    explicit LevelRead(const JsonDoc& d) : doc(d) {}
    const JsonDoc& doc;
    /// An error at `line`. With a `sayOnceFor` node, copies of one template reading the same
    /// text report it once.
    virtual void error(int line, std::string text, std::uint32_t sayOnceFor) = 0;
    /// The object a reference node names ("path", "#id", "@Template"); reports an unresolved
    /// one and returns nullptr. Only kinds read once every object exists look up.
    virtual SceneObject* lookup(std::uint32_t node) = 0;

  protected:
    ~LevelRead() = default;
};

/// References a field holds: none, one, or a list.
enum class RefShape : std::uint8_t { None, One, List };

/// Everything one field kind does. Operations take the field's address (FieldDesc::addr).
struct FieldKindOps {
    FieldKind kind;
    const char* name; ///< as `siteworks describe` and type errors name it
    RefShape refs;
    /// A level file's value is read once every object exists (references, event lists).
    bool afterObjects;
    /// `set` in a scenario writes it (event lists are level data only).
    bool scriptSets;
    /// A bare word in a script stands for its text (strings, key and enum names).
    bool wordIsText;
    Value (*get)(const FieldDesc&, void* field);
    /// An error text, empty on success (FieldDesc::check has already passed).
    std::string (*set)(const FieldDesc&, void* field, const Value&);
    void (*copy)(const FieldDesc&, void* dst, void* src);
    void (*remap)(const FieldDesc&, void* field, const RefRemap&);
    /// Reads the JSON value at `node` into the component's field, reporting every error.
    void (*read)(const FieldDesc&, Component&, LevelRead&, std::uint32_t node);
};

/// The row of kind `k`.
const FieldKindOps& fieldKind(FieldKind k);

} // namespace sw
