#pragma once
// The screens before play: the city's loading screen, and the countdown before the level
// select's buttons. Both ask the advert component on their own object for an interstitial.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <memory>
#include <string>

namespace sw {

class AsyncLoad;
class Text;

/// "Loading progress: 50%" for a progress of 0.5: progress × 100 with up to seven significant
/// digits and no trailing zeros, whatever the machine's locale.
std::string loadingProgressText(float progress);
/// The same into `out`, reusing its storage (no heap allocation once it has held one).
void writeLoadingProgress(float progress, std::string& out);

/// The loading screen of "sehir": loads it in the background, shows the progress, then a
/// continue button (or Space) once it is ready; asks for an advert three seconds in.
class LOADS : public Component {
    SW_COMPONENT(LOADS)
  public:
    /// The scene this screen loads.
    static constexpr std::string_view kScene = "sehir";

    /// Progress and prompt text.
    Ref<Text> m_Text;
    /// The continue button, inactive until the level is ready.
    Ref<SceneObject> buton1;
    /// Calls loadbir before the first frame, so the screen starts loading as it opens.
    bool loadOnStart = false;

    /// Starts the background load (one at a time: a second call while one is pending keeps
    /// it) and the advert delay (every call).
    void loadbir();
    /// Enters the level.
    void butonbir();

    void onFirstFrame() override {
        if (loadOnStart) loadbir();
    }
    /// Space does what the continue button does while the button shows.
    void onFrame() override;

  private:
    static Routine loadSequence(LOADS& self);
    static Routine advertDelay(LOADS& self);
    std::shared_ptr<AsyncLoad> load_;
    std::string line_; // the progress text, rewritten every frame in place
    // Mirrors of the pending load for scripts and the inspector.
    float progress_ = 0;
};

/// A three-second countdown; when it runs out it hides its label, shows `butons` and asks for
/// an advert, then does so again every 100 seconds.
class sayac : public Component {
    SW_COMPONENT(sayac)
  public:
    /// Seconds between the later expiries.
    static constexpr float kRepeatSeconds = 100;

    /// Shows the rounded time left.
    Ref<Text> text;
    /// Shown when the countdown runs out.
    Ref<SceneObject> butons;

    void onFrame() override;

  private:
    float timeLeft = 3;
};

} // namespace sw
