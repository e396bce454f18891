#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sw {

/// Keyboard keys by the names level files and scripts use ("W", "Space", "LeftShift",
/// "PageUp", "Alpha1", "Keypad0", "F1" …). `None` is a key that is never down.
// clang-format off
enum class Key : std::uint16_t {
    None = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPlus,
    KeypadMinus,
    KeypadMultiply,
    KeypadDivide,
    KeypadEnter,
    KeypadPeriod,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    Backslash,
    BackQuote,
    CapsLock,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};
// clang-format on

/// The name of a key as level files spell it ("LeftShift"); "None" for Key::None, empty for
/// values outside the enum.
std::string_view keyName(Key k);
/// Parses a key name (exact, case-sensitive as written in keyName; also accepts
/// single lowercase letters and digits "0"–"9" as Alpha0–Alpha9); nullopt when unknown.
std::optional<Key> keyFromName(std::string_view name);

/// Gamepad sticks and buttons the window feeds (GLFW's standard mapping).
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// The name scripts give a gamepad axis ("LeftX", "RightTrigger"); empty outside the enum.
std::string_view gamepadAxisName(GamepadAxis a);
/// Parses a gamepad axis name as gamepadAxisName writes it; nullopt when unknown.
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);

/// How mouse-look takes the pointer in a window.
enum class MouseLook : std::uint8_t {
    /// The pointer stays free for the on-screen buttons; the view turns while the right
    /// button is held (the cursor is held in place only then).
    HoldRightButton,
    /// Whenever a camera asks for it the cursor is locked and every motion turns the view
    /// (hold the camera's pause key, Tab in the crane yard, to reach the buttons).
    LockedCursor,
};

/// What the game reads of the player's input this frame. The window or the scenario runner
/// feeds it; components only read it. All reads are allocation-free.
/// State is process-wide and belongs to the main thread.
class Input {
  public:
    /// Virtual and held axes live in a fixed table of this many names; writing a new name
    /// while it is full is ignored.
    static constexpr std::size_t kMaxNamedAxes = 32;
    /// Longest virtual/held axis name. Longer names are rejected, not truncated, so two long
    /// names can never collide: writes to them are ignored and reads fall back as for any
    /// other name.
    static constexpr std::size_t kMaxAxisNameLength = 47;

    // ---- reading (components) --------------------------------------------------------
    /// Held down this frame.
    static bool getKey(Key k);
    /// Went down this frame (stays true in every physics step of the frame).
    static bool getKeyDown(Key k);
    /// Went up this frame.
    static bool getKeyUp(Key k);
    /// Named axes: "Horizontal", "Vertical" (keys A/D, Left/Right and W/S, Up/Down plus the
    /// left gamepad stick, and on "Vertical" the right trigger minus the left one; smoothed:
    /// rises at 3 units/s, falls back at 3 units/s, snaps to 0 when reversing, like desktop
    /// players expect), "Mouse X", "Mouse Y", "Mouse ScrollWheel"
    /// (this frame's deltas, unsmoothed), or a virtual axis written by on-screen controls.
    /// Unknown names read 0. A held axis (scenario `axis NAME V`) reads exactly V.
    /// Inside a physics step the smoothed axes read their value at the moment that step ends
    /// (see setStepFraction), so what a drivetrain feels does not depend on the frame rate.
    static float getAxis(std::string_view name);
    /// As getAxis but unsmoothed: −1, 0 or 1 from keys, raw stick value otherwise.
    /// The stick (and the triggers) count once past a 0.19 dead zone, and only when they ask
    /// for more than the keys.
    static float getAxisRaw(std::string_view name);
    /// A gamepad stick (−1 to 1, up and right positive) or trigger (0 released to 1) as fed
    /// at the last beginFrame; 0 without a gamepad.
    static float gamepadAxis(GamepadAxis a);
    /// Axis units a pixel of pointer motion makes at sensitivity 1: 0.04, so the orbit
    /// cameras' 5 degrees a unit of yaw turn 0.2 degrees a pixel.
    static constexpr float kMouseUnitsPerPixel = 0.04f;
    /// The sensitivity range the settings allow (a factor on kMouseUnitsPerPixel).
    static constexpr float kMinMouseSensitivity = 0.1f;
    static constexpr float kMaxMouseSensitivity = 5.0f;

    /// Pointer position in window pixels, origin bottom-left.
    static float mouseX();
    static float mouseY();

    // ---- feeding (window, scenario runner, UI) ----------------------------------------
    /// Start of a frame: turns this frame's key events into down/up edges, advances axis
    /// smoothing by `unscaledDelta` seconds, and clears last frame's mouse deltas once read.
    static void beginFrame(float unscaledDelta);
    static void setKey(Key k, bool down);
    /// Pressed and released within one frame: reads as down and pressed this frame,
    /// and released next frame. Tapping a key that is already held releases it.
    static void tapKey(Key k);
    /// Mouse axis units ("Mouse X"/"Mouse Y") and scroll steps, as scripts give them; each
    /// axis is held within ±10,000 a frame.
    static void addMouseDelta(float dx, float dy, float scroll = 0);
    /// Pointer motion in window pixels (x right, y up): scaled by kMouseUnitsPerPixel ×
    /// the sensitivity into mouse axis units, and dropped while mouseLookActive() is false.
    static void addPointerMotion(float dxPixels, float dyPixels);
    /// Factor on kMouseUnitsPerPixel, clamped to [kMinMouseSensitivity,
    /// kMaxMouseSensitivity]; non-finite values leave it unchanged. 1 by default.
    static void setMouseSensitivity(float factor);
    static float mouseSensitivity();
    static void setMouseLook(MouseLook mode);
    static MouseLook mouseLook();
    /// True when pointer motion turns the view now: always with LockedCursor, while the
    /// right button is held with HoldRightButton.
    static bool mouseLookActive();
    static void setMousePosition(float x, float y);
    /// Sticks clamped to [−1, 1] (up positive), triggers to [0, 1]; like key events, takes
    /// effect at the next beginFrame. The value stays until fed again, as a polled pad's does.
    static void setGamepadAxis(GamepadAxis a, float value);
    /// Virtual axes (on-screen joysticks, steering wheel): a value per name, read by getAxis.
    /// Writing a name that is a named axis ("Horizontal") overrides it while set.
    static void setVirtualAxis(std::string_view name, float value);
    static void clearVirtualAxis(std::string_view name);
    /// Holds an axis at exactly `value` with no smoothing until cleared or changed. A held
    /// value wins over a virtual one of the same name; clearVirtualAxis clears both.
    static void holdAxis(std::string_view name, float value);
    /// The engine, around each physics step: how far through this frame's time the step ends,
    /// 0–1 (1, the frame's own moment, outside physics; beginFrame sets it back to 1).
    static void setStepFraction(float fraction);
    /// Releases every key, axis, held value and delta, and restores the default mouse
    /// settings (new scene, tests).
    static void reset();
};

} // namespace sw
