/*
 * Folds the backend's events into one shared state, g_input, which the query functions read. The
 * key, mouse, joystick and window polls all drain the same queue through input_pump, so whichever
 * runs first updates every device. Held keys, buttons and positions stay until an event changes
 * them, while presses, wheel notches, focus loss and controller removal are cleared by the call
 * that reports them. Key releases take an extra step: they gather until key_poll publishes them.
 */
#include "platform/system/input.h"

#include "platform/system.h"

#include <array>

namespace brisko {
namespace {

constexpr int KEY_COUNT = 256;
constexpr int MOUSE_BUTTONS = 3;
constexpr int JOY_BUTTONS = 32;
constexpr int JOY_THRESHOLD = 500; // of -1000..1000

struct InputState {
    std::array<bool, KEY_COUNT> keyDown{};
    std::array<bool, KEY_COUNT> releasedPending{}; // since the last key_poll
    std::array<bool, KEY_COUNT> released{};        // what the last key_poll saw
    bool closeRequested = false;
    bool focusLost = false;
    bool joyRemoved = false;
    int mouseX = 0;
    int mouseY = 0;
    // Buttons count from 1, so the array has one extra element and index 0 stays unused.
    std::array<bool, MOUSE_BUTTONS + 1> mouseDown{};
    std::array<bool, MOUSE_BUTTONS + 1> mousePressed{}; // went down since the last take
    int wheel = 0;                                      // notches since the last take
    bool joyConnected = false;
    int joyAxis = 0;
    std::array<bool, JOY_BUTTONS + 1> joyDown{};
};

InputState g_input;

// Run when a controller comes or goes, because a button held at that moment may never send its
// release and would stay down.
void joystick_clear() {
    g_input.joyAxis = 0;
    g_input.joyDown.fill(false);
}

} // namespace

void input_handle_event(const backend::Event& event) {
    using backend::EventKind;
    switch (event.kind) {
    case EventKind::Quit:
        g_input.closeRequested = true;
        break;
    case EventKind::KeyDown:
        // Codes outside 1..255 are dropped before they can index the array.
        if (event.code > 0 && event.code < KEY_COUNT) {
            g_input.keyDown[static_cast<std::size_t>(event.code)] = true;
        }
        break;
    case EventKind::KeyUp:
        if (event.code > 0 && event.code < KEY_COUNT) {
            const auto code = static_cast<std::size_t>(event.code);
            // Only a key known to be down gives a release; a stray key-up, such as one arriving
            // after input_reset, leaves no edge.
            if (g_input.keyDown[code]) {
                g_input.releasedPending[code] = true;
            }
            g_input.keyDown[code] = false;
        }
        break;
    case EventKind::MouseMove:
    case EventKind::MouseDown:
    case EventKind::MouseUp:
        // Button events carry a position too, so a click updates the coordinates even without a
        // move before it.
        g_input.mouseX = event.x;
        g_input.mouseY = event.y;
        if (event.kind != EventKind::MouseMove && event.code >= 1 && event.code <= MOUSE_BUTTONS) {
            const auto button = static_cast<std::size_t>(event.code);
            g_input.mouseDown[button] = event.kind == EventKind::MouseDown;
            if (event.kind == EventKind::MouseDown) {
                // Releasing the button does not clear this, which is how a tap that begins and
                // ends within one poll still reaches mouse_take_press.
                g_input.mousePressed[button] = true;
            }
        }
        break;
    case EventKind::MouseWheel:
        // Notches add up with their sign: +1, +1 and -1 before the next take give 1.
        g_input.wheel += event.value;
        break;
    case EventKind::JoyAxisX:
        g_input.joyAxis = event.value;
        break;
    case EventKind::JoyButtonDown:
    case EventKind::JoyButtonUp:
        if (event.code >= 1 && event.code <= JOY_BUTTONS) {
            g_input.joyDown[static_cast<std::size_t>(event.code)] =
                event.kind == EventKind::JoyButtonDown;
        }
        break;
    case EventKind::JoyAdded:
        g_input.joyConnected = true;
        joystick_clear();
        break;
    case EventKind::JoyRemoved:
        // Must come before joyConnected is overwritten: a removal counts only if a controller was
        // connected, and a report not yet fetched is kept.
        g_input.joyRemoved = g_input.joyRemoved || g_input.joyConnected;
        // Asks the backend rather than assuming false, as another controller may still be there.
        g_input.joyConnected = backend::joystick_connected();
        joystick_clear();
        break;
    case EventKind::FocusLost:
        g_input.focusLost = true;
        break;
    }
}

void input_pump() {
    backend::Event event;
    while (backend::poll_event(event)) {
        input_handle_event(event);
    }
}

void input_reset() {
    // Also forgets the controller: joy_present is false until joy_init or a JoyAdded event.
    g_input = InputState{};
}

void key_poll() {
    input_pump();
    // Releases seen by other polls since the last key_poll are included here, so window_poll or
    // mouse_poll in between loses none. A key tapped between two calls is already up in key_down
    // but true in key_released until the next key_poll.
    g_input.released = g_input.releasedPending;
    g_input.releasedPending.fill(false);
}

bool key_down(int scanCode) {
    if (scanCode == KEY_ANY) {
        for (bool down : g_input.keyDown) {
            if (down) {
                return true;
            }
        }
        return false;
    }
    return scanCode > 0 && scanCode < KEY_COUNT &&
           g_input.keyDown[static_cast<std::size_t>(scanCode)];
}

bool key_released(int scanCode) {
    if (scanCode == KEY_ANY) {
        for (bool released : g_input.released) {
            if (released) {
                return true;
            }
        }
        return false;
    }
    return scanCode > 0 && scanCode < KEY_COUNT &&
           g_input.released[static_cast<std::size_t>(scanCode)];
}

bool window_close_requested() {
    return g_input.closeRequested;
}
void window_clear_close_request() {
    // Until this or input_reset runs, a close request stays set however often it is read.
    g_input.closeRequested = false;
}
bool window_focus_lost() {
    // Reading clears the flag, so only the first caller after a focus loss sees it.
    const bool lost = g_input.focusLost;
    g_input.focusLost = false;
    return lost;
}
bool joy_removed() {
    const bool removed = g_input.joyRemoved;
    g_input.joyRemoved = false;
    return removed;
}
void window_poll() {
    input_pump();
}

void mouse_poll() {
    input_pump();
}
int mouse_x() {
    return g_input.mouseX;
}
int mouse_y() {
    return g_input.mouseY;
}
bool mouse_button(int button) {
    return button >= 1 && button <= MOUSE_BUTTONS &&
           g_input.mouseDown[static_cast<std::size_t>(button)];
}

bool mouse_take_press(int button) {
    if (button < 1 || button > MOUSE_BUTTONS) {
        return false;
    }
    const auto b = static_cast<std::size_t>(button);
    const bool pressed = g_input.mousePressed[b];
    // Cleared per button, so taking a left press leaves a waiting right press alone. The flag
    // holds no count.
    g_input.mousePressed[b] = false;
    return pressed;
}

int mouse_take_wheel() {
    const int notches = g_input.wheel;
    g_input.wheel = 0;
    return notches;
}

bool joy_init() {
    input_pump();
    // Queried after the pump, so a controller the backend already has is found even if no JoyAdded
    // event came.
    g_input.joyConnected = backend::joystick_connected();
    return g_input.joyConnected;
}

bool joy_present() {
    return g_input.joyConnected;
}
void joy_poll() {
    input_pump();
}

int joy_axis_x() {
    // The threshold itself is still the centre: 500 and -500 give 0, 501 gives 1 and -501 gives
    // -1.
    if (g_input.joyAxis < -JOY_THRESHOLD) {
        return -1;
    }
    return g_input.joyAxis > JOY_THRESHOLD ? 1 : 0;
}

bool joy_button(int button) {
    // The range test comes first and guards the index; numbers outside 1..32 read as not pressed.
    return button >= 1 && button <= JOY_BUTTONS &&
           g_input.joyDown[static_cast<std::size_t>(button)];
}

} // namespace brisko
