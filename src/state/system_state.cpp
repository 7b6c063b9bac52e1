/*
 * Keeps the system flags, the screen geometry and the quit flag, and derives the half sizes and
 * the interface scale from a mode's size.
 */
#include "state/system_state.h"

namespace brisko {

SystemState systemState;
ScreenInfo screenInfo;
u8 quitRequested = 0;

void screen_info_set(int width, int height, int depth) {
    screenInfo.width = static_cast<i16>(width);
    screenInfo.height = static_cast<i16>(height);
    screenInfo.depth = static_cast<u8>(depth);
    // Integer division drops a half pixel: width 853 gives 426, while ui_scale keeps its fraction.
    screenInfo.halfWidth = static_cast<i16>(width / 2);
    screenInfo.halfHeight = static_cast<i16>(height / 2);
    screenInfo.ui_scale = static_cast<f32>(width) / 640.0f;
}

// The geometry returns to 640 x 480, whatever mode is open.
void system_state_reset() {
    systemState = SystemState{};
    screenInfo = ScreenInfo{};
    quitRequested = 0;
}

} // namespace brisko
