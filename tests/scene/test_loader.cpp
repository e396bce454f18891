/*
 * Exercises the scene loader and the build list from outside: scenes come from fixture files, from
 * text in memory or from files generated at run time, and the tests then look at the objects built
 * or the messages returned. A load hands back a scene together with its errors and warnings, so
 * the tests assert success before they dereference the scene and expect a null scene whenever
 * there are errors. Small helpers pick components off objects, flatten references to raw pointers
 * and build malformed JSON whose line numbers are known in advance. Many expectations depend on
 * where a newline falls in that text, so reformatting a string can break them.
 */
#include "engine/scene/SceneLoader.h"

#include "tests/scene/loader_test_components.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace sw;
using sw::test::LoaderMode;
using sw::test::LoaderProbe;
using sw::test::LoaderSubTarget;
using sw::test::LoaderTarget;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// The expected file names in the tests are built with this function too, and compared as exact
// strings with what the loader reports, so the spelling of the path matters and not only the file
// it leads to.
std::string fixture(const std::string& name) {
    return std::string(SW_SOURCE_DIR) + "/tests/data/loader/" + name;
}

/// A folder of generated files, removed afterwards.
class TempDir {
  public:
    // The process id keeps parallel test processes apart, and the atomic counter keeps several
    // folders within one process apart. The counter is post-incremented, so the first folder of a
    // process ends in "_0" and the next in "_1".
    TempDir() {
        static std::atomic<int> n{0};
        path_ = std::filesystem::temp_directory_path() /
                ("sw_loader_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(path_);
    }
    // The overload taking an error_code is used because a failed removal must not throw out of a
    // destructor. Symbolic links in the folder are deleted themselves, not followed.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Replaces a file of the same name, so loops can reuse one name per case. Folders inside the
    // name are not created here and must exist already. The text is written in binary, so NUL
    // bytes and line ends reach the loader unchanged.
    std::string write(const std::string& name, const std::string& text) const {
        std::string p = (path_ / name).string();
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

  private:
    std::filesystem::path path_;
};

// Joins the messages one per line, as the text shown when an assertion on a load fails.
std::string allMessages(const std::vector<LoadMessage>& ms) {
    std::string s;
    for (const auto& m : ms)
        s += m.format() + "\n";
    return s;
}

// Finds the LoaderProbe at position index among the object's probes, counting from 0. The index
// drops only when the cast succeeds, because && stops before index-- for other components. With
// index 1, the first probe lowers it to 0 and the second is returned. A null object or too few
// probes gives null.
LoaderProbe* probeOf(const SceneObject* o, int index = 0) {
    if (!o) return nullptr;
    for (const auto& c : o->components())
        if (auto* p = dynamic_cast<LoaderProbe*>(c.get()); p && index-- == 0) return p;
    return nullptr;
}

// Unset references stay in the list as null, so a matcher can check both the positions and the
// gaps.
std::vector<SceneObject*> targets(const std::vector<Ref<SceneObject>>& refs) {
    std::vector<SceneObject*> out;
    for (const auto& r : refs)
        out.push_back(r.get());
    return out;
}

} // namespace

TEST(SceneLoader, BuildsEveryFieldKindHierarchyAndReference) {
    LoadResult r = loadSceneFile(fixture("valid.json"));
    // Fatal on purpose: the next line dereferences the scene, which is null after a failed load.
    // The messages are printed to show why.
    ASSERT_TRUE(r.ok()) << allMessages(r.errors);
    Scene& s = *r.scene;
    EXPECT_EQ(s.name(), "probe_yard");
    EXPECT_EQ(s.file(), fixture("valid.json"));
    EXPECT_FALSE(s.started());
    ASSERT_EQ(s.roots().size(), 2u);
    EXPECT_EQ(s.roots()[0]->name(), "Base");
    EXPECT_EQ(s.roots()[1]->name(), "Probe");

    SceneObject* base = s.find("Base");
    SceneObject* arm = s.find("Base/Arm");
    SceneObject* tip = s.find("Base/Arm/Tip");
    ASSERT_TRUE(base && arm && tip);
    EXPECT_EQ(base->tag(), "Ground");
    EXPECT_EQ(arm->tag(), "Untagged");
    EXPECT_EQ(base->transform().localPosition(), Vector3(1, 2, 3));
    // Compared with a tolerance, since turning angles into a quaternion goes through trigonometry
    // and rounding.
    EXPECT_TRUE(approxEqual(base->transform().localRotation(), Quaternion::euler(0, 90, 0)));
    EXPECT_EQ(base->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(arm->transform().localPosition(), Vector3(0, 1, 0)); // local to its parent
    EXPECT_TRUE(base->activeSelf());
    EXPECT_FALSE(arm->activeSelf());
    // Arm is switched off, so Tip below it must count as inactive in the hierarchy.
    EXPECT_FALSE(tip->activeInHierarchy());
    auto* sub = arm->getComponent<LoaderSubTarget>();
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->enabled());
    EXPECT_TRUE(base->getComponent<LoaderTarget>()->enabled());
    EXPECT_EQ(base->getComponent<LoaderTarget>()->level, 7);

    LoaderProbe* p = probeOf(s.find("Probe"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -12);
    EXPECT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "kolu kaldır");
    EXPECT_EQ(p->offset, Vector3(0.5f, -1, 4));
    // The expected channels are bytes divided by 255: 128 gives about 0.502 and 64 about 0.251.
    EXPECT_EQ(p->tint, Color(1, 128 / 255.0f, 0, 64 / 255.0f));
    EXPECT_EQ(p->key, Key::LeftShift);
    EXPECT_EQ(p->mode, LoaderMode::Fast);
    EXPECT_EQ(p->target.get(), tip);
    // A component reference takes the first component the field accepts, subclasses included.
    EXPECT_EQ(p->partner.get(), sub);
    SceneObject* crate = s.findTemplate("Crate");
    ASSERT_NE(crate, nullptr);
    // One list mixes a scene object, a null entry and a template prototype. The null must keep its
    // place rather than be dropped.
    EXPECT_THAT(targets(p->objects), ElementsAre(base, nullptr, crate));
    ASSERT_EQ(p->partners.size(), 2u);
    EXPECT_EQ(p->partners[0].get(), base->getComponent<LoaderTarget>());
    EXPECT_EQ(p->partners[1].get(), sub);
    EXPECT_THAT(p->weights, ElementsAre(0.25f, 1.0f));
    EXPECT_THAT(p->steps, ElementsAre(1, 2, 3));
    EXPECT_THAT(p->names, ElementsAre("a", "b"));
    EXPECT_THAT(p->points, ElementsAre(Vector3(1, 2, 3), Vector3(4, 5, 6)));

    // The event list calls what the file says, with the constant arg or else the event's value.
    invokeEvents(p->onFire, Value("hi"));
    // The event is fired with "hi". "level=5" shows a constant argument winning over that value,
    // "label=hi" shows the value passed on where no constant is given, and "ping" takes no
    // argument and so logs only its name.
    EXPECT_THAT(base->getComponent<LoaderTarget>()->calls, ElementsAre("level=5", "label=hi"));
    EXPECT_THAT(sub->calls, ElementsAre("ping"));

    LoaderProbe* second = probeOf(s.find("Probe"), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->tint, Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(second->mode, LoaderMode::Slow);
    EXPECT_EQ(second->partner.get(), crate->getComponent<LoaderTarget>());
    EXPECT_EQ(second->count, 0); // unlisted fields keep their defaults
}

TEST(SceneLoader, TemplatesPlaceCopiesWithOverridesAndTheirOwnIds) {
    LoadResult r = loadSceneFile(fixture("templates.json"));
    ASSERT_TRUE(r.ok()) << allMessages(r.errors);
    Scene& s = *r.scene;
    EXPECT_EQ(s.name(), "templates"); // no "name": the file stem
    SceneObject* yard = s.find("Yard");
    SceneObject* sceneLid = s.find("Lid");
    ASSERT_TRUE(yard && sceneLid);

    // Placed twice: each copy's references point into that copy, never the other or the
    // prototype; ids inside the template do not clash with the scene's "lid".
    for (const char* name : {"CrateA", "CrateB"}) {
        SCOPED_TRACE(name);
        SceneObject* c = s.find(name);
        ASSERT_NE(c, nullptr);
        SceneObject* lid = c->find("Lid");
        ASSERT_NE(lid, nullptr);
        EXPECT_EQ(c->tag(), "Cargo");
        LoaderProbe* p = probeOf(c);
        ASSERT_NE(p, nullptr);
        // Comparing addresses with this copy's own component is what proves the remapping: a
        // reference left on the prototype or on the other crate would point to an equal-looking
        // but different object.
        EXPECT_EQ(p->partner.get(), c->getComponent<LoaderTarget>());
        EXPECT_THAT(targets(p->objects), ElementsAre(lid, yard)); // "#yard": the scene's, after the template's own
        EXPECT_EQ(probeOf(lid)->target.get(), c);
    }
    SceneObject* a = s.find("CrateA");
    SceneObject* b = s.find("CrateB");
    EXPECT_EQ(probeOf(a)->target.get(), a->find("Lid")); // relative to the template root before the scene root
    EXPECT_EQ(a->transform().localPosition(), Vector3(1, 0, 0));
    // CrateB overrides the same field to 8 below, so the 4 here shows that an override touches
    // only the copy it is written for.
    EXPECT_EQ(probeOf(a)->count, 4);

    // Overrides: listed fields only, in the placing file's scope; other entries add components.
    EXPECT_FALSE(b->activeSelf());
    LoaderProbe* bp = probeOf(b);
    EXPECT_EQ(bp->count, 8);
    EXPECT_EQ(bp->speed, 1.5f);
    EXPECT_EQ(bp->target.get(), yard);
    ASSERT_NE(probeOf(b, 1), nullptr);
    EXPECT_EQ(probeOf(b, 1)->label, "extra");
    // Exactly two probes: the override entry was merged into the template's probe, and only the
    // "extra" one was added. Had the override been added as a new component, a third probe would
    // turn up here.
    EXPECT_EQ(probeOf(b, 2), nullptr);
    // The template's own children come first, and those added where it is placed follow.
    ASSERT_EQ(b->children().size(), 2u);
    EXPECT_EQ(b->children()[0]->name(), "Lid");
    EXPECT_EQ(b->children()[1]->name(), "Sticker");

    // A template inside a template.
    SceneObject* top = s.find("Pallet1/Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->transform().localPosition(), Vector3(0, 1, 0));
    // Top is a crate inside a pallet, so its references must have been remapped to the inner copy
    // when the outer template was copied.
    EXPECT_EQ(probeOf(top)->target.get(), top->find("Lid"));
    EXPECT_EQ(probeOf(top->find("Lid"))->target.get(), top);
    EXPECT_NE(s.find("Pallet1")->getComponent<LoaderTarget>(), nullptr);

    // From another file, directly and through a local template; that file's objects are ignored.
    for (const char* name : {"Barrel1", "Barrel"}) {
        SCOPED_TRACE(name);
        SceneObject* barrel = s.find(name);
        ASSERT_NE(barrel, nullptr);
        EXPECT_EQ(probeOf(barrel)->label, "oil");
        EXPECT_EQ(probeOf(barrel)->target.get(), barrel->find("Cap"));
    }
    EXPECT_EQ(s.find("Barrel1")->tag(), "Hazard");
    EXPECT_EQ(s.find("Barrel")->tag(), "Wrapped");
    EXPECT_EQ(s.find("NotPartOfTheImport"), nullptr);

    // Prototypes are kept for run-time copies; their references stay inside them.
    SceneObject* proto = s.findTemplate("Crate");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(probeOf(proto)->target.get(), proto->find("Lid"));
    EXPECT_NE(s.findTemplate("Wrapped"), nullptr);
    // A copy made at run time has to remap references just as the loader does: its probe must
    // point at the copy's Lid, not at the prototype's.
    SceneObject* copy = s.instantiate(*proto);
    EXPECT_EQ(probeOf(copy)->target.get(), copy->find("Lid"));
}

TEST(SceneLoader, UnsetReferencesAreWarningsOnTheComponentLine) {
    // LoaderProbe.spare is optional: unset, it is no warning.
    const std::string file = fixture("warn.json");
    LoadResult r = loadSceneText(R"({"objects": [
  {"name": "Crane", "children": [
    {"name": "Boom", "components": [
      {"type": "LoaderProbe", "partner": null, "objects": []}]},
    {"name": "Hook", "components": [{"type": "LoaderProbe", "target": "Crane"}]}]}
]})",
                                 file);
    ASSERT_TRUE(r.ok()) << allMessages(r.errors);
    std::vector<std::string> got;
    for (const auto& w : r.warnings)
        got.push_back(w.format());
    // Boom leaves "target" out and writes null for "partner", and both warn alike. Its empty
    // "objects" list does not warn. Hook sets "target", so only "partner" is reported there.
    // ElementsAre also fixes the order and rules out extra warnings.
    EXPECT_THAT(got, ElementsAre(file + ":4: Crane/Boom: LoaderProbe.target is not set",
                                 file + ":4: Crane/Boom: LoaderProbe.partner is not set",
                                 file + ":5: Crane/Hook: LoaderProbe.partner is not set"));
}

TEST(SceneLoader, ReportsEveryErrorInLineOrder) {
    const std::string file = fixture("many.json");
    LoadResult r = loadSceneText(R"({"objects": [
  {"name": "A", "components": [{"type": "Nope"}]},
  {"name": "B", "components": [{"type": "LoaderProbe", "target": "Ghost"}]},
  {"name": "C", "position": [0, 0]}
]})",
                                 file);
    EXPECT_EQ(r.scene, nullptr);
    std::vector<std::string> got;
    for (const auto& e : r.errors)
        got.push_back(e.format());
    EXPECT_THAT(got,
                ElementsAre(file + ":2: A: unknown component type 'Nope'", file + ":3: B: unresolved reference 'Ghost'",
                            file + ":4: C: \"position\" takes [x, y, z] (3 finite numbers), not an array"));
}

namespace {

// One malformed input and the error it must give. Other errors may come with it; only the first
// message containing the fragment is checked for line, path and file.
struct BadCase {
    const char* what;
    // A std::string rather than a C string, because one case holds NUL bytes that would cut a C
    // string short, and others are built at run time.
    std::string text;
    const char* fragment;
    int line;                         ///< 0: the file as a whole
    const char* path = nullptr;       ///< object path the message names, when checked
    const char* fileSuffix = nullptr; ///< when the error is in another file
    bool viaFile = false;             ///< load from disk (size cap) rather than from memory
};

std::string nested(int extraArrays) {
    // Depth so far: root object, "objects", the object, "components", the entry: 5, and
    // "steps" itself is 6.
    return "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"LoaderProbe\",\n\"steps\": " +
           std::string(static_cast<std::size_t>(extraArrays + 1), '[') +
           std::string(static_cast<std::size_t>(extraArrays + 1), ']') + "}]}]}";
}

/// 40 templates, each on its own line from line 2, each placing the one before it (or,
/// `backwards`, the one after it, so that building the first recurses through all).
std::string templateChain(bool backwards) {
    std::string s = "{\"templates\": {\n";
    for (int i = 0; i < 40; ++i) {
        const int next = backwards ? i + 1 : i - 1;
        s += "\"T" + std::to_string(i) + "\": {";
        // The end of the chain places nothing: T0 going forwards, where next is -1, and T39 going
        // backwards, where next is 40. Without this check that end would name a template that does
        // not exist and add an unrelated error.
        if (next >= 0 && next < 40) s += "\"template\": \"T" + std::to_string(next) + "\"";
        // JSON allows no comma after the last member, so T39 closes without one.
        s += i == 39 ? "}\n" : "},\n";
    }
    return s + "}}";
}

std::string probeWith(const std::string& fields) {
    return "{\"objects\": [{\"name\": \"B\", \"components\": [\n{\"type\": \"LoaderProbe\", " + fields + "}]}]}";
}

} // namespace

TEST(SceneLoader, BadFilesNameLineAndLoadNothing) {
    const std::string twoObjects = "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"LoaderTarget\"}]},\n"
                                   "{\"name\": \"B\", \"components\": [{\"type\": \"LoaderProbe\", ";
    // Each row gives a name, the text, a fragment of the message and its line, then optionally the
    // object path, the suffix of another file's name and whether to load from disk. The NUL case
    // passes its length, 19, explicitly: 15 characters of JSON, a newline and three control bytes.
    // Without it the string would stop at the zero byte and be valid JSON.
    const BadCase cases[] = {
        {"unknown component type", "{\"objects\": [\n  {\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}]}",
         "unknown component type 'Nope'", 2, "A"},
        {"unknown field in a child",
         "{\"objects\": [{\"name\": \"Crane\", \"children\": [\n{\"name\": \"Boom\", \"components\": [\n"
         "{\"type\": \"LoaderProbe\", \"speeed\": 1}]}]}]}",
         "unknown field 'speeed' of LoaderProbe", 3, "Crane/Boom"},
        {"string for int", probeWith("\"count\": \"many\""),
         "field 'count' of LoaderProbe takes integers, not a string", 2, "B"},
        {"number for bool", probeWith("\"flag\": 1"), "field 'flag' of LoaderProbe takes true or false", 2},
        // The parser reads past a number; its line is still the one the number is on.
        {"fraction for int", probeWith("\"count\": 2.5\n"), "2.5 is not an integer in the int range", 2},
        {"int overflow", probeWith("\"count\": 3000000000"), "3000000000 is not an integer in the int range", 2},
        {"float overflow", probeWith("\"speed\": 1e300"), "is out of float range", 2},
        {"infinite number", probeWith("\"speed\":\n1e999"), "number overflow", 3},
        {"short vector", probeWith("\"offset\": [1, 2]"), "field 'offset' of LoaderProbe takes [x, y, z]", 2},
        {"string in position", "{\"objects\": [{\"name\": \"A\",\n\"position\": [1, \"2\", 3]}]}",
         "\"position\" takes [x, y, z]", 2},
        {"bad colour", probeWith("\"tint\": \"#GG0000\""), "field 'tint' of LoaderProbe takes a colour", 2},
        {"unknown key name", probeWith("\"key\": \"Hyperspace\""), "unknown key name 'Hyperspace'", 2},
        {"enum index out of range", probeWith("\"mode\": 7"),
         "field 'mode' of LoaderProbe: 7 is not one of off, slow, fast", 2},
        {"enum name unknown", probeWith("\"mode\": \"turbo\""), "'turbo' is not one of off, slow, fast", 2},
        {"bad list element", probeWith("\"steps\": [1,\n\"x\", 3]"), "field 'steps' of LoaderProbe takes integers", 3},
        {"read-only field", probeWith("\"hits\": 3"), "field 'hits' of LoaderProbe is read-only", 2},
        {"unresolved path", probeWith("\"target\": \"Nowhere\""), "unresolved reference 'Nowhere'", 2, "B"},
        {"unresolved id", probeWith("\"target\": \"#ghost\""), "unresolved reference '#ghost'", 2},
        {"unresolved template", probeWith("\"target\": \"@Ghost\""), "unresolved reference '@Ghost'", 2},
        {"unresolved in a list", probeWith("\"objects\": [null,\n\"Nowhere\"]"), "unresolved reference 'Nowhere'", 3},
        {"number for reference", probeWith("\"target\": 5"), "takes a reference or null", 2},
        {"referenced object lacks the component",
         "{\"objects\": [{\"name\": \"A\", \"id\": \"boom\"},\n"
         "{\"name\": \"B\", \"components\": [{\"type\": \"LoaderProbe\", \"partner\": \"#boom\"}]}]}",
         "'#boom' has no LoaderTarget", 2},
        {"duplicate id", "{\"objects\": [\n{\"name\": \"A\", \"id\": \"x\"},\n{\"name\": \"B\", \"id\": \"x\"}]}",
         "duplicate id 'x' (first at line 2)", 3, "B"},
        {"duplicate id in a template",
         "{\"templates\": {\"T\": {\"id\": \"x\", \"children\": [\n{\"name\": \"C\", \"id\": \"x\"}]}}}",
         "duplicate id 'x'", 2, "templates/T/C"},
        {"unknown object key", "{\"objects\": [{\"name\": \"A\",\n\"nmae\": \"B\"}]}", "unknown key 'nmae'", 2, "A"},
        {"object without a name", "{\"objects\": [\n{\"tag\": \"x\"}]}", "an object needs a \"name\"", 2},
        {"slash in a name", "{\"objects\": [\n{\"name\": \"A/B\"}]}", "\"name\" is a non-empty string without '/'", 2},
        {"unknown top-level key", "{\"objects\": [],\n\"object\": []}", "unknown top-level key 'object'", 2},
        {"array at the top", "[1, 2]", "a scene file holds a JSON object", 1},
        {"duplicate JSON key", "{\"objects\": [{\"name\": \"A\",\n\"name\": \"B\"}]}", "duplicate key 'name'", 2},
        {"template cycle",
         "{\"templates\": {\n\"A\": {\"template\": \"B\"},\n\"B\": {\"template\": \"A\"}},\n\"objects\": []}",
         "template cycle: A -> B -> A", 3, "templates/B"},
        {"file importing itself", "{\"templates\": {\n\"A\": {\"template\": \"bad.json#A\"}}}",
         "template cycle: A -> A", 2},
        {"cycle across files", "{\"objects\": [{\"template\": \"cycle_a.json#A\"}]}",
         "template cycle: cycle_a.json#A -> cycle_b.json#B -> cycle_a.json#A", 4, nullptr, "cycle_b.json"},
        {"templates nested too deep", templateChain(false), "templates placed inside templates deeper than 32", 34,
         "templates/T32"},
        {"templates nested too deep, built recursively", templateChain(true),
         "templates placed inside templates deeper than 32", 33, "templates/T31"},
        {"unknown template", "{\"objects\": [\n{\"template\": \"Nope\"}]}", "unknown template 'Nope'", 2},
        {"missing template file", "{\"objects\": [\n{\"template\": \"nowhere.json#X\"}]}", "cannot open file", 2},
        {"event handler unknown",
         twoObjects + "\"onFire\": [\n{\"target\": \"A\", \"call\": \"LoaderTarget.nope\"}]}]}]}",
         "LoaderTarget has no handler 'nope'", 3, "B"},
        {"event target lacks the type",
         twoObjects + "\"onFire\": [\n{\"target\": \"B\", \"call\": \"LoaderTarget.ping\"}]}]}]}",
         "'B' has no LoaderTarget", 3},
        {"event arg of the wrong kind",
         twoObjects + "\"onFire\": [{\"target\": \"A\", \"call\": \"LoaderTarget.setLevel\",\n\"arg\": \"high\"}]}]}]}",
         "LoaderTarget.setLevel takes an int", 3},
        {"event arg for a handler without one",
         twoObjects + "\"onFire\": [{\"target\": \"A\", \"call\": \"LoaderTarget.ping\", \"arg\": 1}]}]}]}",
         "LoaderTarget.ping takes no argument", 2},
        {"event call without a type", twoObjects + "\"onFire\": [{\"target\": \"A\", \"call\": \"ping\"}]}]}]}",
         "\"call\" is \"Type.handler\"", 2},
        {"missing comma", "{\"objects\": [\n  {\"name\": \"A\"}\n  {\"name\": \"B\"}]}", "syntax error", 3},
        {"truncated", "{\"objects\": [\n  {\"name\": \"A\"},\n", "unexpected end of input", 2},
        {"empty", "", "empty file", 1},
        {"only blanks", "  \n\n", "empty file", 1},
        {"NUL bytes", std::string("{\"objects\": []}\n\0\x01\x02", 19), "NUL byte", 2},
        {"invalid UTF-8", "{\"objects\": [{\"name\": \"\xff\xfe\"}]}", "UTF-8", 1},
        {"binary header", "\x89PNG\r\n\x1a\n", "invalid literal", 1},
        {"nesting over the cap", nested(59), "nesting deeper than 64", 2},
        // At the cap the parser accepts it, so the error is about the value instead.
        {"nesting at the cap", nested(58), "field 'steps' of LoaderProbe takes integers, not an array", 2},
        {"too large", std::string(kMaxSceneFileBytes + 1, ' '), "file too large", 0, nullptr, nullptr, true},
    };

    TempDir tmp;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // This name is part of the test data: the case of a file importing itself refers to
        // "bad.json#A", which is a cycle only while the text is loaded under this name.
        const std::string file = fixture("bad.json");
        // The size cap is checked on a real file of one byte more than kMaxSceneFileBytes; the
        // other cases need no disk copy of their text.
        LoadResult r = c.viaFile ? loadSceneFile(tmp.write("big.json", c.text)) : loadSceneText(c.text, file);
        EXPECT_EQ(r.scene, nullptr);
        EXPECT_FALSE(r.ok());
        // Points into r.errors, so it is valid only as long as this round's result. The first
        // matching message is kept and later matches are ignored.
        const LoadMessage* hit = nullptr;
        for (const auto& e : r.errors)
            if (e.text.find(c.fragment) != std::string::npos) hit = hit ? hit : &e;
        // A failure here ends the whole test, because the checks below dereference hit. Later
        // cases then do not run.
        ASSERT_NE(hit, nullptr) << "expected '" << c.fragment << "' among:\n" << allMessages(r.errors);
        EXPECT_EQ(hit->line, c.line) << hit->format();
        if (c.path) {
            EXPECT_EQ(hit->objectPath, c.path) << hit->format();
        }
        // Three cases: an error found in an imported file is matched by its suffix, one from text
        // in memory must carry the exact name passed in, and a file in the temporary folder is not
        // compared.
        if (c.fileSuffix) {
            EXPECT_THAT(hit->file, EndsWith(c.fileSuffix));
        } else if (!c.viaFile) {
            EXPECT_EQ(hit->file, file);
        }
        EXPECT_EQ(hit->format().find('\n'), std::string::npos) << "one line per error";
    }
}

namespace {

// Reads the bytes unchanged, so line breaks can be counted exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Inputs the fuzzer found, and hand-made ones like them, in tests/data/loader/fuzz/: a scene
// file, or a folder holding fuzz.json and the files it places templates from. NAME.ok.json
// must load, anything else must be refused; NAME.expect, when present, holds text one
// message must contain. Either way nothing is half-loaded and every message is one line
// that names a file of the case and a line inside it.
TEST(SceneLoader, FuzzFindingsLoadOrAreRefusedCleanly) {
    namespace fs = std::filesystem;
    // Takes folders and names ending in ".json". A companion such as "a.json.expect" has the
    // extension ".expect" and is therefore not loaded as a scene.
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(fixture("fuzz")))
        if (e.is_directory() || e.path().extension() == ".json") entries.push_back(e.path());
    // Directory iteration has no defined order; sorting makes every run go through the cases in
    // the same sequence.
    std::sort(entries.begin(), entries.end());
    // An empty folder would otherwise let the test pass without checking anything.
    ASSERT_FALSE(entries.empty());

    for (const fs::path& entry : entries) {
        SCOPED_TRACE(entry.filename().string());
        const fs::path file = fs::is_directory(entry) ? entry / "fuzz.json" : entry;
        // The suffix is tested on the entry itself, so a folder that must load carries ".ok.json"
        // in its own name, not in that of the fuzz.json inside.
        const bool mustLoad = entry.filename().string().ends_with(".ok.json");
        LoadResult r = loadSceneFile(file.string());
        EXPECT_EQ(r.ok(), mustLoad) << allMessages(r.errors);
        // Holds in both directions: errors mean no scene, and no scene means at least one error
        // that says why.
        EXPECT_EQ(r.scene == nullptr, !r.errors.empty()) << "nothing half-loaded";

        std::string all;
        for (const auto* list : {&r.errors, &r.warnings})
            for (const LoadMessage& m : *list) {
                const std::string line = m.format();
                all += line + "\n";
                // A message may name the loaded file or one beside it, but nothing in another
                // folder.
                EXPECT_EQ(fs::path(m.file).parent_path(), file.parent_path()) << line;
                EXPECT_FALSE(m.text.empty()) << line;
                const std::string named = readText(m.file);
                EXPECT_GE(m.line, 0) << line;
                EXPECT_LE(m.line, 1 + std::count(named.begin(), named.end(), '\n')) << line;
                // Rejects control characters, line breaks and tabs included. Taking each byte as
                // unsigned matters: as a signed char, a UTF-8 byte from 0x80 up would be negative
                // and count as below 0x20.
                EXPECT_TRUE(
                    std::none_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
                    << "one printable line: " << line;
            }

        fs::path expectFile = entry;
        // Appends to the full name instead of replacing the extension, so "a.json" looks for
        // "a.json.expect" and a folder "b" for "b.expect".
        expectFile += ".expect";
        if (fs::exists(expectFile)) {
            std::string expected = readText(expectFile);
            // Drops the line ends that editors put at the end of a file, which would otherwise
            // have to match as well.
            while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
                expected.pop_back();
            EXPECT_THAT(all, HasSubstr(expected));
        }
    }
}

// Template files come from the scene's folder or the levels folder, resolved with symlinks:
// nothing else is opened, so nothing of it can show in a message.
TEST(SceneLoader, TemplateFilesStayInsideTheLevelFolders) {
    namespace fs = std::filesystem;
    TempDir tmp;
    const std::string lib = R"({ "templates": { "Crate": { "tag": "Cargo" } }, "objects": [] })";
    // TempDir does not give out its path, so an empty file is written just to take the folder from
    // the path returned.
    const fs::path root = fs::path(tmp.write("x", "")).parent_path();
    fs::create_directories(root / "levels/machines");
    fs::create_directories(root / "elsewhere");
    tmp.write("levels/machines/crate.json", lib);
    // The same valid template also exists outside the levels folder. A refusal therefore has to
    // come from where the file is, not from its being missing or malformed.
    tmp.write("elsewhere/crate.json", lib);
    // Two links lead out of the levels folder, one to a file and one to a folder, and the third
    // leads to a file inside it. Only the resolved path tells them apart.
    fs::create_symlink(root / "elsewhere/crate.json", root / "levels/link.json");
    fs::create_symlink(root / "elsewhere", root / "levels/away");
    fs::create_symlink(root / "levels/machines/crate.json", root / "levels/inner.json");
    // Must exist before the case that writes tests/s.json, since write() creates no folders.
    fs::create_directories(root / "tests");

    struct Case {
        const char* what;
        const char* scene; // inside root
        const char* ref;
        bool loads;
    };
    const Case cases[] = {
        {"a file beside the scene", "levels/s.json", "machines/crate.json#Crate", true},
        {"a symlink that stays inside", "levels/s.json", "inner.json#Crate", true},
        {"a scene elsewhere placing from the levels folder", "tests/s.json", "../levels/machines/crate.json#Crate",
         true},
        {"up and out", "levels/s.json", "../elsewhere/crate.json#Crate", false},
        {"an absolute path", "levels/s.json", "/etc/passwd#Crate", false},
        {"a symlinked file out", "levels/s.json", "link.json#Crate", false},
        {"through a symlinked folder", "levels/s.json", "away/crate.json#Crate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scene =
            tmp.write(c.scene, std::string(R"({ "objects": [ { "name": "C", "template": ")") + c.ref + "\" } ] }\n");
        // The second argument names the levels folder. The scene in tests/ may place a template
        // from there only because of it, as its own folder does not contain that file.
        LoadResult r = loadSceneFile(scene, (root / "levels").string());
        EXPECT_EQ(r.ok(), c.loads) << allMessages(r.errors);
        if (c.loads) continue;
        // Exactly one error, about the location alone: a second one would suggest that the loader
        // went on to read the refused file.
        ASSERT_EQ(r.errors.size(), 1u) << allMessages(r.errors);
        EXPECT_EQ(r.errors[0].line, 1);
        EXPECT_THAT(r.errors[0].text, HasSubstr("is outside the scene's folder and the levels folder"));
    }
}

namespace {

/// Peak resident memory of this process so far (VmHWM), bytes.
[[maybe_unused]] long peakResidentBytes() {
    std::ifstream in("/proc/self/status");
    // The kernel gives this value in kB, hence the factor 1024. std::stol skips the blanks before
    // the number and stops at the unit, so "VmHWM:  2048 kB" becomes 2097152. If the line is
    // missing the result is -1, which the caller rejects by requiring a positive starting value.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
    return -1;
}

} // namespace

// A level file costs the loader a bounded multiple of its size whatever shape its values
// take: each shape is loaded in a child, whose peak resident memory may grow by at most ten
// times the file (the text itself included).
TEST(SceneLoader, PeakMemoryStaysUnderTenTimesTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is not the loader's";
#else
    struct Shape {
        const char* what;
        std::string item; // repeated to fill the file
    };
    const Shape shapes[] = {
        {"numbers in one list", "0,"}, {"empty lists", "[],"},   {"nested lists", "[[]],"},
        {"empty strings", "\"\","},    {"small objects", "{},"},
    };
    constexpr std::size_t kBytes = 2u * 1024u * 1024u;
    TempDir tmp;
    // Repeats the item while the text stays below the wanted size, then closes the list. Each item
    // ends in a comma, so the final 0 keeps the JSON well formed. The list stands where "position"
    // expects three numbers, so the file parses but must be refused.
    auto fill = [](const std::string& item, std::size_t bytes) {
        std::string text = R"({ "objects": [ { "name": "A", "position": [)";
        while (text.size() + item.size() < bytes)
            text += item;
        return text + "0] } ] }\n";
    };
    for (const Shape& sh : shapes) {
        SCOPED_TRACE(sh.what);
        const std::string text = fill(sh.item, kBytes);
        const std::string file = tmp.write("shape.json", text);
        // A small file of the same shape first, so code and allocator pages touched for the
        // first time do not count as the big file's.
        const std::string warmUp = tmp.write("warm.json", fill(sh.item, 64 * 1024));
        // Empties the stdio buffers before the fork, so that the child does not start with a copy
        // of output still waiting to be written.
        std::fflush(nullptr);
        // The peak of a process never goes down, so a large shape would hide the growth of the
        // next one. Each shape therefore gets a process of its own.
        const pid_t pid = ::fork();
        // The child has to leave through _exit. Returning would run the remaining loop and tests a
        // second time, and TempDir's destructor would delete the folder the parent still uses. Its
        // exit status is 0 only if the file was refused, the starting peak was readable and the
        // growth stayed below ten times the text, about 20 MiB for these 2 MiB files.
        if (pid == 0) {
            (void)loadSceneFile(warmUp);
            // Taken after the warm-up load, so the difference below covers only what the big file
            // adds to the peak.
            const long before = peakResidentBytes();
            const LoadResult r = loadSceneFile(file);
            const long grown = peakResidentBytes() - before;
            std::fprintf(stderr, "%s: %ld bytes for a %zu-byte file (%.1f times)\n", sh.what, grown, text.size(),
                         static_cast<double>(grown) / static_cast<double>(text.size()));
            ::_exit(!r.ok() && before > 0 && grown < static_cast<long>(10 * text.size()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit status means something only if the child ended by itself. A child killed by a
        // signal, for instance after a crash or for using too much memory, fails the first half.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
#endif
}

TEST(BuildList, ListsScenesInOrderResolvedAgainstItsFolder) {
    Result<BuildList> r = BuildList::load(fixture("build.json"));
    ASSERT_TRUE(r.ok()) << r.error();
    const BuildList& list = r.value();
    ASSERT_EQ(list.scenes.size(), 2u);
    EXPECT_EQ(list.scenes[0].name, "crane_yard");
    // The list names files relative to itself, and the loaded entry must hold the path joined with
    // the list's folder.
    EXPECT_EQ(list.scenes[0].file, fixture("crane_yard.json"));
    EXPECT_EQ(list.scenes[1].file, fixture("menu.json"));
    EXPECT_EQ(list.indexOf("menu"), 1);
    EXPECT_EQ(list.indexOf("crane_yard"), 0);
    // An unknown name gives -1, which a caller has to check before using the result as an index
    // into scenes.
    EXPECT_EQ(list.indexOf("nope"), -1);
}

TEST(BuildList, BadListsNameFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected; ///< after "FILE"
    };
    const Case cases[] = {
        {"entry without a file", "{\"scenes\": [\n{\"name\": \"a\"}]}",
         ":2: a scene entry needs \"name\" and \"file\""},
        {"name listed twice",
         "{\"scenes\": [\n{\"name\": \"a\", \"file\": \"a.json\"},\n{\"name\": \"a\", \"file\": \"b.json\"}]}",
         ":3: scene 'a' is listed twice"},
        {"unknown key", "{\"scenes\": [],\n\"extra\": 1}", ":2: unknown key 'extra'"},
        {"file of the wrong type", "{\"scenes\": [{\"name\": \"a\",\n\"file\": 3}]}",
         ":2: \"file\" is a non-empty string"},
        {"truncated", "{\"scenes\": [\n{\"name\": \"a\"", ":2: syntax error"},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = tmp.write("build.json", c.text);
        Result<BuildList> r = BuildList::load(path);
        ASSERT_FALSE(r.ok());
        EXPECT_THAT(r.error(), HasSubstr(path + c.expected));
    }
    // A list that cannot be opened must come back as an error in the result as well, here without
    // a line to check.
    EXPECT_THAT(BuildList::load(fixture("no_such_build.json")).error(), HasSubstr("cannot open file"));
}
