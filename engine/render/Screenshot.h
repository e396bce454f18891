#pragma once
#include "engine/core/Result.h"

#include <cstdint>
#include <span>
#include <string>

namespace sw {

class SceneRenderer;

/// Writes `rgba` (width × height × 4 bytes, top row first) as a PNG at `path`, through a
/// temporary file so a failed write never leaves half an image behind.
Status writePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba);

/// Saves the renderer's last frame as a PNG at `path`.
Status saveScreenshot(const SceneRenderer& renderer, const std::string& path);

} // namespace sw
