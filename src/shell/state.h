#pragma once

// Process-wide state shared by the whole game: flags written at start-up, the open
// screen's geometry, the player's settings and the control table.

#include "platform/types.h"

#include <array>
#include <string>

namespace brisko {

struct MouseState {
    i16 x = 0; // screen pixels
    i16 y = 0;
    u8 leftClick = 0; // 1 only in the frame the button went down
    u8 rightClick = 0;
    u8 leftHeld = 0;
    u8 rightHeld = 0;
    u8 doubleClick = 0;
    i32 lastClickTime = 0; // ms
};

struct SystemState {
    u8 joystickPresent = 0;
    u8 soundAvailable = 0;
    u8 musicAvailable = 0;
    u8 windowed = 0;
    u8 screenModeIndex = 0;
    u8 force60Hz = 0;
    u8 fadeIn = 0;
    u8 fadeOut = 0;
    i16 fadeLevel = 0; // 0 transparent .. 255 black
    u8 pauseShotValid = 0;
    i16 pauseShot = 0; // sprite slot
    u8 perspectiveWeights = 1;
    MouseState mouse;
};

struct ScreenInfo {
    i16 width = 640;
    i16 height = 480;
    u8 depth = 32;
    i16 halfWidth = 320;
    i16 halfHeight = 240;
    f32 ui_scale = 1.0f; // width / 640
};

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
};
constexpr int ACTION_COUNT = 9;

struct ControlEntry {
    i16 key = 0;       // scan code
    i16 joyButton = 0; // from 1
    u8 state = 0;      // held this frame
    u8 latch = 0;      // edge latch of the one-shot actions
};

struct Controls {
    std::array<ControlEntry, ACTION_COUNT> actions{};
    ControlEntry& operator[](Action a) { return actions[static_cast<int>(a)]; }
    const ControlEntry& operator[](Action a) const { return actions[static_cast<int>(a)]; }
};

// The player's settings, stored in the configuration file.
struct Settings {
    i16 musicVolume = 75; // 0..100
    i16 soundVolume = 75; // 0..100
    u8 repeatMode = 0;
    u8 spectrumMode = 1;
    u8 driveIndex = 0;
    std::string browserLocation;
    u8 bilinear = 1;
    u8 scenerySwitch1 = 1;
    u8 show3dObjects = 1; // "Display 3D-Objects"
    u8 viewDistance = 3;  // 0 Low .. 3 Very High
    u8 reverseMode = 0;
    u8 freeRun = 1; // 1 "Free Run", 0 "3 Laps"
    u8 manualGearbox = 0;
    u8 selectedTrack = 0; // catalogue index, chosen in the menu
    u8 selectedCar = 0;
};

extern SystemState systemState;
extern ScreenInfo screenInfo;
extern Settings settings;
extern Controls controls;
extern u8 quitRequested;

// Fills ScreenInfo from a mode's size.
void screen_info_set(int width, int height, int depth);
// Back to the values at program start; for tests.
void state_reset();

} // namespace brisko
