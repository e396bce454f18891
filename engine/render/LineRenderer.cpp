/*
 * Stores a polyline's points and widths and turns away values that cannot be drawn. Callers either
 * size the line with setPositionCount and fill it through setPosition, or replace it whole with
 * setPositions. Point mistakes are logged through warnOnce, once per kind of mistake, while a
 * refused width is logged on each call.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sw {

void LineRenderer::describe(TypeBuilder<LineRenderer>& t) {
    t.field("points", &LineRenderer::points_)
        .field("width", &LineRenderer::width_)
        .field("widthMultiplier", &LineRenderer::widthMultiplier_)
        .field("useWorldSpace", &LineRenderer::useWorldSpace_);
    describeMaterial(t);
}
SW_REGISTER_COMPONENT(LineRenderer)

void LineRenderer::warnOnce(bool& flag, const std::string& message) {
    // Line code runs every frame: one line in the log, not one per frame.
    if (flag) return;
    // Nothing resets the flag, so later mistakes of the same kind on this line stay silent;
    // setPositionCount and setPositions share warnedCount_.
    flag = true;
    Log::error("LineRenderer " + object().path() + ": " + message);
}

void LineRenderer::setPositionCount(int count) {
    if (count < 0) count = 0;
    if (count > kMaxPoints) {
        warnOnce(warnedCount_, std::to_string(count) + " points cut to " + std::to_string(kMaxPoints));
        count = kMaxPoints;
    }
    // Points already stored survive a resize: going from 2 to 5 keeps the first two and adds three
    // at the origin.
    points_.resize(static_cast<std::size_t>(count));
}

void LineRenderer::setPosition(int index, const Vector3& point) {
    if (index < 0 || index >= positionCount()) {
        warnOnce(warnedIndex_, "setPosition(" + std::to_string(index) + ") outside the " +
                                   std::to_string(positionCount()) + " points; set positionCount first");
        return;
    }
    if (!point.isFinite()) {
        warnOnce(warnedValue_, "non-finite point refused");
        return;
    }
    points_[static_cast<std::size_t>(index)] = point;
}

Vector3 LineRenderer::position(int index) const {
    return index >= 0 && index < positionCount() ? points_[static_cast<std::size_t>(index)] : Vector3{};
}

void LineRenderer::setPositions(std::span<const Vector3> points) {
    if (points.size() > static_cast<std::size_t>(kMaxPoints)) {
        warnOnce(warnedCount_, std::to_string(points.size()) + " points cut to " + std::to_string(kMaxPoints));
        points = points.first(static_cast<std::size_t>(kMaxPoints));
    }
    // The whole span is checked before points_ is touched, so one bad point leaves the previous
    // line intact instead of half replaced. Points beyond the cut are not checked.
    for (const Vector3& p : points)
        if (!p.isFinite()) {
            warnOnce(warnedValue_, "non-finite point refused");
            return;
        }
    points_.assign(points.begin(), points.end());
}

// Only capacity changes here: positionCount stays the same, and a negative count reserves nothing.
void LineRenderer::reservePoints(int count) {
    points_.reserve(static_cast<std::size_t>(std::clamp(count, 0, kMaxPoints)));
}

// An out-of-range index reads as the origin, which in local mode comes out as the object's own
// position.
Vector3 LineRenderer::worldPosition(int index) const {
    const Vector3 p = position(index);
    return useWorldSpace_ ? p : transform().transformPoint(p);
}

void LineRenderer::setWidth(float width) {
    if (!std::isfinite(width) || width < 0) {
        Log::error("LineRenderer " + object().path() + ": width " + std::to_string(width) + " refused");
        return;
    }
    width_ = width;
}

void LineRenderer::setWidthMultiplier(float m) {
    if (!std::isfinite(m) || m < 0) {
        Log::error("LineRenderer " + object().path() + ": width multiplier " + std::to_string(m) + " refused");
        return;
    }
    widthMultiplier_ = m;
}

int LineRenderer::listKind() {
    static const int kind = Scene::newListKind();
    return kind;
}

} // namespace sw
