#pragma once
// A button's way into any scene of the build list by name (a level reached through its
// loading screen, for one), without a component of its own for each.
#include "engine/scene/Component.h"

#include <string>

namespace sw {

/// UI events call load("loading"): time runs again, then that build-list scene opens.
class SceneLink : public Component {
    SW_COMPONENT(SceneLink)
  public:
    /// Opens the build-list scene of that name (an unknown name is logged and nothing loads).
    void load(const std::string& scene);
};

} // namespace sw
