/*
 * Filters, escapes, captures and prints log messages. Log's static methods share one process-wide
 * state: write() drops messages below the level, escapes control bytes, then captures and echoes
 * independently of each other. LogCapture switches both for a scope, using the same shared lines.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace sw {

std::string escapeBytes(std::string_view s, bool escapeNonAscii) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f || (escapeNonAscii && c > 0x7f)) {
            char b[8];
            // A newline becomes the four characters \x0A, which fit in the buffer with their
            // terminator.
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {
struct LogState {
    LogLevel level = LogLevel::Info;
    bool echo = true;
    bool capturing = false;
    std::vector<std::string> lines;
};
LogState& state() {
    // Built on first use, so logging works even during static initialisation.
    static LogState s;
    return s;
}
const char* prefix(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}
} // namespace

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    if (level < s.level) return;
    // Declared outside the branch because message may point into it until the end. Clean messages
    // are not copied here.
    std::string escaped;
    if (std::any_of(message.begin(), message.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        escaped = escapeBytes(message, false);
        message = escaped;
    }
    if (s.capturing) s.lines.emplace_back(message);
    // A string_view need not end in a null, hence the explicit length.
    if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", prefix(level), static_cast<int>(message.size()), message.data());
}
void Log::setLevel(LogLevel level) {
    state().level = level;
}
void Log::setEcho(bool echo) {
    state().echo = echo;
}
void Log::startCapture() {
    state().capturing = true;
    state().lines.clear();
}
void Log::stopCapture() {
    // The lines stay readable until the next startCapture().
    state().capturing = false;
}
const std::vector<std::string>& Log::captured() {
    return state().lines;
}
bool Log::capturedContains(std::string_view text) {
    for (const auto& l : state().lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Saves the echo flag before the body changes it.
LogCapture::LogCapture(bool echo) : prevEcho_(state().echo) {
    Log::setEcho(echo);
    Log::startCapture();
}
LogCapture::~LogCapture() {
    Log::stopCapture();
    Log::setEcho(prevEcho_);
}
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : Log::captured())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace sw
