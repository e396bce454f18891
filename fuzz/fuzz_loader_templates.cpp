// A scene file and the template file it places from: the input is the scene, a NUL byte,
// then lib.json (NUL never belongs in a level file, so it cannot collide with either text).
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

/// A folder of this process's own, so that parallel jobs never read each other's lib.json.
/// Never freed, so the exit hook that removes the folder can still name it.
const fs::path& workDir() {
    static const fs::path* dir = [] {
        std::string pattern = (fs::temp_directory_path() / "sw_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) sw::fuzz::fail("a temporary folder for lib.json", pattern);
        auto* made = new fs::path(pattern);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(workDir(), ec);
        });
        return made;
    }();
    return *dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view scene = input.substr(0, split);
    const std::string_view lib = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const fs::path& dir = workDir();
    {
        std::ofstream out(dir / "lib.json", std::ios::binary | std::ios::trunc);
        out.write(lib.data(), static_cast<std::streamsize>(lib.size()));
        if (!out) sw::fuzz::fail("lib.json written", (dir / "lib.json").string());
    }
    const std::string file = (dir / "fuzz.json").string();
    sw::LoadResult r = sw::loadSceneText(scene, file);
    sw::fuzz::checkResult(r, file);
    return 0;
}
