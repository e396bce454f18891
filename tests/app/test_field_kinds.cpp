// Every field kind through every path a value takes: read from a level file, copied into an
// instantiated object (references following the copy), read back and written by a script.
#include "app/ScenarioRunner.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

#include "tests/scene/loader_test_components.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sw {
namespace {

using test::LoaderProbe;

/// Places a copy of its template at run time, as a spawner does, named "Copy".
class KindSpawner : public Component {
    SW_COMPONENT(KindSpawner)
  public:
    Ref<SceneObject> prefab;
    void spawn() { instantiate(*prefab)->setName("Copy"); }
};
void KindSpawner::describe(TypeBuilder<KindSpawner>& t) {
    t.field("prefab", &KindSpawner::prefab).handler("spawn", &KindSpawner::spawn);
}
SW_REGISTER_COMPONENT(KindSpawner)

struct KindCase {
    const char* field;
    const char* level;  ///< the JSON value in the template (references inside it)
    const char* copied; ///< what `expect` reads on the copy: references point into the copy
    const char* set;    ///< a second value a script writes and reads back; nullptr: level data only
};

const KindCase kCases[] = {
    {"flag", "true", "== true", "false"},
    {"count", "-12", "== -12", "7"},
    {"speed", "2.5", "== 2.5", "0.25"},
    {"label", R"("kolu")", R"(== "kolu")", R"("bye now")"},
    {"offset", "[0.5, -1, 4]", "== (0.5, -1, 4)", "(1, 2, 3)"},
    {"tint", R"("#FF800040")", "== #FF800040", "#00FF00FF"},
    {"turn", "[0, 90, 0]", "~ (0, 90, 0) 0.001", "(0, 45, 0)"},
    {"key", R"("LeftShift")", "== LeftShift", "Space"},
    {"mode", R"("fast")", "== fast", "slow"},
    {"target", R"("Arm")", "== Copy/Arm", "Copy"},
    {"partner", R"("Arm")", "== Copy/Arm", "Copy"},
    {"objects", R"(["Arm", null])", "== [Copy/Arm, none]", "[Copy]"},
    {"partners", R"(["Arm"])", "== [Copy/Arm]", "[Copy, Copy/Arm]"},
    {"weights", "[0.25, 1]", "== [0.25, 1]", "[3]"},
    {"steps", "[1, 2, 3]", "== [1, 2, 3]", "[4]"},
    {"names", R"(["a", "b"])", R"(== ["a", "b"])", R"(["c"])"},
    {"points", "[[1, 2, 3]]", "== [(1, 2, 3)]", "[(4, 5, 6), (0, 0, 1)]"},
    {"onFire", R"([{ "target": "Arm", "call": "LoaderTarget.ping" }])", R"(== ["Copy/Arm:LoaderTarget.ping"])",
     nullptr},
};

RunResult runOn(Engine& engine, const std::string& scene, const std::string& script) {
    RunOptions options;
    options.scene = scene;
    options.echoLog = false;
    ScenarioRunner runner(engine, options);
    return runner.run(script, "kinds.sw");
}

TEST(FieldKinds, LoaderProbeReadsCopiesAndRoundTripsThroughTheRunner) {
    const TypeInfo& info = typeInfoOf<LoaderProbe>();
    // A kind added without a case here fails: each needs its own path through loader, copy and runner.
    std::set<FieldKind> covered;
    for (const KindCase& c : kCases) {
        const FieldDesc* f = info.field(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        covered.insert(f->kind);
        EXPECT_EQ(fieldKind(f->kind).kind, f->kind);
        EXPECT_EQ(fieldKind(f->kind).scriptSets, c.set != nullptr) << c.field;
    }
    for (int k = 0; k < kFieldKindCount; ++k)
        EXPECT_TRUE(covered.count(static_cast<FieldKind>(k)))
            << "no case for " << fieldKindName(static_cast<FieldKind>(k));

    std::string fields;
    for (const KindCase& c : kCases)
        fields += std::string(", \"") + c.field + "\": " + c.level;
    test::TempDir dir;
    const std::string scene = dir.file("kinds.json", R"({ "name": "kinds",
  "templates": { "Rig": {
    "components": [ { "type": "LoaderTarget" }, { "type": "LoaderProbe")" +
                                                         fields + R"( } ],
    "children": [ { "name": "Arm", "components": [ { "type": "LoaderTarget" } ] } ] } },
  "objects": [ { "name": "Spawner", "components": [ { "type": "KindSpawner", "prefab": "@Rig" } ] } ] })");

    std::string script = "call Spawner KindSpawner.spawn\n";
    int expects = 0;
    for (const KindCase& c : kCases) {
        script += std::string("expect Copy LoaderProbe.") + c.field + " " + c.copied + "\n";
        ++expects;
        if (!c.set) continue;
        script += std::string("set Copy LoaderProbe.") + c.field + " " + c.set + "\n";
        script += std::string("expect Copy LoaderProbe.") + c.field +
                  (c.field == std::string("turn") ? " ~ " : " == ") + c.set +
                  (c.field == std::string("turn") ? " 0.001" : "") + "\n";
        ++expects;
    }

    Engine engine;
    const RunResult r = runOn(engine, scene, script);
    EXPECT_EQ(r.exitCode, 0) << r.output << script;
    EXPECT_EQ(r.expects, expects) << r.output;
    EXPECT_EQ(r.failed, 0) << r.output;
    // The template keeps its own references and values through the copy and the writes to it.
    SceneObject* rig = engine.scene().findTemplate("Rig");
    ASSERT_NE(rig, nullptr);
    const auto* proto = rig->getComponent<LoaderProbe>();
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->target.get(), rig->find("Arm"));
    EXPECT_EQ(proto->count, -12);

    // A script may not write level-only data.
    Engine other;
    const RunResult refused = runOn(other, scene, "call Spawner KindSpawner.spawn\nset Copy LoaderProbe.onFire []\n");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("LoaderProbe.onFire is an event list; scripts cannot set it"), std::string::npos)
        << refused.output;
}

} // namespace
} // namespace sw
