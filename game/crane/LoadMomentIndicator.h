#pragma once
// The crane's load-moment indicator: what the crane really does, read from its pose and the
// hook's joint every frame, against the rated capacity of its load chart.
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/carrier/ComponentCache.h"

#include <array>
#include <cstdint>
#include <string>

namespace sw {

class AudioSource;
class GenericJoint;
class Image;
class LoadChart;
class Text;

/// Reads the slewing part's, the boom's and the hook's world poses and the hook joint's force
/// after every frame update and shows them with the percentage of the chart's capacity:
/// green below `amberPercent`, amber from it, red from `redPercent`, with `alarm` sounding
/// (faster in red). Unlike the operator panel's step counters these are measured.
class LoadMomentIndicator : public Component {
    SW_COMPONENT(LoadMomentIndicator)
  public:
    /// Rated capacity by radius and boom length.
    Ref<LoadChart> chart;
    /// The slewing superstructure: slew angle from its local yaw, the slew axis through it.
    Ref<SceneObject> superstructure;
    /// The boom's luffing pivot.
    Ref<SceneObject> boomPivot;
    /// The boom's head: boom length is the pivot-to-tip distance, boom angle that line's
    /// angle above the horizontal, working radius the tip's horizontal distance from the slew
    /// axis.
    Ref<SceneObject> boomTip;
    /// The hook block: its height, and its joint's force for the suspended mass.
    Ref<SceneObject> hook;
    /// The superstructure's local yaw at rest, degrees: slew angle 0.
    float slewZero = 0;
    /// The ground's height in the world, metres (hook height is measured from it).
    float groundHeight = 0;
    /// The readout lines.
    Ref<Text> readout;
    /// The capacity bar: filled by the percentage, coloured green, amber or red.
    Ref<Image> bar;
    /// Loops while amber or red; its pitch rises in red.
    Ref<AudioSource> alarm;
    /// Percent of capacity where amber and red begin.
    float amberPercent = 90;
    float redPercent = 100;
    /// Seconds over which the measured mass settles (the hook's swing shakes the force).
    float massSmoothing = 0.3f;
    /// Metres of slack in the hoist rope that still read as taut (the hook catching up with
    /// the paying-out cable); beyond it the readout says SLACK ROPE.
    float slackTolerance = 0.1f;

    /// Degrees in (−180, 180], the superstructure's local yaw from its rest (`slewZero`).
    float slewAngle() const { return slewAngle_; }
    /// Degrees above the horizontal.
    float boomAngle() const { return boomAngle_; }
    float boomLength() const { return boomLength_; }
    float radius() const { return radius_; }
    float hookHeight() const { return hookHeight_; }
    /// Kilograms the hook joint carries (hook block and load), smoothed.
    float suspendedMass() const { return suspendedMass_; }
    /// Kilograms of load: the suspended mass less the hook block's own.
    float loadMass() const { return loadMass_; }
    float capacity() const { return capacity_; }
    /// Suspended mass as a percentage of capacity (999 when the chart rates nothing here
    /// and something hangs).
    float percent() const { return percent_; }
    /// 0 green, 1 amber, 2 red.
    int level() const { return level_; }
    /// Metres of hoist rope lying slack (the hook resting on the ground or a load).
    float slack() const { return slack_; }
    /// The slack is past `slackTolerance`: the readout says so instead of the load.
    bool slackRope() const { return slackRope_; }

    void onLateFrame() override;

  private:
    void show();
    void showReadout(Text& t);

    // What the readout's text is made of, rounded as it is printed: the same key prints the
    // same text, so the line is formatted again only when a shown digit changes.
    using ReadoutKey = std::array<std::uint64_t, 8>;
    ComponentCache<GenericJoint> hookJoint_;
    ReadoutKey shownKey_{};
    bool shownSlack_ = false;
    std::string shownText_; // what this indicator last wrote, to notice a text put there by others

    float slewAngle_ = 0, boomAngle_ = 0, boomLength_ = 0, radius_ = 0, hookHeight_ = 0;
    float suspendedMass_ = 0, loadMass_ = 0, capacity_ = 0, percent_ = 0, slack_ = 0;
    int level_ = 0;
    bool slackRope_ = false;
};

} // namespace sw
