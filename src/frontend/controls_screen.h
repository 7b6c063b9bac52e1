#pragma once

// The controls screen: the working copy of the nine bindings, key and button capture, the
// names under which keys are shown.

#include "platform/types.h"

#include <array>
#include <string>

namespace brisko {

constexpr int CONTROLS_ROWS = 11; // rows 0..9 used; 0 is the heading
constexpr int CONTROLS_USED_ROWS = 10;
constexpr i16 CONTROLS_HEADING = -2; // key and button of the heading row
constexpr i16 CONTROLS_NO_PAD = -1;
// Where the key and the button columns start, in design units right of the row's text. The
// action names are short and "Joystick" is the widest button text: it has to end inside the
// frame at 525, so both columns sit further left than the first layout's 245 and 355 had them.
constexpr int CONTROLS_KEY_COLUMN = 215;
constexpr int CONTROLS_BUTTON_COLUMN = 325;

struct ControlsRow {
    i16 x = 0; // left edge of the row text, screen pixels
    i16 y = 0;
    std::string label;
    i16 key = 0;
    i16 button = 0;
};

extern std::array<ControlsRow, CONTROLS_ROWS> controls_table;

// The name a key is shown under; the decimal number for a key without a name.
std::string key_name(int code);
// Whether a key can be assigned (it has a name).
bool key_has_name(int code);
// The binding slot a row edits (rows 1..9), -1 for the heading.
int controls_row_slot(int row);

void controls_screen_define();
// Entering the screen: the rows copy the bindings.
void controls_screen_enter();
void controls_screen_draw();
// After the mouse update of every frame while a row waits: joystick and keyboard capture.
void controls_capture(bool fadeRunning);
// A row starts waiting for a key or button (OK sound).
void controls_begin_assign(int row);
// The hover highlight over a row, for the keyboard's highlight.
void controls_draw_row_highlight(int row);
// Items 11, 12, 13; true when the action succeeded.
bool controls_item_action(int id);
// Whether another row uses the same key (or button), shown so the player sees the clash.
bool controls_row_key_clash(int row);
bool controls_row_button_clash(int row);
void controls_screen_reset();

} // namespace brisko
