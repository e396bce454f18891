/*
 * Measures what each panel covers, then finds panels that collide. panelAreas runs the recursive
 * gather over each direct child of the canvas, and clashes compares the resulting rectangles pair
 * by pair. The results hold plain pointers to scene objects, so they must not outlive those
 * objects.
 */
#include "engine/ui/Layout.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Widget.h"

#include <algorithm>

namespace sw::layout {

namespace {

void gather(const SceneObject& o, const CanvasScaler& s, bool& any, UiRect& box) {
    // An inactive object ends the walk for its whole subtree.
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        // This check is what makes the static_cast below valid.
        if (!c->isKind(Widget::listKind())) continue;
        const auto* w = static_cast<const Widget*>(c.get());
        if (!w->shown()) continue;
        const UiRect r = w->canvasRect(s);
        if (r.w <= 0 || r.h <= 0) continue;
        // The first rectangle replaces the box; merging it with the default one would stretch the
        // union to the origin.
        if (!any) {
            box = r;
            any = true;
            continue;
        }
        const float x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
        const float x1 = std::max(box.x + box.w, r.x + r.w), y1 = std::max(box.y + box.h, r.y + r.h);
        box = {x0, y0, x1 - x0, y1 - y0};
    }
    for (const auto& child : o.children())
        gather(*child, s, any, box);
}

bool holds(const UiRect& a, const UiRect& b, float slack) {
    return b.x >= a.x - slack && b.y >= a.y - slack && b.x + b.w <= a.x + a.w + slack && b.y + b.h <= a.y + a.h + slack;
}

} // namespace

void panelAreas(const SceneObject& canvas, const CanvasScaler& s, std::vector<PanelArea>& out) {
    out.clear();
    for (const auto& child : canvas.children()) {
        bool any = false;
        UiRect box;
        gather(*child, s, any, box);
        if (any) out.push_back({child.get(), box});
    }
}

std::vector<std::pair<const SceneObject*, const SceneObject*>> clashes(const std::vector<PanelArea>& areas,
                                                                       float slack) {
    // Starting j after i reports a pair once, in the order of the input, and never pairs a panel
    // with itself.
    std::vector<std::pair<const SceneObject*, const SceneObject*>> found;
    for (std::size_t i = 0; i < areas.size(); ++i)
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const UiRect& a = areas[i].rect;
            const UiRect& b = areas[j].rect;
            // Overlap along x: spans 0 to 100 and 90 to 150 give 100 − 90 = 10. Spans that are
            // apart give a negative number.
            const float dx = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
            const float dy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
            if (dx <= slack || dy <= slack) continue;
            if (holds(a, b, slack) || holds(b, a, slack)) continue;
            found.emplace_back(areas[i].panel, areas[j].panel);
        }
    return found;
}

} // namespace sw::layout
