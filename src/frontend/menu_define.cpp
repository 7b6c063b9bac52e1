// The definitions of every menu screen: colours, screens, items, scroll bars, checkboxes.

#include "frontend/menu_define.h"

#include "frontend/controls_screen.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/music_screens.h"
#include "frontend/selection.h"
#include "frontend/widgets.h"
#include "state/camera.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brisko {

namespace {

// Red, green and blue. The channels run from 55 to 155, far enough from both ends for
// menu_fill_grid_lines to derive a darker and a lighter shade from each colour.
constexpr std::array<MenuColour, 5> COLOURS = {{
    {115, 110, 95},
    {95, 115, 140},
    {115, 140, 95},
    {140, 115, 95},
    {155, 105, 55},
}};

// First and last item of each screen, both inclusive, as positions in ITEMS; the third number
// stays within the index range of COLOURS. Screens are numbered from 1, so the first row is screen
// 1 with items 0 to 5. The ranges follow each other without a gap up to item 43. Inserting an item
// shifts all later ones, and then these ranges and the item numbers in menu_nav.cpp have to move
// too.
constexpr std::array<MenuScreen, MENU_SCREEN_COUNT> SCREENS = {{
    {0, 5, 0},
    {6, 9, 1},
    {10, 10, 0},
    {11, 13, 1},
    {14, 23, 1},
    {24, 25, 1},
    {26, 28, 1},
    {29, 31, 1},
    {32, 35, 2},
    {36, 39, 2},
    {40, 42, 4},
    {43, 43, 4},
}};

// Pictures the music player exchanges at run time.
constexpr const char* SPECTRUM_PICTURE = "";
// Not a file name: item_picture replaces it with the picture for the stored repeat mode.
constexpr const char* REPEAT_PICTURE = "?";
constexpr const char* BACK_ARROW = "mainmenuitem_backarrow.jpg";

struct ItemDefinition {
    i16 x, y, size;
    const char* picture;
    const char* help;
};

// The position in this table is the item's ID. Items 29 and 30 have size 0; they keep their
// numbers, but the keyboard navigation passes over items without a size.
constexpr std::array<ItemDefinition, MENU_ITEM_COUNT> ITEMS = {{
    {106, 160, 128, "mainmenuitem_grandprix.jpg", "Grand Prix - This item is not available yet"},
    {320, 160, 128, "mainmenuitem_timeattack.jpg",
     "Time Attack - Race one track for 3 or unlimited laps"},
    {534, 160, 128, "mainmenuitem_records.jpg", "Records - View local/global records"},
    {214, 320, 128, "mainmenuitem_options.jpg",
     "Options - Adjust graphics, music and controller settings"},
    {428, 320, 128, "mainmenuitem_exit.jpg", "Exit - Quit the game and return to Windows"},
    {585, 380, 64, "mainmenuitem_qmark.jpg", "View the credits"},
    {106, 220, 128, "optionmenuitems_graphics.jpg", "Graphics - Set Viewdistance, 3D-Objects,..."},
    {320, 220, 128, "optionmenuitems_music.jpg",
     "Sound and Music - Set volume, edit playlist or listen to music"},
    {534, 220, 128, "optionmenuitems_controls.jpg",
     "Controls - Set up your keyboard and joystick/joypad"},
    {320, 380, 64, BACK_ARROW, "Return to the mainmenu"},
    {320, 385, 48, BACK_ARROW, "Return to the mainmenu"},
    {150, 385, 48, "controlmenuitem_save.jpg", "Save configuration and return to the optionmenu"},
    {210, 385, 48, "controlmenuitem_reset.jpg", "Set configuration to default"},
    {490, 385, 48, BACK_ARROW, "Return to optionmenu without saving the changes"},
    {426, 120, 40, "mplayer_play.jpg", "Play the currently selected song"},
    {550, 385, 48, "mplayer_quit.jpg", "Quit Musicplayer and return to the optionmenu"},
    {490, 120, 40, "mplayer_stop.jpg", "Stop the currently playing song"},
    {554, 190, 40, SPECTRUM_PICTURE, "Switch through spectrumanalyzer modes"},
    {426, 190, 40, "mplayer_previous.jpg", "Play previous song currently in playlist (all songs)"},
    {490, 190, 40, "mplayer_next.jpg", "Play next song currently in playlist (all songs)"},
    {554, 120, 40, REPEAT_PICTURE,
     "Change repeat mode (\"Repeat all\" and \"Random\" only play active songs)"},
    {430, 385, 48, "mplayer_editplaylist.jpg", "Edit playlist"},
    {490, 385, 48, "mplayer_deletesong.jpg", "Delete selected song from playlist"},
    {89, 385, 48, "mplayer_hideplayer.jpg", "Hide musicplayer"},
    {60, 385, 48, SPECTRUM_PICTURE, "Switch through spectrumanalyzer modes"},
    {580, 385, 48, BACK_ARROW, "Return to Musicplayer"},
    {89, 385, 48, "playlist_selectall.jpg", "Select all files in current directory"},
    {150, 385, 48, "playlist_deselectall.jpg", "Deselect all files in current directory"},
    {209, 385, 48, BACK_ARROW, "Save playlist and return to musicplayer"},
    {0, 0, 0, "controlmenuitem_save.jpg", ""},
    {0, 0, 0, "controlmenuitem_reset.jpg", ""},
    {320, 385, 48, "controlmenuitem_save.jpg", "Save configuration and return to optionmenu"},
    {100, 385, 48, "mplayer_previous.jpg", "Show previous track"},
    {160, 385, 48, "mplayer_next.jpg", "Show next track"},
    {320, 385, 48, "mplayer_hideplayer.jpg", "Confirm track and go to car-selection"},
    {538, 385, 48, BACK_ARROW, "Return to mainmenu"},
    {100, 385, 48, "mplayer_previous.jpg", "Show previous car"},
    {160, 385, 48, "mplayer_next.jpg", "Show next car"},
    {320, 385, 48, "mplayer_hideplayer.jpg", "Select car and start game"},
    {538, 385, 48, BACK_ARROW, "Return to track-selection"},
    {206, 220, 128, "records_local.jpg", "View local records"},
    {434, 220, 128, "records_global.jpg", "This item is not available yet"},
    {320, 380, 64, BACK_ARROW, "Return to the mainmenu"},
    {320, 385, 48, BACK_ARROW, "Return to recordmenu"},
}};

// Turns a table entry into a slot number at the time of the call, so the assets must be loaded by
// then. The two exchangeable pictures follow the settings, and the index is capped at 3: a stored
// repeat mode of 7 would show the shuffle picture instead of reading past the array.
i16 item_picture(const char* name) {
    const std::string n = name;
    if (n == SPECTRUM_PICTURE) {
        return menuAssets.spectrumModes[std::min<std::size_t>(settings.spectrumMode, 3)];
    }
    if (n == REPEAT_PICTURE) {
        return menuAssets.repeatModes[std::min<std::size_t>(settings.repeatMode, 3)];
    }
    return menu_picture(n);
}

// Rows shown by the lists at the three tabled screen sizes, and between them.
int rows_for(int size, int small, int smallRows, int large, int largeRows) {
    // Sizes below the smallest tabled one get its row count rather than fewer rows.
    if (size <= small) {
        return smallRows;
    }
    const f32 t = static_cast<f32>(size - small) / static_cast<f32>(large - small);
    // Linear between the two given sizes and continued beyond the large one, without an upper
    // limit. With 15 rows at 480 and 25 at 768, a height of 600 gives 15 + 0.417 * 10 = 19.17, so
    // 19 rows; 1080 gives 35.83, so 36.
    return static_cast<int>(
        std::nearbyint(static_cast<f32>(smallRows) + t * static_cast<f32>(largeRows - smallRows)));
}

// Boxes with the same group number are alternatives to one another; -1 marks a box that stands
// alone.
struct CheckboxDefinition {
    i16 x, y, size;
    i8 group;
    const char* label;
};

// The position is the checkbox ID, which initial_checks and the navigation's lists per screen rely
// on. "Very High" therefore has ID 14 although it belongs to group 3 with IDs 6 to 8.
constexpr std::array<CheckboxDefinition, CHECKBOX_COUNT> CHECKBOXES = {{
    {150, 201, 24, 0, "On"},
    {290, 201, 23, 0, "Off"},
    {150, 201, 24, 1, "On"},
    {290, 201, 23, 1, "Off"},
    {150, 260, 24, 2, "On"},
    {290, 260, 23, 2, "Off"},
    {150, 320, 24, 3, "Low"},
    {240, 320, 24, 3, "Mid"},
    {330, 320, 24, 3, "High"},
    {90, 287, 24, -1, "Reverse mode"},
    {90, 322, 24, 4, "3 Laps"},
    {170, 322, 24, 4, "Free Run"},
    {90, 322, 24, 5, "Automatic"},
    {200, 322, 24, 5, "Manual"},
    {420, 320, 24, 3, "Very High"},
}};

// One value per row of CHECKBOXES, in the same order. A view distance of 1 checks only "Mid" in
// its group, while 3 checks the very last entry, "Very High".
std::array<bool, CHECKBOX_COUNT> initial_checks() {
    const Settings& s = settings;
    return {s.bilinear != 0,       s.bilinear == 0,      s.scenerySwitch1 != 0,
            s.scenerySwitch1 == 0, s.show3dObjects != 0, s.show3dObjects == 0,
            s.viewDistance == 0,   s.viewDistance == 1,  s.viewDistance == 2,
            s.reverseMode != 0,    s.freeRun == 0,       s.freeRun != 0,
            s.manualGearbox == 0,  s.manualGearbox != 0, s.viewDistance == 3};
}

void define_preview_camera() {
    // Only the preview camera lives in the menu; the race builds its own list.
    camera_reset();
    const i16 camera = camera_add(0.0f, 0.0f, 6.0f, 0.0f, CameraMode::Free);
    // The setters below take no camera ID, so the new camera has to be selected before them.
    camera_select(camera);
    camera_set_bank(0.0f);
    // Scaled with the interface so that the preview grows along with the rest of the screen: a
    // scale of 2 gives 1000.
    camera_set_focal_length(500.0f * screenInfo.ui_scale);
    camera_set_distance(10.5f);
}

} // namespace

// Needs the menu's assets loaded, because the item pictures are resolved to slot numbers here.
void menu_define() {
    systemState.fadeOut = 0;
    // As long as this is nonzero, menu_nav_keys neither moves the highlight nor activates
    // anything.
    systemState.fadeIn = 1;
    systemState.fadeLevel = 255;
    define_preview_camera();

    selection_define();
    // 0 means that no controls row is waiting for a key; the rows that can be chosen start at 1.
    menuState.assignRow = 0;
    menuState.background = {};
    menuState.logoCounter = 0;
    menuState.bandCounter = 0;
    menuState.helpText.clear();
    menuState.dragBar = 0;
    menuState.messageAlpha = 0;
    menuState.leaveRequested = 0;

    for (int i = 0; i < MENU_LOGO_LETTERS; ++i) {
        MenuLogoLetter& letter = menuState.logo[static_cast<std::size_t>(i)];
        // Leaves a gap between the two words of the logo. The first four letters stand at 25, 57,
        // 89 and 121; the fifth stands at 178 instead of 153, 25 units further right.
        const int designX = i <= 3 ? 25 + 32 * i : 50 + 32 * i;
        letter.x = menu_scale(static_cast<f32>(designX));
        // Staggers the letters: each starts 64 counts lower than the one before, from -32 for the
        // first to -544 for the ninth.
        letter.counter = static_cast<i16>(-32 - 64 * i);
    }

    menuColours = COLOURS;
    menuScreens = SCREENS;

    for (std::size_t id = 0; id < ITEMS.size(); ++id) {
        const ItemDefinition& d = ITEMS[id];
        menu_add_item(static_cast<int>(id), d.x, d.y, d.size, d.help, item_picture(d.picture));
    }
    menu_finish_items();

    controls_screen_define();

    const int h = screenInfo.height;
    const int w = screenInfo.width;
    // These calls pass no number, so their order has to stay as it is: the volumes below address
    // bars by number. This list takes its row count from the screen height, the other two lists
    // from the width.
    scrollbar_add(BarOrientation::Vertical, 380, 218, 20, 253, 0, rows_for(h, 480, 15, 768, 25),
                  0.05f);
    scrollbar_add(BarOrientation::Horizontal, 260, 378, 238, 12, 30, 10, 0.025f);
    scrollbar_add(BarOrientation::Horizontal, 260, 408, 238, 12, 30, 10, 0.025f);
    // At a width of 800 this list shows 13 + 0.417 * 9 = 16.75, so 17 rows, and the next one 23.
    scrollbar_add(BarOrientation::Vertical, 233, 232, 20, 224, 0, rows_for(w, 640, 13, 1024, 22),
                  0.05f);
    scrollbar_add(BarOrientation::Vertical, 573, 269, 20, 298, 1, rows_for(w, 640, 18, 1024, 30),
                  0.05f);
    scrollbar_add(BarOrientation::Horizontal, 491, 156, 163, 10, 1, 1, 0.05f);
    scrollbar_finish();
    // The volume bars start from the stored settings, once all bars have been added.
    scrollbar_set_percent(1, static_cast<f32>(settings.musicVolume));
    scrollbar_set_percent(2, static_cast<f32>(settings.soundVolume));

    const std::array<bool, CHECKBOX_COUNT> checks = initial_checks();
    for (std::size_t id = 0; id < CHECKBOXES.size(); ++id) {
        const CheckboxDefinition& d = CHECKBOXES[id];
        checkbox_add(static_cast<int>(id), d.x, d.y, d.size, checks[id], d.group, d.label, 1);
    }
    checkbox_finish();

    // Playlist and file-browser totals and the spectrum particles belong to the player.
    music_menu_define();

    // All three agree, so no screen change is pending at the start; menu_nav_keys ignores input
    // while target and current screen differ.
    menuState.currentScreen = 1;
    menuState.targetScreen = 1;
    menuState.previousScreen = 1;
}

} // namespace brisko
