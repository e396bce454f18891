// One untrusted level, loaded with the game's own components and played for 120 frames with
// nobody at the controls, so the physics, wheels, joints and game logic all meet hostile data.
// The file is named as if it sat in levels/ (run from the repository root), so a shipped
// level used as a seed finds its machine templates.
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "fuzz/FuzzChecks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

void checkPoses(const sw::SceneObject& o) {
    const sw::Vector3 p = o.transform().position();
    const sw::Quaternion q = o.transform().rotation();
    if (!p.isFinite() || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        sw::fuzz::fail("no pose turns NaN or infinite while the level plays", o.path());
    for (const auto& c : o.children())
        checkPoses(*c);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sw::Log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = "levels/fuzz.json";
    sw::LoadResult r = sw::loadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), file);
    sw::fuzz::checkResult(r, file);
    if (!r.scene) return 0;
    sw::Engine engine;
    engine.setScene(std::move(r.scene));
    for (int i = 0; i < 120; ++i) {
        engine.frame(1 / 60.0f);
        if (engine.quitRequested()) break;
    }
    for (const auto& o : engine.scene().roots())
        checkPoses(*o);
    return 0;
}
