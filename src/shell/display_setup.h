#pragma once

// The small dialog before the game screen opens: display mode, full screen or window, and
// the forced 60 Hz refresh. The last choice is kept in "config.dat".

#include "platform/gfx.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

constexpr const char* DISPLAY_CHOICE_FILE = "config.dat";

struct ScreenMode {
    u16 width = 0;
    u16 height = 0;
    u8 depth = 0;
    f32 ui_scale = 1.0f; // width / 640
    u8 refreshRate = 0;
};

extern std::vector<ScreenMode> screenModes;

// Keeps the usable modes among those the display reports (4:3, 640..1024 wide, 16..32 bits,
// 60 Hz), or the four fallback modes when none is usable.
void screen_modes_collect(const std::vector<DisplayMode>& reported);
void screen_modes_collect();
void screen_modes_reset();

// Writes "config.dat"; false when the save failed (the old file is then as it was).
bool display_choice_save(bool force60, int modeIndex);

// The drop-down entry of a mode, e.g. "800*600 Pixel | 32 Bpp".
std::string screen_mode_label(const ScreenMode& mode);

// Runs the dialog; returns once full screen or window was chosen. Exit or closing the dialog
// ends the program.
void display_setup();

} // namespace brisko
