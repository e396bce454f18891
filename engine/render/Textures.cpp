/*
 * Loads PNG files into GL textures on first request and answers later requests from one table per
 * kind. The folders and their revision number are shared by every TextureCache in the process.
 * setDirectory only changes the folder and raises the number; each cache compares it with its own
 * copy and drops its textures at its next find with a non-empty name.
 */
#include "engine/render/Textures.h"

#include "engine/core/AssetName.h"
#include "engine/core/Log.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <memory>

namespace sw {

namespace {

struct Folders {
    std::string dirs[2] = {"assets/textures", "assets/ui"};
    unsigned revision = 1;
};
Folders& folders() {
    static Folders f;
    return f;
}

const char* kindWord(TextureKind k) {
    return k == TextureKind::Surface ? "texture" : "sprite";
}

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

} // namespace

void TextureCache::setDirectory(TextureKind kind, std::string dir) {
    folders().dirs[static_cast<int>(kind)] = std::move(dir);
    ++folders().revision;
}

const std::string& TextureCache::directory(TextureKind kind) {
    return folders().dirs[static_cast<int>(kind)];
}

TextureInfo TextureCache::find(TextureKind kind, std::string_view name) {
    if (name.empty()) return {};
    // The deletes need a current GL context, which setDirectory itself does not. Ids handed out
    // before the folder change are invalid afterwards, so callers must ask again.
    if (revision_ != folders().revision) {
        // Another folder: what was loaded may name different files now.
        for (auto& table : entries_)
            for (auto& [n, t] : table)
                if (t.id) glDeleteTextures(1, &t.id);
        entries_[0].clear();
        entries_[1].clear();
        revision_ = folders().revision;
    }
    // "crate" and "crate.png" are one file: one texture, one batch.
    const std::string_view key = name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    auto& table = entries_[static_cast<int>(kind)];
    if (auto it = table.find(key); it != table.end()) return it->second;
    // Failed loads are stored too, so a bad name is logged once per cache, not on every request,
    // and a file added later goes unnoticed until a folder is set again.
    const TextureInfo t = load(kind, name);
    table.emplace(std::string(key), t);
    return t;
}

TextureInfo TextureCache::load(TextureKind kind, std::string_view name) {
    const std::string& dir = directory(kind);
    const std::string quoted = std::string(kindWord(kind)) + " \"" + std::string(name) + "\"";
    if (!isSafeAssetName(name)) {
        Log::error(quoted + " refused: names are relative names inside " + dir +
                   " (letters, digits, space, '_', '-', '.', '/'; no \"..\"); drawn without it");
        return {};
    }
    std::string path = dir + "/" + std::string(name);
    if (!name.ends_with(".png")) path += ".png";
    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, matching the upload format below; channels
    // receives the file's own count.
    std::unique_ptr<unsigned char, StbFree> pixels(stbi_load(path.c_str(), &w, &h, &channels, 4));
    if (!pixels) {
        Log::error(quoted + ": cannot load " + path + " (" + stbi_failure_reason() + "); drawn without it");
        return {};
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (w > maxSize || h > maxSize) {
        Log::error(quoted + ": " + path + " is " + std::to_string(w) + "x" + std::to_string(h) +
                   ", larger than this GPU takes (" + std::to_string(maxSize) + "); drawn without it");
        return {};
    }
    TextureInfo t{0, w, h};
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up as read, so texture coordinate v = 0 is the image's top row.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Surfaces repeat because the lit shader can scale their coordinates past 1 for tiling.
    // Clamping sprites keeps filtering from blending in the opposite edge.
    const GLint wrap = kind == TextureKind::Surface ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

} // namespace sw
