// Long runs through the scenario runner: a seeded random-input soak of every shipped level,
// and the same drive at three frame rates. SW_SOAK_MINUTES sets the soak's simulated minutes
// (`make soak`: 30; CI: the short default).
#include "app/ScenarioRunner.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldBounds.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace sw {
namespace {

int soakMinutes() {
    const char* env = std::getenv("SW_SOAK_MINUTES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 3;
}

// Every simulated minute (at frame end, after the world has dealt with its edge): all poses
// finite, every machine inside its level's bounds.
class MinuteCheck : public EngineService {
  public:
    explicit MinuteCheck(Engine& e) : engine_(e) {}
    double dt = 1.0 / 60;
    double clock = 0;
    int minutes = 0;
    std::vector<std::string> problems;
    double farthest = 0; // metres from its start, largest seen at a check, over all machines

    void frameEnd() override {
        clock += dt;
        if (clock + 1e-9 < 60.0 * (minutes + 1)) return;
        ++minutes;
        const WorldBounds::Box box = WorldBounds::current();
        for (const auto& o : engine_.scene().roots())
            check(*o, box);
    }

  private:
    void check(const SceneObject& o, const WorldBounds::Box& box) {
        const Vector3 p = o.transform().position();
        const Quaternion q = o.transform().rotation();
        if (!p.isFinite() || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
            problems.push_back("minute " + std::to_string(minutes) + ": " + o.path() + " has a non-finite pose");
        if (const Respawn* r = o.getComponent<Respawn>(); r && o.activeInHierarchy()) {
            if (!box.contains(p))
                problems.push_back("minute " + std::to_string(minutes) + ": machine " + o.path() + " at (" +
                                   std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
                                   ") is outside its level's bounds");
            farthest = std::max(farthest, static_cast<double>((p - r->startPosition()).magnitude()));
        }
        for (const auto& c : o.children())
            check(*c, box);
    }
    Engine& engine_;
};

// The on-screen controls of a level, found in its scene: what a player can press.
struct Controls {
    std::vector<std::string> clicks; // buttons and on-screen keys
    std::vector<std::string> holds;  // hold buttons
};

void findControls(const SceneObject& o, Controls& out) {
    for (const auto& c : o.components()) {
        const std::string type = c->typeInfo().name;
        if (type == "HoldButton") out.holds.push_back(o.path());
        if (type == "Button" || type == "KeyButton" || type == "Toggle") out.clicks.push_back(o.path());
    }
    for (const auto& c : o.children())
        findControls(*c, out);
}

const char* const kKeys[] = {"W", "A", "S",      "D",      "Space",  "LeftShift", "UpArrow", "DownArrow", "Q",
                             "E", "R", "F",      "G",      "T",      "Y",         "U",       "I",         "O",
                             "P", "H", "J",      "K",      "L",      "Z",         "X",       "V",         "B",
                             "N", "M", "Alpha1", "Alpha2", "Alpha3", "Alpha4",    "PageUp",  "PageDown"};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

/// Random play, one action and a wait at a time: keys held and let go, controls pressed, the
/// mouse moved. Every wait is a whole number of 1/6 s, so the inputs land on the same moments
/// at 30, 60 and 144 frames a second. A hold button is let go in the next action, and only
/// if it is still there (its press may have changed the scene).
class RandomPlayer {
  public:
    explicit RandomPlayer(unsigned seed, bool driving = false) : rng_(seed), driving_(driving) {}

    /// The next action as script lines; `seconds` grows by the time it lets run.
    std::string next(const Controls& controls, Engine* engine, double& seconds) {
        std::ostringstream s;
        if (!holding_.empty()) {
            if (!engine || engine->scene().find(holding_)) s << "release " << quoted(holding_) << "\n";
            holding_.clear();
        }
        const double r = unit_(rng_);
        if (driving_ || r < 0.5) {
            const char* const drive[] = {"W", "A", "S", "D", "Space"};
            const std::string key = driving_ ? drive[rng_() % 5] : kKeys[rng_() % std::size(kKeys)];
            const bool down = std::find(held_.begin(), held_.end(), key) == held_.end();
            s << "key " << (down ? "down " : "up ") << key << "\n";
            if (down)
                held_.push_back(key);
            else
                std::erase(held_, key);
        } else if (r < 0.7 && !controls.clicks.empty()) {
            s << "click " << quoted(controls.clicks[rng_() % controls.clicks.size()]) << "\n";
        } else if (r < 0.85 && !controls.holds.empty()) {
            holding_ = controls.holds[rng_() % controls.holds.size()];
            s << "press " << quoted(holding_) << "\n";
        } else {
            std::uniform_real_distribution<double> d(-40, 40);
            s << "mouse " << d(rng_) << " " << d(rng_) << "\n";
        }
        const int n = wait_(rng_);
        s << "run " << n / 6.0 << "\n";
        seconds += n / 6.0;
        return s.str();
    }

  private:
    std::mt19937 rng_;
    bool driving_;
    std::uniform_int_distribution<int> wait_{1, 12};
    std::uniform_real_distribution<double> unit_{0, 1};
    std::vector<std::string> held_;
    std::string holding_;
};

/// `seconds` of random driving as one script.
std::string randomDriving(unsigned seed, double seconds) {
    RandomPlayer player(seed, true);
    std::string script;
    double t = 0;
    while (t < seconds - 1e-9)
        script += player.next(Controls{}, nullptr, t);
    return script;
}

std::vector<std::string> shippedLevels() {
    std::ifstream in(SW_SOURCE_DIR "/levels/build.json");
    const nlohmann::json list = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (const auto& s : list.at("scenes"))
        names.push_back(s.at("name").get<std::string>());
    return names;
}

class Soak : public ::testing::TestWithParam<std::string> {};

TEST_P(Soak, RandomInputKeepsEveryPoseFiniteAndEveryMachineInBounds) {
    const int minutes = soakMinutes();
    Engine engine;
    auto& check = engine.service<MinuteCheck>();
    RunOptions options;
    options.buildList = SW_SOURCE_DIR "/levels/build.json";
    options.scene = GetParam();
    options.echoLog = false;
    ScenarioRunner start(engine, options);
    ASSERT_EQ(start.run("frames 1\n", "start.sw").exitCode, 0);
    // Then action by action on whatever scene the player's presses lead to (a menu opens a
    // level, a level goes back to the menu); the controls are looked up afresh each time.
    options.scene.clear();
    ScenarioRunner runner(engine, options);
    check.clock = 0;
    check.minutes = 0;
    RandomPlayer player(20261226);
    LogCapture log;
    double seconds = 0;
    std::uint64_t frames = 0;
    int actions = 0, quits = 0;
    std::vector<std::string> scenes;
    // By the time that really ran: a quit asked from a menu ends its action early.
    while (check.clock < minutes * 60.0 - 1e-6) {
        Controls controls;
        for (const auto& o : engine.scene().roots())
            findControls(*o, controls);
        if (std::find(scenes.begin(), scenes.end(), engine.scene().name()) == scenes.end())
            scenes.push_back(engine.scene().name());
        const std::string chunk = player.next(controls, &engine, seconds);
        const RunResult r = runner.run(chunk, GetParam() + "-soak.sw");
        frames += r.frames;
        ++actions;
        // A pointer action a control refuses (hidden at that moment) is logged and play goes
        // on; a script error here would be the soak's own fault.
        ASSERT_NE(r.exitCode, 2) << chunk << r.output.substr(0, 2000);
        if (engine.quitRequested()) {
            ++quits;
            engine.clearQuitRequest();
        }
    }
    EXPECT_EQ(check.minutes, minutes);
    for (const std::string& p : check.problems)
        ADD_FAILURE() << p;
    std::string visited;
    for (const std::string& n : scenes)
        visited += (visited.empty() ? "" : ", ") + n;
    std::printf("soak %s: %d simulated minutes, %llu frames, %d actions, scenes %s, %d quits asked, %d machines "
                "put back, %d loose bodies removed, farthest machine %.1f m from its start at a check\n",
                GetParam().c_str(), minutes, static_cast<unsigned long long>(frames), actions, visited.c_str(), quits,
                log.count("Respawn: "), log.count("; removed"), check.farthest);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, Soak, ::testing::ValuesIn(shippedLevels()), [](const auto& info) {
    std::string name = info.param; // a test name: letters, digits, '_'
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// ---- frame rate -----------------------------------------------------------------------------

Vector3 drive(double dt, const std::string& script, const std::string& scene) {
    Engine engine;
    RunOptions options;
    options.scene = scene;
    options.dt = dt;
    options.echoLog = false;
    ScenarioRunner runner(engine, options);
    const RunResult r = runner.run(script, "drive.sw");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    SceneObject* truck = engine.scene().find("TowTruck");
    return truck ? truck->transform().position() : Vector3{};
}

// Physics steps are fixed, so a held throttle must carry the truck as far at 30, 60 and 144
// frames a second. Along the road the three end within 10 cm after 18 s (≈300 m); before the
// throttle ramp was read at each step's own moment they were 28 cm apart. Sideways the truck
// wanders a few tens of centimetres whatever the frame rate: a 0.00001 m/s nudge at the start
// moves its end by a metre, so the sideways bound only catches a real swerve.
TEST(FrameRate, AStraightDriveEndsInOnePlaceAtAnyFrameRate) {
    const std::string scene = SW_SOURCE_DIR "/tests/data/longrun/straight_drive.json";
    const std::string script = "key down W\nrun 18\n";
    const Vector3 at30 = drive(1.0 / 30, script, scene);
    const Vector3 at60 = drive(1.0 / 60, script, scene);
    const Vector3 at144 = drive(1.0 / 144, script, scene);
    EXPECT_GT(at60.z, 250);
    for (const Vector3& p : {at30, at144}) {
        EXPECT_NEAR(p.z, at60.z, 0.1f);
        EXPECT_NEAR(p.x, at60.x, 1.0f);
    }
    std::printf("straight drive, 18 s: z %.3f / %.3f / %.3f m, x %.3f / %.3f / %.3f m at 1/30, 1/60, 1/144 s\n", at30.z,
                at60.z, at144.z, at30.x, at60.x, at144.x);
}

// Random driving at the three frame rates: five minutes in the long run, the soak's length
// (three) in CI. The spread is reported, not bounded: the truck's path is chaotic, so
// float-level differences in the throttle ramp grow into metres. What holds is determinism at
// one frame rate.
TEST(FrameRate, RandomDrivingSpread) {
    const int minutes = std::min(5, soakMinutes());
    const std::string script = randomDriving(7, minutes * 60.0);
    const std::string scene = SW_SOURCE_DIR "/tests/data/longrun/straight_drive.json";
    const Vector3 a = drive(1.0 / 30, script, scene), b = drive(1.0 / 60, script, scene),
                  c = drive(1.0 / 144, script, scene);
    const float spread = std::max({(a - b).magnitude(), (b - c).magnitude(), (a - c).magnitude()});
    std::printf("random driving, %d min: largest distance between the 1/30, 1/60 and 1/144 s ends %.2f m\n", minutes,
                spread);
    // At one frame rate the same script always ends in the same place, to the bit.
    const Vector3 again = drive(1.0 / 60, script, scene);
    EXPECT_EQ(again, b);
}

} // namespace
} // namespace sw
