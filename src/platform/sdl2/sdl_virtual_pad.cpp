#include "platform/sdl2/sdl_virtual_pad.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>

namespace brisko::sdl_test {

namespace {

constexpr int AXES = SDL_CONTROLLER_AXIS_MAX;
constexpr int BUTTONS = 15; // A .. d-pad right

// Open while attached: SDL changes a virtual joystick's state only through an open handle.
std::map<int, SDL_Joystick*> g_open;

SDL_Joystick* handle(int device) {
    const auto it = g_open.find(device);
    return it == g_open.end() ? nullptr : it->second;
}

} // namespace

int virtual_pad_attach() {
    const int device =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, AXES, BUTTONS, 0);
    if (device < 0) {
        return -1;
    }
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    if (stick == nullptr) {
        SDL_JoystickDetachVirtual(device);
        return -1;
    }
    g_open[device] = stick;
    // The triggers of a virtual controller span the whole axis: released is its low end.
    virtual_pad_axis(device, PadAxis::LeftTrigger, 0);
    virtual_pad_axis(device, PadAxis::RightTrigger, 0);
    return device;
}

bool virtual_pad_button(int device, PadButton button, bool down) {
    SDL_Joystick* stick = handle(device);
    return stick != nullptr &&
           SDL_JoystickSetVirtualButton(stick, static_cast<int>(button), down ? 1 : 0) == 0;
}

bool virtual_pad_axis(int device, PadAxis axis, int value) {
    SDL_Joystick* stick = handle(device);
    const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
    const int raw = std::clamp(trigger ? value * 2 - 32768 : value, -32768, 32767);
    return stick != nullptr &&
           SDL_JoystickSetVirtualAxis(stick, static_cast<int>(axis), static_cast<Sint16>(raw)) == 0;
}

void virtual_pad_detach(int device) {
    if (SDL_Joystick* stick = handle(device)) {
        SDL_JoystickClose(stick);
        g_open.erase(device);
    }
    SDL_JoystickDetachVirtual(device);
}

} // namespace brisko::sdl_test
