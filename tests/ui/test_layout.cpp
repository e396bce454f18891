// The canvas layout check, the crane yard's panels at four window sizes in each of its
// states, the dig site's, and the settings rows of the menu and the pause overlay: no two panels partly cover
// each other and every panel stays on screen.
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

const std::pair<float, float> kWindowSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}};

// Every canvas of the scene (the level's own and those its placed templates bring, such as
// the pause button) at each window size: no two panels partly cover each other, and every
// panel stays on screen.
void expectPanelsClearAndOnScreen(const Scene& scene, const std::string& state) {
    std::vector<const SceneObject*> canvases;
    auto findCanvases = [&](auto&& self, const SceneObject& o) -> void {
        if (o.getComponent<Canvas>()) canvases.push_back(&o);
        for (const auto& c : o.children())
            self(self, *c);
    };
    for (const auto& root : scene.roots())
        findCanvases(findCanvases, *root);
    ASSERT_GE(canvases.size(), 2u);
    std::vector<PanelArea> areas;
    for (const auto& [w, h] : kWindowSizes) {
        SCOPED_TRACE(state + " at " + std::to_string(int(w)) + "×" + std::to_string(int(h)));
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

TEST(Layout, CraneYardPanelsNeverClashAndStayOnScreenAtFourWindowSizes) {
    Input::reset();
    Engine engine;
    LoadResult r = loadSceneFile("levels/crane_yard.json");
    ASSERT_TRUE(r.ok());
    engine.setScene(std::move(r.scene));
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
    frames(5);
    for (const State& state : states) {
        for (const auto& [key, after] : state.taps)
            tap(key, after);
        expectPanelsClearAndOnScreen(engine.scene(), state.name);
    }
    Input::reset();
}

// The dig site's button groups (rear arm, legs, front loader), its goal line and the key list
// (F1) keep clear of each other and of the pause button.
TEST(Layout, DigSitePanelsNeverClashAndStayOnScreenAtFourWindowSizes) {
    Input::reset();
    Engine engine;
    LoadResult r = loadSceneFile("levels/dig_site.json");
    ASSERT_TRUE(r.ok());
    engine.setScene(std::move(r.scene));
    for (int i = 0; i < 5; ++i)
        engine.frame(1 / 60.0f);
    SceneObject* help = engine.scene().find("Canvas/Help");
    ASSERT_NE(help, nullptr);
    for (const bool helpShown : {false, true}) {
        help->setActive(helpShown);
        engine.frame(1 / 60.0f);
        expectPanelsClearAndOnScreen(engine.scene(), helpShown ? "key list showing" : "key list hidden");
    }
    Input::reset();
}

// The settings rows of the menu and of the pause overlay, shown: no row covers another, the
// panel clashes with nothing else on its canvas, and all of it stays on screen.
TEST(Layout, SettingsRowsNeverClashAndStayOnScreenAtFourWindowSizes) {
    struct Case {
        const char* file;
        const char* canvas;
        const char* shown; // made active, as its button would
        const char* rows;  // the object whose children are the rows
    };
    const Case cases[] = {
        {"levels/menu.json", "Canvas", "Canvas/Panels/SettingsPanel", "Canvas/Panels/SettingsPanel"},
        {"levels/crane_yard.json", "LevelFlow", "LevelFlow/Pause", "LevelFlow/Pause/Panel"},
    };
    for (const Case& c : cases) {
        Input::reset();
        Engine engine;
        LoadResult r = loadSceneFile(c.file);
        ASSERT_TRUE(r.ok()) << c.file;
        engine.setScene(std::move(r.scene));
        engine.frame(1 / 60.0f);
        SceneObject* shown = engine.scene().find(c.shown);
        const SceneObject* canvas = engine.scene().find(c.canvas);
        const SceneObject* rows = engine.scene().find(c.rows);
        ASSERT_TRUE(shown && canvas && rows) << c.file;
        shown->setActive(true);
        engine.frame(1 / 60.0f);
        ASSERT_NE(rows->find("MouseSpeed"), nullptr) << c.rows;
        ASSERT_NE(rows->find("MouseLook"), nullptr) << c.rows;
        for (const auto& [w, h] : kWindowSizes) {
            SCOPED_TRACE(std::string(c.rows) + " at " + std::to_string(int(w)) + "×" + std::to_string(int(h)));
            const CanvasScaler s = CanvasScaler::forWindow(w, h);
            for (const SceneObject* parent : {canvas, rows}) {
                std::vector<PanelArea> areas;
                layout::panelAreas(*parent, s, areas);
                EXPECT_GE(areas.size(), parent == rows ? 7u : 1u);
                EXPECT_TRUE(layout::clashes(areas).empty()) << describe(layout::clashes(areas));
                for (const PanelArea& a : areas) {
                    EXPECT_GE(a.rect.x, -0.5f) << a.panel->name();
                    EXPECT_GE(a.rect.y, -0.5f) << a.panel->name();
                    EXPECT_LE(a.rect.x + a.rect.w, s.width + 0.5f) << a.panel->name();
                    EXPECT_LE(a.rect.y + a.rect.h, s.height + 0.5f) << a.panel->name();
                }
            }
        }
    }
    Input::reset();
}

} // namespace
