#pragma once

// The menu's tables and its one state record: picture items by ID, the screens that own
// ranges of them, the background colours, and what the menu loop carries from frame to frame.

#include "platform/types.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace brisko {

constexpr int MENU_SCREEN_COUNT = 12;
constexpr int MENU_ITEM_COUNT = 44;
constexpr int MENU_LOGO_LETTERS = 9;
constexpr i16 MENU_BAND_LIMIT = 96; // logo_counter and band_counter grow to this

enum class MenuScreenId : u8 {
    Main = 1,
    Options = 2,
    Credits = 3,
    Controls = 4,
    MusicPlayer = 5,
    MusicHidden = 6,
    Playlist = 7,
    Graphics = 8,
    Track = 9,
    Car = 10,
    Records = 11,
    LocalRecords = 12,
};

struct MenuItem {
    i16 x = 0; // centre, screen pixels
    i16 y = 0;
    i16 size = 0;       // edge of the square picture, screen pixels; 0 = placeholder
    i16 appearance = 0; // 0..64 growing or shrinking, 65..255 glowing under the mouse
    std::string helpText;
    i16 picture = 0;  // quad slot
    f32 phase = 0.0f; // wobble; only item 0's field is used, shared by every item
};

struct MenuScreen {
    i16 firstItem = 0;
    i16 lastItem = 0; // the screen owns every ID from first to last
    i16 scheme = 0;   // row of the background colour table
};

struct MenuColour {
    i16 r = 0, g = 0, b = 0;
};

struct MenuLogoLetter {
    i16 x = 0;       // screen pixels
    i16 counter = 0; // grows by 8 per frame to 255; drawn while above 0
};

struct MenuState {
    u8 currentScreen = 1;
    u8 targetScreen = 1;
    u8 previousScreen = 1;
    MenuColour background;
    std::string helpText; // cleared after every frame
    i16 messageAlpha = 0; // opacity of the locked message
    i16 logoCounter = 0;
    i16 bandCounter = 0;
    std::array<MenuLogoLetter, MENU_LOGO_LETTERS> logo{};
    u8 dragBar = 0; // scroll bar ID + 1 whose knob is dragged, 0 none
    i16 dragX = 0;
    i16 dragY = 0;
    u8 assignRow = 0; // controls row waiting for a key, 0 none
    // Wheel notches of the last input poll (positive away from the player); the first
    // widget under the mouse takes them. A screen's list takes them over its rows.
    i16 wheel = 0;
    f32 gridAngle = 0.0f; // radians
    // Asked to end: Exit or the start of a race; the loop ends once the fade is black.
    u8 leaveRequested = 0;
    // Frame rate shown top right: frames counted over each second.
    i16 framesCounted = 0;
    i16 frameRate = 0;
    u32 frameRateStart = 0; // ms
    u8 frameCap = 60;       // F5 toggles 60 and 0 (none)
};

extern std::vector<MenuItem> menuItems;
extern std::array<MenuScreen, MENU_SCREEN_COUNT> menuScreens;
extern std::array<MenuColour, 5> menuColours;
extern MenuState menuState;

// A design-space length in screen pixels: times ui_scale, rounded to nearest (ties to even).
i16 menu_scale(f32 design);

// x, y, size in design units; `id` must equal the number of items already defined.
void menu_add_item(int id, int x, int y, int size, const std::string& helpText, i16 picture);
// Copies the collected items into the table indexed by ID and empties the list.
void menu_finish_items();
// The three tables back to three empty entries each, for leaving the menu.
void menu_clear();

// Strict on all four sides: a mouse exactly on an edge is outside.
bool mouse_in_rect(int x1, int y1, int x2, int y2);

// The screen being shown (row of the screen table).
const MenuScreen& menu_current_screen();
// Appearance of the current screen's first item: the screen's own grow-in value.
i16 menu_screen_appearance();

void menu_state_reset();

} // namespace brisko
