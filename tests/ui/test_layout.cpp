// The canvas layout check, and the crane yard's panels at four window sizes in each of its
// states: no two panels partly cover each other and every panel stays on screen.
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace sw;

namespace {

TEST(Layout, PartlyCoveringPanelsClashButAFrameWithItsIconDoesNot) {
    Engine engine;
    Scene& s = engine.scene();
    SceneObject* canvas = s.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto panel = [&](const char* name, UiRect r) {
        SceneObject* o = s.createObject(name, canvas);
        o->addComponent<Image>()->setRect(r);
        return o;
    };
    SceneObject* left = panel("Left", {0, 0, 100, 100});
    SceneObject* right = panel("Right", {90, 50, 100, 100});
    panel("Frame", {300, 0, 60, 60});
    panel("Icon", {306, 6, 48, 48});
    panel("Touching", {190, 50, 50, 50});
    SceneObject* hidden = panel("Hidden", {10, 10, 50, 50});
    hidden->setActive(false);

    // A label shown with an icon that is off shows nothing and covers nothing.
    SceneObject* icon = panel("Icon2", {500, 0, 40, 40});
    icon->getComponent<Image>()->setEnabled(false);
    SceneObject* label = panel("Label", {480, 20, 80, 20});
    label->getComponent<Image>()->showWith = icon;

    std::vector<PanelArea> areas;
    layout::panelAreas(*canvas, CanvasScaler::forWindow(1280, 720), areas);
    EXPECT_EQ(areas.size(), 5u);
    EXPECT_FALSE(label->getComponent<Image>()->shown());
    icon->getComponent<Image>()->setEnabled(true);
    EXPECT_TRUE(label->getComponent<Image>()->shown());
    const auto found = layout::clashes(areas);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, left);
    EXPECT_EQ(found[0].second, right);
}

std::string describe(const std::vector<std::pair<const SceneObject*, const SceneObject*>>& pairs) {
    std::string out;
    for (const auto& [a, b] : pairs)
        out += a->name() + " × " + b->name() + "; ";
    return out;
}

TEST(Layout, CraneYardPanelsNeverClashAndStayOnScreenAtFourWindowSizes) {
    Input::reset();
    Engine engine;
    LoadResult r = loadSceneFile("levels/crane_yard.json");
    ASSERT_TRUE(r.ok());
    engine.setScene(std::move(r.scene));
    // The yard's own canvas and the ones its placed templates bring (the pause button).
    std::vector<const SceneObject*> canvases;
    auto findCanvases = [&](auto&& self, const SceneObject& o) -> void {
        if (o.getComponent<Canvas>()) canvases.push_back(&o);
        for (const auto& c : o.children())
            self(self, *c);
    };
    for (const auto& root : engine.scene().roots())
        findCanvases(findCanvases, *root);
    ASSERT_GE(canvases.size(), 2u);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(1 / 60.0f);
    };
    auto tap = [&](Key k, int after) {
        Input::tapKey(k);
        frames(after);
    };
    // Each state is reached from the one before; the key list (F1) and a hint show in the first.
    struct State {
        const char* name;
        std::vector<std::pair<Key, int>> taps; // key, frames after it
    };
    const State states[] = {
        {"at the start, a hint and the key list showing", {{Key::M, 2}, {Key::F1, 2}}},
        {"crane running, crane mode, hook released", {{Key::F1, 2}, {Key::G, 60}, {Key::M, 2}, {Key::K, 30}}},
        {"truck running", {{Key::K, 30}, {Key::M, 2}, {Key::G, 60}, {Key::Y, 60}}},
    };
    const std::pair<float, float> sizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}};
    std::vector<PanelArea> areas;
    frames(5);
    for (const State& state : states) {
        for (const auto& [key, after] : state.taps)
            tap(key, after);
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(state.name) + " at " + std::to_string(int(w)) + "×" + std::to_string(int(h)));
            const CanvasScaler s = CanvasScaler::forWindow(w, h);
            areas.clear();
            for (const SceneObject* canvas : canvases) {
                std::vector<PanelArea> more;
                layout::panelAreas(*canvas, s, more);
                areas.insert(areas.end(), more.begin(), more.end());
            }
            EXPECT_GT(areas.size(), 10u);
            EXPECT_TRUE(layout::clashes(areas).empty()) << describe(layout::clashes(areas));
            for (const PanelArea& a : areas) {
                EXPECT_GE(a.rect.x, -0.5f) << a.panel->name();
                EXPECT_GE(a.rect.y, -0.5f) << a.panel->name();
                EXPECT_LE(a.rect.x + a.rect.w, s.width + 0.5f) << a.panel->name();
                EXPECT_LE(a.rect.y + a.rect.h, s.height + 0.5f) << a.panel->name();
            }
        }
    }
    Input::reset();
}

} // namespace
