// SDL events in the game's terms, and the one game controller the game reads.

#include "platform/sdl2/sdl_internal.h"
#include "platform/sdl2/sdl_keys.h"

#include <algorithm>
#include <deque>

namespace brisko {
namespace {

// Turns one SDL event at a time into at most one game event and keeps track of the single
// controller being read. event_translate picks a case by event type, converts keys, mouse
// positions and axis values to the game's numbers, and returns false when there is nothing to pass
// on. A hat move can mean several button changes: the first is returned and the rest wait in
// g_pending for event_take_pending. Added and removed events open and close g_controller, whose
// id, -1 while nothing is open, decides which controller events count.
struct Controller {
    SDL_GameController* pad = nullptr;
    SDL_Joystick* stick = nullptr; // raw fallback when SDL has no controller mapping
    SDL_JoystickID id = -1;
    bool leftTrigger = false;
    bool rightTrigger = false;
    int hat = SDL_HAT_CENTERED;
};

Controller g_controller;
// Filled by hat_event and emptied oldest first, so changes arrive in the order they were found.
std::deque<backend::Event> g_pending; // further game events of one SDL event

constexpr int AXIS_RANGE = 1000;
constexpr Sint16 TRIGGER_DOWN = 16384; // half way
// Up, right, down and left of a raw hat become 13 to 16, the same numbers as a mapped d-pad.
constexpr int RAW_HAT_BUTTONS_FROM = 13;

// Game button numbers of a mapped controller, chosen so that the default bindings land on
// the controls a player expects: Y switches cameras (1), the right and left triggers are the
// pedals (3, 4), B the backview (6), the shoulders shift down and up (7, 8), Start pauses
// (12) and the pad's right and left steer (14, 16).
int controller_button_number(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_Y:
        return 1;
    case SDL_CONTROLLER_BUTTON_X:
        return 2;
    case SDL_CONTROLLER_BUTTON_A:
        return 5;
    case SDL_CONTROLLER_BUTTON_B:
        return 6;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return 7;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return 8;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 9;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return 10;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return 11;
    case SDL_CONTROLLER_BUTTON_START:
        return 12;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return 13;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return 14;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return 15;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return 16;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return 17;
    // 0 makes event_translate drop the event.
    default:
        return 0;
    }
}
// The triggers are axes to SDL; pressed past half they are the buttons 3 (right, accelerate)
// and 4 (left, brake).
constexpr int LEFT_TRIGGER_BUTTON = 4;
constexpr int RIGHT_TRIGGER_BUTTON = 3;

// Maps SDL's -32768 to 32767 onto -1000 to 1000: 16384 gives 16384000 / 32767, cut to 500. The
// product is an int because it does not fit in 16 bits.
int axis_scaled(Sint16 value) {
    return std::clamp(static_cast<int>(value) * AXIS_RANGE / 32767, -AXIS_RANGE, AXIS_RANGE);
}

// Takes a device index, a position in SDL's current list, but stores the instance id that later
// events carry. Refuses while a controller is open, so the old one must be closed first. On
// success exactly one of pad and stick is set, which is how event_translate tells mapped from raw
// input.
bool controller_open(int deviceIndex) {
    if (g_controller.id >= 0) {
        return false;
    }
    if (SDL_IsGameController(deviceIndex) == SDL_TRUE) {
        g_controller.pad = SDL_GameControllerOpen(deviceIndex);
        if (g_controller.pad != nullptr) {
            g_controller.id =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_controller.pad));
            return true;
        }
    }
    // Reached without a mapping, and also when opening a mapped device as a controller failed.
    g_controller.stick = SDL_JoystickOpen(deviceIndex);
    if (g_controller.stick != nullptr) {
        g_controller.id = SDL_JoystickInstanceID(g_controller.stick);
        return true;
    }
    return false;
}

void controller_close() {
    if (g_controller.pad != nullptr) {
        SDL_GameControllerClose(g_controller.pad);
    }
    if (g_controller.stick != nullptr) {
        SDL_JoystickClose(g_controller.stick);
    }
    // Puts the id back to -1, which lets controller_open accept a device again, and clears the
    // trigger and hat state so the next controller starts with everything released.
    g_controller = Controller{};
}

bool open_any() {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (controller_open(i)) {
            return true;
        }
    }
    return false;
}

void set(backend::Event& out, backend::EventKind kind, int code = 0, int value = 0) {
    // Starts from an empty event so that nothing of an earlier one remains; mouse_event therefore
    // fills in x and y after this call.
    out = backend::Event{};
    out.kind = kind;
    out.code = code;
    out.value = value;
}

// Compares the new position with the stored one bit by bit, since a diagonal is two direction bits
// at once. Going from up to right queues a release of 13 and a press of 14; with the queue empty
// before, the release is returned now and the press stays queued.
bool hat_event(Uint8 value, backend::Event& out) {
    constexpr std::pair<int, int> DIRECTIONS[] = {
        {SDL_HAT_UP, 0}, {SDL_HAT_RIGHT, 1}, {SDL_HAT_DOWN, 2}, {SDL_HAT_LEFT, 3}};
    for (auto [mask, offset] : DIRECTIONS) {
        const bool was = (g_controller.hat & mask) != 0;
        const bool now = (value & mask) != 0;
        if (was != now) {
            backend::Event change;
            set(change, now ? backend::EventKind::JoyButtonDown : backend::EventKind::JoyButtonUp,
                RAW_HAT_BUTTONS_FROM + offset);
            g_pending.push_back(change);
        }
    }
    // Stored after the loop, which still needs the old position.
    g_controller.hat = value;
    return sdl::event_take_pending(out);
}

// Clamps to the picture: at a width of 640, x = -5 becomes 0 and 700 becomes 639. A size of 0
// skips the clamp, because std::clamp must not get an upper bound below the lower one.
bool mouse_event(backend::EventKind kind, int x, int y, int button, backend::Event& out) {
    int width = 0;
    int height = 0;
    sdl::window_logical_size(width, height);
    set(out, kind, button);
    // Over the letterbox bars SDL reports positions outside the picture.
    out.x = width > 0 ? std::clamp(x, 0, width - 1) : x;
    out.y = height > 0 ? std::clamp(y, 0, height - 1) : y;
    return true;
}

// SDL counts middle as 2 and right as 3, the game the other way round. Events of further buttons
// give 0 and are dropped.
int mouse_button_number(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    default:
        return 0;
    }
}

} // namespace

namespace sdl {

// Leaves out unchanged when it returns false.
bool event_take_pending(backend::Event& out) {
    if (g_pending.empty()) {
        return false;
    }
    out = g_pending.front();
    g_pending.pop_front();
    return true;
}

// With no device present nothing is opened; an added event can still open one later.
void controllers_open() {
    open_any();
}
void controllers_close() {
    controller_close();
}

bool event_translate(const SDL_Event& in, backend::Event& out) {
    using backend::EventKind;
    switch (in.type) {
    case SDL_QUIT:
        set(out, EventKind::Quit);
        return true;
    case SDL_WINDOWEVENT:
        if (in.window.event == SDL_WINDOWEVENT_CLOSE) {
            set(out, EventKind::Quit);
            return true;
        }
        if (in.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            set(out, EventKind::FocusLost);
            return true;
        }
        if (in.window.event == SDL_WINDOWEVENT_EXPOSED ||
            in.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            window_redraw();
        }
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int code = sdl_key_code(in.key.keysym.scancode);
        // Auto-repeat is dropped, so a held key gives a single KeyDown.
        if (code == 0 || in.key.repeat != 0) {
            return false;
        }
        set(out, in.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp, code);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports the opposite sign, so it is negated back. A purely horizontal
        // move has y = 0 and is dropped.
        const int notches = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.y : in.wheel.y;
        if (notches == 0) {
            return false;
        }
        set(out, EventKind::MouseWheel, 0, notches);
        return true;
    }
    case SDL_MOUSEMOTION:
        return mouse_event(EventKind::MouseMove, in.motion.x, in.motion.y, 0, out);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = mouse_button_number(in.button.button);
        if (button == 0) {
            return false;
        }
        return mouse_event(in.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown
                                                          : EventKind::MouseUp,
                           in.button.x, in.button.y, button, out);
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
        // Controllers are announced both ways; the first open wins, later ones are ignored.
        if (controller_open(in.type == SDL_JOYDEVICEADDED ? in.jdevice.which : in.cdevice.which)) {
            set(out, EventKind::JoyAdded);
            return true;
        }
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
        // Removed events carry the instance id, not a device index. A mapped pad is announced
        // twice here too; after the first the stored id has changed, so the second no longer
        // matches.
        if ((in.type == SDL_JOYDEVICEREMOVED ? in.jdevice.which : in.cdevice.which) !=
            g_controller.id) {
            return false;
        }
        // Another connected controller takes over; what the old one held is dropped.
        controller_close();
        // Has to follow the close, since controller_open refuses while an id is set. JoyRemoved is
        // sent even if a replacement was opened; joystick_connected tells the two cases apart.
        open_any();
        set(out, EventKind::JoyRemoved);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (in.caxis.which != g_controller.id || g_controller.pad == nullptr) {
            return false;
        }
        if (in.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            set(out, EventKind::JoyAxisX, 0, axis_scaled(in.caxis.value));
            return true;
        }
        if (in.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
            in.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            const bool left = in.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
            // Refers to the stored flag, so that only crossing the threshold makes an event: the
            // values 10000, 20000, 25000, 5000 give one press at 20000 and one release at 5000.
            bool& held = left ? g_controller.leftTrigger : g_controller.rightTrigger;
            const bool down = in.caxis.value >= TRIGGER_DOWN;
            if (down == held) {
                return false;
            }
            held = down;
            set(out, down ? EventKind::JoyButtonDown : EventKind::JoyButtonUp,
                left ? LEFT_TRIGGER_BUTTON : RIGHT_TRIGGER_BUTTON);
            return true;
        }
        return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int number = controller_button_number(in.cbutton.button);
        if (in.cbutton.which != g_controller.id || number == 0) {
            return false;
        }
        set(out,
            in.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::JoyButtonDown : EventKind::JoyButtonUp,
            number);
        return true;
    }
    case SDL_JOYAXISMOTION:
        // SDL sends joystick events for an opened mapped pad as well. With stick null they are
        // dropped here, or one movement would reach the game twice.
        if (in.jaxis.which != g_controller.id || g_controller.stick == nullptr ||
            in.jaxis.axis != 0) {
            return false;
        }
        set(out, EventKind::JoyAxisX, 0, axis_scaled(in.jaxis.value));
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        // SDL numbers raw buttons from 0, the game from 1, so the first one arrives as 1.
        if (in.jbutton.which != g_controller.id || g_controller.stick == nullptr) {
            return false;
        }
        set(out, in.type == SDL_JOYBUTTONDOWN ? EventKind::JoyButtonDown : EventKind::JoyButtonUp,
            in.jbutton.button + 1);
        return true;
    // A stick with 13 or more buttons already produces number 13 itself, so its hat is left out to
    // keep the numbers from clashing.
    case SDL_JOYHATMOTION:
        // A raw stick's first hat stands in for the pad's directions (13 up .. 16 left).
        if (in.jhat.which != g_controller.id || g_controller.stick == nullptr || in.jhat.hat != 0 ||
            SDL_JoystickNumButtons(g_controller.stick) >= RAW_HAT_BUTTONS_FROM) {
            return false;
        }
        return hat_event(in.jhat.value, out);
    default:
        return false;
    }
}

} // namespace sdl

namespace backend {

// True for a mapped pad and a raw stick alike.
bool joystick_connected() {
    return g_controller.id >= 0;
}

} // namespace backend
} // namespace brisko
