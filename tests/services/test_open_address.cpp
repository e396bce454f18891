// Opening web addresses: what passes the check, and that an address reaches the opener
// program as one untouched argument, never through a shell.
#include "engine/services/OpenAddress.h"

#include "engine/core/Log.h"
#include "engine/services/AppConfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace sw;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Checks web addresses in two stages: checkWebAddress() alone, against a table of accepted and
// refused strings, and then openAddress() with a shell script in place of the real opener program.
// The script writes down its arguments, so a test can start it with openAddress(), wait for it
// with waitForAddressOpeners() and compare received() with the address byte for byte. The opener
// program, headless setting and current AppConfig outlive a single test, so the fixture sets or
// saves them before each one and resets them afterwards.
TEST(WebAddress, OnlyPlainHttpAndHttpsAddressesPass) {
    struct Case {
        std::string address;
        const char* refusal; // nullptr: accepted
    };
    // Some cases sit around the limits: port 8443 passes while 0 and 65536, one past the largest
    // port, do not, and the last address is ten characters plus kMaxWebAddressLength more, so ten
    // too long. A refusal text is just a part of the expected error.
    const Case cases[] = {
        {"https://example.com", nullptr},
        {"http://example.com/path/to?q=1&r=a+b#frag", nullptr},
        {"HTTPS://Example.COM/", nullptr},
        {"https://store.example.com:8443/app?id=com.x.y", nullptr},
        {"https://[2001:db8::1]:8080/", nullptr},
        {"https://x.example/a%20b%2F", nullptr},
        // Shell metacharacters that are legal URL characters pass (and go out verbatim).
        {"https://x/;touch$IFS'PWNED'&(id)*!,=", nullptr},
        {"javascript:alert(1)", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"ftp://example.com/", "only http and https"},
        {"data:text/html,<b>x</b>", "only http and https"},
        {"mailto:a@example.com", "only http and https"},
        {"-https://example.com", "only http and https"},
        {"https:/example.com", "only http and https"},
        {"https//example.com", "only http and https"},
        {"", "empty address"},
        {"http://a b", "space"},
        {"https://x/$(rm -rf ~)", "space"},
        {"https://x/\nINFO fake log line", "control character"},
        {"https://x/\x1b[2J", "control character"},
        {std::string("https://x/\0y", 12), "control character"},
        {"https://x/caf\xc3\xa9", "non-ASCII"},
        {"https://", "no host"},
        {"https:///path", "no host"},
        {"https://:80/", "no host"},
        {"https://user:pw@example.com/", "user info"},
        {"https://store.example.com@evil.example/", "user info"},
        {"https://ex_ample.com/", "bad character in the host"},
        {"https://-x.example/", "bad character in the host"},
        {"https://x:0/", "bad port"},
        {"https://x:65536/", "bad port"},
        {"https://x:8a/", "bad port"},
        {"https://x:/", "empty port"},
        {"https://[::1/", "unclosed ["},
        {"https://x/`id`", "'`' is not allowed"},
        {"https://x/a|b", "'|' is not allowed"},
        {"https://x/a\"b", "'\"' is not allowed"},
        {"https://x/a\\b", "'\\' is not allowed"},
        {"https://x/<script>", "'<' is not allowed"},
        {"https://x/${HOME}", "'{' is not allowed"},
        {"https://x/%zz", "bad % escape"},
        {"https://x/%4", "bad % escape"},
        {"https://x/" + std::string(kMaxWebAddressLength, 'a'), "longer than 2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const Status s = checkWebAddress(c.address);
        if (!c.refusal) {
            EXPECT_TRUE(s.ok()) << s.error();
        } else {
            ASSERT_FALSE(s.ok());
            EXPECT_THAT(s.error(), HasSubstr(c.refusal));
        }
    }
}

/// A fake opener that writes how many arguments it got, then each one NUL-terminated.
class OpenerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sw_open_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        out_ = dir_ / "argv.bin";
        const fs::path script = dir_ / "fake-opener";
        // The first printf writes the argument count and a newline, replacing any old file; the
        // loop appends each argument with a NUL after it. An address split or expanded on its way
        // here would change the count or the bytes.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" << out_.string()
                              << "'\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << out_.string() << "'; done\n";
        ::chmod(script.c_str(), 0755);
        setAddressOpener(script.string());
        // Forces the opener path, whether or not the machine running the tests has a display.
        setOpenAddressHeadless(false);
        savedConfig_ = AppConfig::current();
    }
    void TearDown() override {
        // Comes first, so that no script is still writing into the directory when it is removed.
        waitForAddressOpeners();
        setAddressOpener("xdg-open");
        setOpenAddressHeadless(std::nullopt);
        AppConfig::use(savedConfig_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// What the fake opener received, or "" when it never ran.
    std::string received() {
        std::ifstream in(out_, std::ios::binary);
        std::ostringstream s;
        // When the file does not exist the stream is not open, nothing is copied and the result is
        // the empty string.
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_, out_;
    AppConfig savedConfig_;
    LogCapture log;
};

TEST_F(OpenerFixture, TheAddressIsTheOpenersOneArgumentVerbatim) {
    // Lies in the fixture's own directory, so a command that did run would leave its trace there.
    // The addresses use $IFS, which a shell expands to white space, because a real space would be
    // refused by the address check.
    const std::string pwned = (dir_ / "PWNED").string();
    // Through a shell, each of these would run a command that creates PWNED.
    const std::string addresses[] = {
        "https://example.com/a?b=c&d=e#f",
        "https://x/;touch$IFS" + pwned,
        "https://x/$(touch$IFS" + pwned + ")",
        "https://x/'&&touch$IFS" + pwned + "&&'",
    };
    for (const std::string& a : addresses) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(checkWebAddress(a).ok()) << checkWebAddress(a).error();
        // Clears the result of the address before, so received() cannot return an old one.
        fs::remove(out_);
        EXPECT_EQ(openAddress(a), OpenOutcome::Opened);
        // The script is a separate process: its file is complete only after this wait, which also
        // returns how many openers it waited for.
        EXPECT_EQ(waitForAddressOpeners(), 1);
        EXPECT_EQ(received(), "1\n" + a + std::string(1, '\0'));
        EXPECT_FALSE(fs::exists(pwned));
        EXPECT_TRUE(log.contains("open-address: " + a));
    }
}

TEST_F(OpenerFixture, RefusedAddressesNeverReachTheOpenerAndAreLoggedSafely) {
    const std::string refused[] = {"javascript:alert(1)", "file:///etc/passwd", "http://a b", "https://x/$(rm -rf ~)",
                                   "https://x/\x1b[2J\nforged"};
    for (const std::string& a : refused) {
        SCOPED_TRACE(a);
        EXPECT_EQ(openAddress(a), OpenOutcome::Refused);
    }
    EXPECT_EQ(waitForAddressOpeners(), 0);
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_EQ(log.count("open-address: refused"), 5);
    // Control characters come out escaped: no terminal codes and no forged second line.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    // ESC and newline are written out as \x1b and \x0a, so the refused address stays readable
    // within one log line.
    EXPECT_TRUE(log.contains("\\x1b[2J\\x0aforged"));
}

TEST_F(OpenerFixture, WithoutADisplayTheAddressIsOnlyLogged) {
    setOpenAddressHeadless(true);
    EXPECT_EQ(openAddress("https://example.com/x"), OpenOutcome::Headless);
    EXPECT_EQ(waitForAddressOpeners(), 0);
    EXPECT_FALSE(fs::exists(out_));
    EXPECT_TRUE(log.contains("open-address: https://example.com/x"));
}

TEST_F(OpenerFixture, AMissingOpenerProgramIsLogged) {
    setAddressOpener((dir_ / "no-such-opener").string());
    // The failed start is reported in the return value, without waiting for openers.
    EXPECT_EQ(openAddress("https://example.com/"), OpenOutcome::Failed);
    EXPECT_TRUE(log.contains("open-address: cannot start"));
}

TEST_F(OpenerFixture, StoreAndMoreGamesAddressesComeFromTheSettings) {
    AppConfig c = AppConfig::defaults();
    c.storePage = "https://store.example.com/siteworks";
    AppConfig::use(c);
    EXPECT_EQ(openStorePage(), OpenOutcome::Opened);
    // Waited for here, so the zero expected at the end counts just the refused calls.
    waitForAddressOpeners();
    EXPECT_EQ(received(), "1\nhttps://store.example.com/siteworks" + std::string(1, '\0'));
    // The more-games page is unset by default: nothing opens.
    fs::remove(out_);
    EXPECT_EQ(openMoreGames(), OpenOutcome::Refused);
    EXPECT_TRUE(log.contains("no more-games address is set"));
    // A bad address in the settings gets the same check as any other.
    c.moreGames = "javascript:void(0)";
    // `c` belongs to the test, so use() is called again to make the change current.
    AppConfig::use(c);
    EXPECT_EQ(openMoreGames(), OpenOutcome::Refused);
    EXPECT_EQ(waitForAddressOpeners(), 0);
    EXPECT_FALSE(fs::exists(out_));
}

} // namespace
