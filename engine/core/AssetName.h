#pragma once
#include <cstddef>
#include <string_view>

namespace sw {

/// Longest asset name accepted, bytes.
inline constexpr std::size_t kMaxAssetNameLength = 255;

/// True for a name that level data may use to pick a file inside an asset folder: relative,
/// '/'-separated segments of letters, digits, space, '_', '-' and '.', no segment empty or
/// starting with '.', at most kMaxAssetNameLength bytes. So "..", absolute paths, backslashes
/// and control characters never reach the file system.
bool isSafeAssetName(std::string_view name);

} // namespace sw
