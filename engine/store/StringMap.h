#pragma once
// Private to engine/store: maps keyed by std::string that look up by std::string_view, so a
// read never builds a temporary string (the game reads some keys every frame).
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sw::store {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class T> using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

} // namespace sw::store
