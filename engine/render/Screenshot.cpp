/*
 * Saves rendered frames as PNG files. saveScreenshot reads the renderer's pixels into a buffer of
 * its current size and hands them to writePng, which encodes into a sibling file and renames it
 * over the target. Each failure returns an Error naming the path.
 */
#include "engine/render/Screenshot.h"

#include "engine/render/SceneRenderer.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sw {

Status writePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba) {
    // The cast makes the product size_t, so large dimensions do not overflow int; extra bytes are
    // ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return Error{"screenshot " + path + ": image data does not match " + std::to_string(width) + "x" +
                     std::to_string(height)};
    const std::string temp = path + ".part";
    if (!stbi_write_png(temp.c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::remove(temp.c_str());
        return Error{"screenshot " + path + ": cannot write the file"};
    }
    std::error_code ec;
    // The temporary shares the target's directory, so the rename moves no data.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return Error{"screenshot " + path + ": " + ec.message()};
    }
    return {};
}

Status saveScreenshot(const SceneRenderer& renderer, const std::string& path) {
    if (!renderer.ok()) return Error{std::string("screenshot ") + path + ": no renderer (" + renderer.error() + ")"};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(renderer.width()) * renderer.height() * 4);
    if (!renderer.readPixels(pixels)) return Error{"screenshot " + path + ": no frame has been drawn at this size"};
    return writePng(path, renderer.width(), renderer.height(), pixels);
}

} // namespace sw
