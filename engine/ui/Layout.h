#pragma once
// Canvas layout checks shared by every level and menu: where each panel shows, and which
// panels cover each other.
#include "engine/ui/Canvas.h"

#include <utility>
#include <vector>

namespace sw {

class SceneObject;

/// The area one panel (a direct child of a Canvas object) covers with its showing widgets.
struct PanelArea {
    const SceneObject* panel = nullptr;
    UiRect rect; ///< canvas units, the union of its showing widgets' rectangles
};

namespace layout {

/// Each direct child of `canvas` that shows something (an enabled widget on an object active
/// in the hierarchy, in its subtree) with the union of those widgets' rectangles under `s`,
/// in child order, into `out` (cleared first).
void panelAreas(const SceneObject& canvas, const CanvasScaler& s, std::vector<PanelArea>& out);
/// Pairs of panels that partly cover each other: their areas overlap by more than `slack`
/// canvas units both ways and neither holds the other whole (a frame with its icon inside,
/// a badge on a button, is one design, not a clash).
std::vector<std::pair<const SceneObject*, const SceneObject*>> clashes(const std::vector<PanelArea>& areas,
                                                                       float slack = 0.5f);

} // namespace layout
} // namespace sw
