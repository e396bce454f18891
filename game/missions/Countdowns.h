#pragma once
// The mission countdown of timed forklift play, and the plain lose-time countdown that shows a
// finish menu when the level's time is up.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <cstddef>
#include <string_view>

namespace sw {

class GameManager;
class Text;

/// "n2": thousands separated by ',' and exactly two decimals after '.' (1234.5 → "1,234.50").
/// Writes into `buf` and returns the text; no heap.
std::string_view formatN2(float value, char* buf, std::size_t size);

/// Counts down while a cargo is carried (timed play only); game over at 0.
class TimerScript : public Component {
    SW_COMPONENT(TimerScript)
  public:
    /// The current level's countdown, set even when timed play is off.
    static inline Ref<TimerScript> Instance;

    /// Time left, seconds.
    float TimerValue = 0;
    /// Shows TimerValue.
    Ref<Text> txtTimer;
    /// The countdown runs.
    bool TimedMode = false;
    /// Receives GameOver at 0.
    Ref<GameManager> _gamemanager;

    /// One countdown step.
    void Timer();

    /// Publishes Instance; outside timed play hides its own object for the level.
    void onCreate() override;
    void onFrame() override;
};

/// Whole seconds down from timeLeft; at 0 the finish menu shows and the controls hide.
class timer : public Component {
    SW_COMPONENT(timer)
  public:
    /// Seconds left; goes on below zero.
    int timeLeft = 60;
    Ref<Text> countdown;
    Ref<SceneObject> finishmenu;
    Ref<SceneObject> kontroller;

    /// Every second of scaled time, one second less; never ends.
    static Routine LoseTime(timer& self);

    /// Starts LoseTime, time runs.
    void onFirstFrame() override;
    void onFrame() override;
};

} // namespace sw
