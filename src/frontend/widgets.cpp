/*
 * Keeps the menu's checkboxes and scroll bars, draws them and applies mouse input to them, along
 * with the panels and frames behind them. Widgets are first collected in definition tables by the
 * add functions; the finish functions then make them the live tables, where a widget's id is its
 * index. Each frame the update functions draw a widget at the current appearance and handle
 * clicks, dragging and the wheel. For bars the knob position in pixels is the leading value, and
 * bar_derive computes percent and first row from it after every change.
 */
#include "frontend/widgets.h"

#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/menu_text.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>

namespace brisko {

std::vector<Checkbox> checkboxes;
std::vector<ScrollBar> scrollBars;

namespace {

std::vector<Checkbox> g_checkboxDefinitions;
std::vector<ScrollBar> g_barDefinitions;

constexpr std::size_t EMPTY_TABLE_ENTRIES = 3;
constexpr int CHECKBOX_FULL = 64;
constexpr int ARROW_HOVER_ALPHA = 225;
constexpr int KNOB_HIGHLIGHT_ALPHA = 192;
constexpr int SOUND_SLIDER = 2; // plays the test sample while it moves

// Doesn't return, so checkbox_add and checkbox_update can go on after their checks without a
// branch for a bad id.
[[noreturn]] void checkbox_fatal(const char* text) {
    message_box("Fehler: Checkbox", text, MessageIcon::Error);
    platform_exit(0);
}

int round_int(f32 v) {
    return static_cast<int>(std::nearbyint(v));
}

// A bar's coordinates: across its thickness and along its length. For a vertical bar these
// are screen x and y; a horizontal bar exchanges them.
struct BarAxes {
    bool horizontal;
    int x(int across, int along) const { return horizontal ? along : across; }
    int y(int across, int along) const { return horizontal ? across : along; }
    bool mouse_in(int across1, int along1, int across2, int along2) const {
        // mouse_in_rect takes x before y, so a horizontal bar passes the along values first.
        // Callers give each range in ascending order, which the exchange keeps.
        return horizontal ? mouse_in_rect(along1, across1, along2, across2)
                          : mouse_in_rect(across1, along1, across2, along2);
    }
    int mouse_along() const { return horizontal ? systemState.mouse.x : systemState.mouse.y; }
    void rect(i16 quad, int across1, int along1, int across2, int along2, int opacity) const {
        menu_quad_rect(quad, x(across1, along1), y(across1, along1), x(across2, along2),
                       y(across2, along2), opacity);
    }
};

// Quarter turns clockwise of a square of half edge s about its centre.
void quad_square_turned(i16 quad, int cx, int cy, int s, int quarterTurns, int opacity) {
    const auto fs = static_cast<f32>(s);
    // Screen positions of the picture's corners 1..4 (top-left, top-right, bottom-right,
    // bottom-left) after the turn.
    static constexpr int CORNERS[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    f32 px[4];
    f32 py[4];
    for (int k = 0; k < 4; ++k) {
        // Picture corner k goes to the place of corner k + quarterTurns. With one turn the
        // top-left corner moves to the top right, which is clockwise. quarterTurns must not be
        // negative, as it would give a negative index.
        const int* c = CORNERS[(k + quarterTurns) % 4];
        px[k] = static_cast<f32>(c[0]) * fs;
        py[k] = static_cast<f32>(c[1]) * fs;
    }
    quad_set_corners(quad, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
    quad_draw(quad, cx, cy, opacity);
}

void bar_derive(ScrollBar& bar) {
    const BarGeometry g = scrollbar_geometry(bar);
    // Callers may leave the knob outside the track; here it is brought back. The inner max keeps
    // the upper limit from falling below 0 on a very short bar, where std::clamp would be
    // undefined.
    bar.knobPos = static_cast<i16>(std::clamp<int>(bar.knobPos, 0, std::max(g.travel, 0)));
    if (bar.total > bar.visible && g.travel > 0) {
        // The division needs a travel above 0, which the condition ensures. If the list can't
        // scroll, percent keeps its old value and only the first row is set to 0.
        bar.percent = static_cast<f32>(bar.knobPos) * 100.0f / static_cast<f32>(g.travel);
        // The product is rounded first and the integer division then cuts off: total 30, visible
        // 10 and 50 percent give 19 * 50 = 950, so row 9.
        bar.firstRow = static_cast<i16>(
            round_int(static_cast<f32>(bar.total - bar.visible - 1) * bar.percent) / 100);
    } else {
        bar.firstRow = 0;
    }
}

} // namespace

void menu_quad_rect(i16 quad, int x1, int y1, int x2, int y2, int opacity) {
    // The corners are relative to the drawing position, here the top-left corner. They are set
    // before each draw, so one picture can serve for rectangles of many sizes.
    quad_set_corners(quad, 0.0f, 0.0f, static_cast<f32>(x2 - x1), 0.0f, static_cast<f32>(x2 - x1),
                     static_cast<f32>(y2 - y1), 0.0f, static_cast<f32>(y2 - y1));
    quad_draw(quad, x1, y1, opacity);
}

void menu_quad_box(i16 quad, int cx, int cy, int hw, int hh, int opacity) {
    const auto w = static_cast<f32>(hw);
    const auto h = static_cast<f32>(hh);
    quad_set_corners(quad, -w, -h, w, -h, w, h, -w, h);
    quad_draw(quad, cx, cy, opacity);
}

BarGeometry scrollbar_geometry(const ScrollBar& bar) {
    BarGeometry g;
    const bool horizontal = bar.orientation == BarOrientation::Horizontal;
    g.thickness = horizontal ? bar.h : bar.w;
    g.length = horizontal ? bar.w : bar.h;
    // The track is what remains between the two square arrow buttons, less 5 pixels of gaps. A bar
    // 200 long and 20 thick has 155; with 10 of 30 rows visible the knob is 52 and the travel 103.
    g.track = g.length - 2 * g.thickness - 5;
    // An empty or short list has a knob that fills the track (and nothing to divide by).
    if (bar.total <= 0 || bar.visible >= bar.total) {
        g.knob = g.track;
    } else {
        g.knob = round_int(static_cast<f32>(g.track) * static_cast<f32>(bar.visible) /
                           static_cast<f32>(bar.total));
    }
    g.travel = g.track - g.knob;
    return g;
}

void scrollbar_add(BarOrientation orientation, int x, int y, int w, int h, int total, int visible,
                   f32 step) {
    ScrollBar bar;
    bar.orientation = orientation;
    // Position and size become screen pixels here, so a change of scale needs a new definition. x
    // and y are the centre of the bar; step stays a fraction of its length.
    bar.x = menu_scale(static_cast<f32>(x));
    bar.y = menu_scale(static_cast<f32>(y));
    bar.w = menu_scale(static_cast<f32>(w));
    bar.h = menu_scale(static_cast<f32>(h));
    bar.total = static_cast<i16>(total);
    bar.visible = static_cast<i16>(visible);
    bar.step = step;
    g_barDefinitions.push_back(bar);
}

// The live bars are replaced as a whole, along with their knob positions. A position therefore has
// to be set after this call, not during the definition.
void scrollbar_finish() {
    scrollBars = g_barDefinitions;
    g_barDefinitions.clear();
}

void scrollbar_set_percent(int id, f32 percent) {
    if (id < 0 || id >= static_cast<int>(scrollBars.size())) {
        return;
    }
    ScrollBar& bar = scrollBars[static_cast<std::size_t>(id)];
    const BarGeometry g = scrollbar_geometry(bar);
    // The knob stands on whole pixels and bar_derive computes percent again from it: 50 percent of
    // a travel of 103 gives pixel 52, so about 50.5 is stored. The value passed in stays only if
    // the bar can't scroll.
    bar.knobPos = static_cast<i16>(std::ceil(percent * static_cast<f32>(g.travel) / 100.0f));
    bar.percent = percent;
    bar_derive(bar);
}

// Draws with the knob position of the previous frame, then applies the input and derives the new
// values at the end. The result is also true while the button is held on a resting knob, so it
// doesn't prove a changed value.
bool scrollbar_update(int id, int a, int aMax) {
    if (id < 0 || id >= static_cast<int>(scrollBars.size()) || aMax <= 0) {
        return false;
    }
    ScrollBar& bar = scrollBars[static_cast<std::size_t>(id)];
    MouseState& mouse = systemState.mouse;
    const BarAxes ax{bar.orientation == BarOrientation::Horizontal};
    const BarGeometry g = scrollbar_geometry(bar);
    a = std::min(a, aMax);
    const int t = g.thickness;
    const int c = ax.horizontal ? bar.y : bar.x;
    const int m = ax.horizontal ? bar.x : bar.y;
    // Half the drawn thickness, which grows with the screen while the length is full from the
    // start: at half of aMax a 20 pixel bar is 10 wide.
    const int s = (a * (t / 2)) / aMax;
    const int top = m - g.length / 2;
    const int bottom = m + g.length / 2;
    const i16 white = menuAssets.white;
    bool moved = false;

    ax.rect(white, c - s, top, c + s, top + 1, a);
    ax.rect(white, c - s, bottom - 1, c + s, bottom, a);
    ax.rect(white, c - s, top, c - s + 1, bottom, a);
    ax.rect(white, c + s - 1, top, c + s, bottom, a);

    const bool overFirst = ax.mouse_in(c - s - 1, top - 1, c + s - 1, top + t - 1);
    const bool overSecond = ax.mouse_in(c - s - 1, bottom - t - 1, c + s - 1, bottom - 1);
    // The picture points towards the start of a horizontal bar.
    const int firstTurns = ax.horizontal ? 0 : 1;
    // Turned clockwise from pointing left: one quarter points up, two right and three down.
    const int secondTurns = ax.horizontal ? 2 : 3;
    quad_square_turned(menuAssets.scrollArrow, ax.x(c - 1, top + s - 1), ax.y(c - 1, top + s - 1),
                       s, firstTurns, overFirst ? ARROW_HOVER_ALPHA : a / 2);
    quad_square_turned(menuAssets.scrollArrow, ax.x(c - 1, bottom - s - 1),
                       ax.y(c - 1, bottom - s - 1), s, secondTurns,
                       overSecond ? ARROW_HOVER_ALPHA : a / 2);

    const int knobTop = top + t + bar.knobPos + 2;
    const bool overKnob = ax.mouse_in(c - s, knobTop - 2, c + s - 3, knobTop + g.knob + 2);
    // dragBar holds the id plus 1, so 0 can mean that no bar is being dragged and bar 0 can still
    // be named.
    const bool dragging = menuState.dragBar == id + 1;
    const bool lit = (overKnob || (dragging && mouse.leftHeld != 0)) && a == aMax;
    ax.rect(white, c - s + 2, knobTop, c + s - 3, knobTop + g.knob,
            lit ? KNOB_HIGHLIGHT_ALPHA : a / 2);
    if (overKnob && mouse.leftClick != 0) {
        menuState.dragBar = static_cast<u8>(id + 1);
        // The start point is the present mouse position, so the drag block below moves the knob by
        // 0 in this frame.
        menuState.dragX = mouse.x;
        menuState.dragY = mouse.y;
        if (id == SOUND_SLIDER) {
            menu_sound_loop(menuAssets.soundTest);
        }
    } else if (mouse.leftHeld != 0 && mouse.leftClick == 0 && (overKnob || dragging)) {
        moved = true;
    }

    // Follows the mouse even when it has left the knob, until the button is released. The
    // reference point moves on each frame, so a pull past the end isn't remembered: moving back 10
    // pixels moves the knob back 10 at once.
    if (menuState.dragBar == id + 1) {
        const int last = ax.horizontal ? menuState.dragX : menuState.dragY;
        bar.knobPos = static_cast<i16>(bar.knobPos + ax.mouse_along() - last);
        menuState.dragX = mouse.x;
        menuState.dragY = mouse.y;
        if (mouse.leftHeld == 0) {
            menuState.dragBar = 0;
            if (id == SOUND_SLIDER) {
                menu_sound_stop(menuAssets.soundTest);
            }
        }
    }

    // The wheel over a bar: a list scrolls down as the wheel turns towards the player, a
    // slider grows as it turns away.
    if (menuState.wheel != 0 && a == aMax &&
        ax.mouse_in(c - t / 2 - 1, top - 1, c + t / 2 + 1, bottom + 1)) {
        const int delta = round_int(static_cast<f32>(g.length) * bar.step);
        const int notches = ax.horizontal ? menuState.wheel : -menuState.wheel;
        // The upper limit only keeps the sum within an i16; bar_derive then cuts it to the real
        // travel.
        bar.knobPos = static_cast<i16>(std::clamp(bar.knobPos + notches * delta, 0, 0x7FFF));
        // The wheel movement is used up, so a bar updated later in this frame doesn't react to it
        // as well.
        menuState.wheel = 0;
        moved = true;
    }
    if (mouse.leftClick != 0 && (overFirst || overSecond)) {
        const int delta = round_int(static_cast<f32>(g.length) * bar.step);
        // One click moves the knob by step times the bar length, for example 0.05 * 200 = 10
        // pixels. A step past the end is cut off by bar_derive.
        bar.knobPos = static_cast<i16>(bar.knobPos + (overFirst ? -delta : delta));
        moved = true;
        if (id == SOUND_SLIDER) {
            menu_sound(menuAssets.soundTest);
        }
    }
    bar_derive(bar);
    return moved;
}

bool scrollbar_wheel(int id, int steps) {
    if (id < 0 || id >= static_cast<int>(scrollBars.size()) || steps == 0) {
        return false;
    }
    ScrollBar& bar = scrollBars[static_cast<std::size_t>(id)];
    const BarGeometry g = scrollbar_geometry(bar);
    const i16 before = bar.knobPos;
    // At least one pixel, so a very small step still moves the knob.
    const int delta = std::max(1, round_int(static_cast<f32>(g.length) * bar.step));
    bar.knobPos = static_cast<i16>(std::clamp(bar.knobPos + steps * delta, 0, 0x7FFF));
    bar_derive(bar);
    // Compared after the limits have been applied, so turning further at either end gives false.
    return bar.knobPos != before;
}

void checkbox_add(int id, int x, int y, int size, bool checked, int group, const std::string& label,
                  int labelSide) {
    // Boxes must be added in order from 0 without gaps, because the id is the index in the table.
    // Code such as the selection screens addresses them by fixed numbers.
    if (id != static_cast<int>(g_checkboxDefinitions.size())) {
        checkbox_fatal("Unstimmigkeit bei übergebener ID");
    }
    Checkbox box;
    box.x = menu_scale(static_cast<f32>(x));
    box.y = menu_scale(static_cast<f32>(y));
    box.halfSize = menu_scale(static_cast<f32>(size >> 1));
    box.checked = checked ? 1 : 0;
    box.group = static_cast<i8>(group);
    box.label = label;
    // Any value from 0 up puts the label on the right, negative ones on the left. The value is
    // later used as a factor for the offset, so it must be -1 or 1.
    box.labelSide = static_cast<i8>(labelSide < 0 ? -1 : 1);
    g_checkboxDefinitions.push_back(box);
}

void checkbox_finish() {
    checkboxes = g_checkboxDefinitions;
    g_checkboxDefinitions.clear();
}

// Group -1 marks independent boxes; passing it would clear all of those.
void checkbox_uncheck_group(int group) {
    for (Checkbox& box : checkboxes) {
        if (box.group == group) {
            box.checked = 0;
        }
    }
}

// An unknown id reads as unchecked, whereas checkbox_update ends the program for it.
bool checkbox_checked(int id) {
    return id >= 0 && id < static_cast<int>(checkboxes.size()) &&
           checkboxes[static_cast<std::size_t>(id)].checked != 0;
}

void checkbox_activate(int id) {
    if (id < 0 || id >= static_cast<int>(checkboxes.size())) {
        return;
    }
    Checkbox& box = checkboxes[static_cast<std::size_t>(id)];
    // Independent boxes toggle. In a group a click can only choose another box; clicking the
    // checked one plays the error sound, so a click never leaves a group without a choice.
    if (box.group == -1) {
        box.checked = box.checked != 0 ? 0 : 1;
        menu_sound(menuAssets.soundOk);
    } else if (box.checked == 0) {
        // Clearing comes first because this box belongs to the group too; the other way round it
        // would lose its own mark.
        checkbox_uncheck_group(box.group);
        box.checked = 1;
        menu_sound(menuAssets.soundOk);
    } else {
        menu_sound(menuAssets.soundError);
    }
}

void checkbox_update(int id, int a) {
    quad_set_blend(5, 2);
    // The size is converted before subtracting, so an empty table gives -1 and every id fails the
    // check.
    if (id < 0 || id > static_cast<int>(checkboxes.size()) - 1) {
        checkbox_fatal("Checkbox mit ungültiger ID (>max) aufgerufen!");
    }
    const Checkbox& box = checkboxes[static_cast<std::size_t>(id)];
    a = std::min(a, CHECKBOX_FULL);
    const int h = box.halfSize;
    menu_quad_box(menuAssets.border, box.x, box.y, h, h, 2 * a);
    if (!box.label.empty() && a == CHECKBOX_FULL) {
        menu_text(box.x + (h + 5) * box.labelSide, box.y - menuAssets.fontHeight / 2 + 1, box.label,
                  -1, true, box.labelSide);
    }
    // Clicks count only at full appearance. box refers to the same entry that checkbox_activate
    // changes, so the new mark is already drawn below in this frame.
    if (a == CHECKBOX_FULL && systemState.mouse.leftClick != 0 &&
        mouse_in_rect(box.x - h, box.y - h, box.x + h, box.y + h)) {
        checkbox_activate(id);
    }
    if (box.checked != 0) {
        const int mark = round_int(1.5f * static_cast<f32>(h));
        menu_quad_box(menuAssets.checkMark, box.x, box.y, mark, mark, a);
    }
    quad_set_blend(5, 6);
}

void draw_panel(int x, int y, int w, int h, int a, int aMax) {
    if (aMax <= 0) {
        return;
    }
    a = std::min(a, aMax);
    // Size and opacity grow together: a width of 517 has the half width 258, and at a = 48 of 96
    // it is 129, before scaling. The scale is applied last, to whole design units.
    const i16 hw = menu_scale(static_cast<f32>(a * (w / 2) / aMax));
    const i16 hh = menu_scale(static_cast<f32>(a * (h / 2) / aMax));
    menu_quad_box(menuAssets.panel, menu_scale(static_cast<f32>(x)),
                  menu_scale(static_cast<f32>(y)), hw, hh, a);
}

void draw_frame(int x, int y, int w, int h, int a, int aMax) {
    if (aMax <= 0) {
        return;
    }
    a = std::min(a, aMax);
    const int hw = menu_scale(static_cast<f32>(a * (w / 2) / aMax));
    const int hh = menu_scale(static_cast<f32>(a * (h / 2) / aMax));
    const int cx = menu_scale(static_cast<f32>(x));
    const int cy = menu_scale(static_cast<f32>(y));
    const i16 white = menuAssets.white;
    // Four thin rectangles of the white picture form the outline. Their thickness stays one pixel
    // at any screen scale.
    menu_quad_rect(white, cx - hw, cy - hh, cx + hw, cy - hh + 1, a);
    menu_quad_rect(white, cx - hw, cy + hh - 1, cx + hw, cy + hh, a);
    menu_quad_rect(white, cx - hw, cy - hh, cx - hw + 1, cy + hh, a);
    menu_quad_rect(white, cx + hw - 1, cy - hh, cx + hw, cy + hh, a);
}

int panel_alpha(int screenAppearance) {
    return round_int(1.5f * static_cast<f32>(screenAppearance));
}

int frame_alpha(int screenAppearance) {
    return round_int(2.5f * static_cast<f32>(screenAppearance));
}

// Unlike widgets_reset, this leaves three default entries in each live table, so ids 0 to 2 stay
// valid until the next finish call.
void widgets_clear() {
    checkboxes.assign(EMPTY_TABLE_ENTRIES, Checkbox{});
    scrollBars.assign(EMPTY_TABLE_ENTRIES, ScrollBar{});
    g_checkboxDefinitions.clear();
    g_barDefinitions.clear();
}

// Leaves no entries: the bar functions then do nothing, while checkbox_update must not be called
// before new boxes are defined.
void widgets_reset() {
    checkboxes.clear();
    scrollBars.clear();
    g_checkboxDefinitions.clear();
    g_barDefinitions.clear();
}

} // namespace brisko
