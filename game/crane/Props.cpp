/*
 * Couples a load to the crane hook and draws its slings. Trigger events open and close the window
 * in which the cargoCapture key works; inside it onFrame picks bagla or kes by cargoCapture_Bool,
 * and both are registered as handlers too. bagla adds the joint and raises lineHook_Bool, which
 * makes onFrame redraw the slings each frame until kes lowers it. The slings' renderer sits on
 * pointHook's object, so detaching and destruction each have to remove it explicitly.
 */
#include "game/crane/Props.h"

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/carrier/KeyController.h"

#include <array>

namespace sw {

namespace {

constexpr float kSlingWidth = 0.015f;

void show(const Ref<Image>& img, bool on) {
    if (Image* i = img.get()) i->setEnabled(on);
}

void activate(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}

// An unset lug keeps the line's previous point there rather than jumping to the origin.
Vector3 worldOf(const Ref<SceneObject>& o, const LineRenderer& line, int index) {
    const SceneObject* s = o.get();
    return s ? s->transform().position() : line.position(index);
}

} // namespace

void Props::describe(TypeBuilder<Props>& t) {
    using P = Props;
    t.field("keyControllerScript", &P::keyControllerScript)
        .field("imageHook", &P::imageHook)
        .field("cargoCapture_Bool", &P::cargoCapture_Bool)
        .state("onKey", &P::onKey)
        .field("hookCraneR", &P::hookCraneR)
        .field("pointHook", &P::pointHook)
        .field("pointHookCargo", &P::pointHookCargo)
        .field("pointCargo1", &P::pointCargo1)
        .field("pointCargo2", &P::pointCargo2)
        .field("pointCargo3", &P::pointCargo3)
        .field("pointCargo4", &P::pointCargo4)
        .state("lineHook_Bool", &P::lineHook_Bool)
        .field("matLineRen", &P::matLineRen)
        .field("butonac", &P::butonac)
        .handler("bagla", &P::bagla)
        .handler("kes", &P::kes)
        .handler("LineHook", &P::LineHook)
        .handler("LineHookOf", &P::LineHookOf);
}

void Props::bagla() {
    RigidBody* hookBody = hookCraneR.get();
    if (!hookBody) return;
    FixedJoint* j = object().addComponent<FixedJoint>();
    j->connectedBody = hookCraneR;
    show(imageHook, false);
    activate(butonac, false);
    lineHook_Bool = true;
    cargoCapture_Bool = false;
}

void Props::kes() {
    FixedJoint* j = object().getComponent<FixedJoint>();
    // Leaving before the flags change keeps a free load marked as attachable.
    if (!j) return;
    if (Scene* s = object().scene()) s->destroy(j);
    // Must be cleared along with the renderer, or the next onFrame would call LineHook and add a
    // new one.
    lineHook_Bool = false;
    LineHookOf();
    cargoCapture_Bool = true;
}

void Props::LineHook() {
    SceneObject* carrier = pointHook.get();
    if (!carrier) return;
    // Runs each frame while attached, so an existing renderer is reused and one is added only when
    // none is found.
    LineRenderer* line = carrier->getComponent<LineRenderer>();
    if (!line) line = carrier->addComponent<LineRenderer>();
    line->setWidth(kSlingWidth);
    // One polyline draws all four slings by returning to the top point between lugs: even indices
    // 0, 2, 4 and 6 are the hook point, odd indices 1, 3, 5 and 7 the lugs.
    const std::array<Vector3, 8> pts{
        worldOf(pointHookCargo, *line, 0), worldOf(pointCargo1, *line, 1),    worldOf(pointHookCargo, *line, 2),
        worldOf(pointCargo2, *line, 3),    worldOf(pointHookCargo, *line, 4), worldOf(pointCargo3, *line, 5),
        worldOf(pointHookCargo, *line, 6), worldOf(pointCargo4, *line, 7),
    };
    line->setPositions(pts);
    if (MaterialAsset* m = matLineRen.get()) line->setSharedMaterial(m);
}

void Props::LineHookOf() {
    SceneObject* carrier = pointHook.get();
    if (!carrier) return;
    if (LineRenderer* line = carrier->getComponent<LineRenderer>())
        if (Scene* s = carrier->scene()) s->destroy(line);
}

void Props::onFrame() {
    // Drawn before the key is read, so a load attached by key in this frame gets its slings on the
    // next one.
    if (lineHook_Bool) LineHook();
    const KeyController* keys = keyControllerScript.get();
    if (!keys || !onKey || !Input::getKeyDown(keys->cargoCapture)) return;
    if (cargoCapture_Bool)
        bagla();
    else
        kes();
}

void Props::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Hook")) return;
    show(imageHook, true);
    activate(butonac, true);
    // Lets onFrame accept the key; the button is shown separately and its handlers do not test
    // this flag.
    onKey = true;
}

void Props::onTriggerLeave(Collider& other) {
    if (!other.object().compareTag("Hook")) return;
    show(imageHook, false);
    activate(butonac, false);
    onKey = false;
}

void Props::onDestroy() {
    const SceneObject* carrier = pointHook.get();
    // A carrier already being destroyed takes its renderer with it, so only a surviving one needs
    // the slings removed.
    if (lineHook_Bool && carrier && !carrier->destroyPending()) LineHookOf();
}

SW_REGISTER_COMPONENT(Props)

} // namespace sw
