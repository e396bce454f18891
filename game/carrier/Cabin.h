#pragma once
// The operator cab's two doors and two windows, swung open and shut from the keyboard.
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <string>

namespace sw {

/// Each of its own four keys swings one part about the part's local up axis, open on one
/// press and shut on the next, with a click; the parts ease toward their targets.
class Cabin : public Component {
    SW_COMPONENT(Cabin)
  public:
    /// Left door.
    Ref<SceneObject> Door_Left;
    /// Key that swings the left door.
    Key keyLeftDoor = Key::None;
    /// Swing of the left door, degrees.
    float angelFB_LeftDoor = 0;
    /// Easing rate factor shared by all four parts (fraction smooth × 10 per second).
    float smooth = 0.3f;
    /// Target local rotation of the left door (its start rotation before the first frame).
    Quaternion tRotationLeft_Door;
    /// Left door closed: the next press opens it.
    bool a = true;
    /// Right door.
    Ref<SceneObject> Door_Right;
    /// Key that swings the right door.
    Key keyRightDoor = Key::None;
    /// Swing of the right door, degrees.
    float angelFB_RightDoor = 0;
    /// Target local rotation of the right door.
    Quaternion tRotationRight_Door;
    /// Right door closed.
    bool b = true;
    /// Left window.
    Ref<SceneObject> Window_Left;
    /// Key that swings the left window.
    Key keyLeftWindow = Key::None;
    /// Swing of the left window, degrees.
    float angelFB_LeftWindow = 0;
    /// Target local rotation of the left window.
    Quaternion tRotationLeft_Window;
    /// Left window closed.
    bool c = true;
    /// Right window.
    Ref<SceneObject> Window_Right;
    /// Key that swings the right window.
    Key keyRightWindow = Key::None;
    /// Swing of the right window, degrees.
    float angelFB_RightWindow = 0;
    /// Target local rotation of the right window.
    Quaternion tRotationRight_Window;
    /// Right window closed.
    bool d = true;
    /// The audio source on the cab's own object, found before the first frame.
    Ref<AudioSource> sound_Door;
    /// Door and window click (asset name), played once at volume 0.7 per swing.
    std::string doorS;

    /// Targets from the parts' current local rotations; finds sound_Door.
    void onFirstFrame() override;
    /// Presses swing the targets, then every part eases toward its target.
    void onFrame() override;

  private:
    void press(Key key, bool& closed, Quaternion& target, float angle);
};

} // namespace sw
