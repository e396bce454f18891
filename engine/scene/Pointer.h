#pragma once

namespace sw {

/// What an on-screen control does when a pointer (or a scenario's press/click/toggle/
/// slider/drag) acts on it. UI components implement the parts that apply; each returns
/// false when the control does not take that action. Inactive or disabled controls ignore
/// all of them (the caller checks isActiveAndEnabled).
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual bool pointerDown() { return false; }
    virtual bool pointerUp() { return false; }
    /// The pointer moved off the control while it was down (no release over the control).
    virtual bool pointerLeave() { return false; }
    virtual bool click() { return false; }
    virtual bool setToggle(bool) { return false; }
    virtual bool setSlider(float) { return false; }
    /// Pointer movement while down, canvas units (x right, y up).
    virtual bool drag(float /*dx*/, float /*dy*/) { return false; }
};

} // namespace sw
