/*
 * Draws the content of the menu screens and turns an item's ID into its action. menu_screen_draw
 * picks the drawing by screen and ends with the navigation highlight; the screens drawn here show
 * their panels while still growing and their text once the appearance reaches SHOWN.
 * menu_item_action does not switch screens itself: it sets menuState.targetScreen through go, or
 * hands the ID to the controls, selection or music code. An ID that none of them takes raises the
 * locked message and counts as failed.
 */
#include "frontend/menu_screens.h"

#include "content/catalogue.h"
#include "frontend/config.h"
#include "frontend/controls_screen.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_nav.h"
#include "frontend/menu_state.h"
#include "frontend/menu_text.h"
#include "frontend/music_screens.h"
#include "frontend/selection.h"
#include "frontend/widgets.h"
#include "platform/gfx.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <cstdio>
#include <string>

namespace brisko {

namespace {

// Appearance runs from 0 to 64 while an item grows and from 65 to 255 while it glows, so the
// screens test for less than 64: a glowing first item must not hide the content.
constexpr int SHOWN = 64; // screen appearance from which the content is drawn

// Panel and frames of the wide screens (track, car, local records).
void wide_panel(int a) {
    draw_panel(320, 255, 517, 340, panel_alpha(a), 96);
    draw_frame(320, 220, 505, 254, frame_alpha(a), 160);
    draw_frame(320, 386, 505, 66, frame_alpha(a), 160);
}

// Takes design units and scales both; the text has no width limit and starts at x unless align
// says otherwise.
void text_at(int x, int y, const std::string& text, int align = 1) {
    menu_text(menu_scale(static_cast<f32>(x)), menu_scale(static_cast<f32>(y)), text, -1, true,
              align);
}

void credits_screen(int a) {
    draw_panel(320, 255, 400, 340, panel_alpha(a), 96);
    draw_frame(320, 220, 390, 254, frame_alpha(a), 160);
    draw_frame(320, 386, 390, 66, frame_alpha(a), 160);
    if (a < SHOWN) {
        return;
    }
    const int cx = screenInfo.width / 2;
    struct Section {
        int y;
        const char* title;
        const char* content;
    };
    constexpr Section SECTIONS[] = {
        {125, "Programming", "The Brisko team"},
        {165, "Graphics", "Made in code by our content compiler"},
        {205, "Music", "The songs of your playlist"},
    };
    menu_text(cx, menu_scale(100.0f), "Brisko by the Brisko team | Credits", -1, true, 0);
    for (const Section& s : SECTIONS) {
        const int y = menu_scale(static_cast<f32>(s.y));
        menu_text(cx, y, s.title, -1, true, 0);
        // The 15 is in screen pixels while the titles are scaled: at ui_scale 1.25 the first title
        // is at 156, its content at 171 and the next title at 206.
        menu_text(cx, y + 15, s.content, -1, true, 0);
    }
    const int y = menu_scale(245.0f);
    menu_text(cx, y, "Special Thanks to:", -1, true, 0);
    menu_text(cx - 180, y + 15,
              "Everyone who tried the early builds\rThe makers of SDL and libjpeg\r"
              "And you, for playing",
              -1, true, 1);
}

void graphics_screen(int a) {
    draw_panel(320, 255, 422, 340, panel_alpha(a), 96);
    draw_frame(320, 220, 410, 254, frame_alpha(a), 160);
    draw_frame(320, 386, 410, 66, frame_alpha(a), 160);
    // The checkboxes are updated before the SHOWN test, so they follow the screen while it grows
    // or shrinks; their labels wait for full size.
    for (int id : {0, 1, 4, 5, 6, 7, 8, 14}) {
        checkbox_update(id, a);
    }
    if (a < SHOWN) {
        return;
    }
    text_at(130, 171, "Bilinear filtering");
    text_at(130, 230, "Display 3D-Objects (like 'Wind power plants')");
    text_at(130, 290, "Viewdistance");
}

// Until this runs the choices live in the checkboxes alone, as graphics_screen writes nothing to
// settings.
void graphics_save() {
    settings.bilinear = checkbox_checked(0) ? 1 : 0;
    settings.scenerySwitch1 = checkbox_checked(2) ? 1 : 0;
    settings.show3dObjects = checkbox_checked(4) ? 1 : 0;
    // The first checked box of 6, 7 and 8 decides and gives 0, 1 or 2; with none of them checked
    // the value is 3.
    settings.viewDistance = checkbox_checked(6)   ? 0
                            : checkbox_checked(7) ? 1
                            : checkbox_checked(8) ? 2
                                                  : 3;
    // Comes after the assignments, so that settings already holds the new values when it is saved.
    config_save();
    menuState.targetScreen = static_cast<u8>(MenuScreenId::Options);
}

// y is already in screen pixels, because the caller adds a scaled step to it; the x positions are
// design units, and the first three match the column headings.
void record_row(int y, const std::string& name, const RecordEntry& r) {
    const int ry = y;
    menu_text(menu_scale(82.0f), ry, name, -1, true, 1);
    menu_text(menu_scale(270.0f), ry, records_lap_text(r), -1, true, 1);
    char speed[32];
    // snprintf cuts the text to the buffer, so a huge speed cannot write past it; 123.456 becomes
    // "123.46 km/h".
    std::snprintf(speed, sizeof speed, "%.2f km/h", static_cast<double>(r.averageSpeed));
    menu_text(menu_scale(365.0f), ry, speed, -1, true, 1);
    // A record naming no car of ours shows no picture.
    if (records_shows_car(r)) {
        // carIndex may index the pictures only inside this test, which has checked it against the
        // size of the table.
        const i16 picture = menuAssets.carPictures[r.carIndex];
        int w = 0;
        int h = 0;
        if (sprite_size(picture, w, h)) {
            // Half the width is taken off to centre the picture on 505: at ui_scale 1 a picture 60
            // pixels wide starts at 475.
            sprite_draw_keyed(picture, menu_scale(505.0f) - w / 2, ry - 4);
        }
    }
    menu_text(menu_scale(540.0f), ry, r.automatic == 0 ? "MT" : "AT", -1, true, 1);
}

void local_records_screen(int a) {
    wide_panel(a);
    if (a < SHOWN) {
        return;
    }
    text_at(82, 105, "Track");
    text_at(270, 105, "Fastest lap");
    text_at(365, 105, "Average speed");
    for (std::size_t i = 0; i < trackList.size(); ++i) {
        const TrackEntry& t = trackList[i];
        // Each track takes two rows, at 138 and 158, and the next track lies 55 lower: the second
        // track's rows are at 193 and 213 in design units. The step is rounded by itself, so both
        // rows of a track move by the same number of pixels.
        const i16 step = menu_scale(55.0f * static_cast<f32>(i));
        record_row(menu_scale(138.0f) + step, t.title, t.records[0]);
        record_row(menu_scale(158.0f) + step, t.title + " REV", t.records[1]);
    }
}

// Only requests the change and leaves currentScreen alone. The constant true lets an action report
// success in the same statement.
bool go(MenuScreenId screen) {
    menuState.targetScreen = static_cast<u8>(screen);
    return true;
}

} // namespace

std::string records_lap_text(const RecordEntry& record) {
    // Cut like the race's time format, so 999.6 ms never reads as "1000".
    return menu_time_format(record.minutes, record.seconds, record.milliseconds);
}

bool records_shows_car(const RecordEntry& record) {
    // Both limits are needed: the first keeps the index inside the picture table, the second
    // inside the list of cars. With 3 cars and at least as many pictures, index 2 passes and 3
    // does not.
    return record.carIndex < MENU_CAR_PICTURES && record.carIndex < carList.size();
}

void menu_show_locked() {
    // Set rather than added, so asking again while the message is visible brings it back to full
    // opacity.
    menuState.messageAlpha = 255;
}

void menu_screen_draw(int screen) {
    const int a = menu_screen_appearance();
    switch (static_cast<MenuScreenId>(screen)) {
    case MenuScreenId::Credits:
        credits_screen(a);
        break;
    case MenuScreenId::Controls:
        controls_screen_draw();
        break;
    case MenuScreenId::MusicPlayer:
    case MenuScreenId::MusicHidden:
    case MenuScreenId::Playlist:
        music_screen_draw(screen);
        break;
    case MenuScreenId::Graphics:
        graphics_screen(a);
        break;
    case MenuScreenId::Track:
        selection_track_screen();
        break;
    case MenuScreenId::Car:
        selection_car_screen();
        break;
    case MenuScreenId::LocalRecords:
        local_records_screen(a);
        break;
    // Main, Options and Records come here: they consist of their items and draw nothing of their
    // own.
    default:
        break;
    }
    // Comes last and for every screen, so the highlight lies over what the screen has just drawn.
    menu_nav_draw();
}

// Single IDs are matched first, then the ranges of the selection and music code. The numbers are
// the positions given to menu_add_item, so inserting an item there means renumbering here.
bool menu_item_action(int id) {
    switch (id) {
    case 1:
        return go(MenuScreenId::Track);
    case 2:
        return go(MenuScreenId::Records);
    case 3:
        return go(MenuScreenId::Options);
    case 4:
        // Leaving sets three flags: the fade starts, the quit is noted, and the menu loop is asked
        // to end, which it does once the fade is black.
        systemState.fadeOut = 1;
        quitRequested = 1;
        menuState.leaveRequested = 1;
        return true;
    case 5:
        return go(MenuScreenId::Credits);
    case 6:
        return go(MenuScreenId::Graphics);
    case 7:
        return go(MenuScreenId::MusicPlayer);
    case 8:
        controls_screen_enter();
        return go(MenuScreenId::Controls);
    case 9:
    case 10:
    case 42:
        return go(MenuScreenId::Main);
    case 11:
    case 12:
    case 13:
        return controls_item_action(id);
    case 31:
        graphics_save();
        return true;
    case 40:
        return go(MenuScreenId::LocalRecords);
    case 43:
        return go(MenuScreenId::Records);
    default:
        break;
    }
    if (id >= 32 && id <= 39) {
        return selection_item_action(id);
    }
    if (id >= 14 && id <= 28) {
        // Refused returns false at once, so a music action that fails does not raise the locked
        // message; only NotHandled falls through to it.
        const MusicAction done = music_item_action(id);
        if (done != MusicAction::NotHandled) {
            return done == MusicAction::Confirmed;
        }
    }
    // Grand Prix, the global records and anything else without an action of its own.
    menu_show_locked();
    // False makes the error sound play. IDs 29, 30 and 41, for example, end here.
    return false;
}

} // namespace brisko
