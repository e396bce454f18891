#pragma once
// Trigger zones that count loads set down in them and finish the level at a goal. Every zone of
// a level adds to one running count kept under "sayi", so the zones add up.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>

namespace sw {

/// The shared count: "sayi" goes back to 0 the first time a counter of a newly loaded level
/// asks, and never again in that level, so a zone switched on later keeps what was counted.
void resetCountOncePerLevel(const SceneObject& counter);
/// One counted entry: the stored count + 1, stored and saved at once, logged. Returns it.
int countOneLoad();

/// A zone that counts five tags; some entries also remove the entering load.
class kargosistem : public Component {
    SW_COMPONENT(kargosistem)
  public:
    /// Goal: counted entries that finish the level.
    int kargosayisi = 0;
    /// Shown at the goal.
    Ref<SceneObject> finish;
    /// Shown at the goal reached by a "gorevli" entry.
    Ref<SceneObject> gorev;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

  private:
    int sayi = 0;
};

/// A one-shot zone for "Cargo" (and a repeating one for "kargo2"); the goal also hides the
/// vehicle and crane controls.
class kargosistem1 : public Component {
    SW_COMPONENT(kargosistem1)
  public:
    int kargosayisi = 0;
    Ref<SceneObject> finish;
    Ref<SceneObject> arackontrol;
    Ref<SceneObject> vinckontrol;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

  private:
    int sayi = 0;
    /// Its trigger is being removed: later entries in the same step count no more.
    bool spent_ = false;
};

/// A diagnostic heartbeat: logs "Timer is done" every waitTime seconds.
class counters : public Component {
    SW_COMPONENT(counters)
  public:
    float waitTime = 1;

    void onFrame() override;

  private:
    float timer = 0;
};

} // namespace sw
