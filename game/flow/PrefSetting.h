#pragma once
// A whole-number preference changed on screen: − value + steps or a < choice > row in the
// menu's and the pause overlay's settings, written to the store at once so whatever reads
// the key (the window reads the mouse settings every frame) applies it on the next frame.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace sw {

class Text;

/// Holds the setting stored under `key`, a whole number in [`min`, `max`] (either order).
/// A stored value that is not a whole number reads as `def`; one out of range is clamped (and
/// so is `def`), or with `choices` reads as `def`. `step(n)` moves it by n × `stepSize`, stopping at the ends, or with
/// `choices` (one name per value from the low end) moving round them; each change is stored at once and shown in
/// `label`: the choice's name, or the number followed by `suffix`.
class PrefSetting : public Component {
    SW_COMPONENT(PrefSetting)
  public:
    /// The preference key.
    std::string key;
    int min = 0, max = 1;
    /// The value when nothing usable is stored.
    int def = 0;
    /// How far one step moves a number.
    int stepSize = 1;
    /// Shown after a number ("%").
    std::string suffix;
    /// Names shown for min, min + 1, …; a step moves round them.
    std::vector<std::string> choices;
    /// Where the value shows (optional).
    Ref<Text> label;

    /// The value as read and constrained.
    int value() const;
    /// Moves the value by `steps` steps (see the class comment) and stores it.
    void step(int steps);
    /// Stores `v` (rounded, constrained): for a Slider's change event.
    void setValue(float v);

    void onEnable() override;

  private:
    int constrain(long long v) const;
    void store(int v);
    void show();
};

} // namespace sw
