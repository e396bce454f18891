#pragma once
#include "engine/core/Result.h"
#include "engine/scene/Value.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace sw {

class Scene;

/// A value as JSON: numbers, booleans and strings as themselves, vectors [x, y, z], colours
/// "#RRGGBBAA" (or [r, g, b, a] when the hex text cannot hold them exactly), objects by path
/// (null when unset), lists as arrays. Float fields report their shortest decimal form.
nlohmann::json valueToJson(const Value& v);

/// Every object of the scene in scene order (depth first): path, active flags, local and
/// world pose, and each component's type, enabled flag and described fields.
nlohmann::json snapshotScene(Scene& scene);

/// Writes `text` to a temp file in the same folder, flushes it to disk and renames it over
/// `path`, so readers never see a half-written file and the old one survives a failure.
Status writeFileAtomically(const std::string& path, std::string_view text);

} // namespace sw
