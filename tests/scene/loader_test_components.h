#pragma once
// Components that exist only for the loader tests: one field of every kind, and a target
// with handlers of every argument kind.
#include "engine/scene/SceneObject.h"
#include "engine/scene/Value.h"

#include <string>
#include <vector>

namespace sw::test {

class LoaderTarget : public Component {
    SW_COMPONENT(LoaderTarget)
  public:
    int level = 0;
    /// Every handler call received, in order: "ping", "level=3", …
    std::vector<std::string> calls;

    void ping() { calls.push_back("ping"); }
    void setLevel(int v) { calls.push_back("level=" + std::to_string(v)); }
    void setRatio(float v) { calls.push_back("ratio=" + Value(v).toString()); }
    void setOn(bool v) { calls.push_back(v ? "on" : "off"); }
    void setLabel(const std::string& v) { calls.push_back("label=" + v); }
    void grab(SceneObject* o) { calls.push_back("grab=" + (o ? o->name() : std::string("none"))); }
};

/// Accepted wherever a LoaderTarget is asked for.
class LoaderSubTarget : public LoaderTarget {
    SW_COMPONENT(LoaderSubTarget)
};

enum class LoaderMode : int { Off, Slow, Fast };

/// Not copyable, so an instantiated copy is made field by field, through each kind's copy.
class LoaderProbe : public Component {
    SW_COMPONENT(LoaderProbe)
  public:
    LoaderProbe() = default;
    LoaderProbe(const LoaderProbe&) = delete;
    LoaderProbe& operator=(const LoaderProbe&) = delete;

    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    Quaternion turn;
    Key key = Key::None;
    LoaderMode mode = LoaderMode::Off;
    Ref<SceneObject> target;
    Ref<LoaderTarget> partner;
    Ref<LoaderTarget> spare; ///< may stay unset: no warning
    std::vector<Ref<SceneObject>> objects;
    std::vector<Ref<LoaderTarget>> partners;
    std::vector<float> weights;
    std::vector<int> steps;
    std::vector<std::string> names;
    std::vector<Vector3> points;
    EventList onFire;
    int hits = 0; // private state: never written by level files
};

} // namespace sw::test
