#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sw {

/// Every JSON file the game reads (levels, lists, settings) is refused past this nesting
/// depth: deeper trees cost native stack and memory, and no file of ours comes close.
inline constexpr int kMaxJsonNesting = 64;
/// Values (numbers, strings, lists, objects…) one JSON file may hold: each costs memory many
/// times its text, and a full 32 MiB level of ordinary density holds under 3 million.
inline constexpr std::uint32_t kMaxJsonValues = 4u * 1024u * 1024u;

/// Reads a whole regular file of at most `maxBytes` into `out`. Special files (a FIFO, a
/// device, a folder, a symlink to one) and oversized files are refused before any byte is
/// read, so a hostile path can neither block the game nor fill its memory. Returns an error
/// text for a message ("is a folder, not a file", "file too large (…)"), or "" on success.
std::string readTextFile(const std::string& path, std::size_t maxBytes, std::string& out);

} // namespace sw
