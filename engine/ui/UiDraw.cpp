/*
 * Draws a scene's widgets, adverts and an optional debug overlay through Dear ImGui into a given
 * framebuffer. Both public draw calls end in render, which opens an ImGui frame, fills the
 * background draw list with widgets and then adverts, adds the overlay window if asked, and
 * submits the result to OpenGL. Canvas positions are scaled to pixels and flipped from y up to y
 * down on the way. The constructor must have found a usable GL context, otherwise render returns
 * without drawing.
 */
#include "engine/ui/UiDraw.h"

#include "engine/math/Mathf.h"
#include "engine/render/GlContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/services/Adverts.h"
#include "engine/ui/AdvertViews.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SteeringWheel.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace sw {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Text is rasterised at each of these sizes (pixels) and drawn from the smallest bake at least
// as large as it shows, so a glyph is never shrunk by more than about a third: one large bake
// shrunk to 9 px lost the edges of its strokes ("BOOM" read "3OOM" at 800×600).
constexpr float kFontBakeSizes[] = {9, 12, 16, 21, 28, 38, 52, 72};
constexpr float kOverlayFontSize = 15.0f;

ImU32 rgba(const Color& c, float alphaScale = 1) {
    // A channel that is not finite becomes 0, so a bad alpha makes the colour invisible rather
    // than undefined.
    auto ch = [](float v) { return mathf::isFinite(v) ? mathf::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return ImGui::ColorConvertFloat4ToU32(ImVec4(ch(c.r), ch(c.g), ch(c.b), ch(c.a) * alphaScale));
}

struct Box {
    ImVec2 min, max; // ImGui pixels, y down
};

// The incoming rectangle is measured from the window's bottom edge. In a window 600 high, y 10
// with height 50 becomes 540 to 590 from the top.
Box toBox(const UiRect& px, float windowHeight) {
    return {{px.x, windowHeight - px.y - px.h}, {px.x + px.w, windowHeight - px.y}};
}

ImU32 rgba32(const Color32& c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

} // namespace

// Owns the ImGui context and does the drawing. `imgui` stays null if the GL context could not be
// made current, and ok() and the destructor rely on that.
struct UiDraw::Impl {
    GlContext& context;
    ImGuiContext* imgui = nullptr;
    ImFont* font = nullptr;
    // Same index as kFontBakeSizes; an entry is null when its font failed to load. The fonts
    // belong to ImGui's atlas and go with the context.
    std::array<ImFont*, std::size(kFontBakeSizes)> bakes{};
    bool backend = false;
    // Borrowed pointers, refilled by each drawAdverts call and not to be used outside it.
    std::vector<const BannerView*> banners; // reused every frame

    explicit Impl(GlContext& c) : context(c) { banners.reserve(4); }

    void drawWidget(ImDrawList& dl, const Widget& w, float windowHeight) {
        const CanvasScaler& s = Canvas::scaler();
        const Box b = toBox(w.screenRect(s), windowHeight);
        const float wpx = b.max.x - b.min.x, hpx = b.max.y - b.min.y;
        switch (w.widgetKind()) {
        case WidgetKind::Image: {
            const auto* img = static_cast<const Image*>(&w);
            const float fill = img->fillAmount();
            if (fill > 0) {
                // The fill crops from the right instead of squeezing: at 0.25 a 200-pixel image
                // draws its left 50 pixels, with the texture's u running only to 0.25.
                const ImVec2 max{b.min.x + wpx * fill, b.max.y};
                // A sprite that did not load was logged once; its rectangle still shows the colour.
                const TextureInfo t = context.textures().find(TextureKind::Sprite, img->sprite());
                const auto tex = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(t.id));
                // Needles and dials turn their object about the screen normal: the picture turns
                // about its pivot, counter-clockwise for a positive angle.
                const float angle = img->transform().eulerAngles().z;
                // Angles within 0.01 degrees of 0 or of a full turn count as unturned and take the
                // plain rectangle paths below.
                if (angle > 0.01f && angle < 359.99f) {
                    const UiPoint pv = img->pivot();
                    // The pivot is a fraction of the whole rectangle, not of the filled part, so
                    // the picture does not shift as the fill changes. Its y runs upward, hence the
                    // subtraction from the bottom edge.
                    const ImVec2 c{b.min.x + wpx * pv.x, b.max.y - hpx * pv.y};
                    const float a = angle * mathf::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
                    // Signs are set for y down: at 90 degrees a point 10 pixels right of the pivot
                    // lands 10 pixels above it, which is counter-clockwise on screen.
                    auto turn = [&](float x, float y) {
                        const float dx = x - c.x, dy = y - c.y;
                        return ImVec2{c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs};
                    };
                    // Corners go top left, top right, bottom right, bottom left; the texture
                    // coordinates below must keep the same order.
                    const ImVec2 p1 = turn(b.min.x, b.min.y), p2 = turn(max.x, b.min.y), p3 = turn(max.x, max.y),
                                 p4 = turn(b.min.x, max.y);
                    if (t.id)
                        dl.AddImageQuad(tex, p1, p2, p3, p4, {0, 0}, {fill, 0}, {fill, 1}, {0, 1}, rgba(img->color()));
                    else
                        dl.AddQuadFilled(p1, p2, p3, p4, rgba(img->color()));
                } else if (t.id) {
                    dl.AddImage(tex, b.min, max, {0, 0}, {fill, 1}, rgba(img->color()));
                } else {
                    dl.AddRectFilled(b.min, max, rgba(img->color()));
                }
            }
            break;
        }
        case WidgetKind::Text:
            drawText(dl, static_cast<const Text&>(w), b, s.scale);
            break;
        case WidgetKind::Button:
            // Buttons are usually skinned by an Image on the same object: only the press shows.
            if (static_cast<const Button&>(w).pressed()) dl.AddRectFilled(b.min, b.max, IM_COL32(0, 0, 0, 64));
            break;
        case WidgetKind::Toggle: {
            const auto* tg = static_cast<const Toggle*>(&w);
            // The box is a square on the shorter side, at the left edge and centred vertically: a
            // 120×40 widget gets a 40-pixel box with a 20-pixel mark in it.
            const float side = std::fmin(wpx, hpx);
            const ImVec2 m{b.min.x, b.min.y + (hpx - side) / 2};
            dl.AddRect(m, {m.x + side, m.y + side}, IM_COL32(255, 255, 255, 255), 0, 0, std::fmax(1.0f, side / 12));
            if (tg->isOn())
                dl.AddRectFilled({m.x + side / 4, m.y + side / 4}, {m.x + side * 3 / 4, m.y + side * 3 / 4},
                                 IM_COL32(255, 255, 255, 255));
            break;
        }
        case WidgetKind::Slider:
            dl.AddRectFilled(b.min, b.max, IM_COL32(40, 40, 40, 200));
            dl.AddRectFilled(b.min, {b.min.x + wpx * static_cast<const Slider&>(w).normalizedValue(), b.max.y},
                             IM_COL32(230, 180, 40, 255));
            break;
        case WidgetKind::Joystick: {
            const auto* js = static_cast<const Joystick*>(&w);
            const ImVec2 c{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
            const float r = std::fmin(wpx, hpx) / 2;
            dl.AddCircle(c, r, IM_COL32(255, 255, 255, 160), 0, std::fmax(1.0f, r / 16));
            const Vector3& k = js->knob();
            // The knob offset is in canvas units with y up, so it is scaled to pixels and its y is
            // subtracted.
            dl.AddCircleFilled({c.x + k.x * s.scale, c.y - k.y * s.scale}, r / 3, IM_COL32(255, 255, 255, 220));
            break;
        }
        case WidgetKind::SteeringWheel: {
            const auto* sw = static_cast<const SteeringWheel*>(&w);
            const ImVec2 c{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
            const float r = std::fmin(wpx, hpx) / 2;
            dl.AddCircle(c, r, IM_COL32(255, 255, 255, 200), 0, std::fmax(1.0f, r / 8));
            // Turning right (positive) is clockwise on screen.
            const float a = sw->angle() * mathf::kDeg2Rad;
            // The spoke points straight up at 0; at 90 degrees the sine is 1 and the cosine 0, so
            // it points right.
            dl.AddLine(c, {c.x + r * std::sin(a), c.y - r * std::cos(a)}, IM_COL32(255, 255, 255, 200),
                       std::fmax(1.0f, r / 8));
            break;
        }
        case WidgetKind::Other:
            break;
        }
    }

    // The bake to draw `size` pixels from: the smallest that is not smaller.
    ImFont* fontFor(float size) const {
        // Works only while kFontBakeSizes ascends, as the first fit is taken. Size 30 uses the 38
        // bake; size 80 finds none and enlarges `font`, which is the largest bake or ImGui's
        // built-in font.
        for (std::size_t i = 0; i < bakes.size(); ++i)
            if (bakes[i] && kFontBakeSizes[i] >= size) return bakes[i];
        return font;
    }

    void drawText(ImDrawList& dl, const Text& t, const Box& b, float scale) {
        if (t.text().empty() || !font) return;
        const float size = t.fontSize() * scale;
        // Written as a negation so that NaN is turned away as well.
        if (!(size > 0) || !mathf::isFinite(size)) return;
        ImFont* f = fontFor(size);
        const char* begin = t.text().data();
        const char* end = begin + t.text().size();
        // The huge width limit and zero wrap width keep the text from wrapping. Text wider than
        // its box spills over: to the right when left-aligned, to the left when right-aligned, and
        // to both sides when centred.
        const ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0, begin, end);
        float x = b.min.x;
        if (t.alignment() == Text::Align::Center) x = (b.min.x + b.max.x - extent.x) / 2;
        if (t.alignment() == Text::Align::Right) x = b.max.x - extent.x;
        const float y = (b.min.y + b.max.y - extent.y) / 2;
        // Whole pixels: a glyph between two pixel columns is drawn blurred on both.
        dl.AddText(f, size, {std::round(x), std::round(y)}, rgba(t.color()), begin, end);
    }

    // One line per object and per field, stopping once the window is full.
    void inspectObject(SceneObject& o, int depth, int& lines, int maxLines) {
        if (lines >= maxLines) return;
        // "%*s" with an empty string prints only padding: depth 2 indents the name by 4 spaces,
        // its components by 6 and their fields by 8.
        ImGui::Text("%*s%s%s", depth * 2, "", o.name().c_str(), o.activeInHierarchy() ? "" : " (inactive)");
        ++lines;
        for (const auto& c : o.components()) {
            if (lines >= maxLines) return;
            const TypeInfo& ti = c->typeInfo();
            ImGui::Text("%*s[%s]", depth * 2 + 2, "", ti.name.c_str());
            ++lines;
            for (const FieldDesc& f : ti.fields) {
                if (lines >= maxLines) return;
                const std::string v = getField(f, *c).toString();
                // The value is cut to 80 bytes, so a long string cannot stretch the auto-sized
                // window without limit.
                ImGui::Text("%*s%s = %.80s", depth * 2 + 4, "", f.name.c_str(), v.c_str());
                ++lines;
            }
        }
        for (const auto& ch : o.children())
            inspectObject(*ch, depth + 1, lines, maxLines);
    }

    // Counts by type name over the whole subtree, inactive objects included; each comparison adds
    // 0 or 1.
    static int countBodies(const SceneObject& o) {
        int n = 0;
        for (const auto& c : o.components())
            n += c->typeInfo().name == "RigidBody";
        for (const auto& ch : o.children())
            n += countBodies(*ch);
        return n;
    }

    // Must run between ImGui's NewFrame and Render, because it opens a window. The tree is walked
    // twice: once in full for the body count, then again for the listing, which stops at the line
    // limit.
    void overlay(Scene& scene, const OverlayStats& st, float windowHeight) {
        int bodies = 0;
        for (const auto& root : scene.roots())
            bodies += countBodies(*root);
        ImGui::SetNextWindowPos(ImVec2(8, 8));
        ImGui::SetNextWindowBgAlpha(0.75f);
        ImGui::Begin("Debug", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
        const FrameTimings& t = st.timings;
        ImGui::Text("%.1f fps", st.fps);
        ImGui::Text("input %.2f  physics %.2f (%d steps)  logic %.2f  render %.2f ms", t.input * 1e3, t.physics * 1e3,
                    t.physicsSteps, t.logic * 1e3, t.render * 1e3);
        ImGui::Text("%d draw calls, %d drawn, %d bodies", st.drawCalls, st.objectsDrawn, bodies);
        ImGui::Separator();
        int lines = 0;
        // Six lines fewer than the window fits: 600 pixels at 20 per line gives 24. In a very low
        // window the result is zero or negative, and inspectObject then prints nothing.
        const int maxLines = static_cast<int>(windowHeight / ImGui::GetTextLineHeightWithSpacing()) - 6;
        for (const auto& root : scene.roots())
            inspectObject(*root, 0, lines, maxLines);
        ImGui::End();
    }

    // Centres zero-terminated text on a point. The corner is rounded to whole pixels for the same
    // reason as in drawText.
    void centredText(ImDrawList& dl, const char* text, ImVec2 centre, float size, ImU32 colour) {
        if (!font) return;
        ImFont* f = fontFor(size);
        const ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0, text);
        dl.AddText(f, size, {std::round(centre.x - extent.x / 2), std::round(centre.y - extent.y / 2)}, colour, text);
    }

    // Adverts sit above every widget: banners at their edge, a showing interstitial over all.
    void drawAdverts(ImDrawList& dl, float windowHeight) {
        Engine* engine = Engine::current();
        if (!engine) return;
        Adverts& ads = engine->service<Adverts>();
        const CanvasScaler& s = Canvas::scaler();
        // Clearing keeps the capacity, so a usual frame allocates nothing for this list.
        banners.clear();
        ads.showingBanners(banners);
        char label[48];
        for (const BannerView* banner : banners) {
            const Box b = toBox(s.toPixels(bannerRect(banner->position(), s)), windowHeight);
            dl.AddRectFilled(b.min, b.max, rgba32(kBannerFill));
            dl.AddRect(b.min, b.max, IM_COL32(150, 150, 160, 255), 0, 0, std::fmax(1.0f, s.scale * 2));
            // "Advert " and a 64-bit number take at most 27 characters, so the label fits its
            // buffer with the terminator.
            std::snprintf(label, sizeof label, "Advert %llu", static_cast<unsigned long long>(banner->adNumber()));
            centredText(dl, label, {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2}, kBannerHeight * 0.4f * s.scale,
                        IM_COL32(60, 60, 70, 255));
        }
        // The shared pointer keeps the interstitial alive until drawing is done.
        const std::shared_ptr<Interstitial> shown = ads.showing();
        if (!shown) return;
        const Box all = toBox(s.toPixels({0, 0, s.width, s.height}), windowHeight);
        dl.AddRectFilled(all.min, all.max, rgba32(kInterstitialFill));
        std::snprintf(label, sizeof label, "Advert %llu", static_cast<unsigned long long>(shown->adNumber()));
        centredText(dl, label, {(all.min.x + all.max.x) / 2, (all.min.y + all.max.y) / 2}, 72 * s.scale,
                    IM_COL32(230, 230, 235, 255));
        const Box close = toBox(s.toPixels(advertCloseRect(s)), windowHeight);
        const ImVec2 c{(close.min.x + close.max.x) / 2, (close.min.y + close.max.y) / 2};
        // The radius comes from the width alone, so the close mark is round even if its rectangle
        // is not square.
        const float r = (close.max.x - close.min.x) / 2;
        dl.AddCircleFilled(c, r, rgba32(kAdvertCloseFill));
        const float arm = r * 0.45f, thick = std::fmax(1.0f, r * 0.16f);
        dl.AddLine({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, rgba32(kInterstitialFill), thick);
        dl.AddLine({c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, rgba32(kInterstitialFill), thick);
    }

    // Widgets in scene order (later ones on top), from the scene's list of them.
    void drawWidgets(ImDrawList& dl, const Scene& scene, float windowHeight) {
        // The downcast relies on the scene listing only Widgets under this kind.
        for (Component* c : scene.listed(Widget::listKind()))
            if (const auto* w = static_cast<const Widget*>(c); w->shown()) drawWidget(dl, *w, windowHeight);
    }
};

UiDraw::UiDraw(GlContext& context) : impl_(std::make_unique<Impl>(context)) {
    // Initialising the OpenGL backend below needs a current GL context. Returning here leaves the
    // object constructed but with ok() false, so callers can still call draw and get nothing.
    if (!context.makeCurrent()) return;
    IMGUI_CHECKVERSION();
    impl_->imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl_->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    for (std::size_t i = 0; i < std::size(kFontBakeSizes); ++i)
        impl_->bakes[i] = io.Fonts->AddFontFromFileTTF(kFontPath, kFontBakeSizes[i]);
    // The last bake is the largest, the best one to enlarge when a text exceeds the sizes in the
    // table.
    impl_->font = impl_->bakes.back();
    // Without the font file the UI still draws, in ImGui's built-in font.
    if (!impl_->font) impl_->font = io.Fonts->AddFontDefault();
    // The overlay reads best small; widget text scales the large bake instead.
    if (ImFont* small = io.Fonts->AddFontFromFileTTF(kFontPath, kOverlayFontSize)) io.FontDefault = small;
    impl_->backend = ImGui_ImplOpenGL3_Init("#version 330 core");
}

UiDraw::~UiDraw() {
    if (!impl_->imgui) return;
    // The backend deletes GL objects and reads its state from the current ImGui context, so both
    // contexts are made current first and the backend shuts down before the ImGui context is
    // destroyed.
    impl_->context.makeCurrent();
    ImGui::SetCurrentContext(impl_->imgui);
    if (impl_->backend) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(impl_->imgui);
}

bool UiDraw::ok() const {
    return impl_->imgui && impl_->backend;
}

void UiDraw::draw(const Scene& scene, unsigned framebuffer, int width, int height, float dt) {
    render(scene, framebuffer, width, height, dt, nullptr, nullptr);
}

// Takes the scene as mutable, unlike draw, because the overlay walks its objects through non-const
// references.
void UiDraw::drawWithOverlay(Scene& scene, unsigned framebuffer, int width, int height, float dt,
                             const OverlayStats& stats) {
    render(scene, framebuffer, width, height, dt, &scene, &stats);
}

void UiDraw::render(const Scene& scene, unsigned framebuffer, int width, int height, float dt, Scene* inspect,
                    const OverlayStats* stats) {
    if (!ok() || width <= 0 || height <= 0) return;
    // ImGui's current context is global, so it is selected again in case other code changed it.
    ImGui::SetCurrentContext(impl_->imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui expects a positive time step; a frame with dt 0, negative or not finite is given 1/60
    // s.
    io.DeltaTime = dt > 0 && mathf::isFinite(dt) ? dt : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // The background list lies beneath ImGui's windows, so the debug overlay shows above widgets
    // and adverts alike. Within the list, later calls cover earlier ones, which is why adverts
    // follow widgets.
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    impl_->drawWidgets(dl, scene, static_cast<float>(height));
    impl_->drawAdverts(dl, static_cast<float>(height));
    if (inspect && stats) impl_->overlay(*inspect, *stats, static_cast<float>(height));
    ImGui::Render();
    // The backend draws into whichever framebuffer is bound, so the target is bound before the
    // draw data is submitted. It is not unbound here.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace sw
