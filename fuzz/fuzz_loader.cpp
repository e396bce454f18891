// One untrusted scene file, loaded from memory. Template files it names resolve against the
// working folder, as a level's would against its own.
#include "fuzz/FuzzChecks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = "fuzz.json";
    sw::LoadResult r = sw::loadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), file);
    sw::fuzz::checkResult(r, file);
    return 0;
}
