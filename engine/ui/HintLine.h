#pragma once
// One line of guidance on screen: why the last action was refused and what to do next.
#include "engine/scene/Component.h"

#include <string_view>

namespace sw {

class Text;

/// Shows a hint in the `Text` on its own object for `seconds` of real time, then hides it
/// (disables the Text, and an `Image` backdrop on the same object); a new hint replaces the
/// one showing. Anything may post a hint
/// (game components, the `show` handler from UI events); it changes nothing else.
class HintLine : public Component {
    SW_COMPONENT(HintLine)
  public:
    /// How long a hint from show() stays, unscaled seconds (it also counts while the game is
    /// paused).
    float seconds = 4;

    /// Shows `text` now for `seconds`; empty text hides the line. Allocation-free once the
    /// Text's storage has held a hint as long.
    void show(std::string_view text);
    /// As show, for `forSeconds`, or until the next hint when that is not above 0.
    void showFor(std::string_view text, float forSeconds);
    /// The hint showing ("" when none).
    std::string_view showing() const;

    /// Starts hidden.
    void onFirstFrame() override;
    /// Counts the hint's time down.
    void onFrame() override;

  private:
    void showHandler(const std::string& text) { show(text); }
    Text* line() const;

    float remaining_ = 0;
};

} // namespace sw
