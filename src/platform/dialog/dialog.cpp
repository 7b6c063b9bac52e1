/*
 * Keeps one modal dialog in a single static state, draws it with the 2D calls and turns mouse and
 * key events into control events. The dialog_add_* calls append to one vector, and the index they
 * return is the control's id for all later calls. dialog_wait redraws everything, takes one
 * backend event and repeats until a control is used or closing is requested. dialog_open must come
 * before the controls are added, because it resets the whole state; dialog_close resets it again,
 * which ends the life of all ids.
 */
#include "platform/dialog.h"

#include "platform/backend.h"
#include "platform/gfx.h"

#include <algorithm>
#include <string>
#include <vector>

namespace brisko {

namespace {

enum class ControlKind : u8 { Label, Dropdown, Checkbox, Button };

// One struct serves all kinds, so some fields have a meaning only for one of them. For a
// drop-down, selected is an index into items or -1 for none.
struct Control {
    ControlKind kind = ControlKind::Label;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string text;
    std::vector<std::string> items; // drop-down entries
    int selected = -1;              // drop-down entry, or check box state (0/1)
};

// A drop-down list's closed field is one text row high; its list opens below it.
constexpr int FIELD_HEIGHT = 20;
// Drawing, clicking and hovering all divide the open list by this height, so they agree on which
// entry lies under the pointer.
constexpr int ROW_HEIGHT = 16;
// The controls' sizes are those of a classic dialog font, smaller than the game's text.
constexpr int DIALOG_TEXT_SIZE = 10;
// Size put back by dialog_close, because the text size is global to the drawing code and outlives
// the dialog's window.
constexpr int GAME_TEXT_SIZE = 12;

struct Colour {
    u8 r, g, b;
};
// FACE fills the window and the buttons; the lighter and darker tones around it make edges look
// raised or sunken.
constexpr Colour FACE = {212, 208, 200};
constexpr Colour LIGHT = {255, 255, 255};
constexpr Colour SHADOW = {128, 128, 128};
constexpr Colour DARK = {64, 64, 64};
constexpr Colour TEXT = {0, 0, 0};
constexpr Colour HIGHLIGHT = {10, 36, 106};

// The integer fields are indices, with -1 for none: pressed and openList point into controls.
struct DialogState {
    bool open = false;
    int width = 0;
    int height = 0;
    std::vector<Control> controls;
    int pressed = -1;   // button held down by the mouse
    int openList = -1;  // drop-down whose list is showing
    int listScroll = 0; // first entry shown in the open list
    // An index into the open list's items, not a row on screen; -1 while the pointer is off the
    // list.
    int hoverRow = -1;
};

DialogState dialog;

void colour(Colour c) {
    draw_colour(c.r, c.g, c.b);
}

// A light top left with a dark bottom right looks raised, the reverse looks sunken. Both end
// points of a line are drawn, hence the - 1 terms. The second colour is drawn last and so owns the
// top-right and bottom-left corners.
void frame(int x, int y, int w, int h, Colour topLeft, Colour bottomRight) {
    colour(topLeft);
    draw_line(x, y, x + w - 1, y);
    draw_line(x, y, x, y + h - 1);
    colour(bottomRight);
    draw_line(x, y + h - 1, x + w - 1, y + h - 1);
    draw_line(x + w - 1, y, x + w - 1, y + h - 1);
}

// Text wider or higher than the box spills over evenly on both sides, as nothing here clips it to
// the box.
void text_centred(const std::string& text, int x, int y, int w, int h) {
    draw_text(x + (w - text_width(text.c_str())) / 2, y + (h - text_height()) / 2, text.c_str());
}

int visible_rows(const Control& c) {
    // The list may not leave the window, so it shows what fits below the field.
    const int room = (dialog.height - (c.y + FIELD_HEIGHT)) / ROW_HEIGHT;
    // In a window 200 high, a field at y 100 leaves (200 - 120) / 16 = 5 rows, so 8 entries show
    // as 5 and 3 entries as 3. At least one row is returned even when there is no room or no
    // entry.
    return std::max(1, std::min<int>(room, static_cast<int>(c.items.size())));
}

// Draws the closed field with its arrow button and, when isOpen is set, the list below it. It
// expects filled boxes and transparent text on entry, as render sets them, and leaves them that
// way.
void draw_dropdown(const Control& c, bool isOpen) {
    colour(LIGHT);
    draw_box(c.x, c.y, c.width, FIELD_HEIGHT);
    frame(c.x, c.y, c.width, FIELD_HEIGHT, SHADOW, LIGHT);
    colour(TEXT);
    if (c.selected >= 0 && c.selected < static_cast<int>(c.items.size())) {
        const std::string& s = c.items[static_cast<std::size_t>(c.selected)];
        draw_text(c.x + 4, c.y + (FIELD_HEIGHT - text_height()) / 2, s.c_str());
    }
    // The arrow button is a 16 pixel square that keeps 2 pixels clear of the field's top, right
    // and bottom edges.
    const int bx = c.x + c.width - FIELD_HEIGHT + 2;
    colour(FACE);
    draw_box(bx, c.y + 2, FIELD_HEIGHT - 4, FIELD_HEIGHT - 4);
    frame(bx, c.y + 2, FIELD_HEIGHT - 4, FIELD_HEIGHT - 4, LIGHT, DARK);
    colour(TEXT);
    const int ax = bx + (FIELD_HEIGHT - 4) / 2;
    const int ay = c.y + FIELD_HEIGHT / 2 - 1;
    // Four lines of 7, 5, 3 and 1 pixels make the downward triangle.
    for (int i = 0; i < 4; ++i) {
        draw_line(ax - 3 + i, ay - 1 + i, ax + 3 - i, ay - 1 + i);
    }
    if (!isOpen) {
        return;
    }
    const int rows = visible_rows(c);
    const int top = c.y + FIELD_HEIGHT;
    colour(LIGHT);
    draw_box(c.x, top, c.width, rows * ROW_HEIGHT);
    colour(DARK);
    // Outline mode is on just for the list's border; it must be off again before the highlight
    // bars, which are filled boxes.
    draw_mode(true, true);
    draw_box(c.x, top, c.width, rows * ROW_HEIGHT);
    draw_mode(true, false);
    for (int r = 0; r < rows; ++r) {
        const int item = dialog.listScroll + r;
        if (item >= static_cast<int>(c.items.size())) {
            break;
        }
        const int ry = top + r * ROW_HEIGHT;
        // The entry under the pointer is lit; the selected one is lit only while the pointer is
        // off the list, so a single bar shows.
        const bool lit = item == dialog.hoverRow || (dialog.hoverRow < 0 && item == c.selected);
        if (lit) {
            colour(HIGHLIGHT);
            // One pixel smaller on each side, so the bar does not paint over the list's border.
            draw_box(c.x + 1, ry + 1, c.width - 2, ROW_HEIGHT - 2);
            colour(LIGHT);
        } else {
            colour(TEXT);
        }
        draw_text(c.x + 4, ry + (ROW_HEIGHT - text_height()) / 2,
                  c.items[static_cast<std::size_t>(item)].c_str());
    }
    const bool more = static_cast<int>(c.items.size()) > rows;
    if (more) {
        // Scroll marks: the first and last row scroll the list when it holds more entries.
        colour(SHADOW);
        // The marks sit in the last 12 pixels of the row; list_click accepts the last 14, a
        // slightly larger target.
        draw_text(c.x + c.width - 12, top + 1, "^");
        draw_text(c.x + c.width - 12, top + (rows - 1) * ROW_HEIGHT + 1, "v");
    }
}

// Repaints the whole window from the state, so event handlers only change fields and leave the
// drawing to the next pass of dialog_wait.
void render() {
    screen_clear(FACE.r, FACE.g, FACE.b);
    draw_begin(-1);
    draw_mode(true, false);
    for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
        const Control& c = dialog.controls[static_cast<std::size_t>(i)];
        switch (c.kind) {
        case ControlKind::Label:
            colour(TEXT);
            draw_text(c.x, c.y + 2, c.text.c_str());
            break;
        case ControlKind::Checkbox: {
            const int box = 13;
            const int by = c.y + (c.height - box) / 2;
            colour(LIGHT);
            draw_box(c.x, by, box, box);
            frame(c.x, by, box, box, SHADOW, LIGHT);
            if (c.selected == 1) {
                colour(TEXT);
                // The tick is drawn twice, the second time one pixel lower, to make it two pixels
                // thick.
                for (int t = 0; t < 2; ++t) {
                    draw_line(c.x + 3, by + 6 + t, c.x + 5, by + 8 + t);
                    draw_line(c.x + 5, by + 8 + t, c.x + 9, by + 4 + t);
                }
            }
            colour(TEXT);
            draw_text(c.x + box + 5, c.y + (c.height - text_height()) / 2, c.text.c_str());
            break;
        }
        case ControlKind::Button: {
            const bool down = dialog.pressed == i;
            colour(FACE);
            draw_box(c.x, c.y, c.width, c.height);
            frame(c.x, c.y, c.width, c.height, down ? DARK : LIGHT, down ? LIGHT : DARK);
            colour(TEXT);
            // A held button swaps its edge colours and moves its text one pixel right and down, so
            // it looks pushed in.
            text_centred(c.text, c.x + (down ? 1 : 0), c.y + (down ? 1 : 0), c.width, c.height);
            break;
        }
        case ControlKind::Dropdown:
            break;
        }
    }
    // Drop-downs last, so that an open list lies over the controls below it.
    for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
        const Control& c = dialog.controls[static_cast<std::size_t>(i)];
        if (c.kind == ControlKind::Dropdown) {
            draw_dropdown(c, dialog.openList == i);
        }
    }
    draw_end();
    screen_flip();
}

// The right and bottom edges are exclusive, so adjoining rectangles never both claim a pixel.
bool inside(int px, int py, int x, int y, int w, int h) {
    return px >= x && py >= y && px < x + w && py < y + h;
}

// Searches from the last control back, so the one added later wins where two overlap. Labels are
// never hit, and a drop-down answers only on its closed field, whatever height it was added with.
// Returns -1 for a miss.
int hit(int px, int py) {
    for (int i = static_cast<int>(dialog.controls.size()) - 1; i >= 0; --i) {
        const Control& c = dialog.controls[static_cast<std::size_t>(i)];
        const int h = c.kind == ControlKind::Dropdown ? FIELD_HEIGHT : c.height;
        if (c.kind != ControlKind::Label && inside(px, py, c.x, c.y, c.width, h)) {
            return i;
        }
    }
    return -1;
}

// Turns an id into a control, or nullptr when it is out of range, which lets the public calls
// ignore bad ids. The pointer must not be kept across an add, since the vector may move its
// elements.
Control* control(int id) {
    if (id < 0 || id >= static_cast<int>(dialog.controls.size())) {
        return nullptr;
    }
    return &dialog.controls[static_cast<std::size_t>(id)];
}

int add(ControlKind kind, int x, int y, int w, int h, const char* text) {
    Control c;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.text = text != nullptr ? text : "";
    // A check box starts unticked (0), the other kinds with nothing selected (-1).
    c.selected = kind == ControlKind::Checkbox ? 0 : -1;
    dialog.controls.push_back(c);
    return static_cast<int>(dialog.controls.size()) - 1;
}

// The open list: a row click picks an entry (an event when it changed), a click on the
// scroll marks scrolls, a click elsewhere closes the list.
bool list_click(int px, int py, DialogEvent& out) {
    Control& c = dialog.controls[static_cast<std::size_t>(dialog.openList)];
    const int rows = visible_rows(c);
    const int top = c.y + FIELD_HEIGHT;
    const int count = static_cast<int>(c.items.size());
    // Saved now because openList is cleared before the event is filled in.
    const int id = dialog.openList;
    if (inside(px, py, c.x, top, c.width, rows * ROW_HEIGHT)) {
        const int r = (py - top) / ROW_HEIGHT;
        // With 10 entries in 6 rows, the top mark scrolls while listScroll is above 0 and the
        // bottom one while it is below 4. At either end the click falls through and picks the
        // entry in that row instead.
        const bool onMark = count > rows && px >= c.x + c.width - 14;
        if (onMark && r == 0 && dialog.listScroll > 0) {
            --dialog.listScroll;
            return false;
        }
        if (onMark && r == rows - 1 && dialog.listScroll + rows < count) {
            ++dialog.listScroll;
            return false;
        }
        const int item = dialog.listScroll + r;
        // The list closes before the comparison, so picking the entry that is already selected
        // closes it without an event.
        dialog.openList = -1;
        dialog.hoverRow = -1;
        if (item < count && item != c.selected) {
            c.selected = item;
            out.control = id;
            return true;
        }
        return false;
    }
    dialog.openList = -1;
    dialog.hoverRow = -1;
    return false;
}

// Returns true only when the selection changed. Each path for a drop-down returns, so the first
// one in the order of adding takes the keys and later ones do not see them.
bool key_event(int code, DialogEvent& out) {
    // Up and down move the selection of the drop-down (open or closed), as players expect.
    constexpr int KEY_UP = 0xC8;
    constexpr int KEY_DOWN = 0xD0;
    constexpr int KEY_RETURN = 0x1C;
    constexpr int KEY_ESCAPE = 0x01;
    for (int i = 0; i < static_cast<int>(dialog.controls.size()); ++i) {
        Control& c = dialog.controls[static_cast<std::size_t>(i)];
        if (c.kind != ControlKind::Dropdown) {
            continue;
        }
        // Both keys just close the list; the selection stays as it is and no event is raised.
        if (code == KEY_ESCAPE || code == KEY_RETURN) {
            dialog.openList = -1;
            dialog.hoverRow = -1;
            return false;
        }
        const int step = code == KEY_UP ? -1 : code == KEY_DOWN ? 1 : 0;
        // The clamp stops at the first and last entry instead of wrapping round. From no selection
        // (-1), either arrow selects entry 0.
        const int next = std::clamp(c.selected + step, 0, static_cast<int>(c.items.size()) - 1);
        // The step test matters when nothing is selected: any other key would give next = 0, which
        // differs from -1, and would select an entry.
        if (step != 0 && next != c.selected) {
            c.selected = next;
            const int rows = visible_rows(c);
            // Scrolls just far enough to show the new entry: with 6 rows, moving to entry 7 from
            // scroll 1 gives the range 2 to 7 and so scroll 2.
            dialog.listScroll = std::clamp(dialog.listScroll, next - rows + 1, next);
            out.control = i;
            return true;
        }
        return false;
    }
    return false;
}

} // namespace

// On failure the state stays reset with open false, so a later dialog_close leaves the screen and
// the text size alone.
bool dialog_open(int /*left*/, int /*top*/, int width, int height, const char* title) {
    dialog = DialogState{};
    // The window is centred on the desktop, which is where the caller puts it too.
    if (!screen_open_windowed(width, height, title)) {
        return false;
    }
    // No frame limit: the loop in dialog_wait is paced by events, so a flip has no need to wait.
    screen_set_frame_rate(0);
    text_set_size(DIALOG_TEXT_SIZE);
    dialog.open = true;
    dialog.width = width;
    dialog.height = height;
    return true;
}

void dialog_close() {
    if (dialog.open) {
        screen_close();
        text_set_size(GAME_TEXT_SIZE);
    }
    dialog = DialogState{};
}

int dialog_add_label(int x, int y, int width, int height, const char* text) {
    return add(ControlKind::Label, x, y, width, height, text);
}

int dialog_add_dropdown(int x, int y, int width, int height) {
    return add(ControlKind::Dropdown, x, y, width, height, "");
}

void dialog_dropdown_add(int id, const char* text) {
    if (Control* c = control(id); c != nullptr && c->kind == ControlKind::Dropdown) {
        c->items.emplace_back(text);
    }
}

// Returns -1 both for no selection and for an id that is not a drop-down.
int dialog_dropdown_selected(int id) {
    const Control* c = control(id);
    return c != nullptr && c->kind == ControlKind::Dropdown ? c->selected : -1;
}

void dialog_dropdown_select(int id, int index) {
    if (Control* c = control(id); c != nullptr && c->kind == ControlKind::Dropdown) {
        // An index outside the list clears the selection, so entries must be added before one is
        // selected: index 3 with 3 entries gives -1. No event is raised for changes made through
        // these calls.
        c->selected = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
    }
}

int dialog_add_checkbox(int x, int y, int width, int height, const char* text) {
    return add(ControlKind::Checkbox, x, y, width, height, text);
}

bool dialog_checkbox_checked(int id) {
    const Control* c = control(id);
    return c != nullptr && c->kind == ControlKind::Checkbox && c->selected == 1;
}

void dialog_checkbox_set(int id, bool checked) {
    if (Control* c = control(id); c != nullptr && c->kind == ControlKind::Checkbox) {
        c->selected = checked ? 1 : 0;
    }
}

int dialog_add_button(int x, int y, int width, int height, const char* text) {
    return add(ControlKind::Button, x, y, width, height, text);
}

// A button reports on release, a check box and a drop-down on the press or key that changes them.
// Open list and scroll position live in the dialog state, so they carry over to the next call.
DialogEvent dialog_wait() {
    DialogEvent out;
    for (;;) {
        render();
        backend::Event ev;
        backend::wait_event(ev);
        switch (ev.kind) {
        case backend::EventKind::Quit:
            // Control stays -1 here, so the caller can tell a close request from the use of a
            // control.
            out.closeRequested = true;
            return out;
        case backend::EventKind::KeyDown:
            if (key_event(ev.code, out)) {
                return out;
            }
            break;
        case backend::EventKind::MouseMove:
            if (dialog.openList >= 0) {
                const Control& c = dialog.controls[static_cast<std::size_t>(dialog.openList)];
                const int top = c.y + FIELD_HEIGHT;
                const int rows = visible_rows(c);
                // Adds the scroll to get an entry index: 40 pixels below the list's top with
                // scroll 3 is row 40 / 16 = 2, so entry 5.
                dialog.hoverRow = inside(ev.x, ev.y, c.x, top, c.width, rows * ROW_HEIGHT)
                                      ? dialog.listScroll + (ev.y - top) / ROW_HEIGHT
                                      : -1;
            }
            break;
        case backend::EventKind::MouseDown:
            if (ev.code != 1) {
                break;
            }
            // An open list takes every such click. One outside it only closes the list and does
            // not reach the control underneath.
            if (dialog.openList >= 0) {
                if (list_click(ev.x, ev.y, out)) {
                    return out;
                }
                break;
            }
            if (const int id = hit(ev.x, ev.y); id >= 0) {
                Control& c = dialog.controls[static_cast<std::size_t>(id)];
                if (c.kind == ControlKind::Button) {
                    // Only marks the button as held; the event waits for the release, so the user
                    // can still slide off to cancel.
                    dialog.pressed = id;
                } else if (c.kind == ControlKind::Checkbox) {
                    c.selected = c.selected == 1 ? 0 : 1;
                    out.control = id;
                    return out;
                } else if (c.kind == ControlKind::Dropdown && !c.items.empty()) {
                    dialog.openList = id;
                    const int rows = visible_rows(c);
                    // Starts the list at the selected entry, but not beyond the last full page: 10
                    // entries, 6 rows and selection 8 give scroll 4. No selection gives 0. The
                    // list is not empty here, so rows cannot exceed the entry count and the upper
                    // bound is never negative.
                    dialog.listScroll =
                        std::clamp(c.selected, 0, static_cast<int>(c.items.size()) - rows);
                }
            }
            break;
        case backend::EventKind::MouseUp:
            if (ev.code == 1 && dialog.pressed >= 0) {
                const int id = dialog.pressed;
                dialog.pressed = -1;
                // The release counts only over the button that was pressed.
                if (hit(ev.x, ev.y) == id) {
                    out.control = id;
                    // Draws the button raised again before returning, as the caller may take a
                    // while before it waits again.
                    render();
                    return out;
                }
            }
            break;
        default:
            break;
        }
    }
}

} // namespace brisko
