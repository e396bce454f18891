#pragma once
// A crane's rated capacity by working radius and boom length, as level designers set it.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace sw {

/// The load chart: `capacity` holds one row per boom length (in `boomLengths` order), each
/// row one value per radius (in `radii` order), kilograms. Radii and boom lengths rise
/// strictly; capacity never rises with radius, nor with boom length where the shorter boom
/// rates that radius at all (0: out of its reach); validate warns otherwise and such a chart
/// rates nothing. Between chart points capacity is interpolated
/// bilinearly; below the first radius it is the first column's, past the last radius it is
/// 0 (not rated); boom lengths outside the chart take the nearest row.
class LoadChart : public Component {
    SW_COMPONENT(LoadChart)
  public:
    /// Working radii, metres, strictly rising.
    std::vector<float> radii;
    /// Boom lengths, metres, strictly rising.
    std::vector<float> boomLengths;
    /// Rated capacity, kilograms: boomLengths.size() rows of radii.size() values.
    std::vector<float> capacity;

    /// Kilograms at `radius` and `boomLength` (metres); 0 for a chart that is not sound.
    float capacityAt(float radius, float boomLength) const;
    /// Why the chart cannot rate loads, one text per problem (empty when it is sound).
    void problems(std::vector<std::string>& out) const;
    /// True when problems() finds none.
    bool sound() const;

    /// Logs the chart's problems once, as play starts.
    void onFirstFrame() override;

  private:
    bool scan(std::vector<std::string>* out) const;
    /// sound(), checked again only once the chart differs from the one last checked.
    bool soundNow() const;

    // The chart as last checked and the verdict: rating a load every frame re-checks the
    // chart only after something changed it.
    mutable std::vector<float> checkedRadii_, checkedLengths_, checkedCapacity_;
    mutable bool checked_ = false, checkedSound_ = false;
};

} // namespace sw
