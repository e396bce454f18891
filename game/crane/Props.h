#pragma once
// A hookable load: shows its attach button while the hook is in its trigger, hangs from the
// hook on a fixed joint and draws four slings while attached.
#include "engine/scene/Component.h"

namespace sw {

class Image;
class KeyController;
class MaterialAsset;
class RigidBody;
class SceneObject;

/// On a load with a rigid body and a trigger collider; attaches to and detaches from the hook.
class Props : public Component {
    SW_COMPONENT(Props)
  public:
    /// Source of the attach/detach key code cargoCapture.
    Ref<KeyController> keyControllerScript;
    /// Hook indicator: shown when the hook enters, hidden when it leaves or on attaching.
    Ref<Image> imageHook;
    /// True while the load is free and can be attached.
    bool cargoCapture_Bool = true;
    /// The hook's body the fixed joint connects to.
    Ref<RigidBody> hookCraneR;
    /// Carries the slings' line renderer (added on attach, destroyed on detach).
    Ref<SceneObject> pointHook;
    /// Slings' top point, on the hook.
    Ref<SceneObject> pointHookCargo;
    /// The four sling lugs on the load.
    Ref<SceneObject> pointCargo1, pointCargo2, pointCargo3, pointCargo4;
    /// The slings' material.
    Ref<MaterialAsset> matLineRen;
    /// The on-screen attach button.
    Ref<SceneObject> butonac;

    /// Attach: fixed joint to hookCraneR, hide imageHook and butonac, start the slings.
    /// Does nothing while hookCraneR is unset (a joint to nothing would pin the load in the air).
    void bagla();
    /// Detach: destroy one fixed joint and the slings; without a joint nothing changes.
    void kes();
    /// Draws the slings: hook point to each lug and back, 8 world points, width 0.015.
    void LineHook();
    /// Destroys the slings' line renderer on pointHook.
    void LineHookOf();

    /// Slings, then the cargoCapture key (attach / detach while the hook is inside).
    void onFrame() override;
    /// A collider tagged "Hook" entering shows imageHook and butonac.
    void onTriggerEnter(Collider& other) override;
    /// A collider tagged "Hook" leaving hides imageHook and butonac.
    void onTriggerLeave(Collider& other) override;
    /// Slings drawn on another object must not outlive the load.
    void onDestroy() override;

  private:
    bool onKey = false;
    bool lineHook_Bool = false;
};

} // namespace sw
