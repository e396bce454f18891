#pragma once
// The forklift's lifting gear (fork carriage and two-stage mast between height markers), a
// platform that shuttles between two points, and the fork placement guide.
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <string>

namespace sw {

class Slider;

/// Raises and lowers the fork carriage from the lift lever or Page Up / Page Down; above the
/// mast marker the inner mast rides along.
class ForkController : public Component {
    SW_COMPONENT(ForkController)
  public:
    /// The fork carriage; moves along its own up axis.
    Ref<SceneObject> fork;
    /// The inner mast; moves with the carriage while mastMoveTrue is set.
    Ref<SceneObject> mast;
    /// Lower limit marker: its local y is the lowest local y of carriage and mast.
    Ref<SceneObject> pos1;
    /// Upper limit marker of the carriage (local y).
    Ref<SceneObject> pos2;
    /// Mast marker: local y is the mast's top, local z the mast's z, world y the height above
    /// which the mast follows the carriage.
    Ref<SceneObject> mastPos;
    /// The lift lever, −1 to 1.
    Ref<Slider> _forkSlide;
    /// Lift speed, units per second.
    float speedTranslate = 0;

    /// One lift step: up, down, or both (they cancel).
    void moveFork(bool up, bool down);

    void onPhysicsStep() override;

  private:
    bool mastMoveTrue = false;
};

/// A platform body shuttling in straight legs between two points, waiting at each end.
class MovingPlatform : public Component {
    SW_COMPONENT(MovingPlatform)
  public:
    /// Placement guide only.
    std::string platformMesh;
    /// The moving body (has a RigidBody).
    Ref<SceneObject> platform;
    Ref<SceneObject> startPos;
    Ref<SceneObject> endPos;
    /// Travel speed, units per second.
    float platformSpeed = 0;
    /// Wait at each end, seconds; counts down while waiting.
    float timerDown = 0;
    /// Travelling.
    bool isMoved = false;

    /// Starts a leg toward `destination`.
    void setDestination(SceneObject* destination);

    void onCreate() override;
    void onPhysicsStep() override;
    /// In the debug view (F3): the platform's outline at both ends, green at startPos, red at endPos.
    void onLateFrame() override;

  private:
    float timerDownConst = 0;
    Vector3 direction;
    Ref<SceneObject> destination;
};

/// Placement guide of a fork platform between two markers: drawn in the debug view (F3)
/// only; it changes nothing in play.
class HelpedFork : public Component {
    SW_COMPONENT(HelpedFork)
  public:
    /// The outline drawn at each marker.
    std::string platformMesh;
    /// Its world scale sizes the outline.
    Ref<SceneObject> fork;
    Ref<SceneObject> mast;
    /// Green outline here.
    Ref<SceneObject> startPos;
    /// Red outline here.
    Ref<SceneObject> endPos;

    void onLateFrame() override;
};

/// The guide both components draw: `mesh` scaled like `sized`, green at `start`, red at `end`.
void drawPlacementGuide(const std::string& mesh, const SceneObject* sized, const SceneObject* start,
                        const SceneObject* end);

} // namespace sw
