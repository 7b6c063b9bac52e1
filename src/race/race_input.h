#pragma once
// The race's input step: what the player holds this frame becomes the driving actions'
// states and latches, the camera cycle, pause, backview, the instant restart and the leave
// after the finish. The devices are read apart from the mapping, so that a script can stand
// in for them.
#include "platform/types.h"
#include "state/controls.h"

#include <array>

namespace brisko {

// Scan codes the race reads besides the configurable actions.
constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_RETURN = 0x1C;
constexpr int KEY_PAD_ENTER = 0x9C;
constexpr int KEY_F5 = 0x3F;
constexpr int KEY_F12 = 0x58;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_DOWN = 0xD0;
// Pad buttons of the in-race menus: the d-pad's up and down and the A button.
constexpr int PAD_UP = 13;
constexpr int PAD_DOWN = 15;
constexpr int PAD_A = 3;

// One frame of what the devices (or a script) report.
struct RaceInput {
    std::array<u8, ACTION_COUNT> held{}; // key or pad button down, pad axis for steering
    u8 escape = 0;                       // Escape held
    u8 f5Released = 0;
    u8 f12Released = 0;
    u8 focusLost = 0;  // the window lost the keyboard since the last frame
    u8 padRemoved = 0; // the pad the player had was pulled out
};

using RaceInputRead = void (*)(RaceInput& input);

// Updates the mouse, polls keyboard and pad and fills input from the control table.
void race_input_from_devices(RaceInput& input);

// Edge latches of the keys that are not actions.
struct RaceInputLatches {
    u8 escape = 0;
};
extern RaceInputLatches raceInputLatches;
void race_input_latches_reset();

// Pauses the race (or resumes it) as the Pause key does: the menu opens, the sounds mute.
void race_pause_toggle();

// Everything after reading the devices: the action states, the camera cycle, pause and
// backview, the instant restart, the pause on a lost focus or pad, Escape after the finish.
void race_input_apply(const RaceInput& input);

} // namespace brisko
