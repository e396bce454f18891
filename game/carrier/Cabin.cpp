/*
 * Turns key presses into target rotations and eases four hinged parts toward them. onFirstFrame
 * has to run before the first press, because the swings build on the rotations it records. onFrame
 * handles the presses before the easing, so a part heads for its new target in the same frame.
 */
#include "game/carrier/Cabin.h"

#include "engine/core/Time.h"
#include "game/carrier/HingedPart.h"

namespace sw {

void Cabin::describe(TypeBuilder<Cabin>& t) {
    t.field("Door_Left", &Cabin::Door_Left)
        .field("keyLeftDoor", &Cabin::keyLeftDoor)
        .field("angelFB_LeftDoor", &Cabin::angelFB_LeftDoor)
        .field("smooth", &Cabin::smooth)
        .field("tRotationLeft_Door", &Cabin::tRotationLeft_Door)
        .field("a", &Cabin::a)
        .field("Door_Right", &Cabin::Door_Right)
        .field("keyRightDoor", &Cabin::keyRightDoor)
        .field("angelFB_RightDoor", &Cabin::angelFB_RightDoor)
        .field("tRotationRight_Door", &Cabin::tRotationRight_Door)
        .field("b", &Cabin::b)
        .field("Window_Left", &Cabin::Window_Left)
        .field("keyLeftWindow", &Cabin::keyLeftWindow)
        .field("angelFB_LeftWindow", &Cabin::angelFB_LeftWindow)
        .field("tRotationLeft_Window", &Cabin::tRotationLeft_Window)
        .field("c", &Cabin::c)
        .field("Window_Right", &Cabin::Window_Right)
        .field("keyRightWindow", &Cabin::keyRightWindow)
        .field("angelFB_RightWindow", &Cabin::angelFB_RightWindow)
        .field("tRotationRight_Window", &Cabin::tRotationRight_Window)
        .field("d", &Cabin::d)
        .field("sound_Door", &Cabin::sound_Door)
        .field("doorS", &Cabin::doorS);
}

void Cabin::onFirstFrame() {
    // Replaces targets set in the level data, so that the parts rest where they were placed until
    // a key is pressed.
    tRotationLeft_Door = hinge::localRotation(Door_Left);
    tRotationRight_Door = hinge::localRotation(Door_Right);
    tRotationLeft_Window = hinge::localRotation(Window_Left);
    tRotationRight_Window = hinge::localRotation(Window_Right);
    sound_Door = getComponent<AudioSource>();
}

void Cabin::press(Key key, bool& closed, Quaternion& target, float angle) {
    if (!Input::getKeyDown(key)) return;
    // Opening and closing turn the target by opposite amounts, so two presses bring it back: with
    // an angle of 90 it goes 90 degrees one way, then 90 back. The turn applies to the target and
    // not to the part's current pose, so a press in mid-swing leaves no offset.
    hinge::swing(target, closed ? angle : -angle, Vector3::up());
    closed = !closed;
    if (AudioSource* s = sound_Door.get()) s->playOneShot(doorS, 0.7f);
}

void Cabin::onFrame() {
    // The parts are tested one by one, so a key bound to two of them swings both.
    press(keyLeftDoor, a, tRotationLeft_Door, angelFB_LeftDoor);
    press(keyRightDoor, b, tRotationRight_Door, angelFB_RightDoor);
    press(keyLeftWindow, c, tRotationLeft_Window, angelFB_LeftWindow);
    press(keyRightWindow, d, tRotationRight_Window, angelFB_RightWindow);

    const float dt = Time::delta();
    hinge::ease(Door_Right, tRotationRight_Door, smooth, dt);
    hinge::ease(Door_Left, tRotationLeft_Door, smooth, dt);
    hinge::ease(Window_Right, tRotationRight_Window, smooth, dt);
    hinge::ease(Window_Left, tRotationLeft_Window, smooth, dt);
}

SW_REGISTER_COMPONENT(Cabin)

} // namespace sw
