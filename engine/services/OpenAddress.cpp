/*
 * Checks web addresses and hands them to an opener program in a separate process. Each request
 * runs through checkWebAddress(), then a non-blocking sweep of openers that have exited, then the
 * headless test, and only then spawnOpener(). The page functions take their address from the
 * current AppConfig and join the same path. The program name, the forced display setting and the
 * ids of uncollected children share one OpenerState; waitForAddressOpeners() empties its child
 * list by blocking on each.
 */
#include "engine/services/OpenAddress.h"

#include "engine/core/Log.h"
#include "engine/services/AppConfig.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// POSIX leaves this declaration to the program; the opener gets the game's environment through it.
extern char** environ;

namespace sw {
namespace {

struct OpenerState {
    std::string program = "xdg-open";
    std::optional<bool> headless;
    std::vector<pid_t> children;
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// RFC 3986 unreserved and reserved characters, less the brackets (only around an IPv6 host).
bool isUrlChar(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    // strchr() also finds the terminating zero, so a zero character needs its own test.
    return std::strchr("-._~:/?#@!$&'()*+,;=", c) != nullptr && c != '\0';
}

/// The address as it may appear in a log line: control and non-ASCII bytes escaped, so a
/// refused address cannot rewrite the terminal or forge log lines.
std::string printable(std::string_view s) {
    constexpr std::size_t kShown = 200;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A newline comes out as \x0a; the quote and backslash are escaped too, so the quoted text
        // in a log line has one reading.
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > kShown) out += "…";
    return out;
}

Status checkHost(std::string_view authority) {
    if (authority.empty()) return Error{"no host"};
    // Refused ahead of the split at the colon, or user:pw@host would be read as a host named user
    // with a port.
    if (authority.find('@') != std::string_view::npos) return Error{"user info before the host is refused"};
    std::string_view host = authority, port;
    // [::1]:80 gives host ::1 and port 80; the brackets keep the colons of the host apart from the
    // one before the port.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return Error{"unclosed [ in the host"};
        host = authority.substr(1, close - 1);
        if (host.empty()) return Error{"empty IPv6 host"};
        for (char c : host)
            if (!isHex(c) && c != ':' && c != '.') return Error{"bad IPv6 host"};
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Error{"text after the IPv6 host"};
            port = after.substr(1);
            if (port.empty()) return Error{"empty port"};
        }
    } else {
        if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return Error{"empty port"};
        }
        if (host.empty()) return Error{"no host"};
        for (char c : host)
            if (!isAlpha(c) && !isDigit(c) && c != '-' && c != '.') return Error{"bad character in the host"};
        if (host.front() == '-' || host.front() == '.') return Error{"bad character in the host"};
    }
    if (!port.empty()) {
        // At most five digits keep the sum at 99999 or less, so it cannot overflow before the
        // range test.
        if (port.size() > 5) return Error{"bad port"};
        long value = 0;
        for (char c : port) {
            if (!isDigit(c)) return Error{"bad port"};
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return Error{"bad port"};
    }
    return {};
}

// Collects exited children so they do not linger as zombies. With wait it blocks on each in turn,
// otherwise it polls; waited may be null and counts those actually collected.
void reap(bool wait, int* waited) {
    auto& kids = state().children;
    for (std::size_t i = 0; i < kids.size();) {
        int status = 0;
        const pid_t r = ::waitpid(kids[i], &status, wait ? 0 : WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        // An interrupted wait is repeated for the same child, as i has not moved.
        if (r < 0 && errno == EINTR) continue;
        // Exited, or not ours to wait for any more (ECHILD): forget it either way.
        if (r > 0 && waited) ++*waited;
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

OpenOutcome spawnOpener(const std::string& address) {
    OpenerState& s = state();
    // argv takes writable char pointers, so the child is started from local copies.
    std::string program = s.program;
    std::string arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener runs outside the terminal's foreground group, so it gets an empty input instead
    // of the game's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group (a Ctrl-C in the game's terminal leaves the browser alone) and
    // a clean signal mask.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    // The mask and the group take effect only with these flags set; group 0 above makes the
    // child's own id the group id.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::error("open-address: cannot start " + printable(program) + ": " + std::strerror(rc));
        return OpenOutcome::Failed;
    }
    s.children.push_back(pid);
    // Logged without printable(): openAddress() is the way here, and it has already refused
    // control and non-ASCII characters.
    Log::info("open-address: " + address);
    return OpenOutcome::Opened;
}

OpenOutcome openConfigured(const std::string& address, const char* what) {
    if (address.empty()) {
        Log::warning(std::string("open-address: no ") + what + " address is set");
        return OpenOutcome::Refused;
    }
    return openAddress(address);
}

} // namespace

Status checkWebAddress(std::string_view a) {
    if (a.empty()) return Error{"empty address"};
    if (a.size() > kMaxWebAddressLength)
        return Error{"longer than " + std::to_string(kMaxWebAddressLength) + " characters"};
    // Runs over the whole address first, so later messages can quote a character as it stands.
    for (char ch : a) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return Error{"control character in the address"};
        if (c == ' ') return Error{"space in the address"};
        if (c >= 0x80) return Error{"non-ASCII character in the address"};
    }
    const std::size_t sep = a.find("://");
    // All text before the first :// counts as the scheme, folded to lower case: HTTPS passes,
    // while an http that turns up later in the text does not help.
    std::string scheme;
    for (char c : a.substr(0, sep == std::string_view::npos ? a.find(':') : sep))
        scheme += lower(c);
    if (sep == std::string_view::npos || (scheme != "http" && scheme != "https"))
        return Error{"only http and https addresses open"};
    const std::string_view rest = a.substr(sep + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    if (Status host = checkHost(authority); !host) return host;
    const std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if (c == '%') {
            // Both digits must lie inside the text: in /%4 the escape starts at 1 and 1 + 2
            // reaches the size 3, so it is refused.
            if (i + 2 >= tail.size() || !isHex(tail[i + 1]) || !isHex(tail[i + 2]))
                return Error{"bad % escape in the address"};
            i += 2;
            continue;
        }
        if (!isUrlChar(c)) return Error{std::string("character '") + c + "' is not allowed in an address"};
    }
    return {};
}

OpenOutcome openAddress(std::string_view address) {
    if (Status ok = checkWebAddress(address); !ok) {
        Log::warning("open-address: refused \"" + printable(address) + "\": " + ok.error());
        return OpenOutcome::Refused;
    }
    // Collects openers that finished since the last request, without holding up the game.
    reap(false, nullptr);
    if (openAddressHeadless()) {
        Log::info("open-address: " + std::string(address) + " (no display: not opened)");
        return OpenOutcome::Headless;
    }
    return spawnOpener(std::string(address));
}

OpenOutcome openStorePage() {
    return openConfigured(AppConfig::current().storePage, "store page");
}

OpenOutcome openMoreGames() {
    return openConfigured(AppConfig::current().moreGames, "more-games");
}

void setAddressOpener(std::string program) {
    state().program = std::move(program);
}

std::optional<bool> setOpenAddressHeadless(std::optional<bool> headless) {
    return std::exchange(state().headless, headless);
}

bool openAddressHeadless() {
    if (state().headless) return *state().headless;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset.
        return v && *v;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

int waitForAddressOpeners() {
    int waited = 0;
    // Has no time limit: it returns once the last opener has exited. Openers already collected by
    // openAddress() are not in the count.
    reap(true, &waited);
    return waited;
}

} // namespace sw
