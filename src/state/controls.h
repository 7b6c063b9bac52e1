#pragma once

// The driving actions with their keys, joystick buttons and per-frame state.

#include "platform/types.h"

#include <array>
#include <cstddef>

namespace brisko {

// In-memory order of the driving actions.
enum class Action : u8 {
    Accelerate = 0,
    Brake = 1,
    SteerLeft = 2,
    SteerRight = 3,
    ShiftDown = 4,
    ShiftUp = 5,
    SwitchCamera = 6,
    Pause = 7,
    Backview = 8,
    // Starts the race afresh at once. Not one of the nine the settings file lists first; it
    // is stored after them.
    Restart = 9,
};
constexpr int ACTION_COUNT = 10;
// The actions of the settings file's key and button tables.
constexpr int FILE_ACTION_COUNT = 9;

struct ControlEntry {
    i16 key = 0;       // scan code
    i16 joyButton = 0; // from 1
    u8 state = 0;      // held this frame
    u8 latch = 0;      // edge latch of the one-shot actions
};

struct Controls {
    std::array<ControlEntry, ACTION_COUNT> actions{};
    ControlEntry& operator[](Action a) { return actions[static_cast<std::size_t>(a)]; }
    const ControlEntry& operator[](Action a) const { return actions[static_cast<std::size_t>(a)]; }
};

extern Controls controls;

void controls_reset();

} // namespace brisko
