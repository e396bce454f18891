#pragma once
// The forklift delivery round: one cargo at a time on a random spawn point, a pickup trigger
// that shows the finish marker, the marker's delivery zone and colour, and the guidance arrow.
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <vector>

namespace sw {

class Renderer;

/// Places cargo copies and the finish marker on the level's spawn points.
class SpawnCargoRandom : public Component {
    SW_COMPONENT(SpawnCargoRandom)
  public:
    /// The current level's spawner (null once that level is gone).
    static inline Ref<SpawnCargoRandom> Instance;

    /// Candidate places: a cargo takes a point's position and rotation, the marker its position.
    std::vector<Ref<SceneObject>> spawnPoints;
    /// Cargo templates ("@Pallet"); each spawn places a copy of one of them.
    std::vector<Ref<SceneObject>> cargoPrefabs;
    /// The level's finish marker: moved, shown and hidden, never copied.
    Ref<SceneObject> finishPrefabs;

    /// A new cargo copy on a random point, avoiding the marker's last point once.
    void spawnCargo();
    /// Shows the finish marker on a random point, avoiding the cargo's point once.
    void spawnFinish();
    /// Spawn point of the current cargo and of the marker's last place.
    int cargoPoint() const { return spawnPointIndexC; }
    int finishPoint() const { return spawnPointIndexF; }

    /// Publishes Instance, starts a fresh round (no pickup yet), places the first cargo and
    /// hides the marker.
    void onCreate() override;

  private:
    /// An index into spawnPoints, drawn again once when it lands on `avoid`.
    int drawPoint(int avoid) const;
    /// False (logged) when there is nothing to spawn on.
    bool hasPoints(const char* what) const;

    int spawnPointIndexC = 0;
    int spawnPointIndexF = 0;
};

/// The pickup trigger beside a cargo: notices the fork platform.
class StartTimerDown : public Component {
    SW_COMPONENT(StartTimerDown)
  public:
    /// Fork-platform entries since the last delivery (shared by every pickup trigger).
    static inline int count = 0;

    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

/// The delivery zone, a child of the finish marker.
class cargoFinish : public Component {
    SW_COMPONENT(cargoFinish)
  public:
    /// Seconds added to the countdown per delivery in timed play.
    int timeBonus = 30;
    /// Settling delay, seconds; counts down while a delivery is pending.
    float timeDown = 2;

    /// Completes a delivery: hides the marker, counts the cargo, adds the bonus, places the next.
    void CargoHere();

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

  private:
    float timeDownConst = 0;
    bool isCargo = false;
    bool isForklift = false;
};

/// Colours the finish marker green while a cargo is inside it.
class targetChangeColor : public Component {
    SW_COMPONENT(targetChangeColor)
  public:
    static inline Ref<targetChangeColor> Instance;

    /// The marker's renderers.
    std::vector<Ref<Renderer>> _rend;

    /// Back to the colour with no cargo inside.
    void ChangeColor();

    void onCreate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

  private:
    void paint(const Color& c);

    Color baseColor{0, 0, 1, 1};
    Color finishColor{0, 1, 0, 1};
};

/// The guidance arrow: points at the cargo, or at the finish marker while carrying.
class arrowDirection : public Component {
    SW_COMPONENT(arrowDirection)
  public:
    static inline Ref<arrowDirection> Instance;

    /// true: points at the finish marker; false: at the cargo.
    bool isFinish = false;
    /// What the arrow points at now.
    Ref<SceneObject> target;

    void onCreate() override;
    void onFrame() override;
};

/// True when the menu's game mode is timed play.
bool timedMode();

} // namespace sw
