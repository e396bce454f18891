// The log keeps one line per message whatever bytes a level file put into a name.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace sw;

TEST(Log, ControlBytesInAMessageAreEscapedSoItStaysOneLine) {
    struct Case {
        const char* what;
        std::string message;
        // Each control byte is expected as \x and two uppercase hex digits, so byte 0x0A becomes
        // the four characters \x0A; the bytes of UTF-8 letters pass unchanged.
        std::string logged;
    };
    const Case cases[] = {
        {"newline forging a line", "mesh \"a\n[error] forged\"", "mesh \"a\\x0A[error] forged\""},
        {"terminal escape", "name \x1b[2J\x1b]0;title\x07", "name \\x1B[2J\\x1B]0;title\\x07"},
        {"carriage return and DEL", "a\rb\x7f", "a\\x0Db\\x7F"},
        {"UTF-8 names stay readable", "Vinç Kulesi", "Vinç Kulesi"},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::error(c.message);
        // Stops here when nothing was captured, because calling back() on an empty list is
        // undefined.
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(capture.lines().back(), c.logged);
    }
}
