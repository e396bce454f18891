#pragma once
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

#include <span>
#include <vector>

namespace sw {

/// A polyline through its points, drawn with its material. Points are world positions by
/// default (what cable and sling code writes each frame); with useWorldSpace false they
/// are local to the object's transform.
class LineRenderer : public Renderer {
    SW_COMPONENT(LineRenderer)
  public:
    /// Most points one line holds; larger counts are cut to this (logged).
    static constexpr int kMaxPoints = 4096;

    /// Number of points.
    int positionCount() const { return static_cast<int>(points_.size()); }
    /// Grows with points at the origin or drops points from the end; negative means 0.
    void setPositionCount(int count);
    /// Point `index` in [0, positionCount); out of range or non-finite: ignored, logged once.
    void setPosition(int index, const Vector3& point);
    /// Point `index` as stored, or the origin when out of range.
    Vector3 position(int index) const;
    /// Replaces every point; the count becomes points.size() (cut to kMaxPoints). Refused
    /// (logged once) when a point is non-finite.
    void setPositions(std::span<const Vector3> points);
    /// Makes room for `count` points (cut to kMaxPoints) so a line that sometimes grows, such
    /// as a cable that droops when slack, does not touch the heap mid-play.
    void reservePoints(int count);
    /// The points as stored (world or local space, see useWorldSpace).
    const std::vector<Vector3>& points() const { return points_; }
    /// Point `index` in world space, whatever the line's space.
    Vector3 worldPosition(int index) const;

    /// Line width at both ends, scene units (>= 0).
    float width() const { return width_; }
    /// Negative or non-finite widths are refused with a log line.
    void setWidth(float width);
    /// Scales the width (the crane's sling cable sets 0.017); >= 0.
    float widthMultiplier() const { return widthMultiplier_; }
    void setWidthMultiplier(float m);
    /// The width drawn: width × multiplier, scene units.
    float drawnWidth() const { return width_ * widthMultiplier_; }
    /// true (default): points are world positions; false: local to the transform.
    bool useWorldSpace() const { return useWorldSpace_; }
    void setUseWorldSpace(bool on) { useWorldSpace_ = on; }

    LineRenderer() { joinKind(listKind()); }
    /// Scene list kind: drawn frames walk the enabled ones without a tree walk.
    using ListedType = LineRenderer;
    static int listKind();

  private:
    void warnOnce(bool& flag, const std::string& message);

    std::vector<Vector3> points_;
    float width_ = 0.1f;
    float widthMultiplier_ = 1;
    bool useWorldSpace_ = true;
    bool warnedIndex_ = false;
    bool warnedValue_ = false;
    bool warnedCount_ = false;
};

} // namespace sw
