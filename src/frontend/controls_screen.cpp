/*
 * Lets the player rebind actions to keys and joystick buttons on a working copy, controls_table,
 * which reaches the live bindings only through item 11. controls_screen_define lays the rows out
 * and has to run before drawing; controls_screen_enter refills them from the bindings.
 * controls_screen_draw both paints the rows and takes the mouse clicks that start or abort a wait.
 * While menuState.assignRow is not 0, controls_capture looks in each call for a fresh press,
 * writes it into that row and ends the wait. Drawing and capture share assignRow; g_capture
 * records what was already held down.
 */
#include "frontend/controls_screen.h"

#include "frontend/config.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/menu_text.h"
#include "frontend/widgets.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/system_state.h"

#include <bitset>

namespace brisko {

std::array<ControlsRow, CONTROLS_ROWS> controls_table{};

namespace {

constexpr int SHOWN = 64;
constexpr int KEY_ESCAPE = 0x01;
// The key scans start past Escape (0x01), so Escape can abort a wait but never become a binding.
constexpr int FIRST_KEY = 2;
constexpr int KEY_CODES = 256;
constexpr int PAD_BUTTONS = 31;
constexpr int HIGHLIGHT_ALPHA = 64;

struct KeyName {
    u8 code;
    const char* name;
};

// Also the list of assignable keys: a code missing here is refused during capture. F1 (0x3B), for
// example, has no entry and cannot be bound.
constexpr KeyName KEY_NAMES[] = {
    {0x02, "1"},
    {0x03, "2"},
    {0x04, "3"},
    {0x05, "4"},
    {0x06, "5"},
    {0x07, "6"},
    {0x08, "7"},
    {0x09, "8"},
    {0x0A, "9"},
    {0x0B, "0"},
    {0x0C, "-"},
    {0x0D, "="},
    {0x0E, "Backspace"},
    {0x0F, "Tab"},
    {0x10, "Q"},
    {0x11, "W"},
    {0x12, "E"},
    {0x13, "R"},
    {0x14, "T"},
    {0x15, "Y"},
    {0x16, "U"},
    {0x17, "I"},
    {0x18, "O"},
    {0x19, "P"},
    {0x1A, "["},
    {0x1B, "]"},
    {0x1C, "Return"},
    {0x1D, "Left Control"},
    {0x1E, "A"},
    {0x1F, "S"},
    {0x20, "D"},
    {0x21, "F"},
    {0x22, "G"},
    {0x23, "H"},
    {0x24, "J"},
    {0x25, "K"},
    {0x26, "L"},
    {0x27, ";"},
    {0x28, "'"},
    {0x2A, "Left Shift"},
    {0x2B, "\\"},
    {0x2C, "Z"},
    {0x2D, "X"},
    {0x2E, "C"},
    {0x2F, "V"},
    {0x30, "B"},
    {0x31, "N"},
    {0x32, "M"},
    {0x33, ","},
    {0x34, "."},
    {0x35, "/"},
    {0x36, "Right Shift"},
    {0x37, "Numpad *"},
    {0x38, "Left Alt"},
    {0x39, "Space"},
    {0x3A, "Caps Lock"},
    {0x47, "Numpad 7"},
    {0x48, "Numpad 8"},
    {0x49, "Numpad 9"},
    {0x4A, "Numpad -"},
    {0x4B, "Numpad 4"},
    {0x4C, "Numpad 5"},
    {0x4D, "Numpad 6"},
    {0x4E, "Numpad +"},
    {0x4F, "Numpad 1"},
    {0x50, "Numpad 2"},
    {0x51, "Numpad 3"},
    {0x52, "Numpad 0"},
    {0x53, "Numpad ,"},
    {0x9C, "Numpad Enter"},
    {0x9D, "Right Control"},
    {0xB5, "Numpad /"},
    {0xB8, "Right Alt"},
    {0xC7, "Pos1"},
    {0xC8, "Arrow up"},
    {0xC9, "Page Up"},
    {0xCB, "Arrow left"},
    {0xCD, "Arrow right"},
    {0xCF, "End"},
    {0xD0, "Arrow down"},
    {0xD1, "Page Down"},
    {0xD2, "Insert"},
    {0xD3, "Delete"},
};

// The position in ROWS is the row number on screen, while slot indexes controls.actions. Loops
// over bindings start at row 1, because the heading's -1 would turn into a huge index when cast to
// size_t.
struct RowDefinition {
    const char* label;
    int slot; // -1 heading
};

constexpr RowDefinition ROWS[CONTROLS_USED_ROWS] = {
    {"", -1},
    {"Acceleration", static_cast<int>(Action::Accelerate)},
    {"Brake", static_cast<int>(Action::Brake)},
    {"Steer Left", static_cast<int>(Action::SteerLeft)},
    {"Steer Right", static_cast<int>(Action::SteerRight)},
    {"Shift up", static_cast<int>(Action::ShiftUp)},
    {"Shift down", static_cast<int>(Action::ShiftDown)},
    {"Switch cameras", static_cast<int>(Action::SwitchCamera)},
    {"Backview", static_cast<int>(Action::Backview)},
    {"Pause", static_cast<int>(Action::Pause)},
};

struct CaptureState {
    // Pad buttons shown: a pad is present, or the defaults were put in since the definition.
    bool padShown = false;
    // Keys and buttons already down when a row started waiting count only once released,
    // so the Return or A that chose the row is not taken as its new binding.
    std::bitset<KEY_CODES> keysBefore;
    // One bit more than there are buttons, since buttons count from 1 and index the set directly.
    std::bitset<PAD_BUTTONS + 1> buttonsBefore;
    std::bitset<KEY_CODES> refused; // unnamed keys already answered with the error sound
};

CaptureState g_capture;

// Half of the panel's 422 units left of the centre, moved in by 10. On a 640 pixel wide screen at
// a scale of 1 the rows run from 320 - 211 + 10 = 119 to 320 + 211 - 11 = 520.
int row_left() {
    return screenInfo.width / 2 - menu_scale(211.0f) + menu_scale(10.0f);
}
int row_right() {
    return screenInfo.width / 2 + menu_scale(211.0f) - menu_scale(11.0f);
}

bool pad_shown() {
    return g_capture.padShown || systemState.joystickPresent != 0;
}

// Overwrites keys and buttons of rows 1 to 9, so unsaved edits are lost. Labels, positions and the
// heading's markers stay.
void rows_from_bindings() {
    for (int row = 1; row < CONTROLS_USED_ROWS; ++row) {
        const ControlEntry& e = controls.actions[static_cast<std::size_t>(ROWS[row].slot)];
        controls_table[static_cast<std::size_t>(row)].key = e.key;
        controls_table[static_cast<std::size_t>(row)].button = e.joyButton;
    }
}

// Row 0 is the heading and can never wait, which frees 0 to mean "no row waits". The row itself is
// not touched, so after an abort it still holds its old key and button.
void end_wait() {
    menuState.assignRow = 0;
}

} // namespace

// A code outside the table, such as 0x3B from the settings, comes out as "59" instead of an empty
// text.
std::string key_name(int code) {
    for (const KeyName& k : KEY_NAMES) {
        if (k.code == code) {
            return k.name;
        }
    }
    return std::to_string(code);
}

bool key_has_name(int code) {
    for (const KeyName& k : KEY_NAMES) {
        if (k.code == code) {
            return true;
        }
    }
    return false;
}

// The range is tested before ROWS is read, so row 10, which exists in controls_table but not in
// ROWS, gives -1 as well.
int controls_row_slot(int row) {
    return row >= 1 && row < CONTROLS_USED_ROWS ? ROWS[row].slot : -1;
}

void controls_screen_define() {
    for (int row = 0; row < CONTROLS_ROWS; ++row) {
        ControlsRow& r = controls_table[static_cast<std::size_t>(row)];
        r = ControlsRow{};
        r.x = menu_scale(130.0f);
        // Rows are 25 units apart: the heading lies at 100 and the last used row, 9, at 325.
        r.y = menu_scale(static_cast<f32>(100 + 25 * row));
        if (row < CONTROLS_USED_ROWS) {
            r.label = ROWS[row].label;
        }
    }
    // The drawing recognises the heading by these markers and prints the column titles. They must
    // be set after the loop above, which clears each row.
    controls_table[0].key = CONTROLS_HEADING;
    controls_table[0].button = CONTROLS_HEADING;
    rows_from_bindings();
    // The stored buttons stay in the rows without a pad, so that Save keeps them; the
    // screen shows "n/a" instead.
    g_capture = CaptureState{};
}

void controls_screen_enter() {
    rows_from_bindings();
}

// Compares the rows being edited, not the saved bindings, so a clash shows up as soon as a key is
// captured.
bool controls_row_key_clash(int row) {
    if (row < 1 || row >= CONTROLS_USED_ROWS) {
        return false;
    }
    const i16 key = controls_table[static_cast<std::size_t>(row)].key;
    for (int other = 1; other < CONTROLS_USED_ROWS; ++other) {
        if (other != row && controls_table[static_cast<std::size_t>(other)].key == key) {
            return true;
        }
    }
    return false;
}

bool controls_row_button_clash(int row) {
    if (row < 1 || row >= CONTROLS_USED_ROWS) {
        return false;
    }
    const i16 button = controls_table[static_cast<std::size_t>(row)].button;
    // Values below 1, CONTROLS_NO_PAD among them, mean no button; two rows without a button do not
    // clash.
    if (button < 1) {
        return false;
    }
    for (int other = 1; other < CONTROLS_USED_ROWS; ++other) {
        if (other != row && controls_table[static_cast<std::size_t>(other)].button == button) {
            return true;
        }
    }
    return false;
}

void controls_begin_assign(int row) {
    if (row < 1 || row >= CONTROLS_USED_ROWS) {
        return;
    }
    menuState.assignRow = static_cast<u8>(row);
    g_capture.keysBefore.reset();
    g_capture.buttonsBefore.reset();
    g_capture.refused.reset();
    // Records what is down at this moment. controls_capture clears a bit once it sees that key up,
    // and from then on a press of it counts.
    for (int code = FIRST_KEY; code < KEY_CODES; ++code) {
        g_capture.keysBefore[static_cast<std::size_t>(code)] = key_down(code);
    }
    for (int b = 1; b <= PAD_BUTTONS; ++b) {
        g_capture.buttonsBefore[static_cast<std::size_t>(b)] = joy_button(b);
    }
    menu_sound(menuAssets.soundOk);
}

void controls_draw_row_highlight(int row) {
    if (row < 1 || row >= CONTROLS_USED_ROWS) {
        return;
    }
    const ControlsRow& r = controls_table[static_cast<std::size_t>(row)];
    // The same rectangle that the drawing tests for the mouse, so the highlighted area is the
    // clickable one.
    menu_quad_rect(menuAssets.highlightHover, row_left(), r.y - 5, row_right(), r.y + 15,
                   HIGHLIGHT_ALPHA);
}

void controls_screen_draw() {
    const int a = menu_screen_appearance();
    draw_panel(320, 255, 422, 340, panel_alpha(a), 96);
    draw_frame(320, 220, 410, 254, frame_alpha(a), 160);
    draw_frame(320, 386, 410, 66, frame_alpha(a), 160);
    // Until the screen is fully grown only the panel and frames are drawn; rows are neither shown
    // nor clickable.
    if (a < SHOWN) {
        return;
    }
    const MouseState& mouse = systemState.mouse;
    const int keyColumn = menu_scale(static_cast<f32>(CONTROLS_KEY_COLUMN));
    const int padColumn = menu_scale(static_cast<f32>(CONTROLS_BUTTON_COLUMN));
    for (int row = 0; row < CONTROLS_USED_ROWS; ++row) {
        ControlsRow& r = controls_table[static_cast<std::size_t>(row)];
        // Without the second test the heading would count as waiting whenever assignRow is 0. The
        // value is taken before the click handling below, so a row clicked now is drawn as waiting
        // from the next frame.
        const bool waiting = menuState.assignRow == row && row != 0;
        if (row != 0 && menuState.assignRow == 0 &&
            mouse_in_rect(row_left(), r.y - 5, row_right(), r.y + 15)) {
            controls_draw_row_highlight(row);
            menuState.helpText = "Press left mousebutton to assign a new key";
            if (mouse.leftClick != 0) {
                // The click is used up here, because update_items runs later in the same frame and
                // would otherwise let an item under the pointer answer it too.
                systemState.mouse.leftClick = 0;
                controls_begin_assign(row);
            }
        } else if (waiting) {
            menu_quad_rect(menuAssets.highlightMark, row_left(), r.y + 5 - 10, row_right(),
                           r.y + 5 + 10, HIGHLIGHT_ALPHA);
            menuState.helpText =
                "Press a key or button to assign. Press a mousebutton or [ESC] to abort";
            if (mouse.leftClick != 0 || mouse.rightClick != 0) {
                // Both clicks are cleared before the wait ends. With assignRow back at 0, a later
                // row in this same loop is tested against the mouse again and would start waiting
                // on the leftover click.
                systemState.mouse.leftClick = 0;
                systemState.mouse.rightClick = 0;
                end_wait();
                menu_sound(menuAssets.soundOk);
            }
        }
        // Two actions on one key (or button) are allowed; the marking shows it.
        if (!waiting && controls_row_key_clash(row)) {
            // Spans the key column only. At a scale of 1 it runs from 215 - 3 = 212 to 325 - 8 =
            // 317 right of the row text, short of the button mark, which starts at 322.
            menu_quad_rect(menuAssets.highlightMark, r.x + keyColumn - 3, r.y - 2,
                           r.x + padColumn - 8, r.y + 12, HIGHLIGHT_ALPHA);
        }
        // Without a shown pad the column reads "n/a", so clashes between the hidden stored buttons
        // are not marked.
        if (!waiting && pad_shown() && controls_row_button_clash(row)) {
            menu_quad_rect(menuAssets.highlightMark, r.x + padColumn - 3, r.y - 2, row_right() - 4,
                           r.y + 12, HIGHLIGHT_ALPHA);
        }
        menu_text(r.x, r.y, r.label, -1, true, 1);
        const std::string key = r.key == CONTROLS_HEADING ? "Keyboard"
                                : waiting                 ? "?"
                                                          : key_name(r.key);
        menu_text(r.x + keyColumn, r.y, key, -1, true, 1);
        std::string button;
        if (r.button == CONTROLS_HEADING) {
            button = "Joystick";
        } else if (waiting) {
            button = "?";
        } else if (r.button == CONTROLS_NO_PAD || !pad_shown()) {
            button = "n/a";
        } else {
            button = "JB " + std::to_string(r.button);
        }
        menu_text(r.x + padColumn, r.y, button, -1, true, 1);
    }
}

// Needs the key poll of the current frame first, as handle_keys does it. The pad is looked at
// before the keyboard, and the first accepted input ends the wait, so one wait changes either the
// key or the button and leaves the other as it was.
void controls_capture(bool fadeRunning) {
    const int row = menuState.assignRow;
    if (row < 1 || row >= CONTROLS_USED_ROWS) {
        return;
    }
    ControlsRow& r = controls_table[static_cast<std::size_t>(row)];
    if (systemState.joystickPresent != 0) {
        joy_poll();
        for (int b = 1; b <= PAD_BUTTONS; ++b) {
            const auto i = static_cast<std::size_t>(b);
            if (!joy_button(b)) {
                g_capture.buttonsBefore[i] = false;
                continue;
            }
            if (g_capture.buttonsBefore[i]) {
                continue;
            }
            // The scan goes upwards, so of two buttons newly pressed in one frame the lower number
            // wins.
            r.button = static_cast<i16>(b);
            end_wait();
            menu_sound(menuAssets.soundOk);
            return;
        }
    }
    // Pad buttons are taken during a fade, keys are not. Key releases go unnoticed meanwhile too:
    // a key held from the start stays ignored until a frame without a fade sees it up.
    if (fadeRunning) {
        return;
    }
    // Tested before the other keys, so Escape wins over a key pressed in the same frame.
    if (key_down(KEY_ESCAPE) && !g_capture.keysBefore[KEY_ESCAPE]) {
        end_wait();
        return;
    }
    for (int code = FIRST_KEY; code < KEY_CODES; ++code) {
        const auto i = static_cast<std::size_t>(code);
        if (!key_down(code)) {
            g_capture.keysBefore[i] = false;
            g_capture.refused[i] = false;
            continue;
        }
        // Example: Return (0x1C) chose the row and is still held, so its bit is set and it is
        // skipped. A later frame finds it up and clears the bit; the next press gets past this
        // line and binds Return.
        if (g_capture.keysBefore[i]) {
            continue;
        }
        if (key_has_name(code)) {
            r.key = static_cast<i16>(code);
            end_wait();
            menu_sound(menuAssets.soundOk);
            return;
        }
        // An unnamed key sounds the error once per press, not once per frame, and the row goes on
        // waiting. Releasing the key clears its bit, so the next press sounds again.
        if (!g_capture.refused[i]) {
            g_capture.refused[i] = true;
            menu_sound(menuAssets.soundError);
        }
    }
}

// Labels and positions go as well, so controls_screen_define has to run again before the next
// drawing.
void controls_screen_reset() {
    controls_table = {};
    g_capture = CaptureState{};
}

bool controls_item_action(int id) {
    switch (id) {
    case 11:
        // The rows must be in the bindings before config_save, which writes the controls along
        // with the other settings.
        for (int row = 1; row < CONTROLS_USED_ROWS; ++row) {
            ControlEntry& e = controls.actions[static_cast<std::size_t>(ROWS[row].slot)];
            e.key = controls_table[static_cast<std::size_t>(row)].key;
            e.joyButton = controls_table[static_cast<std::size_t>(row)].button;
        }
        config_save();
        menuState.targetScreen = static_cast<u8>(MenuScreenId::Options);
        return true;
    case 12:
        // Only the rows change here. The live bindings keep their values until item 11, and item
        // 13 leaves without copying anything.
        for (int row = 1; row < CONTROLS_USED_ROWS; ++row) {
            const ControlEntry d = controls_default(static_cast<Action>(ROWS[row].slot));
            controls_table[static_cast<std::size_t>(row)].key = d.key;
            controls_table[static_cast<std::size_t>(row)].button = d.joyButton;
        }
        // Makes the default buttons visible even when no pad is connected; otherwise they would
        // stay hidden behind "n/a".
        g_capture.padShown = true;
        return true;
    case 13:
        menuState.targetScreen = static_cast<u8>(MenuScreenId::Options);
        return true;
    default:
        return false;
    }
}

} // namespace brisko
