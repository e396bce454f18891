#include "engine/core/AssetName.h"

namespace sw {

bool isSafeAssetName(std::string_view name) {
    if (name.empty() || name.size() > kMaxAssetNameLength) return false;
    bool segmentStart = true;
    for (char c : name) {
        if (c == '/') {
            if (segmentStart) return false; // leading slash or empty segment
            segmentStart = true;
            continue;
        }
        // A leading dot covers ".", ".." and hidden files alike.
        if (segmentStart && c == '.') return false;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
        segmentStart = false;
    }
    return !segmentStart; // no trailing slash
}

} // namespace sw
