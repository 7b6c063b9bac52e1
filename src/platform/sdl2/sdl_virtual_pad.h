#pragma once

// A virtual game controller inside SDL, for the platform's own tests of the controller path
// on machines without a pad: it is announced, mapped and read like a real one.

namespace brisko::sdl_test {

// In the order of the controller buttons of SDL's standard mapping.
enum class PadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

// Attaches a controller with the standard mapping; its device index, -1 on failure.
int virtual_pad_attach();
bool virtual_pad_button(int device, PadButton button, bool down);
// value -32768..32767 (the triggers 0..32767).
bool virtual_pad_axis(int device, PadAxis axis, int value);
void virtual_pad_detach(int device);

} // namespace brisko::sdl_test
