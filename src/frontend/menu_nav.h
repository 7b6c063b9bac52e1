#pragma once

// Driving the menus without a mouse: the arrow keys or the pad's directions move a highlight
// over the items, checkboxes and rows of the screen, Return or the pad's A activates it,
// Escape or B goes back. Where the arrows drive something (the car preview), Tab and
// Shift+Tab move the highlight.

#include "platform/types.h"

namespace brisko {

// Pad button numbers of a mapped controller.
constexpr int PAD_BUTTON_Y = 1;
constexpr int PAD_BUTTON_X = 2;
constexpr int PAD_BUTTON_A = 5;
constexpr int PAD_BUTTON_B = 6;
constexpr int PAD_BUTTON_START = 12;
constexpr int PAD_UP = 13;
constexpr int PAD_RIGHT = 14;
constexpr int PAD_DOWN = 15;
constexpr int PAD_LEFT = 16;

// The item under the highlight, -1 when the highlight is elsewhere or hidden.
i16 menu_nav_item();
// True once in the frame after Return or A while an item is highlighted.
bool menu_nav_activated();
// Reads the navigation keys and buttons after every input poll; acts on them only when
// active (no controls row is waiting for a key).
void menu_nav_keys(bool active);
// Draws the highlight of a checkbox or a row (items glow instead).
void menu_nav_draw();
void menu_nav_screen_changed();
void menu_nav_reset();

} // namespace brisko
