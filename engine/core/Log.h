#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// Control bytes (and, with escapeNonAscii, every byte past ASCII) as "\\xNN", so a message
/// stays one printable line whatever level data or a file held.
std::string escapeBytes(std::string_view s, bool escapeNonAscii);

enum class LogLevel { Debug, Info, Warning, Error };

/// The diagnostic log: one line per message, to stderr (and a capture for tests and
/// the scenario runner's `expect-log`). Control bytes in a message are escaped, so names
/// from level files can neither forge a line nor drive the terminal. Main thread only.
class Log {
  public:
    static void write(LogLevel level, std::string_view message);
    static void debug(std::string_view m) { write(LogLevel::Debug, m); }
    static void info(std::string_view m) { write(LogLevel::Info, m); }
    static void warning(std::string_view m) { write(LogLevel::Warning, m); }
    static void error(std::string_view m) { write(LogLevel::Error, m); }

    /// Lines below this level are dropped (default Info).
    static void setLevel(LogLevel level);
    /// When false, lines are not printed (they are still captured).
    static void setEcho(bool echo);

    /// Starts (or restarts) capturing every line written from now on.
    static void startCapture();
    static void stopCapture();
    /// The captured message texts, in order (without level prefixes).
    static const std::vector<std::string>& captured();
    /// True when some captured line contains `text`.
    static bool capturedContains(std::string_view text);
};

/// Captures log lines for the lifetime of the object; restores echo and capture on exit.
class LogCapture {
  public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return Log::captured(); }
    bool contains(std::string_view text) const { return Log::capturedContains(text); }
    /// Number of captured lines containing `text`.
    int count(std::string_view text) const;

  private:
    bool prevEcho_;
};

} // namespace sw
