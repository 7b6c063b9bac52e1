#pragma once

// The menu widgets besides the picture items: checkboxes (toggles and radio groups), scroll
// bars (list scrollers and sliders), translucent panels and one-pixel frames. Each is drawn
// every frame by its screen and grows in with the screen's appearance.

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

constexpr int CHECKBOX_COUNT = 15;
constexpr int SCROLLBAR_COUNT = 6;

struct Checkbox {
    i16 x = 0; // centre, screen pixels
    i16 y = 0;
    i16 halfSize = 0; // half the box edge, screen pixels
    u8 checked = 0;
    i8 group = -1; // radio group; -1 independent toggle
    std::string label;
    i8 labelSide = 1; // +1 label right of the box, -1 left
};

enum class BarOrientation : u8 { Vertical = 0, Horizontal = 1 };

struct ScrollBar {
    BarOrientation orientation = BarOrientation::Vertical;
    i16 x = 0; // centre, screen pixels
    i16 y = 0;
    i16 w = 0; // screen pixels
    i16 h = 0;
    i16 total = 0;   // entries of the list the bar scrolls
    i16 visible = 0; // the list shows visible + 1 rows
    i16 knobPos = 0; // knob offset from the start of its travel, pixels
    i16 firstRow = 0;
    f32 percent = 0.0f; // knob position 0..100
    f32 step = 0.0f;    // fraction of the bar's length one arrow click moves
};

extern std::vector<Checkbox> checkboxes;
extern std::vector<ScrollBar> scrollBars;

// Lengths along the bar, from its current total and visible: track, knob and travel.
struct BarGeometry {
    int thickness = 0;
    int length = 0;
    int track = 0;
    int knob = 0;
    int travel = 0;
};
BarGeometry scrollbar_geometry(const ScrollBar& bar);

// x, y, w, h in design units; IDs follow the order of definition.
void scrollbar_add(BarOrientation orientation, int x, int y, int w, int h, int total, int visible,
                   f32 step);
void scrollbar_finish();
void scrollbar_set_percent(int id, f32 percent);
// Draws the bar grown to a / aMax and handles the mouse; true in a frame in which an arrow
// was clicked or the knob is held (the caller then applies the percent).
bool scrollbar_update(int id, int a, int aMax);
// Wheel steps over the bar (negative towards its start); true when the knob moved.
bool scrollbar_wheel(int id, int steps);

// x, y, size in design units; `id` must equal the number of checkboxes already defined.
void checkbox_add(int id, int x, int y, int size, bool checked, int group, const std::string& label,
                  int labelSide);
void checkbox_finish();
// Draws the checkbox with appearance a (clamped to 64) and handles its click.
void checkbox_update(int id, int a);
void checkbox_uncheck_group(int group);
bool checkbox_checked(int id);
// The click of checkbox_update without the mouse: toggle, or check a radio box.
void checkbox_activate(int id);

// A quad stretched over a screen rectangle, and over a box of half edges hw, hh around a
// centre (screen pixels). Call between quad_begin and quad_end.
void menu_quad_rect(i16 quad, int x1, int y1, int x2, int y2, int opacity);
void menu_quad_box(i16 quad, int cx, int cy, int hw, int hh, int opacity);

// Design units; a grows to aMax.
void draw_panel(int x, int y, int w, int h, int a, int aMax);
void draw_frame(int x, int y, int w, int h, int a, int aMax);
// The panel and frame opacities of a screen whose first item has appearance A.
int panel_alpha(int screenAppearance);
int frame_alpha(int screenAppearance);

// Checkboxes and scroll bars back to three empty entries each (with the items' table).
void widgets_clear();
// The definition lists and tables emptied; for tests and a new definition.
void widgets_reset();

} // namespace brisko
