#pragma once

// Process-wide flags written at start-up, the screen fade, the mouse and the open screen's
// geometry.

#include "platform/types.h"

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

extern SystemState systemState;
extern ScreenInfo screenInfo;
extern u8 quitRequested;

// Fills ScreenInfo from a mode's size.
void screen_info_set(int width, int height, int depth);
// Back to the values at program start.
void system_state_reset();

} // namespace brisko
