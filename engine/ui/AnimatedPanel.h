#pragma once
#include "engine/ui/Widget.h"

#include <string>
#include <string_view>
#include <vector>

namespace sw {

/// A panel driven by named boolean parameters (`parameters`, all false at the start). Each
/// parameter has an open/close animation: its progress runs from 0 to 1 over `duration`
/// seconds of unscaled time while the parameter is true (menus animate while the game is
/// paused) and back to 0 while it is false. The optional object `targets[i]` belongs to
/// parameter i: it is activated when the parameter turns true and deactivated when its
/// close animation ends; it is left alone until its parameter first changes. While the
/// panel is inactive or disabled, changes take effect at once. An unknown parameter name
/// changes nothing and is logged once per name.
class AnimatedPanel : public Widget {
    SW_COMPONENT(AnimatedPanel)
  public:
    /// Sets a declared parameter, starting its open or close animation.
    void setBool(std::string_view name, bool value);
    /// False for unknown names.
    bool getBool(std::string_view name) const;
    /// 0 (closed) to 1 (open); 0 for unknown names.
    float progress(std::string_view name) const;
    /// True when `parameters` declares `name` (exact, case-sensitive).
    bool hasParameter(std::string_view name) const { return indexOf(name) >= 0; }
    /// Animation length, seconds (0: instant).
    float duration() const { return duration_; }

    void onCreate() override { fitState(); }
    void onFrame() override;
    void onDisable() override;

  private:
    // Handler forms: a handler takes one argument, so the value is in the name.
    void setTrue(const std::string& name) { setBool(name, true); }
    void setFalse(const std::string& name) { setBool(name, false); }

    int indexOf(std::string_view name) const;
    /// Sizes the state lists to the declared parameters (level data or `set` may change them).
    void fitState();
    /// Moves parameter i's progress by `step` toward its value; deactivates its target at 0.
    void advance(std::size_t i, float step);
    bool animating() const;

    std::vector<std::string> parameters_;
    std::vector<Ref<SceneObject>> targets_;
    float duration_ = 0.25f;
    std::vector<int> values_;
    std::vector<float> progress_;
    std::vector<std::string> warned_;
};

} // namespace sw
