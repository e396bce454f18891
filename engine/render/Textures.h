#pragma once
#include <map>
#include <string>
#include <string_view>

namespace sw {

/// Which folder a texture name resolves in: surface textures of materials, or UI sprites.
enum class TextureKind { Surface, Sprite };

/// A texture the GPU holds: its GL name (0: none) and its size in pixels.
struct TextureInfo {
    unsigned id = 0;
    int width = 0;
    int height = 0;
};

/// PNG images by asset name, each decoded (stb_image) and uploaded with mipmaps once per GL
/// context. A name is relative to its kind's folder, with or without ".png" ("asphalt" finds
/// asphalt.png). A missing, unreadable or unsafe name is logged once and gives id 0 after.
/// Main thread only; its context must be current on every call. Textures live as long as
/// the context: the cache makes no GL call when it goes.
class TextureCache {
  public:
    /// The folder `kind` names resolve in (defaults "assets/textures" and "assets/ui",
    /// relative to the working directory). Every cache forgets what it loaded on its next find.
    static void setDirectory(TextureKind kind, std::string dir);
    /// The folder `kind` names resolve in now.
    static const std::string& directory(TextureKind kind);

    /// The texture called `name` ("" gives id 0 without a log line). Surface textures repeat
    /// past the edges, sprites clamp. Steady calls for known names allocate nothing.
    TextureInfo find(TextureKind kind, std::string_view name);

  private:
    TextureInfo load(TextureKind kind, std::string_view name);
    std::map<std::string, TextureInfo, std::less<>> entries_[2];
    unsigned revision_ = 0;
};

} // namespace sw
