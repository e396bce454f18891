#pragma once
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace sw {

/// Shows and hides an object from the keyboard: each press of `key` flips `target`'s
/// active flag (a help panel on F1). Put it on an object that stays active: a toggle on
/// the target itself stops with it and could never show it again. Unset target or
/// Key::None: nothing happens.
class KeyToggle : public Component {
    SW_COMPONENT(KeyToggle)
  public:
    /// The key whose press flips the target.
    Key key = Key::None;
    /// The object shown and hidden.
    Ref<SceneObject> target;

    /// Flips the target on a press of `key` this frame.
    void onFrame() override;
};

} // namespace sw
