/*
 * Opens a window with an OpenGL 3.3 core context through GLFW and passes keyboard, mouse and
 * gamepad state to Input. Keys, buttons and the wheel arrive through callbacks that fire while
 * poll() handles events; poll() then reads the pointer and the gamepad itself, so input moves on
 * only when it is called. The callbacks find their window's state through GLFW's user pointer. A
 * picture drawn in another framebuffer reaches the screen by blit() followed by present(). The
 * library is shared by all windows and shut down with the last one.
 */
#include "engine/render/GlfwWindow.h"

#include "engine/input/Cursor.h"
#include "engine/input/Input.h"

#include <epoxy/gl.h>
// After epoxy: GLFW must not pull in its own GL header.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <utility>

namespace sw {

namespace {

struct KeyMap {
    int glfw;
    Key key;
};

// Letters, digits, F-keys and the keypad run in order on both sides.
Key mapKey(int k) {
    // The offset carries over: GLFW_KEY_C is two past A, so it gives Key::A + 2. This and the
    // three ranges below hold only while Key keeps these runs unbroken and in the same order.
    if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
    if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - GLFW_KEY_0));
    if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad0) + (k - GLFW_KEY_KP_0));
    if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
    // The array size must match the entries: with fewer, the rest would be zero-filled pairs.
    static constexpr std::array<KeyMap, 40> kTable{{
        {GLFW_KEY_SPACE, Key::Space},
        {GLFW_KEY_ENTER, Key::Return},
        {GLFW_KEY_ESCAPE, Key::Escape},
        {GLFW_KEY_TAB, Key::Tab},
        {GLFW_KEY_BACKSPACE, Key::Backspace},
        {GLFW_KEY_DELETE, Key::Delete},
        {GLFW_KEY_INSERT, Key::Insert},
        {GLFW_KEY_HOME, Key::Home},
        {GLFW_KEY_END, Key::End},
        {GLFW_KEY_PAGE_UP, Key::PageUp},
        {GLFW_KEY_PAGE_DOWN, Key::PageDown},
        {GLFW_KEY_UP, Key::UpArrow},
        {GLFW_KEY_DOWN, Key::DownArrow},
        {GLFW_KEY_LEFT, Key::LeftArrow},
        {GLFW_KEY_RIGHT, Key::RightArrow},
        {GLFW_KEY_LEFT_SHIFT, Key::LeftShift},
        {GLFW_KEY_RIGHT_SHIFT, Key::RightShift},
        {GLFW_KEY_LEFT_CONTROL, Key::LeftControl},
        {GLFW_KEY_RIGHT_CONTROL, Key::RightControl},
        {GLFW_KEY_LEFT_ALT, Key::LeftAlt},
        {GLFW_KEY_RIGHT_ALT, Key::RightAlt},
        {GLFW_KEY_KP_ADD, Key::KeypadPlus},
        {GLFW_KEY_KP_SUBTRACT, Key::KeypadMinus},
        {GLFW_KEY_KP_MULTIPLY, Key::KeypadMultiply},
        {GLFW_KEY_KP_DIVIDE, Key::KeypadDivide},
        {GLFW_KEY_KP_ENTER, Key::KeypadEnter},
        {GLFW_KEY_KP_DECIMAL, Key::KeypadPeriod},
        {GLFW_KEY_MINUS, Key::Minus},
        {GLFW_KEY_EQUAL, Key::Equals},
        {GLFW_KEY_LEFT_BRACKET, Key::LeftBracket},
        {GLFW_KEY_RIGHT_BRACKET, Key::RightBracket},
        {GLFW_KEY_SEMICOLON, Key::Semicolon},
        {GLFW_KEY_APOSTROPHE, Key::Quote},
        {GLFW_KEY_COMMA, Key::Comma},
        {GLFW_KEY_PERIOD, Key::Period},
        {GLFW_KEY_SLASH, Key::Slash},
        {GLFW_KEY_BACKSLASH, Key::Backslash},
        {GLFW_KEY_GRAVE_ACCENT, Key::BackQuote},
        {GLFW_KEY_CAPS_LOCK, Key::CapsLock},
        {GLFW_KEY_UNKNOWN, Key::None},
    }};
    for (const KeyMap& m : kTable)
        if (m.glfw == k) return m.key;
    return Key::None;
}

// Windows now open. glfwTerminate() destroys every window of the process, so it may run only when
// this is 0.
int liveWindows = 0;

} // namespace

// Lives on the heap behind impl_, so the address given to GLFW as user pointer stays valid as long
// as the window object does.
struct GlfwWindow::Impl {
    GLFWwindow* window = nullptr;
    bool fullscreen = false;
    bool vsync = true;
    // The rectangle to return to when fullscreen ends; saved just before entering it.
    int windowedX = 0, windowedY = 0, windowedW = 1280, windowedH = 720;
    // Pointer position at the last poll, in framebuffer pixels with y growing downward.
    double lastX = 0, lastY = 0;
    bool havePointer = false;
    int settlePolls = 0; // polls whose pointer motion is a cursor-mode warp, not the player's
    int cursorMode = GLFW_CURSOR_NORMAL;
    std::function<void(int, int)> onFramebufferSize;

    static Impl& of(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }

    static void onKey(GLFWwindow* w, int key, int, int action, int) {
        // A held key sends repeats; Input hears only of the press and the release.
        if (action == GLFW_REPEAT) return;
        const bool down = action == GLFW_PRESS;
        // Toggles on the press alone, or the release would switch straight back. The key is still
        // passed on to Input below.
        if (key == GLFW_KEY_F11 && down) {
            Impl& self = of(w);
            self.setFullscreen(!self.fullscreen);
        }
        if (Key k = mapKey(key); k != Key::None) Input::setKey(k, down);
    }
    static void onButton(GLFWwindow*, int button, int action, int) {
        // Left, right and middle are 0, 1 and 2. Further buttons are dropped, as the sum below
        // would run past the three mouse keys.
        if (button < 0 || button > 2) return;
        Input::setKey(static_cast<Key>(static_cast<int>(Key::Mouse0) + button), action == GLFW_PRESS);
    }
    static void onScroll(GLFWwindow*, double, double dy) { Input::addMouseDelta(0, 0, static_cast<float>(dy)); }
    static void onSize(GLFWwindow* w, int width, int height) {
        if (const auto& tell = of(w).onFramebufferSize) tell(width, height);
    }

    void setFullscreen(bool on) {
        // Besides saving work, this protects the saved rectangle: entering fullscreen twice would
        // store the fullscreen size as the windowed one.
        if (on == fullscreen) return;
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        // Without a monitor or its video mode, entering is refused and the state stays as it was;
        // leaving needs neither.
        if (on && !mode) return;
        if (on) {
            // Read before the switch, while the window still has its windowed place and size.
            glfwGetWindowPos(window, &windowedX, &windowedY);
            glfwGetWindowSize(window, &windowedW, &windowedH);
            glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        } else {
            glfwSetWindowMonitor(window, nullptr, windowedX, windowedY, windowedW, windowedH, 0);
        }
        fullscreen = on;
        // Some drivers drop the swap interval when the window changes monitor.
        glfwSwapInterval(vsync ? 1 : 0);
    }
};

GlfwWindow::GlfwWindow() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<GlfwWindow> GlfwWindow::open(const WindowSettings& s, std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<GlfwWindow> {
        if (error) {
            const char* detail = nullptr;
            // Fetches and clears GLFW's last error. The text is copied into the message before
            // glfwTerminate() can invalidate it.
            glfwGetError(&detail);
            *error = std::string(what) + (detail ? std::string(": ") + detail : std::string());
        }
        if (liveWindows == 0) glfwTerminate();
        return nullptr;
    };
    // Returns true at once when GLFW is already running, so opening a second window is fine.
    if (!glfwInit()) return fail("the window system did not start");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // Each side falls back on its own: 9000 × 600 opens as 1280 × 600.
    const int w = s.width > 0 && s.width <= 8192 ? s.width : 1280;
    const int h = s.height > 0 && s.height <= 8192 ? s.height : 720;
    GLFWwindow* win = glfwCreateWindow(w, h, s.title.c_str(), nullptr, nullptr);
    if (!win) return fail("no OpenGL 3.3 window");
    std::unique_ptr<GlfwWindow> self(new GlfwWindow());
    // Paired with the decrement in the destructor, which skips objects that have no window.
    ++liveWindows;
    Impl& impl = *self->impl_;
    impl.window = win;
    impl.vsync = s.vsync;
    impl.onFramebufferSize = s.onFramebufferSize;
    impl.windowedW = w;
    impl.windowedH = h;
    // Set before the callbacks, since the key and size handlers dereference this pointer without a
    // check.
    glfwSetWindowUserPointer(win, &impl);
    glfwSetKeyCallback(win, &Impl::onKey);
    glfwSetMouseButtonCallback(win, &Impl::onButton);
    glfwSetScrollCallback(win, &Impl::onScroll);
    glfwSetFramebufferSizeCallback(win, &Impl::onSize);
    // Has to precede the swap interval, which applies to the calling thread's current context.
    glfwMakeContextCurrent(win);
    glfwSwapInterval(s.vsync ? 1 : 0);
    if (s.fullscreen) impl.setFullscreen(true);
    // The size callback reports changes only, so the starting size is told by hand, after any
    // switch to fullscreen. A listener may therefore hear the same size twice.
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(win, &fw, &fh);
    if (impl.onFramebufferSize) impl.onFramebufferSize(fw, fh);
    return self;
}

GlfwWindow::~GlfwWindow() {
    if (!impl_->window) return;
    glfwDestroyWindow(impl_->window);
    // The window is destroyed first, then the library is shut down if no other window is left.
    if (--liveWindows == 0) glfwTerminate();
}

bool GlfwWindow::makeCurrent() {
    glfwMakeContextCurrent(impl_->window);
    // glfwMakeContextCurrent() returns nothing, so success is judged by asking which context is
    // current now.
    return glfwGetCurrentContext() == impl_->window;
}

void GlfwWindow::defaultFramebufferSize(int& width, int& height) const {
    glfwGetFramebufferSize(impl_->window, &width, &height);
}

void GlfwWindow::present() {
    glfwSwapBuffers(impl_->window);
}

void GlfwWindow::poll() {
    // The key, button, wheel and size callbacks run inside this call, before the pointer and
    // gamepad are read below.
    glfwPollEvents();
    // The game asks for a locked or hidden cursor through Cursor (mouse-look cameras); the
    // player's mouse-look setting decides when a lock holds: always, or only while the right
    // button turns the view, so the pointer is free for the buttons the rest of the time.
    const bool lock = Cursor::locked() && Input::mouseLookActive();
    // A cursor that is locked while mouse look is inactive shows as normal, even if
    // Cursor::visible() is false.
    const int mode = lock                                    ? GLFW_CURSOR_DISABLED
                     : Cursor::visible() || Cursor::locked() ? GLFW_CURSOR_NORMAL
                                                             : GLFW_CURSOR_HIDDEN;
    // Acts on a change alone; restarting the settle count on every poll would discard all pointer
    // motion.
    if (mode != impl_->cursorMode) {
        glfwSetInputMode(impl_->window, GLFW_CURSOR, mode);
        impl_->cursorMode = mode;
        // Switching modes warps the pointer (to the window's centre when locking), and the
        // warp arrives as a motion event in a later poll: a jump of hundreds of pixels that
        // once tipped the camera under the ground at the start. None of it is mouse motion.
        impl_->havePointer = false;
        // This poll lowers it to 1 and the next to 0, both without reporting motion. The third
        // poll reports the difference from the second one's position.
        impl_->settlePolls = 2;
    }
    double x = 0, y = 0;
    glfwGetCursorPos(impl_->window, &x, &y);
    int fh = 0, fw = 0;
    glfwGetFramebufferSize(impl_->window, &fw, &fh);
    int ww = 0, wh = 0;
    glfwGetWindowSize(impl_->window, &ww, &wh);
    // Cursor positions are in screen coordinates; the input layer wants framebuffer pixels.
    const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1, sy = wh > 0 ? static_cast<double>(fh) / wh : 1;
    // With a window 1280 wide and a framebuffer 2560 wide, sx is 2 and x = 100 becomes 200. A
    // window of zero size keeps a scale of 1, which avoids dividing by zero.
    x *= sx;
    y *= sy;
    // The first poll has no earlier position and reports nothing. The y difference is turned round
    // so that up is positive: from 300 to 290 gives +10.
    if (impl_->settlePolls > 0)
        --impl_->settlePolls;
    else if (impl_->havePointer)
        Input::addPointerMotion(static_cast<float>(x - impl_->lastX), static_cast<float>(impl_->lastY - y));
    // Stored on settling polls too, so the first motion reported afterwards starts from the warped
    // position and leaves out the jump.
    impl_->lastX = x;
    impl_->lastY = y;
    impl_->havePointer = true;
    // Input's y counts from the bottom edge: at a height of 720, y = 700 from the top becomes 20.
    Input::setMousePosition(static_cast<float>(x), static_cast<float>(fh - y));

    GLFWgamepadstate pad;
    // The state is filled in only when the second call succeeds, so no axis is read before both
    // tests pass.
    if (glfwJoystickIsGamepad(GLFW_JOYSTICK_1) && glfwGetGamepadState(GLFW_JOYSTICK_1, &pad)) {
        Input::setGamepadAxis(GamepadAxis::LeftX, pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X]);
        // GLFW's sticks read +1 downward; the game's read +1 up.
        Input::setGamepadAxis(GamepadAxis::LeftY, -pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
        Input::setGamepadAxis(GamepadAxis::RightX, pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X]);
        Input::setGamepadAxis(GamepadAxis::RightY, -pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]);
        // Triggers rest at −1; the game reads them from 0.
        Input::setGamepadAxis(GamepadAxis::LeftTrigger, (pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] + 1) / 2);
        // Maps [−1, 1] to [0, 1]: at rest −1 gives 0, half pressed 0 gives 0.5, fully pressed 1
        // gives 1.
        Input::setGamepadAxis(GamepadAxis::RightTrigger, (pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] + 1) / 2);
    }
}

bool GlfwWindow::closeRequested() const {
    return glfwWindowShouldClose(impl_->window);
}
// Raises the flag that closeRequested() reads; the window itself stays until this object is
// destroyed.
void GlfwWindow::close() {
    glfwSetWindowShouldClose(impl_->window, GLFW_TRUE);
}
void GlfwWindow::setFullscreen(bool on) {
    impl_->setFullscreen(on);
}
bool GlfwWindow::fullscreen() const {
    return impl_->fullscreen;
}

// Stretches the picture over the whole window without keeping its proportions: 1280 × 720 on 1920
// × 1080 grows 1.5 times each way. This window's context must be current, and the window's own
// framebuffer is left bound. OpenGL does not scale a multisampled source in a blit, so `fbo` has
// to be single-sampled when the sizes differ.
void GlfwWindow::blit(unsigned fbo, int width, int height) {
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(impl_->window, &fw, &fh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, fw, fh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The position is the one stored by the last poll(), counted from the top left, unlike the
// bottom-up position given to Input.
void GlfwWindow::pointer(float& x, float& y, bool& down) const {
    x = static_cast<float>(impl_->lastX);
    y = static_cast<float>(impl_->lastY);
    down = glfwGetMouseButton(impl_->window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
}

} // namespace sw
