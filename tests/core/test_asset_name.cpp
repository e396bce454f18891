/*
 * Runs a table of asset names through isSafeAssetName and compares each verdict with the expected
 * one, covering path climbing, separators, control bytes and length.
 */
#include "engine/core/AssetName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AssetName, AcceptsNamesThatStayInsideTheFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    // The NUL case passes its length explicitly, since a plain literal would stop at "a"; the 255
    // and 256 byte rows pin the length limit from both sides.
    const Case cases[] = {
        {"horn", true},
        {"engine/idle.wav", true},
        {"Engine Start 2.ogg", true},
        {"a..b", true}, // dots inside a segment climb nowhere
        {"", false},
        {"..", false},
        {"../x", false},
        {"sub/../x", false},
        {"./x", false},
        {".hidden", false},
        {"/etc/passwd", false},
        {"a//b", false},
        {"dir/", false},
        {"a\\b", false},
        {"C:x", false},
        {"x\n", false},
        {std::string("a\0b", 3), false},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sw::isSafeAssetName(c.name), c.safe) << '"' << c.name << '"';
}

} // namespace
