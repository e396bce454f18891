#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sw {

namespace {

constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// Indexed by the enumerator, so the order must follow the enum exactly.
// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadEnter", "KeypadPeriod",
    "Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Semicolon", "Quote", "Comma", "Period", "Slash",
    "Backslash", "BackQuote",
    "CapsLock",
    "Mouse0", "Mouse1", "Mouse2",
};
// clang-format on

constexpr bool namesFilled() {
    for (std::string_view n : kKeyNames)
        if (n.empty()) return false;
    return true;
}
// A key added to the enum without a name leaves a hole at the end of the table.
static_assert(namesFilled(), "every Key needs a name in kKeyNames");
static_assert(kKeyNames[static_cast<std::size_t>(Key::Z)] == "Z");
static_assert(kKeyNames[static_cast<std::size_t>(Key::UpArrow)] == "UpArrow");
static_assert(kKeyNames[static_cast<std::size_t>(Key::Mouse2)] == "Mouse2");

constexpr std::array<std::string_view, static_cast<std::size_t>(GamepadAxis::Count)> kGamepadAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

constexpr float kAxisSensitivity = 3.0f; // units per second, both rising and falling back
constexpr float kStickDeadZone = 0.19f;

struct KeyState {
    bool physical = false; // last value the feeder gave
    bool changed = false;  // physical state flipped since the last beginFrame
    bool pressed = false;  // what this frame reads
    bool down = false;
    bool up = false;
};

struct SmoothedAxis {
    float raw = 0.0f;
    float value = 0.0f;    // at the end of this frame's time
    float previous = 0.0f; // at the end of the last frame's time, where this frame's ramp starts
};

struct NamedValue {
    std::array<char, Input::kMaxAxisNameLength> name{};
    std::uint8_t length = 0; // 0 = free slot
    bool hasVirtual = false;
    bool hasHeld = false;
    float virtualValue = 0.0f;
    float heldValue = 0.0f;

    std::string_view view() const { return {name.data(), length}; }
};

constexpr std::size_t kStickCount = static_cast<std::size_t>(GamepadAxis::Count);

struct State {
    std::array<KeyState, kKeyCount> keys{};
    std::array<float, kStickCount> stickPending{};
    std::array<float, kStickCount> stick{};
    SmoothedAxis horizontal{};
    SmoothedAxis vertical{};
    float mouseDxPending = 0, mouseDyPending = 0, scrollPending = 0;
    float mouseDx = 0, mouseDy = 0, scroll = 0;
    float mouseX = 0, mouseY = 0;
    float mouseSensitivity = 1;
    MouseLook mouseLook = MouseLook::HoldRightButton;
    std::array<NamedValue, Input::kMaxNamedAxes> named{};
    float frameDelta = 0.0f;   // unscaled seconds the axes were advanced by this frame
    float stepFraction = 1.0f; // inside a physics step: where it ends in this frame's time
};

// Constant-initialised, so it is ready before any other static initialiser runs.
State g;

enum class Builtin { None, Horizontal, Vertical, MouseX, MouseY, Scroll };

Builtin builtinAxis(std::string_view name) {
    if (name == "Horizontal") return Builtin::Horizontal;
    if (name == "Vertical") return Builtin::Vertical;
    if (name == "Mouse X") return Builtin::MouseX;
    if (name == "Mouse Y") return Builtin::MouseY;
    if (name == "Mouse ScrollWheel") return Builtin::Scroll;
    return Builtin::None;
}

bool validKey(Key k) {
    return k != Key::None && static_cast<std::size_t>(k) < kKeyCount;
}

bool pressed(Key k) {
    return g.keys[static_cast<std::size_t>(k)].pressed;
}

float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

float clampUnit(float v) {
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

float keyTarget(Key pos, Key posAlt, Key neg, Key negAlt) {
    float t = 0.0f;
    if (pressed(pos) || pressed(posAlt)) t += 1.0f;
    if (pressed(neg) || pressed(negAlt)) t -= 1.0f;
    return t;
}

// A stick past the dead zone wins only when it asks for more than the keys do.
float combineStick(float keys, float stick) {
    if (std::fabs(stick) > kStickDeadZone && std::fabs(stick) > std::fabs(keys)) return stick;
    return keys;
}

float stepToward(float v, float target, float dt) {
    // Reversing starts from rest instead of first unwinding the old direction.
    if (target != 0.0f && v != 0.0f && (target > 0.0f) != (v > 0.0f)) v = 0.0f;
    const float step = kAxisSensitivity * dt;
    if (std::fabs(target - v) <= step)
        v = target;
    else
        v += target > v ? step : -step;
    return clampUnit(v);
}

void advance(SmoothedAxis& axis, float target, float dt) {
    axis.raw = target;
    axis.previous = axis.value;
    axis.value = stepToward(axis.value, target, dt);
}

// The smoothed value at the moment the current physics step ends, so a drivetrain reading it
// every step sees the same ramp at any frame rate (at a frame it is the frame's own value).
float sampled(const SmoothedAxis& axis) {
    if (g.stepFraction >= 1.0f) return axis.value;
    return stepToward(axis.previous, axis.raw, g.frameDelta * g.stepFraction);
}

NamedValue* findNamed(std::string_view name) {
    if (name.empty() || name.size() > Input::kMaxAxisNameLength) return nullptr;
    for (NamedValue& n : g.named)
        if (n.length != 0 && n.view() == name) return &n;
    return nullptr;
}

NamedValue* findOrAddNamed(std::string_view name) {
    if (NamedValue* n = findNamed(name)) return n;
    if (name.empty() || name.size() > Input::kMaxAxisNameLength) return nullptr;
    for (NamedValue& n : g.named) {
        if (n.length == 0) {
            std::memcpy(n.name.data(), name.data(), name.size());
            n.length = static_cast<std::uint8_t>(name.size());
            return &n;
        }
    }
    return nullptr;
}

const float* overrideFor(std::string_view name) {
    const NamedValue* n = findNamed(name);
    if (n == nullptr) return nullptr;
    if (n->hasHeld) return &n->heldValue;
    if (n->hasVirtual) return &n->virtualValue;
    return nullptr;
}

} // namespace

std::string_view keyName(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return i < kKeyCount ? kKeyNames[i] : std::string_view{};
}

std::optional<Key> keyFromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
    }
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view gamepadAxisName(GamepadAxis a) {
    const auto i = static_cast<std::size_t>(a);
    return i < kGamepadAxisNames.size() ? kGamepadAxisNames[i] : std::string_view{};
}

std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
    for (std::size_t i = 0; i < kGamepadAxisNames.size(); ++i)
        if (kGamepadAxisNames[i] == name) return static_cast<GamepadAxis>(i);
    return std::nullopt;
}

bool Input::getKey(Key k) {
    return validKey(k) && pressed(k);
}

bool Input::getKeyDown(Key k) {
    return validKey(k) && g.keys[static_cast<std::size_t>(k)].down;
}

bool Input::getKeyUp(Key k) {
    return validKey(k) && g.keys[static_cast<std::size_t>(k)].up;
}

float Input::getAxis(std::string_view name) {
    if (const float* v = overrideFor(name)) return *v;
    switch (builtinAxis(name)) {
    case Builtin::Horizontal:
        return sampled(g.horizontal);
    case Builtin::Vertical:
        return sampled(g.vertical);
    case Builtin::MouseX:
        return g.mouseDx;
    case Builtin::MouseY:
        return g.mouseDy;
    case Builtin::Scroll:
        return g.scroll;
    case Builtin::None:
        break;
    }
    return 0.0f;
}

float Input::getAxisRaw(std::string_view name) {
    if (const float* v = overrideFor(name)) return *v;
    switch (builtinAxis(name)) {
    case Builtin::Horizontal:
        return g.horizontal.raw;
    case Builtin::Vertical:
        return g.vertical.raw;
    case Builtin::MouseX:
        return g.mouseDx;
    case Builtin::MouseY:
        return g.mouseDy;
    case Builtin::Scroll:
        return g.scroll;
    case Builtin::None:
        break;
    }
    return 0.0f;
}

float Input::mouseX() {
    return g.mouseX;
}
float Input::mouseY() {
    return g.mouseY;
}

void Input::beginFrame(float unscaledDelta) {
    // The visible state moves at most one edge per frame, so a press and release that both
    // land between two frames still shows as a press, and the release follows a frame later.
    for (KeyState& k : g.keys) {
        k.down = false;
        k.up = false;
        if (k.changed || k.pressed != k.physical) {
            k.pressed = !k.pressed;
            k.down = k.pressed;
            k.up = !k.pressed;
        }
        k.changed = false;
    }

    g.stick = g.stickPending;

    const float dt = std::isfinite(unscaledDelta) && unscaledDelta > 0.0f ? unscaledDelta : 0.0f;
    g.frameDelta = dt;
    g.stepFraction = 1.0f;
    const float stickX = g.stick[static_cast<std::size_t>(GamepadAxis::LeftX)];
    const float stickY = g.stick[static_cast<std::size_t>(GamepadAxis::LeftY)];
    // The triggers are a pad's pedals: right drives, left brakes or backs up.
    const float triggers = g.stick[static_cast<std::size_t>(GamepadAxis::RightTrigger)] -
                           g.stick[static_cast<std::size_t>(GamepadAxis::LeftTrigger)];
    advance(g.horizontal, combineStick(keyTarget(Key::D, Key::RightArrow, Key::A, Key::LeftArrow), stickX), dt);
    advance(g.vertical,
            combineStick(combineStick(keyTarget(Key::W, Key::UpArrow, Key::S, Key::DownArrow), stickY), triggers), dt);

    g.mouseDx = g.mouseDxPending;
    g.mouseDy = g.mouseDyPending;
    g.scroll = g.scrollPending;
    g.mouseDxPending = g.mouseDyPending = g.scrollPending = 0.0f;
}

void Input::setKey(Key k, bool down) {
    if (!validKey(k)) return;
    KeyState& s = g.keys[static_cast<std::size_t>(k)];
    if (s.physical == down) return; // key repeat, or a duplicate event
    s.physical = down;
    s.changed = true;
}

void Input::tapKey(Key k) {
    setKey(k, true);
    setKey(k, false);
}

void Input::addMouseDelta(float dx, float dy, float scroll) {
    // No pointer moves further than this in a frame; a bigger delta (a script's 3e38) would
    // drive whatever accumulates it (a camera's yaw) to infinity.
    static constexpr float kMaxDelta = 10000.0f;
    auto add = [](float& pending, float v) {
        pending = std::clamp(pending + std::clamp(finiteOrZero(v), -kMaxDelta, kMaxDelta), -kMaxDelta, kMaxDelta);
    };
    add(g.mouseDxPending, dx);
    add(g.mouseDyPending, dy);
    add(g.scrollPending, scroll);
}

void Input::addPointerMotion(float dxPixels, float dyPixels) {
    if (!mouseLookActive()) return;
    const float scale = kMouseUnitsPerPixel * g.mouseSensitivity;
    addMouseDelta(finiteOrZero(dxPixels) * scale, finiteOrZero(dyPixels) * scale);
}

void Input::setMouseSensitivity(float factor) {
    if (!std::isfinite(factor)) return;
    g.mouseSensitivity = std::clamp(factor, kMinMouseSensitivity, kMaxMouseSensitivity);
}

float Input::mouseSensitivity() {
    return g.mouseSensitivity;
}

void Input::setMouseLook(MouseLook mode) {
    g.mouseLook = mode == MouseLook::LockedCursor ? MouseLook::LockedCursor : MouseLook::HoldRightButton;
}

MouseLook Input::mouseLook() {
    return g.mouseLook;
}

bool Input::mouseLookActive() {
    // The feeder's latest state, so the press that starts a look already counts.
    return g.mouseLook == MouseLook::LockedCursor || g.keys[static_cast<std::size_t>(Key::Mouse1)].physical;
}

void Input::setMousePosition(float x, float y) {
    g.mouseX = x;
    g.mouseY = y;
}

float Input::gamepadAxis(GamepadAxis a) {
    const auto i = static_cast<std::size_t>(a);
    return i < kStickCount ? g.stick[i] : 0.0f;
}

void Input::setGamepadAxis(GamepadAxis a, float value) {
    const auto i = static_cast<std::size_t>(a);
    if (i >= kStickCount) return;
    const float v = clampUnit(finiteOrZero(value));
    const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
    g.stickPending[i] = trigger ? std::max(0.0f, v) : v;
}

void Input::setVirtualAxis(std::string_view name, float value) {
    if (NamedValue* n = findOrAddNamed(name)) {
        n->virtualValue = value;
        n->hasVirtual = true;
    }
}

void Input::clearVirtualAxis(std::string_view name) {
    if (NamedValue* n = findNamed(name)) *n = NamedValue{};
}

void Input::holdAxis(std::string_view name, float value) {
    if (NamedValue* n = findOrAddNamed(name)) {
        n->heldValue = value;
        n->hasHeld = true;
    }
}

void Input::setStepFraction(float fraction) {
    g.stepFraction = std::isfinite(fraction) ? (fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction)) : 1.0f;
}

void Input::reset() {
    g = State{};
}

} // namespace sw
