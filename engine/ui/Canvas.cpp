/*
 * Holds one mapping shared by the whole program: setWindowSize replaces it and scaler() hands out
 * a reference to it, so readers see later resizes.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace sw {

namespace {
CanvasScaler g_scaler;
} // namespace

CanvasScaler CanvasScaler::forWindow(float w, float h) {
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return {};
    CanvasScaler s;
    // The smaller ratio keeps the whole reference visible: 1920×1200 gives min(1.5, 1.67) = 1.5,
    // hence a canvas of 1280×800 units.
    s.scale = std::min(w / Canvas::kWidth, h / Canvas::kHeight);
    s.width = w / s.scale;
    s.height = h / s.scale;
    return s;
}

void Canvas::setWindowSize(float w, float h) {
    g_scaler = CanvasScaler::forWindow(w, h);
}
const CanvasScaler& Canvas::scaler() {
    return g_scaler;
}

int Canvas::listKind() {
    static const int kind = Scene::newListKind();
    return kind;
}

void Canvas::describe(TypeBuilder<Canvas>&) {}
SW_REGISTER_COMPONENT(Canvas)

} // namespace sw
