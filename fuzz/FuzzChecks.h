#pragma once
// What every load must hold whatever the level file says; a broken rule aborts so that
// libFuzzer keeps the input as a crash.
#include "engine/scene/SceneLoader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sw::fuzz {

[[noreturn]] inline void fail(const char* rule, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n  %s\n", rule, detail.c_str());
    std::abort();
}

/// One message: names a file, is one printable line, says something.
inline void checkMessage(const LoadMessage& m) {
    const std::string line = m.format();
    if (m.file.empty()) fail("a message names its file", line);
    if (m.text.empty()) fail("a message has text", line);
    if (m.line < 0) fail("a message line is 0 (whole file) or positive", line);
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7f) fail("a message is one line without control bytes", line);
}

/// Either a scene and no errors, or errors and nothing half-loaded.
inline void checkResult(const LoadResult& r, const std::string& mainFile) {
    if (r.scene && !r.errors.empty()) fail("nothing half-loaded", r.errors.front().format());
    if (!r.scene && r.errors.empty()) fail("a refused load says why", mainFile);
    for (const LoadMessage& m : r.errors)
        checkMessage(m);
    for (const LoadMessage& m : r.warnings)
        checkMessage(m);
}

} // namespace sw::fuzz
