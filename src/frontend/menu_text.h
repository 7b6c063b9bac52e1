#pragma once

// Text, numbers, lap times, sounds and the mouse in the terms the menu screens use (align
// as a number, sounds by slot), over the shared text routines and sound effects.

#include "platform/types.h"

#include <string>

namespace brisko {

// align 0 centres the text on x, 1 starts it at x, -1 ends it at x; maxWidth -1 = no limit.
// Returns the width of the last line, or -1 when the text does not fit.
i16 menu_text(int x, int y, const std::string& text, int maxWidth, bool draw, int align);
// A non-negative number in the digit pictures, zero-padded to minDigits.
void menu_number(int x, int y, int value, int minDigits);
// "mm'ss''kkk" with the milliseconds cut to an integer.
std::string menu_time_format(u8 minutes, u8 seconds, f32 milliseconds);
// Plays a menu sound once (nothing without sound).
void menu_sound(i16 id);
void menu_sound_loop(i16 id);
void menu_sound_stop(i16 id);
// Refreshes the mouse state of the system state once per frame.
void menu_mouse_update();

} // namespace brisko
