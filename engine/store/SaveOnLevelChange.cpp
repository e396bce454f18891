#include "engine/scene/SceneManager.h"
#include "engine/store/Prefs.h"

namespace sw {
namespace {
// The menus change settings without ever saving them: every level change puts them on disk,
// so a crash later in the level loses nothing chosen before it.
const bool kSavesOnLevelChange = [] {
    SceneManager::addLevelChangeHook([] { (void)Prefs::save(); });
    return true;
}();
} // namespace
} // namespace sw
