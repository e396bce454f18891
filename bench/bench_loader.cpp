// Loading a 5,000-object scene file against nlohmann::json merely parsing the same text.
// Prints CSV rows; the ratio is what to compare.
#include "engine/scene/SceneLoader.h"

#include "bench/BenchReport.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace sw;

namespace {

/// Scalar, vector, string and object-reference fields, as level components mostly have.
class BenchPart : public Component {
    SW_COMPONENT(BenchPart)
  public:
    float speed = 0;
    int count = 0;
    bool on = false;
    Vector3 offset;
    std::string label;
    Ref<SceneObject> target;
};
// The keys given here are the ones appendObject writes into the scene text, so a field renamed on
// one side has to be renamed on the other.
void BenchPart::describe(TypeBuilder<BenchPart>& t) {
    t.field("speed", &BenchPart::speed)
        .field("count", &BenchPart::count)
        .field("on", &BenchPart::on)
        .field("offset", &BenchPart::offset)
        .field("label", &BenchPart::label)
        .field("target", &BenchPart::target);
}
SW_REGISTER_COMPONENT(BenchPart)

/// A component reference, a key and a list.
class BenchLink : public Component {
    SW_COMPONENT(BenchLink)
  public:
    Ref<BenchPart> part;
    Key key = Key::None;
    std::vector<float> curve;
};
void BenchLink::describe(TypeBuilder<BenchLink>& t) {
    // The text gives the key by name ("Space") and the curve as an array of four numbers, so
    // loading this type covers a name lookup and a growing list as well as the reference.
    t.field("part", &BenchLink::part).field("key", &BenchLink::key).field("curve", &BenchLink::curve);
}
SW_REGISTER_COMPONENT(BenchLink)

// 100 sites × (1 + 7 arms × (1 + 6 parts)) = 5,000 objects, three levels deep.
constexpr int kSites = 100;
constexpr int kArms = 7;
constexpr int kParts = 6;
// 1 + 6 parts is 7 objects an arm, 7 arms are 49, the site itself makes 50, and 100 sites give
// 5,000. main checks the loaded tree against this, so it must follow the loops in makeSceneText.
constexpr int kObjects = kSites * (1 + kArms * (1 + kParts));

// Three fixed decimals keep the text the same from run to run: seed 1 gives 0.37, written as
// 0.370. The largest values here are a few thousand, well inside the 32 characters.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}
std::string vec3(double x, double y, double z) {
    return "[" + num(x) + ", " + num(y) + ", " + num(z) + "]";
}

/// One object with both components; `target` is an object reference, `part` the path of an
/// object that has a BenchPart.
void appendObject(std::string& out, const std::string& name, const std::string& id, int seed, const std::string& target,
                  const std::string& part, const std::string& children, int depth) {
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    const double s = seed * 0.37;
    out += pad + "{ \"name\": \"" + name + "\",";
    // Only sites pass an id; arms and parts pass an empty one and get no "id" member.
    if (!id.empty()) out += " \"id\": \"" + id + "\",";
    out += " \"tag\": \"" + std::string(seed % 3 == 0 ? "Cargo" : "Untagged") + "\", \"active\": true,\n";
    out += pad + "  \"position\": " + vec3(s, 0.5 * depth, -s) + ", \"rotation\": " + vec3(0, seed % 360, 0) +
           ", \"scale\": " + vec3(1, 1, 1) + ",\n";
    out += pad + "  \"components\": [\n";
    out += pad + "    { \"type\": \"BenchPart\", \"speed\": " + num(s) + ", \"count\": " + std::to_string(seed) +
           ", \"on\": " + (seed % 2 ? "true" : "false") + ", \"offset\": " + vec3(s, -s, 1) + ", \"label\": \"part " +
           std::to_string(seed) + "\", \"target\": \"" + target + "\" },\n";
    out += pad + "    { \"type\": \"BenchLink\", \"part\": \"" + part + "\", \"key\": \"Space\", \"curve\": [" +
           num(s) + ", " + num(s + 1) + ", " + num(s + 2) + ", " + num(s + 3) + "] }\n";
    out += pad + "  ]";
    // `children` is finished text, objects already joined by commas, so it goes in as it is. A
    // leaf passes an empty string and gets no "children" member.
    if (!children.empty()) out += ",\n" + pad + "  \"children\": [\n" + children + "\n" + pad + "  ]";
    out += " }";
}

// Builds the text from the inside out, since an object needs its children's text before it can be
// written. Seeds follow that order: in Site0 the parts of Arm0 take 1 to 6, Arm0 takes 7, Arm6
// takes 49 and the site 50, so the last site ends at 5,000.
std::string makeSceneText() {
    std::string text = "{ \"name\": \"bench\",\n  \"objects\": [\n";
    int seed = 0;
    for (int s = 0; s < kSites; ++s) {
        const std::string site = "Site" + std::to_string(s);
        const std::string siteId = "site" + std::to_string(s);
        std::string arms;
        for (int a = 0; a < kArms; ++a) {
            const std::string arm = "Arm" + std::to_string(a);
            const std::string armPath = site + "/" + arm;
            std::string parts;
            for (int p = 0; p < kParts; ++p) {
                // JSON allows no trailing comma, so the separator goes before every element but
                // the first.
                if (p) parts += ",\n";
                appendObject(parts, "Part" + std::to_string(p), "", ++seed, "#" + siteId, armPath, "", 4);
            }
            if (a) arms += ",\n";
            appendObject(arms, arm, "", ++seed, "#" + siteId, site, parts, 3);
        }
        if (s) text += ",\n";
        // Each site targets the one before it, so references also cross between root objects;
        // Site0 has none before it and targets itself.
        const std::string previous = s ? "#site" + std::to_string(s - 1) : "#" + siteId;
        appendObject(text, site, siteId, ++seed, previous, site, arms, 2);
    }
    text += "\n  ] }\n";
    return text;
}

const std::string& sceneText() {
    // Built once, on the first call, which is the check in main, so no benchmark times the
    // building and both read the same text.
    static const std::string text = makeSceneText();
    return text;
}

int countObjects(const SceneObject& o) {
    int n = 1;
    for (const auto& c : o.children())
        n += countObjects(*c);
    return n;
}

void BM_LoadSceneText(benchmark::State& state) {
    const std::string& text = sceneText();
    LoadResult r;
    for (auto _ : state) {
        // Tearing down the previous scene is not part of loading.
        state.PauseTiming();
        r = LoadResult{};
        state.ResumeTiming();
        r = loadSceneText(text, "bench.json");
        benchmark::DoNotOptimize(r.scene.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadSceneText)->Unit(benchmark::kMillisecond);

void BM_JsonParse(benchmark::State& state) {
    const std::string& text = sceneText();
    nlohmann::json j;
    for (auto _ : state) {
        state.PauseTiming();
        // Frees the previous tree while the clock is stopped; otherwise the assignment below would
        // free it inside the timed part.
        j = nullptr;
        state.ResumeTiming();
        j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) {
    // Initialize takes its own flags out of argv, so whatever is left is unknown and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // A load that fails or builds the wrong tree would make the timing meaningless.
    {
        LoadResult r = loadSceneText(sceneText(), "bench.json");
        for (const LoadMessage& e : r.errors)
            std::fprintf(stderr, "%s\n", e.format().c_str());
        // Stays 0 when no scene came back, which fails the count check below as well.
        int objects = 0;
        if (r.scene)
            for (const auto& root : r.scene->roots())
                objects += countObjects(*root);
        if (!r.ok() || objects != kObjects) {
            std::fprintf(stderr, "bench scene did not load as %d objects (got %d)\n", kObjects, objects);
            return 1;
        }
    }

    sw::bench::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // The names must match the benchmark functions, as the collector is asked for its results by
    // name, and only after the run has filled it.
    const double loaderMs = collector.seconds("BM_LoadSceneText") * 1e3;
    const double jsonMs = collector.seconds("BM_JsonParse") * 1e3;
    std::printf("name,ms_loader,ms_json,ratio\n");
    std::printf("loader,%.3f,%.3f,%.2f\n", loaderMs, jsonMs, loaderMs / jsonMs);
    std::printf("name,objects,text_bytes\n");
    std::printf("loader_scene,%d,%zu\n", kObjects, sceneText().size());
    return 0;
}
