// The scenario runner, `validate` and the command line, mostly through the real
// executables: siteworks (engine components only) and the test bed (plus test components).
#include "app/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Reflection.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace sw {
namespace {

namespace fs = std::filesystem;

// What one child process leaves behind. The code stays -1 when the pipe cannot be opened or the
// shell is killed by a signal, so those cases can never pass for the exit codes 0, 1 and 2 that
// the tests ask for.
struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

// Wraps an argument in single quotes, inside which a POSIX shell expands nothing: spaces, dollars,
// double quotes and backslashes arrive as written. Scene and script paths go through here, so a
// temp folder with a space in its name still reaches the program as one argument.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // A single quote cannot be escaped inside single quotes. The string is closed, a
        // backslashed quote is added and the string is opened again, so it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs a program through the shell and waits for it to end. The default folder is the source root,
// so relative paths in the program's defaults resolve there; a test that cares where files land
// passes its own folder. Because of the && the program is not started when the cd fails, and the
// shell's own failure code comes back instead.
Outcome runExe(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd = SW_SOURCE_DIR) {
    std::string cmd = "cd " + shellQuote(cwd) + " && " + shellQuote(exe);
    for (const auto& a : args)
        cmd += " " + shellQuote(a);
    // popen reads stdout alone, so stderr is folded into the same pipe and errors can be searched
    // together with normal output. The redirection belongs to the program, the last command, and
    // not to the cd before it.
    cmd += " 2>&1";
    Outcome o;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    // Reads to the end of the stream before closing. Closing early could kill a child that is
    // still writing. The byte count goes to append because the buffer has no terminator and may
    // hold zero bytes.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        o.output.append(buf.data(), n);
    const int status = ::pclose(p);
    // pclose returns a wait status, not the exit code: an exit with 2 has to be unpacked with
    // WEXITSTATUS before it compares equal to 2. When the shell outlives a program killed by a
    // signal, it reports a code above 128, which fails the comparisons as well.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

using TempDir = sw::test::TempDir;

// Plain substring search, case-sensitive and without patterns. An empty needle is found in every
// string.
bool contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Path of a scene kept in the source tree, for tests that need richer scenes than the ones they
// write themselves.
std::string scenarioScene(const std::string& name) {
    return std::string(SW_SOURCE_DIR) + "/tests/scenarios/" + name;
}

// Shared by many tests, which rely on its exact values. The three coordinates differ, so a
// mixed-up axis shows: position.y must read 2 and position.z must read 3. Lid is the inactive
// child that the path and active checks use.
constexpr const char* kBoxScene = R"({
  "name": "box",
  "objects": [ { "name": "Box", "position": [1, 2, 3], "children": [ { "name": "Lid", "active": false } ] } ]
})";

// ---- exit codes and what a run prints ---------------------------------------------------------

struct RunCase {
    // Labels the case in failure messages and also names its script file, so it has to work as a
    // file name and be unique within one list.
    const char* name;
    const char* script;
    // Exit code wanted: 0 when the expects hold, 1 when at least one expect fails, 2 when the
    // script or a file it needs is in error.
    int code;
    std::vector<std::string> present; // "S" stands for the script's path
    std::vector<std::string> absent;
};

// Puts the real script path into an expected message, since the temp folder is not known when the
// table is written. Only the letter is replaced and the colon stays: "S:3: expect failed" becomes
// "/tmp/x/fails.sw:3: expect failed" for a script at that path.
std::string withScript(std::string text, const std::string& script) {
    // The search goes on behind the inserted path, not at its start. If the path itself held "S:",
    // searching it again would insert the path over and over without end.
    for (std::size_t at = text.find("S:"); at != std::string::npos; at = text.find("S:", at + script.size()))
        text.replace(at, 1, script);
    return text;
}

// Writes each case's script to a file, runs it headless on the given scene in a process of its
// own, then checks the exit code and the output. The checks are EXPECTs, so a failing case does
// not keep the later ones from running.
void runCases(const std::string& exe, const std::string& scene, const std::vector<RunCase>& cases) {
    TempDir dir;
    for (const RunCase& c : cases) {
        // Adds the case name to each failure below, which otherwise would point at the same few
        // lines for the whole table.
        SCOPED_TRACE(c.name);
        const std::string script = dir.file(std::string(c.name) + ".sw", c.script);
        const Outcome o = runExe(exe, {"--headless", "--scene", scene, "--script", script});
        EXPECT_EQ(o.code, c.code) << o.output;
        for (const auto& p : c.present)
            EXPECT_TRUE(contains(o.output, withScript(p, script))) << p << "\n" << o.output;
        for (const auto& a : c.absent)
            EXPECT_FALSE(contains(o.output, withScript(a, script))) << a << "\n" << o.output;
    }
}

TEST(ScenarioRun, ExitCodeAndOutputFollowTheExpects) {
    TempDir dir;
    const std::string scene = dir.file("box.json", kBoxScene);
    // Frame arithmetic of "run_counts_whole_frames": with dt 0.02, run 0.14 gives 7 frames, run
    // 0.01 is half a frame and rounds up to 1, and run 0 gives none, so the summary must say 8.
    runCases(SW_EXE, scene,
             {
                 {"holds",
                  "frames 3\nexpect Box position == (1, 2, 3)\nexpect Box/Lid active == false\nexpect scene == box\n",
                  0,
                  {"scenario S: 3 expects, 0 failed, 3 frames"},
                  {"expect failed"}},
                 // 0.14 / 0.02 comes out a hair above 7 in doubles: still 7 frames. A part
                 // frame rounds up.
                 {"run_counts_whole_frames",
                  "dt 0.02\nrun 0.14\nrun 0.01\nrun 0\n",
                  0,
                  {"scenario S: 0 expects, 0 failed, 8 frames"},
                  {}},
                 {"fails_and_goes_on",
                  "# header\nframes 1\nexpect Box position.y == 5\nexpect Box/Lid activeInHierarchy == true\n"
                  "frames 2\nexpect Box position == (1, 2, 3)\n",
                  1,
                  {"S:3: expect failed: expect Box position.y == 5 — expected == 5, actual 2\n",
                   "S:4: expect failed: expect Box/Lid activeInHierarchy == true — expected == true, actual false\n",
                   "scenario S: 3 expects, 2 failed, 3 frames"},
                  {}},
                 {"tolerance_in_message",
                  "expect Box position ~ (1, 2, 4) 0.5\n",
                  1,
                  {"S:1: expect failed: expect Box position ~ (1, 2, 4) 0.5 — expected ~ (1, 2, 4) within 0.5, actual "
                   "(1, 2, 3)"},
                  {}},
                 {"expect_log_fails",
                  "expect-log \"no such line\"\n",
                  1,
                  {"S:1: expect failed: expect-log \"no such line\" — expected a log line containing \"no such line\""},
                  {}},
                 {"unknown_command", "frames 1\nfly 3\n", 2, {"S:2: error: unknown command \"fly\""}, {"scenario S"}},
                 {"bad_path_stops_the_run",
                  "expect Box/Lod active == true\nexpect Box position.x == 9\n",
                  2,
                  {"S:1: error: no object \"Box/Lod\" (Box holds: Lid)"},
                  {"expect failed", "scenario S"}},
                 {"unknown_component",
                  "expect Box Hovercraft.rpm == 0\n",
                  2,
                  {"S:1: error: unknown component type \"Hovercraft\""},
                  {}},
                 {"cannot_compare",
                  "expect Box active == 1\n",
                  2,
                  {"S:1: error: cannot compare a boolean with 1 (actual true)"},
                  {}},
                 {"ordering_needs_numbers",
                  "expect Box position < (1, 2, 3)\n",
                  2,
                  {"S:1: error: < compares numbers, not a vector"},
                  {}},
                 {"prefs_set_needs_int_or_text",
                  "frames 1\nprefs set music 1.5\n",
                  2,
                  {"S:2: error: prefs set: VALUE is a whole number or \"text\", got 1.5"},
                  {}},
                 {"prefs_kinds_differ",
                  "prefs set music 1\nexpect prefs.music == \"1\"\n",
                  2,
                  {"S:2: error: cannot compare a number with \"1\" (actual 1)"},
                  {}},
                 {"expect_prefs_missing",
                  "prefs clear\nexpect prefs.music == 1\n",
                  1,
                  {"S:2: expect failed: expect prefs.music == 1 — expected == 1, actual none"},
                  {}},
                 {"screenshot_outside_the_folder",
                  "screenshot ../a.png\n",
                  2,
                  {"S:1: error: screenshot: \"../a.png\" must be a relative file name ending in .png"},
                  {}},
                 {"screenshot_absolute",
                  "screenshot /tmp/a.png\n",
                  2,
                  {"S:1: error: screenshot: \"/tmp/a.png\" must be"},
                  {}},
                 {"screenshot_not_png", "screenshot a.bmp\n", 2, {"S:1: error: screenshot: \"a.bmp\" must be"}, {}},
                 {"dump_outside_the_folder",
                  "dump ../a.json\n",
                  2,
                  {"S:1: error: dump: \"../a.json\" must be a relative file name ending in .json"},
                  {}},
                 {"dump_onto_a_device", "dump /dev/null\n", 2, {"S:1: error: dump: \"/dev/null\" must be"}, {}},
                 {"dump_not_json", "dump state.txt\n", 2, {"S:1: error: dump: \"state.txt\" must be"}, {}},
                 {"exists_is_read_only", "set Box exists true\n", 2, {"S:1: error: set: exists can only be read"}, {}},
                 {"no_pointer_control",
                  "click Box\n",
                  2,
                  {"S:1: error: click: Box has no control that takes pointer actions"},
                  {}},
             });
}

// Wrong names, wrong kinds of value and missing components end with 2 and not 1: the script asked
// something that has no answer, which differs from an answer that is not the expected one. The
// test bed is needed because siteworks has no HookProbe or TestMover.
TEST(ScenarioRun, ComponentMistakesAreScriptErrors) {
    // The messages quote names and their order from fields.json and from the two components, such
    // as the root objects "Lamp, A, B, Probe, Mover, Bare". Reordering or renaming them changes
    // the expected text. The field and handler lists are matched by their first entries, so
    // additions at their end do no harm.
    runCases(SW_TESTBED_EXE, scenarioScene("fields.json"),
             {
                 {"read_only", "set Probe HookProbe.frames 3\n", 2, {"S:1: error: HookProbe.frames is read-only"}, {}},
                 {"unknown_field",
                  "expect Probe HookProbe.nope == 1\n",
                  2,
                  {"S:1: error: HookProbe has no field \"nope\" (fields: label, deactivateAtFrame, creates"},
                  {}},
                 {"missing_component",
                  "expect Lamp TestMover.speed == 1\n",
                  2,
                  {"S:1: error: Lamp has no TestMover component"},
                  {}},
                 {"missing_component_enabled",
                  "set Lamp HookProbe.enabled false\n",
                  2,
                  {"S:1: error: Lamp has no HookProbe component"},
                  {}},
                 {"handler_needs_arg",
                  "call Mover TestMover.setSpeed\n",
                  2,
                  {"S:1: error: TestMover.setSpeed takes one argument (float), got 0"},
                  {}},
                 {"handler_takes_no_arg",
                  "call Mover TestMover.blink 3\n",
                  2,
                  {"S:1: error: TestMover.blink takes no argument"},
                  {}},
                 {"handler_wrong_arg",
                  "call Mover TestMover.setSpeed fast\n",
                  2,
                  {"S:1: error: TestMover.setSpeed takes a number, got fast"},
                  {}},
                 {"int_handler_whole_number",
                  "call Probe HookProbe.Ping 1.5\n",
                  2,
                  {"S:1: error: HookProbe.Ping takes a whole number, got 1.5"},
                  {}},
                 {"unknown_handler",
                  "call Mover TestMover.fly\n",
                  2,
                  {"S:1: error: TestMover has no handler \"fly\" (handlers: goPress, goRelease"},
                  {}},
                 {"set_wrong_type",
                  "set Mover TestMover.speed \"fast\"\n",
                  2,
                  {"S:1: error: set TestMover.speed: field 'speed' takes a"},
                  {}},
                 {"set_bad_reference",
                  "set Mover TestMover.lamp Nowhere\n",
                  2,
                  {"S:1: error: no object \"Nowhere\" (the scene root holds: Lamp, A, B, Probe, Mover, Bare)"},
                  {}},
                 {"set_reference_wrong_component",
                  "set Mover TestMover.probe Lamp\n",
                  2,
                  {"S:1: error: set TestMover.probe: 'Lamp' has no HookProbe"},
                  {}},
                 {"set_list_needs_paths",
                  "set Mover TestMover.waypoints [1, 2]\n",
                  2,
                  {"S:1: error: TestMover.waypoints takes a list of paths [a, b]"},
                  {}},
                 {"set_unknown_key",
                  "set Mover TestMover.key Jump\n",
                  2,
                  {"S:1: error: set TestMover.key: unknown key name 'Jump'"},
                  {}},
                 {"part_of_a_reference",
                  "set Mover TestMover.lamp.x 1\n",
                  2,
                  {"S:1: error: TestMover.lamp has no .x (it is a reference)"},
                  {}},
                 {"part_of_a_number",
                  "expect Mover TestMover.speed.x == 1\n",
                  2,
                  {"S:1: error: TestMover.speed is not a vector (it is a number)"},
                  {}},
                 {"count_of_text",
                  "expect Probe HookProbe.label.count == 1\n",
                  2,
                  {"S:1: error: HookProbe.label is not a list"},
                  {}},
                 {"no_text_field",
                  "expect Probe text == \"x\"\n",
                  2,
                  {"S:1: error: Probe has no component with a text field"},
                  {}},
                 {"reference_with_number",
                  "expect Mover TestMover.lamp == 3\n",
                  2,
                  {"S:1: error: cannot compare a reference with 3 (actual Lamp)"},
                  {}},
                 {"unknown_template",
                  "set Mover TestMover.lamp @Nope\n",
                  2,
                  {"S:1: error: no template \"Nope\" in scene fields"},
                  {}},
             });
}

TEST(ScenarioRun, PointerActionsAControlRefusesAreScriptErrors) {
    // TestButton takes press, release, click, toggle and slider, but not drag; the refusal
    // is known once the UI phase has run it.
    runCases(SW_TESTBED_EXE, scenarioScene("ui.json"),
             {
                 {"drag_refused",
                  "drag Canvas/Go 3 4\nframes 1\nexpect Mover TestMover.speed == 1\n",
                  2,
                  {"S:1: error: drag Canvas/Go: TestButton does not take drag"},
                  {"scenario S"}},
                 {"queued_but_no_frame",
                  "click Canvas/Go\n",
                  0,
                  {"S:1: note: click Canvas/Go was queued but no frame ran after it"},
                  {}},
             });
}

// A script or scene that cannot be read or loaded ends the run with 2, whether it was named on the
// command line or by a command in the script. The messages must carry the path concerned.
TEST(ScenarioRun, MissingAndBrokenFilesExit2) {
    TempDir dir;
    const std::string box = dir.file("box.json", kBoxScene);
    // Object A with its unknown key "colour" stands on the fourth line of this text, which is why
    // the expected messages begin with the path, ":4: A: ". Adding or removing a line break here
    // moves that number.
    const std::string broken = dir.file("broken.json", "{\n  \"name\": \"broken\",\n  \"objects\": [\n"
                                                       "    { \"name\": \"A\", \"colour\": 3 }\n  ]\n}\n");
    const std::string script = dir.file("ok.sw", "frames 1\n");
    const std::string loadsBroken = dir.file("loads.sw", "frames 1\nscene " + broken + "\nframes 1\n");
    // Lists only "box", so asking for "crate" has to fail with a message that names this list.
    const std::string buildList = dir.file("build.json", R"({ "scenes": [ { "name": "box", "file": "box.json" } ] })");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> present;
    };
    // The folder given as a script is a case of its own because on Linux opening a folder for
    // reading can succeed and only the read fails. Paths are built in place here, without the "S:"
    // placeholder, since a message may name the script, the scene or the build list.
    const std::vector<Case> cases = {
        {"missing script", {"--headless", "--script", dir.path("nope.sw")}, {"nope.sw: error: cannot read the script"}},
        {"script is a folder", {"--headless", "--script", dir.path()}, {"error: cannot read the script"}},
        {"missing scene file",
         {"--headless", "--scene", dir.path("nope.json"), "--script", script},
         {"error: scene: no scene file " + dir.path("nope.json")}},
        {"scene not in the build list",
         {"--headless", "--build-list", buildList, "--scene", "crate", "--script", script},
         {"error: scene: no scene named \"crate\" in " + buildList}},
        {"broken scene by option",
         {"--headless", "--scene", broken, "--script", script},
         {broken + ":4: A: ", "error: scene: " + broken + " did not load"}},
        {"broken scene by command",
         {"--headless", "--scene", box, "--script", loadsBroken},
         {broken + ":4: A: ", loadsBroken + ":2: error: scene: " + broken + " did not load"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runExe(SW_EXE, c.args);
        EXPECT_EQ(o.code, 2) << o.output;
        for (const auto& p : c.present)
            EXPECT_TRUE(contains(o.output, p)) << p << "\n" << o.output;
        // The closing summary reads "N expects, N failed, N frames". Its absence shows that the
        // run stopped as an error and was not reported as a finished scenario.
        EXPECT_FALSE(contains(o.output, "expects,")) << o.output;
    }
}

// Scenes can be named as in the build list or given as a file path. The list's entries are bare
// file names and the program runs from the source root, so they must be resolved against the
// folder that holds the list.
TEST(ScenarioRun, ScenesLoadByBuildListNameOrFile) {
    TempDir dir;
    dir.file("levels/box.json", kBoxScene);
    dir.file("levels/other.json", R"({ "name": "other", "objects": [ { "name": "Tower", "position": [0, 9, 0] } ] })");
    const std::string buildList = dir.file("levels/build.json", R"({ "scenes": [
        { "name": "box", "file": "box.json" }, { "name": "other", "file": "other.json" } ] })");
    // No frames are run, so a scene command must have taken effect by the next line. "Box exists
    // == false" shows that the old scene's objects are gone; exists can be asked of a missing
    // object, where other properties make the run stop with an error. The file holds six expects,
    // matching the summary below.
    const std::string script = dir.file("tour.sw", "expect scene == box\nexpect Box exists == true\n"
                                                   "scene other\nexpect scene == other\nexpect Box exists == false\n"
                                                   "expect Tower position.y == 9\n"
                                                   "scene " +
                                                       dir.path("levels/box.json") + "\nexpect scene == box\n");
    const Outcome o = runExe(SW_EXE, {"--headless", "--build-list", buildList, "--scene", "box", "--script", script});
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(contains(o.output, "6 expects, 0 failed, 0 frames")) << o.output;
}

// Changes the scene by script, runs two frames, dumps, then reads the JSON back and compares it
// with both the scene file's values and the script's changes.
TEST(ScenarioRun, DumpWritesTheWholeSceneAtomically) {
    TempDir dir;
    // Dump names are relative to the folder given with --screenshots, the same as pictures.
    // Nothing in the test makes the snap folder, so the run has to.
    const std::string out = dir.path("snap/state.json");
    const std::string script = dir.file(
        "dump.sw", "set B localPosition (0, 1, 0)\nset Mover TestMover.speed 2.5\nframes 2\ndump snap/state.json\n");
    const Outcome o = runExe(SW_TESTBED_EXE, {"--headless", "--scene", scenarioScene("fields.json"), "--script", script,
                                              "--screenshots", dir.path()});
    // Fatal because the lines below list the folder and parse the file, and both throw when the
    // dump was not written.
    ASSERT_EQ(o.code, 0) << o.output;
    // Only the finished file: no temp file left beside it.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path("snap")))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"state.json"});

    std::ifstream in(out);
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["scene"], "fields");
    EXPECT_EQ(j["frame"], 2);
    // Finds a dumped object by its full path, such as "B/C", and returns a copy. A missing path
    // marks the test as failed and gives back a null value. The loop's own o hides the process
    // outcome of the same name.
    auto object = [&](const std::string& path) {
        for (const auto& o : j["objects"])
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no " << path << " in the dump";
        return nlohmann::json();
    };
    // The six root objects of fields.json plus the child B/C. A nested object gets an entry of its
    // own in the flat list.
    EXPECT_EQ(j["objects"].size(), 7u);
    const auto c = object("B/C");
    // C sits at its parent's origin, so its local position stays (0, 0, 0) while its world
    // position follows B, which the script moved to (0, 1, 0). The two checks together tell the
    // two spaces apart.
    EXPECT_EQ(c["position"], nlohmann::json::array({0, 1, 0}));
    EXPECT_EQ(c["localPosition"], nlohmann::json::array({0, 0, 0}));
    EXPECT_EQ(c["active"], true);
    const auto mover = object("Mover")["components"][0];
    EXPECT_EQ(mover["type"], "TestMover");
    EXPECT_EQ(mover["enabled"], true);
    EXPECT_EQ(mover["fields"]["speed"], 2.5);
    // The parsed numbers are doubles. A float 0.1 written at full double precision would read back
    // as about 0.10000000149 and not equal 0.1, so this also holds the dump to short decimals.
    EXPECT_EQ(mover["fields"]["direction"], nlohmann::json::array({0.1, 0.2, 0.3}));
    EXPECT_EQ(mover["fields"]["lamp"], "Lamp");
    EXPECT_EQ(mover["fields"]["probe"], "Probe");
    // An unset reference is written as null. The set ones above and below are written as object
    // paths, not as names alone: "B/C" in the waypoints shows the difference.
    EXPECT_EQ(mover["fields"]["spawnTemplate"], nullptr);
    EXPECT_EQ(mover["fields"]["waypoints"], nlohmann::json::array({"A", "B/C"}));
    EXPECT_EQ(mover["fields"]["key"], "J");
    EXPECT_EQ(mover["fields"]["go"], false);
    // The probe's own count has to agree with the dump's "frame" value: two frames ran before the
    // dump.
    EXPECT_EQ(object("Probe")["components"][0]["fields"]["frames"], 2);
}

// A name inside the output folder that is already something other than a plain file (a
// FIFO, a folder, a symlink to a device) is left as it is, for dumps and screenshots alike.
TEST(ScenarioRun, OutputsNeverReplaceSpecialFiles) {
    TempDir dir;
    // Opening a FIFO for writing normally waits until someone reads from it. A run that opened
    // this name before checking its type would hang the test and not fail it.
    ASSERT_EQ(::mkfifo(dir.path("pipe.json").c_str(), 0600), 0);
    fs::create_directory(dir.path("folder.png"));
    // A link needs two checks afterwards: the link must still be there, not renamed over, and the
    // device it leads to must be untouched.
    fs::create_symlink("/dev/null", dir.path("null.json"));
    for (const char* line : {"dump pipe.json", "screenshot folder.png", "dump null.json"}) {
        SCOPED_TRACE(line);
        const std::string script = dir.file("out.sw", std::string("frames 1\n") + line + "\n");
        const Outcome o = runExe(SW_TESTBED_EXE, {"--headless", "--scene", scenarioScene("fields.json"), "--script",
                                                  script, "--screenshots", dir.path()});
        EXPECT_EQ(o.code, 2) << o.output;
        EXPECT_TRUE(contains(o.output, "is not a regular file; it is left alone")) << o.output;
    }
    // symlink_status looks at the name itself and does not follow links, so a FIFO replaced by a
    // link to something else would be noticed.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir.path("pipe.json"))));
    EXPECT_TRUE(fs::is_directory(dir.path("folder.png")));
    EXPECT_TRUE(fs::is_symlink(dir.path("null.json")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Names from a level file reach the log escaped: no forged line, no terminal control.
TEST(ScenarioRun, LevelStringsReachTheLogEscaped) {
    TempDir dir;
    const std::string scene = dir.file("names.json", R"({ "name": "names", "objects": [
        { "name": "Crate\u001b[2J", "components": [
            { "type": "MeshRenderer", "mesh": "x\n[error] forged line" } ] } ] })");
    const std::string script = dir.file("names.sw", "frames 1\n");
    const Outcome o = runExe(SW_EXE, {"--headless", "--scene", scene, "--script", script});
    // A mesh that cannot be found is logged and the run goes on, so the exit code stays 0.
    EXPECT_EQ(o.code, 0) << o.output;
    // Control characters appear as \x and two hex digits: escape, code 27, as \x1B and the line
    // break, code 10, as \x0A.
    EXPECT_TRUE(contains(o.output, "MeshRenderer Crate\\x1B[2J: mesh \"x\\x0A[error] forged line\"")) << o.output;
    // The words "[error] forged" do remain in the output as part of the quoted name. What must not
    // happen is that they start a line, hence the line break in the search text.
    EXPECT_FALSE(contains(o.output, "\n[error] forged")) << o.output;
    EXPECT_FALSE(contains(o.output, "\x1b")) << o.output;
}

// ---- the command line ------------------------------------------------------------------------

TEST(CommandLine, VersionHelpAndUsageErrors) {
    TempDir dir;
    const std::string script = dir.file("ok.sw", "frames 1\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string present;
    };
    // Usage errors exit with 2 and name the option at fault. "nan" is tested beside "soon" because
    // it parses as a number and fails a plain "less than or equal to 0" test, so a check for text
    // and a check for sign would both let it through. In the last case the options are accepted
    // together and one frame runs.
    const std::vector<Case> cases = {
        {{"--version"}, 0, std::string("siteworks ") + SW_VERSION + "\n"},
        {{"--help"}, 0, "--scene"},
        {{"validate", "--help"}, 0, "files"},
        {{"--bogus"}, 2, "--bogus"},
        {{"--headless", "--dt", "0", "--script", script}, 2, "--dt"},
        {{"--headless", "--dt", "nan", "--script", script}, 2, "--dt"},
        {{"--headless", "--dt", "soon", "--script", script}, 2, "--dt"},
        {{"--headless", "--scene"}, 2, "--scene"},
        {{"validate"}, 2, "files"},
        {{"--headless"}, 2, "nothing to run headless: give --script FILE or --demo"},
        {{"--headless", "--demo", "--script", script}, 2, "--demo and --script"},
        {{"--headless", "--dt", "0.5", "--data-dir", dir.path(), "--screenshots", dir.path(), "--script", script},
         0,
         "1 frames"},
    };
    for (const Case& c : cases) {
        // These cases have no name, so the command line itself serves as the label in failure
        // messages.
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome o = runExe(SW_EXE, c.args);
        EXPECT_EQ(o.code, c.code) << o.output;
        EXPECT_TRUE(contains(o.output, c.present)) << o.output;
    }
}

// With neither a script nor --demo, the program falls back to the demo when it finds no display.
// The demo script is looked for as demo.sw in the folder of the build list. The runs without
// --headless rely on no display being found.
TEST(CommandLine, DemoRunsTheTourBesideTheBuildList) {
    TempDir dir;
    dir.file("levels/box.json", kBoxScene);
    const std::string buildList =
        dir.file("levels/build.json", R"({ "scenes": [ { "name": "box", "file": "box.json" } ] })");

    // No tour yet: say where it was looked for. Without --headless the window's absence is
    // announced first.
    Outcome o = runExe(SW_EXE, {"--build-list", buildList});
    EXPECT_EQ(o.code, 2) << o.output;
    EXPECT_TRUE(contains(o.output, "siteworks: no display; running the headless demo")) << o.output;
    EXPECT_TRUE(contains(o.output, "no demo script at " + dir.path("levels/demo.sw"))) << o.output;

    const std::string demo = dir.file("levels/demo.sw", "scene box\nframes 2\nexpect Box position.z == 3\n");
    // The same command as before; the one difference is that demo.sw now exists. The summary must
    // name that path, which shows that the file beside the list is the one that ran.
    o = runExe(SW_EXE, {"--build-list", buildList});
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_TRUE(contains(o.output, "scenario " + demo + ": 1 expects, 0 failed, 2 frames")) << o.output;
    // Here the headless demo is asked for outright, so there is no missing display to announce.
    o = runExe(SW_EXE, {"--demo", "--headless", "--build-list", buildList});
    EXPECT_EQ(o.code, 0) << o.output;
    EXPECT_FALSE(contains(o.output, "no display")) << o.output;
}

/// The files a demo run's summary lists ("demo: screenshot PATH"), in order.
std::vector<std::string> demoScreenshots(const std::string& output) {
    std::vector<std::string> shots;
    std::istringstream lines(output);
    // The number 17 is the length of the prefix "demo: screenshot " with its trailing space, so
    // what remains is the bare path. Changing the prefix means changing the number too.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("demo: screenshot ")) shots.push_back(line.substr(17));
    return shots;
}

/// Expects `path` to be a PNG of width × height pixels.
void expectPng(const std::string& path, int width, int height) {
    int w = 0, h = 0, channels = 0;
    // stbi_info reads the dimensions without decoding the pixels. A failed ASSERT leaves this
    // helper only, not the test that called it, so the caller goes on to its next picture.
    ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &channels)) << path << ": " << stbi_failure_reason();
    EXPECT_EQ(w, width) << path;
    EXPECT_EQ(h, height) << path;
}

TEST(ScenarioRun, HeadlessScreenshotsShowTheUiOverTheScene) {
    // No camera, so the scene is black; a red image covers the canvas's bottom-left quarter.
    TempDir dir;
    // The rect gives the image 640 by 360 units from the canvas's origin. The picture is 1280 by
    // 720, so the red area covers half of it in each direction.
    const std::string scene = dir.file("ui.json", R"({ "name": "ui", "objects": [ { "name": "Canvas",
        "components": [ { "type": "Canvas" } ],
        "children": [ { "name": "Red", "components": [
          { "type": "Image", "rect": [0, 0, 640, 360], "color": [1, 0, 0, 1] } ] } ] } ] })");
    const std::string script = dir.file("shot.sw", "frames 1\nscreenshot ui.png\n");
    const Outcome o = runExe(SW_EXE, {"--headless", "--scene", scene, "--script", script, "--screenshots", dir.path()});
    ASSERT_EQ(o.code, 0) << o.output;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four bytes per pixel whatever the file holds; n receives the file's own
    // channel count. The pixel arithmetic below depends on the 4.
    unsigned char* img = stbi_load(dir.path("ui.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(img, nullptr) << stbi_failure_reason();
    // Fatal because the lambda below uses 1280 as the row length. With a smaller picture its
    // offsets would point outside the loaded memory.
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    // Rows top first: the image sits in the lower half.
    auto red = [&](int x, int y) {
        // Offset of a pixel in rows packed without gaps: for (100, 600) it is (600 * 1280 + 100) *
        // 4 = 3072400 bytes. The colour is then judged with some room, so it need not be exactly
        // 255, 0, 0.
        const unsigned char* p = img + (static_cast<std::size_t>(y) * 1280 + x) * 4;
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    };
    // The image covers columns 0 to 639 and, counted from the top, rows 360 to 719. The point
    // (100, 600) lies within it, (1000, 100) outside in both directions, and (100, 100) in the
    // right columns but too high, which catches a picture written upside down.
    EXPECT_TRUE(red(100, 600)) << "inside the image";
    EXPECT_FALSE(red(1000, 100)) << "outside it";
    EXPECT_FALSE(red(100, 100)) << "above it";
    stbi_image_free(img);
}

// Checks the demo twice over: first the real tour, whose content may change, so it is held only to
// general rules; then a small tour written here, whose files and counts are known exactly.
TEST(CommandLine, HeadlessDemoWritesItsPicturesAndEndsWithASummary) {
    // The tour as shipped, into a folder of the test's own.
    TempDir out;
    // No build list is named and the working folder is the source root, so the program's defaults
    // must find the tour.
    const Outcome shipped = runExe(SW_EXE, {"--demo", "--headless", "--screenshots", out.path()});
    EXPECT_EQ(shipped.code, 0) << shipped.output;
    const std::vector<std::string> shots = demoScreenshots(shipped.output);
    EXPECT_FALSE(shots.empty()) << "the tour takes pictures\n" << shipped.output;
    for (const std::string& shot : shots) {
        // The slash belongs to the check: without it a sibling folder whose name merely begins
        // with the same text would pass.
        EXPECT_TRUE(shot.starts_with(out.path() + "/")) << shot;
        expectPng(shot, 1280, 720);
    }

    // Without --screenshots the pictures go to out/demo under the current folder, which is
    // made when missing; a failed check shows in the summary and the exit code.
    struct Case {
        const char* name;
        const char* check;
        int code;
        const char* summary;
    };
    // Both rows run the same tour with one check; position.z is 3 in the box scene, so 3 holds and
    // 4 fails. The counts follow: checked is the sum of held and failed, and the frames stay at 2
    // either way.
    const Case cases[] = {
        {"every check holds", "expect Box position.z == 3", 0, "demo: checked 1, held 1, failed 0, frames 2"},
        {"a check fails", "expect Box position.z == 4", 1, "demo: checked 1, held 0, failed 1, frames 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.file("levels/box.json", kBoxScene);
        dir.file("levels/build.json", R"({ "scenes": [ { "name": "box", "file": "box.json" } ] })");
        // The check stands between the two pictures. In the failing case the second one must still
        // be taken, since a failed check does not end the tour. Its "later" folder has to be made
        // by the run.
        dir.file("levels/demo.sw", std::string("scene box\nframes 2\nscreenshot first.png\n") + c.check +
                                       "\nscreenshot later/second.png\n");
        // The program runs inside the temp folder, so both the relative build list and the default
        // out/demo resolve there and nothing is written into the source tree. The summary then
        // lists relative paths, while the size checks below need the full ones because the test
        // process itself has not moved.
        const Outcome o = runExe(SW_EXE, {"--demo", "--headless", "--build-list", "levels/build.json"}, dir.path());
        EXPECT_EQ(o.code, c.code) << o.output;
        EXPECT_TRUE(contains(o.output, c.summary)) << o.output;
        EXPECT_EQ(demoScreenshots(o.output),
                  (std::vector<std::string>{"out/demo/first.png", "out/demo/later/second.png"}))
            << o.output;
        expectPng(dir.path("out/demo/first.png"), 1280, 720);
        expectPng(dir.path("out/demo/later/second.png"), 1280, 720);
    }
}

// ---- validate --------------------------------------------------------------------------------

TEST(Validate, ListsEveryProblemAndExitsOneOnErrors) {
    TempDir dir;
    const std::string good = dir.file("good.json", kBoxScene);
    const std::string bad =
        dir.file("bad.json", "{\n  \"name\": \"bad\",\n  \"objects\": [\n"
                             "    { \"name\": \"A\", \"children\": [\n"
                             "      { \"name\": \"B\", \"components\": [ { \"type\": \"Nope\" } ] }\n"
                             "    ] },\n    { \"name\": \"C\", \"scale\": \"big\" }\n  ]\n}\n");
    const std::string syntax = dir.file("syntax.json", "{ \"name\": \"s\",\n  \"objects\": [ }\n");
    const std::string unset = dir.file("unset.json", R"({ "name": "u", "objects": [
        { "name": "M", "components": [ { "type": "TestMover" } ] } ] })");
    // The ~ comparison needs a tolerance after the value and this line has none. It is found from
    // the text alone: validate is given no scene that holds a Box.
    const std::string script = dir.file("tour.sw", "frames 1\nexpect Box position ~ (1, 2, 3)\n");
    const std::string goodScript = dir.file("fine.sw", "frames 1\n");
    dir.file("levels/box.json", kBoxScene);
    // One entry exists and the other does not. The missing scene is charged to the list, whose
    // path opens the error line, and the existing one adds to the file count.
    const std::string list = dir.file("levels/build.json", R"({ "scenes": [
        { "name": "box", "file": "box.json" }, { "name": "gone", "file": "gone.json" } ] })");

    // Scripts meet the loader's file checks: no endless read from a device, no wait on a FIFO.
    const std::string zeroScript = dir.path("zero.sw");
    fs::create_symlink("/dev/zero", zeroScript);
    const std::string fifoScript = dir.path("fifo.sw");
    ASSERT_EQ(::mkfifo(fifoScript.c_str(), 0600), 0);
    // A list file is told from a scene under the same nesting limit as the scene itself.
    const std::string deepList =
        dir.file("deep.json", "{ \"scenes\": " + std::string(100, '[') + std::string(100, ']') + " }\n");

    struct Case {
        const char* name;
        std::vector<std::string> files;
        int code;
        std::vector<std::string> lines; // how each line of the output starts, all of them
    };
    // Errors give exit code 1 and warnings alone give 0. A file named twice is checked and counted
    // once, so good, bad, good makes "2 files". The summary spells its words by number: "1 file, 1
    // error" but "2 files, 2 errors". The 100 nested lists of the deep file are balanced, so depth
    // is the one thing wrong with them.
    const std::vector<Case> cases = {
        {"good scene", {good}, 0, {"validate: 1 file, 0 errors, 0 warnings"}},
        {"good script", {goodScript}, 0, {"validate: 1 file, 0 errors, 0 warnings"}},
        {"bad scene: every error, one a line",
         {bad},
         1,
         {bad + ":5: A/B: unknown component type 'Nope'", bad + ":7: C: ", "validate: 1 file, 2 errors, 0 warnings"}},
        {"syntax error names its line", {syntax}, 1, {syntax + ":2: ", "validate: 1 file, 1 error, 0 warnings"}},
        {"good and bad together, each file once",
         {good, bad, good},
         1,
         {bad + ":5: A/B: ", bad + ":7: C: ", "validate: 2 files, 2 errors, 0 warnings"}},
        {"script syntax",
         {script},
         1,
         {script + ":2: expect: ~ needs a TOLERANCE (expect … ~ VALUE TOLERANCE)",
          "validate: 1 file, 1 error, 0 warnings"}},
        {"build list checks what it lists",
         {list},
         1,
         {list + ": scene \"gone\": no file " + dir.path("levels/gone.json"),
          "validate: 2 files, 1 error, 0 warnings"}},
        {"missing file", {dir.path("nope.json")}, 1, {dir.path("nope.json") + ": ", "validate: 1 file, 1 error"}},
        {"script on a device", {zeroScript}, 1, {zeroScript + ": not a regular file", "validate: 1 file, 1 error"}},
        {"script on a FIFO", {fifoScript}, 1, {fifoScript + ": not a regular file", "validate: 1 file, 1 error"}},
        {"deep list file", {deepList}, 1, {deepList + ":1: nesting deeper than 64", "validate: 1 file, 1 error"}},
        // Unset references are legal level data: warnings, exit 0.
        {"unset references warn",
         {unset},
         0,
         {"warning: " + unset + ":2: M: TestMover.lamp ", "warning: " + unset + ":2: M: TestMover.probe ",
          "warning: " + unset + ":2: M: TestMover.spawnTemplate ", "warning: " + unset + ":2: M: TestMover.self ",
          "validate: 1 file, 0 errors, 4 warnings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"validate"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        // The test bed is used because TestMover, which the unset-references scene holds, is not a
        // type that siteworks knows.
        const Outcome o = runExe(SW_TESTBED_EXE, args);
        EXPECT_EQ(o.code, c.code) << o.output;
        std::vector<std::string> got;
        std::istringstream in(o.output);
        for (std::string l; std::getline(in, l);)
            got.push_back(l);
        // Equal length is required before comparing line by line. This catches additional lines of
        // output, and it keeps the loop from indexing past the expected ones.
        ASSERT_EQ(got.size(), c.lines.size()) << o.output;
        // rfind with position 0 can match only at the start, so this is a "begins with" test. An
        // expected "validate: 1 file, 1 error" therefore accepts whatever follows it on the line.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].rfind(c.lines[i], 0), 0u) << got[i];
    }
}

// ---- the runner as a library -----------------------------------------------------------------

/// A component with the fields UI widgets have, for `text` and `color`.
class ScriptLabel : public Component {
    SW_COMPONENT(ScriptLabel)
  public:
    // The names given to enumField in describe stand in the same order as these values. Keep the
    // two lists in step, since scripts and level files use the names.
    enum class Align { Left, Center, Right };
    std::string text = "hello";
    // 128 / 255 is the exact channel behind hex 80, so the script's == #FF8000FF holds. The value
    // is about 0.50196, which is also within 0.001 of the 0.502 that the script asks for.
    Color color{1, 128 / 255.0f, 0, 1};
    Align align = Align::Center;
    // 1 and 2.5 have exact binary forms, so comparing the whole list with == involves no rounding.
    std::vector<float> sizes{1, 2.5f};
};
// Gives the script its names for the members. The script reaches text and color without naming the
// component, but align and sizes only as ScriptLabel.align and ScriptLabel.sizes.
void ScriptLabel::describe(TypeBuilder<ScriptLabel>& t) {
    t.field("text", &ScriptLabel::text)
        .field("color", &ScriptLabel::color)
        .enumField("align", &ScriptLabel::align, {"Left", "Center", "Right"})
        .field("sizes", &ScriptLabel::sizes);
}
// Lets a scene file create the component by its type name, as the test below does; an unregistered
// type is an error when a scene loads.
SW_REGISTER_COMPONENT(ScriptLabel)

TEST(ScenarioRunnerLibrary, RunsOnTheCallersEngineAndStreamsItsLines) {
    TempDir dir;
    const std::string scene = dir.file("label.json", R"({ "name": "label", "objects": [
        { "name": "Sign", "components": [ { "type": "ScriptLabel" } ] } ] })");
    // The engine belongs to the test and is declared before the runner, so it outlives it and its
    // scene can be looked at after the run.
    Engine engine;
    RunOptions options;
    options.scene = scene;
    options.echoLog = false;
    std::string streamed;
    int errors = 0;
    // Receives the run's lines one at a time, without their line breaks, which are added here so
    // that the result can be compared with the collected output. The lambda holds references to
    // two locals, which must live as long as the runner can call it.
    options.sink = [&](std::string_view line, bool isError) {
        streamed += std::string(line) + "\n";
        errors += isError ? 1 : 0;
    };
    ScenarioRunner runner(engine, options);
    const RunResult r = runner.run(R"(expect Sign text == "hello"
expect Sign text == hello
expect Sign color == #FF8000FF
expect Sign color.g ~ 0.502 0.001
expect Sign ScriptLabel.align == Center
expect Sign ScriptLabel.sizes == [1, 2.5]
set Sign text "bye now"
set Sign color #00FF00
set Sign color.a 0.5
set Sign ScriptLabel.align Right
set Sign ScriptLabel.sizes [3]
frames 4
expect Sign text == "bye now"
expect Sign color ~ #00FF0080 0.01
expect Sign color == #00FF0080
expect Sign ScriptLabel.align == Right
expect Sign ScriptLabel.sizes == [3]
)",
                                   "label.sw");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // Six expects before the changes and five after. One fails: alpha is 0.5, while hex 80 stands
    // for about 0.50196. The difference of about 0.002 passes with the tolerance of 0.01 on the
    // line before, but not with ==.
    EXPECT_EQ(r.expects, 11);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.frames, 4u);
    // 0.5 is between two 8-bit steps, so the hex text is shown with the exact channels.
    EXPECT_EQ(r.output, "label.sw:15: expect failed: expect Sign color == #00FF0080 — expected == #00FF0080, actual "
                        "#00FF0080 (0, 1, 0, 0.5)\n"
                        "scenario label.sw: 11 expects, 1 failed, 4 frames\n");
    EXPECT_EQ(streamed, r.output);
    // A failed expect reaches the sink as an ordinary line. It makes the exit code 1 but does not
    // count as an error line.
    EXPECT_EQ(errors, 0);
    // The scene stays on the caller's engine.
    EXPECT_EQ(engine.scene().name(), "label");
    ASSERT_NE(engine.scene().find("Sign"), nullptr);
}

/// Echoes what it reads of the input each frame.
class InputEcho : public Component {
    SW_COMPONENT(InputEcho)
  public:
    // Held as text, so a script can point the component at another axis in the middle of a run.
    std::string axis = "Horizontal";
    float value = 0, mouseX = 0, mouseY = 0, scroll = 0;
    // Input is read once a frame and kept, so a script sees new input here only after a frame has
    // run. The test below depends on this when it expects mouseX to be 0 straight after the mouse
    // command.
    void onFrame() override {
        value = Input::getAxis(axis);
        mouseX = Input::getAxis("Mouse X");
        mouseY = Input::getAxis("Mouse Y");
        scroll = Input::getAxis("Mouse ScrollWheel");
    }
};
void InputEcho::describe(TypeBuilder<InputEcho>& t) {
    t.field("axis", &InputEcho::axis)
        .state("value", &InputEcho::value)
        .state("mouseX", &InputEcho::mouseX)
        .state("mouseY", &InputEcho::mouseY)
        .state("scroll", &InputEcho::scroll);
}
SW_REGISTER_COMPONENT(InputEcho)

TEST(ScenarioRunnerLibrary, AxesHoldExactlyAndMouseDeltasLastOneFrame) {
    TempDir dir;
    RunOptions options;
    options.echoLog = false;
    options.scene = dir.file("echo.json", R"({ "name": "echo", "objects": [
        { "name": "Echo", "components": [ { "type": "InputEcho" } ] } ] })");
    // This constructor is given no engine, unlike the one in the test above.
    ScenarioRunner runner(options);
    // An axis keeps its value until it is set again: 0.3 is read after one frame and after six,
    // without easing in or fading. The mouse command works differently: its 3, -4 and 1 are seen
    // in the next frame and are back to 0 in the one after. The value is a float, and 0.3 has no
    // exact form, so == has to allow for float precision here.
    const RunResult r = runner.run(R"(axis Horizontal 0.3
frames 1
expect Echo InputEcho.value == 0.3
frames 5
expect Echo InputEcho.value == 0.3
axis Horizontal -1
frames 1
expect Echo InputEcho.value == -1
set Echo InputEcho.axis "Steer Wheel"
axis "Steer Wheel" 0.25
frames 1
expect Echo InputEcho.value == 0.25
mouse 3 -4 1
expect Echo InputEcho.mouseX == 0
frames 1
expect Echo InputEcho.mouseX == 3
expect Echo InputEcho.mouseY == -4
expect Echo InputEcho.scroll == 1
frames 1
expect Echo InputEcho.mouseX == 0
expect Echo InputEcho.scroll == 0
)",
                                   "echo.sw");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.expects, 10);
}

// One runner is used three times, which is where leftovers would show: the first script stops the
// clock and holds a key down without putting either back.
TEST(ScenarioRunnerLibrary, EachRunStartsFromACleanSlate) {
    RunOptions options;
    options.echoLog = false;
    ScenarioRunner runner(options);
    RunResult r = runner.run("timescale 0\nkey down J\nframes 3\nexpect timeScale == 0\n", "first.sw");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // A time scale of 1 shows that the 0 of the first script was not carried over.
    r = runner.run("expect timeScale == 1\nframes 1\n", "second.sw");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Frames are counted for each run: 1 here, not 4 together with the three of the first script.
    EXPECT_EQ(r.frames, 1u);
    // expect-log sees only lines logged since its own script started.
    Log::info("from before the run");
    // The line was logged through the same log but before this script began, so expect-log must
    // not find it. That is a failed expect, exit code 1, not a script error.
    r = runner.run("dt 0.1\nexpect-log \"from before the run\"\n", "third.sw");
    EXPECT_EQ(r.exitCode, 1) << r.output;
}

// Two processes share nothing but the data folder: the first switches the sound off in the menu,
// and the second must find it off in the saved settings, in the level's own toggle and in the
// component that applies it.
TEST(CommandLine, MenuSettingsPersistAcrossRunsAndMuteTheNextRunsLevel) {
    TempDir dir;
    const std::string list = std::string(SW_SOURCE_DIR) + "/tests/scenarios/flow/build.json";
    // Clicks and toggles are carried out when a frame runs, so each is followed by one; the panel
    // is opened before the toggle inside it is used. The value is compared as quoted text because
    // that is how it is stored, and comparing it with another kind would be a script error.
    const std::string first = dir.file("first.sw", R"(click Canvas/Side/Settings
frames 1
toggle Canvas/Panels/SettingsPanel/Sound/Toggle off
frames 1
expect prefs.chkSounds == "false"
)");
    const Outcome a = runExe(SW_TESTBED_EXE, {"--headless", "--build-list", list, "--data-dir", dir.path("data"),
                                              "--scene", "Giris", "--script", first});
    // Fatal because the second run means nothing unless the first one saved the setting.
    ASSERT_EQ(a.code, 0) << a.output;
    // musicOn must still be true: switching the sound off may not take the music setting with it.
    const std::string second = dir.file("second.sw", R"(frames 1
expect prefs.chkSounds == "false"
expect LevelFlow/Pause/Panel/Sound/Toggle Toggle.isOn == false
expect LevelFlow AudioSettings.soundOn == false
expect LevelFlow AudioSettings.musicOn == true
)");
    // The same --data-dir as in the first run is what links the two. With another folder the level
    // would start from settings that were never changed.
    const Outcome b = runExe(SW_TESTBED_EXE, {"--headless", "--build-list", list, "--data-dir", dir.path("data"),
                                              "--scene", "1", "--script", second});
    EXPECT_EQ(b.code, 0) << b.output;
}

} // namespace
} // namespace sw
