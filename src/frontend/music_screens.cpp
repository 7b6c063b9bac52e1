/*
 * Runs the menu's music side: the player with its song list and sliders, the file browser, the
 * analyser behind them, and the actions of items 14 to 28. music_menu_frame advances the music and
 * analyser each frame, while music_screen_draw draws the visible screen and handles the mouse on
 * its rows and bars. The lists live in playlist, driveList and browserList, and the scroll bars
 * hold only their totals and first rows, so code that changes a list's length must also set its
 * bar's total. music_menu_define comes first, once the items and bars exist.
 */
#include "frontend/music_screens.h"

#include "archive/effect_sound.h"
#include "frontend/config.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/menu_text.h"
#include "frontend/widgets.h"
#include "music/browser.h"
#include "music/player.h"
#include "music/playlist.h"
#include "platform/gfx.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace brisko {

namespace {

constexpr int SHOWN = 64;     // screen appearance from which the content is drawn
constexpr int ROW_PITCH = 15; // pixels between list rows, never scaled
constexpr int ROW_MARK_ALPHA = 64;
constexpr int BROWSER_MARK_ALPHA = 96;
constexpr int HOVER_ALPHA = 96;
constexpr int SPECTRUM_FADE_STEP = 10;
constexpr const char* FILE_TAG = "[M]";
constexpr int FILE_NAME_OFFSET = 25; // pixels from the tag's start to the file's name

// These are positions in scrollBars, so the bars have to be created in this order.
constexpr int BAR_PLAYLIST = 0;
constexpr int BAR_MUSIC_VOLUME = 1;
constexpr int BAR_SOUND_VOLUME = 2;
constexpr int BAR_DRIVES = 3;
constexpr int BAR_LISTING = 4;
constexpr int BAR_POSITION = 5;

// Items whose picture follows a setting. The analyser has one on the player and one on the hidden
// player, and both must change together.
constexpr int ITEM_SPECTRUM = 17;
constexpr int ITEM_REPEAT = 20;
constexpr int ITEM_SPECTRUM_HIDDEN = 24;

// Relies on MusicPlayer, MusicHidden and Playlist being neighbours in MenuScreenId, with the
// values 5 to 7.
bool is_player_screen(int screen) {
    return screen >= static_cast<int>(MenuScreenId::MusicPlayer) &&
           screen <= static_cast<int>(MenuScreenId::Playlist);
}

int scaled(f32 design) {
    return menu_scale(design);
}

void text_at(int x, int y, const std::string& text, int align = 1) {
    menu_text(scaled(static_cast<f32>(x)), scaled(static_cast<f32>(y)), text, -1, true, align);
}

// Null means that the bar does not exist. The helpers below then do nothing or give 0, so callers
// that need the bar itself must test for it.
ScrollBar* bar(int id) {
    if (id < 0 || id >= static_cast<int>(scrollBars.size())) {
        return nullptr;
    }
    return &scrollBars[static_cast<std::size_t>(id)];
}

void bar_set_total(int id, int total) {
    if (ScrollBar* b = bar(id)) {
        // The total is an i16: 40000 entries are held at 32767, where a plain cast would turn
        // negative.
        b->total = static_cast<i16>(std::clamp(total, 0, 0x7FFF));
    }
}

int bar_first_row(int id) {
    const ScrollBar* b = bar(id);
    // Callers use this row as a list index, so a negative one is raised to 0.
    return b == nullptr ? 0 : std::max<int>(b->firstRow, 0);
}

int bar_visible(int id) {
    const ScrollBar* b = bar(id);
    return b == nullptr ? 0 : b->visible;
}

bool go(MenuScreenId screen) {
    menuState.targetScreen = static_cast<u8>(screen);
    return true;
}

MusicAction result(bool confirmed) {
    return confirmed ? MusicAction::Confirmed : MusicAction::Refused;
}

// An ID without an item is ignored, which covers the time when the table is empty or holds only
// its placeholders.
void set_item_picture(int id, i16 picture) {
    if (id >= 0 && id < static_cast<int>(menuItems.size())) {
        menuItems[static_cast<std::size_t>(id)].picture = picture;
    }
}

void mode_pictures() {
    // A stored mode above 3 uses picture 3, so a strange setting cannot index past the table.
    const i16 spectrum = menuAssets.spectrumModes[std::min<std::size_t>(settings.spectrumMode, 3)];
    set_item_picture(ITEM_SPECTRUM, spectrum);
    set_item_picture(ITEM_SPECTRUM_HIDDEN, spectrum);
    set_item_picture(ITEM_REPEAT,
                     menuAssets.repeatModes[std::min<std::size_t>(settings.repeatMode, 3)]);
}

// The browser reads the current directory afresh in the next frame of its screen.
void browser_forget() {
    browserList.clear();
    browserListed = 0;
}

void row_highlight(i16 picture, int x1, int y1, int x2, int y2, int opacity) {
    menu_quad_rect(picture, x1, y1, x2, y2, opacity);
}

// Opacity of the analyser: it grows and shrinks with the player's items when the player is
// entered from or left for the options, and fades otherwise.
void spectrum_opacity() {
    MusicState& m = musicState;
    const int a = menu_screen_appearance();
    const int previous = menuState.previousScreen;
    const int current = menuState.currentScreen;
    const int target = menuState.targetScreen;
    const auto options = static_cast<int>(MenuScreenId::Options);
    // Going on to the hidden player or the browser is left out, because the analyser stays visible
    // there and must not shrink with the player's items.
    const bool fromOptions = previous == options &&
                             current == static_cast<int>(MenuScreenId::MusicPlayer) &&
                             target != static_cast<int>(MenuScreenId::MusicHidden) &&
                             target != static_cast<int>(MenuScreenId::Playlist);
    if (a < SHOWN && (fromOptions || target == options) && settings.spectrumMode != 0) {
        // An appearance of 32 gives 127 and 63 gives 251; from 64 on the branch below adds the
        // last step and stops at 255.
        m.spectrumAlpha = static_cast<i16>(a * 255 / 64);
    } else if (settings.spectrumMode == 0) {
        // Switching the analyser off fades it from 255 to 0 in 26 frames. spectrum_draw looks at
        // the opacity and not at the mode, so the dots remain visible during the fade.
        m.spectrumAlpha = static_cast<i16>(std::max(m.spectrumAlpha - SPECTRUM_FADE_STEP, 0));
    } else {
        m.spectrumAlpha = static_cast<i16>(std::min(m.spectrumAlpha + SPECTRUM_FADE_STEP, 255));
    }
}

void spectrum_draw() {
    MusicState& m = musicState;
    // At opacity 0 the dots are not moved either, so an invisible analyser costs nothing.
    if (m.spectrumAlpha <= 0) {
        return;
    }
    spectrum_dots_update(static_cast<SpectrumMode>(std::min<int>(settings.spectrumMode, 3)),
                         menuState.gridAngle, screenInfo.width, screenInfo.height,
                         screenInfo.ui_scale);
    int w = 0;
    int h = 0;
    if (!sprite_size(menuAssets.spectrumBall, w, h)) {
        return;
    }
    // 16 pixels of the picture's width are left out before halving: a picture 48 wide gives 16
    // design units, which are then scaled.
    const int half = scaled(static_cast<f32>((w - 16) / 2));
    // Set only after the size test, so its early return cannot leave this blend mode on for later
    // quads; the loop is followed by the call that sets 5, 6.
    quad_set_blend(5, 2);
    for (const SpectrumDot& dot : m.dots) {
        menu_quad_box(menuAssets.spectrumBall, static_cast<int>(std::nearbyint(dot.x)),
                      static_cast<int>(std::nearbyint(dot.y)), half, half, m.spectrumAlpha);
    }
    quad_set_blend(5, 6);
}

std::string repeat_name() {
    switch (static_cast<RepeatMode>(settings.repeatMode)) {
    case RepeatMode::Single:
        return "Single";
    case RepeatMode::All:
        return "All";
    case RepeatMode::Shuffle:
        return "Shuffle";
    default:
        return "Off";
    }
}

std::string spectrum_name() {
    const int mode = settings.spectrumMode;
    // Every value outside 1 to 3 reads as "Off".
    return mode >= 1 && mode <= 3 ? std::to_string(mode) : "Off";
}

// The player's song list: rows from the list bar's first row, the selected and playing songs
// marked, a click selects, a double click plays, a right click (de)activates.
void playlist_rows() {
    const int x = scaled(65.0f);
    const int left = x - 4;
    const int right = x + scaled(295.0f) + 6;
    const int titleWidth = scaled(280.0f);
    // Moves the rows up by a few pixels at two screen widths. At width 1024 and ui_scale 1.6 row 2
    // is at 160 + 30 - 4 = 186.
    const int d = screenInfo.width == 800 ? 1 : (screenInfo.width == 1024 ? 4 : 0);
    const int first = bar_first_row(BAR_PLAYLIST);
    const int visible = bar_visible(BAR_PLAYLIST);
    const MouseState& mouse = systemState.mouse;
    // The bound is inclusive: a visible value of 10 draws rows 0 to 10, as in the drive and
    // directory lists.
    for (int r = 0; r <= visible; ++r) {
        const int position = first + r;
        if (position >= static_cast<int>(playlist.size())) {
            break;
        }
        const int y = scaled(100.0f) + ROW_PITCH * r - d;
        // The marks are drawn before the text so that the title stays on top; a song that is both
        // selected and playing gets both.
        if (position == musicState.selected_song) {
            row_highlight(menuAssets.highlightSelect, left, y - 2, right, y + 12, ROW_MARK_ALPHA);
        }
        if (position == musicState.playing_song) {
            row_highlight(menuAssets.highlightMark, left, y - 2, right, y + 12, ROW_MARK_ALPHA);
        }
        // The edges are outside, so a row reacts from y - 1 to y + 11. With the rows 15 pixels
        // apart, the two pixels between neighbours belong to neither, and one mouse position never
        // hits two rows.
        if (mouse_in_rect(left, y - 2, right, y + 12)) {
            menuState.helpText =
                "Press left mousebutton to select or right mousebutton to activate/deactivate";
            row_highlight(menuAssets.highlightHover, left, y - 2, right, y + 12, HOVER_ALPHA);
            // A left click wins when both buttons are pressed in the same frame.
            if (mouse.leftClick != 0) {
                music_row_click(position, mouse.doubleClick != 0);
                menu_sound(menuAssets.soundOk);
            } else if (mouse.rightClick != 0) {
                playlist_toggle_active(position);
                menu_sound(menuAssets.soundOk);
            }
        }
        // Read after the clicks, so the plus sign is drawn from the song's state after this
        // frame's toggle.
        const Song& song = playlist[static_cast<std::size_t>(position)];
        if (song.active != 0) {
            menu_text(x, y, "+", -1, true, 1);
        }
        menu_text(x + 15, y, song.title, titleWidth, true, 1);
    }
}

// Rounds down, so 79.9 counts as 79. A missing bar gives 0, which volume_sliders would take as
// silence, so both volume bars must exist before it runs.
int percent_floor(int id) {
    const ScrollBar* b = bar(id);
    return b == nullptr ? 0 : static_cast<int>(std::floor(b->percent));
}

void volume_sliders(int a) {
    const int fa = frame_alpha(a);
    scrollbar_update(BAR_MUSIC_VOLUME, fa, 160);
    const int music = percent_floor(BAR_MUSIC_VOLUME);
    // The slider is compared in whole percent with the stored volume, so the player is told only
    // when the number changes and not in every frame.
    if (music != settings.musicVolume) {
        settings.musicVolume = static_cast<i16>(music);
        music_set_volume(music);
    }
    scrollbar_update(BAR_SOUND_VOLUME, fa, 160);
    const int sound = percent_floor(BAR_SOUND_VOLUME);
    if (sound != settings.soundVolume) {
        settings.soundVolume = static_cast<i16>(sound);
        effect_set("wav", EFFECT_ALL, sound, EFFECT_KEEP, EFFECT_KEEP);
    }
    // The sliders work while the screen is still growing; only their captions wait for full size.
    if (a >= SHOWN) {
        text_at(140, 358, "Music-Volume: " + std::to_string(settings.musicVolume) + "%");
        text_at(140, 388, "Sound-Volume: " + std::to_string(settings.soundVolume) + "%");
    }
}

// The song position: dragging it seeks a stream; otherwise it follows the playing stream.
void position_bar(int a) {
    ScrollBar* b = bar(BAR_POSITION);
    if (b == nullptr) {
        return;
    }
    // The bar is updated first, because its answer decides who leads: during a drag the knob's
    // percent goes to the music, otherwise the music's position goes to the knob.
    const bool dragging = scrollbar_update(BAR_POSITION, frame_alpha(a), 160);
    const PositionBar shown = music_position_bar(dragging, b->percent);
    b->total = static_cast<i16>(shown.total);
    b->visible = static_cast<i16>(shown.visible);
    // While dragged the knob stays where the mouse put it.
    if (!dragging && shown.total > shown.visible) {
        // Left out when total is not above visible, since the knob then has no range to move in.
        scrollbar_set_percent(BAR_POSITION, shown.percent);
    }
}

void player_screen(int a) {
    draw_panel(320, 255, 542, 340, panel_alpha(a), 96);
    draw_frame(214, 218, 313, 252, frame_alpha(a), 160);
    // The total is set before the bar is updated and the rows are drawn, so all three work with
    // the playlist's present length.
    bar_set_total(BAR_PLAYLIST, static_cast<int>(playlist.size()));
    scrollbar_update(BAR_PLAYLIST, frame_alpha(a), 160);
    if (a >= SHOWN) {
        // Without music only these captions change; the song list below is still drawn and can be
        // edited.
        if (music_available()) {
            text_at(405, 236, "Elapsed time: " + music_elapsed_text());
            text_at(405, 266, "Repeat: " + repeat_name());
            text_at(405, 296, "Spectrumanalyzer: " + spectrum_name());
            text_at(405, 326, "Files in playlist: " + std::to_string(playlist.size()));
        } else {
            text_at(491, 276, "FMOD is not loaded.", 0);
            text_at(491, 291, "Playback is disabled!", 0);
        }
        playlist_rows();
    }
    // These frames are drawn outside the SHOWN test, so they appear together with the panel.
    for (const auto& f :
         {std::array<int, 4>{261, 386, 258, 66}, std::array<int, 4>{491, 156, 187, 128},
          std::array<int, 4>{491, 286, 187, 116}, std::array<int, 4>{491, 386, 187, 66},
          std::array<int, 4>{90, 386, 66, 66}}) {
        draw_frame(f[0], f[1], f[2], f[3], frame_alpha(a), 160);
    }
    volume_sliders(a);
    position_bar(a);
}

void drive_rows() {
    const int x = scaled(62.0f);
    const int left = x - 2;
    const int right = x + scaled(151.0f) + 6;
    const int width = scaled(151.0f);
    const int first = bar_first_row(BAR_DRIVES);
    const int visible = bar_visible(BAR_DRIVES);
    const MouseState& mouse = systemState.mouse;
    for (int r = 0; r <= visible; ++r) {
        const int index = first + r;
        if (index >= static_cast<int>(driveList.size())) {
            break;
        }
        const int y = scaled(126.0f) + ROW_PITCH * r;
        // A remembered index beyond the list lights no row.
        if (index == settings.driveIndex) {
            row_highlight(menuAssets.highlightMark, left, y - 2, right, y + 12, BROWSER_MARK_ALPHA);
        }
        if (mouse_in_rect(left, y - 2, right, y + 12)) {
            menuState.helpText = "Press left mousebutton to change drive";
            row_highlight(menuAssets.highlightHover, left, y - 2, right, y + 12, HOVER_ALPHA);
            // Acts on a single click, unlike a directory in the listing, which needs a double
            // click.
            if (mouse.leftClick != 0) {
                browser_select_drive(index);
                menu_sound(menuAssets.soundOk);
            }
        }
        menu_text(x, y, browser_drive_caption(index), width, true, 1);
    }
}

void listing_rows() {
    const int x = scaled(257.0f);
    const int left = x - 3;
    const int right = x + scaled(297.0f) + 5;
    const int first = bar_first_row(BAR_LISTING);
    const int visible = bar_visible(BAR_LISTING);
    const MouseState& mouse = systemState.mouse;
    for (int r = 0; r <= visible; ++r) {
        const int index = first + r;
        if (index >= static_cast<int>(browserList.size())) {
            break;
        }
        const int y = scaled(126.0f) + ROW_PITCH * r;
        // Kept in a variable because the entry may be gone once browser_enter has run.
        const bool file = browserList[static_cast<std::size_t>(index)].kind == BrowserKind::File;
        if (file && browserList[static_cast<std::size_t>(index)].marked != 0) {
            row_highlight(menuAssets.highlightMark, left, y - 2, right, y + 12, BROWSER_MARK_ALPHA);
        }
        if (mouse_in_rect(left, y - 2, right, y + 12)) {
            menuState.helpText = file ? "Press left mousebutton to select/deselect file"
                                      : "Doubleclick left mousebutton to change directory";
            row_highlight(menuAssets.highlightHover, left, y - 2, right, y + 12, HOVER_ALPHA);
            if (mouse.leftClick != 0) {
                if (file) {
                    // browser_click returns the new length of the playlist, which the player's bar
                    // needs although it is not on this screen.
                    bar_set_total(BAR_PLAYLIST, browser_click(index));
                }
                menu_sound(menuAssets.soundOk);
            }
            // A double click on a file does nothing more than its click, as only directories can
            // be entered.
            if (mouse.doubleClick != 0 && !file && browser_enter(index)) {
                // The listing is gone; the new directory is read in the next frame.
                menu_sound(menuAssets.soundOk);
                // Going on would index browserList with a row of the old directory.
                return;
            }
        }
        const BrowserEntry& entry = browserList[static_cast<std::size_t>(index)];
        if (file) {
            // The name follows the tag 25 pixels on, or further where the tag is wider.
            const int tag = menu_text(x, y, FILE_TAG, -1, true, 1);
            // A tag 18 pixels wide keeps the offset at 25, since 18 + 5 is only 23; one 24 wide
            // moves the name to 29.
            const int offset = std::max(FILE_NAME_OFFSET, tag + 5);
            // The limit shrinks by the offset, so file names end at the same right edge as
            // directory names: at ui_scale 1 a name at offset 25 has 272 pixels.
            menu_text(x + offset, y, entry.name, scaled(297.0f) - offset, true, 1);
        } else {
            menu_text(x, y, entry.name, scaled(297.0f), true, 1);
        }
    }
}

void browser_screen(int a) {
    draw_panel(320, 255, 542, 340, panel_alpha(a), 96);
    const int fa = frame_alpha(a);
    draw_frame(320, 103, 526, 20, fa, 160);
    draw_frame(140, 232, 167, 224, fa, 160);
    draw_frame(150, 385, 187, 66, fa, 160);
    draw_frame(407, 269, 312, 298, fa, 160);
    // The directory is read on demand and not in every frame; browser_forget asks for it by
    // setting this to 0. It happens before the SHOWN test, so the list is ready when the text
    // appears.
    if (browserListed == 0) {
        browser_refresh();
        if (ScrollBar* b = bar(BAR_LISTING)) {
            b->total = static_cast<i16>(std::min<std::size_t>(browserList.size(), 0x7FFF));
            // A new listing starts at its top. With the old first row, a shorter directory could
            // begin beyond its end and show nothing.
            b->knobPos = 0;
            b->firstRow = 0;
        }
    }
    scrollbar_update(BAR_DRIVES, fa, 160);
    scrollbar_update(BAR_LISTING, fa, 160);
    if (a < SHOWN) {
        return;
    }
    menu_text(scaled(62.0f), scaled(98.0f), browser_directory(), scaled(510.0f), true, 1);
    drive_rows();
    // Tested after drive_rows, so a listing emptied by a drive click in this frame draws no rows.
    if (!browserList.empty()) {
        listing_rows();
    }
}

} // namespace

// Needs the items and scroll bars to be defined already: setting a total or picture for a missing
// one is skipped without a message.
void music_menu_define() {
    bar_set_total(BAR_PLAYLIST, static_cast<int>(playlist.size()));
    bar_set_total(BAR_DRIVES, drive_list_build());
    browser_forget();
    spectrum_dots_reset(screenInfo.width, screenInfo.height, screenInfo.ui_scale);
    mode_pictures();
}

void music_menu_enter() {
    // Whatever a race left loaded (even paused) goes, so the title tune starts afresh.
    music_enter_menus();
}

void music_menu_leave() {
    music_leave_menus();
}

void music_menu_frame() {
    const bool onPlayer = is_player_screen(menuState.currentScreen);
    // Runs on every screen, with the flag telling the music whether the player is visible; the
    // analyser below is for the player screens only.
    music_update(onPlayer);
    music_spectrum_frame(onPlayer);
    if (!onPlayer) {
        return;
    }
    // The opacity is settled before drawing, so a change of screen or mode shows in the same
    // frame.
    spectrum_opacity();
    spectrum_draw();
}

void music_screen_draw(int screen) {
    const int a = menu_screen_appearance();
    switch (static_cast<MenuScreenId>(screen)) {
    case MenuScreenId::MusicPlayer:
        player_screen(a);
        break;
    case MenuScreenId::Playlist:
        browser_screen(a);
        break;
    default: // the hidden player shows only its items and the analyser
        break;
    }
}

// Confirmed and Refused both mean that the ID was taken, and they decide which sound plays.
// NotHandled leaves the ID to the caller.
MusicAction music_item_action(int id) {
    switch (id) {
    case 14:
        return result(music_item_play());
    case 15:
        playlist_save();
        go(MenuScreenId::Options);
        config_save();
        return MusicAction::Confirmed;
    case 16:
        return result(music_item_stop());
    case 17:
    case 24:
        music_item_spectrum();
        // The mode has just changed, so the pictures of both analyser items are set again.
        mode_pictures();
        return MusicAction::Confirmed;
    case 18:
        return result(music_item_previous());
    case 19:
        return result(music_item_next());
    case 20:
        music_item_repeat();
        mode_pictures();
        return MusicAction::Confirmed;
    case 21:
        go(MenuScreenId::Playlist);
        playlist_save();
        // Makes the browser read its directory afresh, so files added or removed since the last
        // visit are noticed.
        browser_forget();
        return MusicAction::Confirmed;
    case 22: {
        const bool deleted = music_item_delete();
        // The total is set again even when nothing was deleted, which is harmless because it is
        // taken from the list itself.
        bar_set_total(BAR_PLAYLIST, static_cast<int>(playlist.size()));
        return result(deleted);
    }
    case 23:
        go(MenuScreenId::MusicHidden);
        playlist_save();
        return MusicAction::Confirmed;
    case 25:
        go(MenuScreenId::MusicPlayer);
        return MusicAction::Confirmed;
    case 26:
    case 27:
        // Items 26 and 27 differ only in the 1 or 2 they pass. The result is the playlist's new
        // length and goes straight to its bar.
        bar_set_total(BAR_PLAYLIST, playlist_apply_browser(id == 26 ? 1 : 2, browser_directory()));
        return MusicAction::Confirmed;
    case 28:
        playlist_sort();
        // Saved after sorting, so the stored playlist has the order that the player shows next.
        playlist_save();
        config_save();
        go(MenuScreenId::MusicPlayer);
        return MusicAction::Confirmed;
    default:
        return MusicAction::NotHandled;
    }
}

void music_menu_stop() {
    if (music_available()) {
        music_stop(false);
    }
}

void music_menu_fade_volume(int fadeLevel) {
    // A level of 0 gives the full set volume and 255 gives silence: at volume 80, level 128 yields
    // 127 * 80 / 255 = 39. Multiplying first matters, as 127 / 255 alone would be 0.
    // settings.musicVolume is not changed, so the volume can come back after the fade.
    music_set_volume(std::abs(fadeLevel - 255) * settings.musicVolume / 255);
}

} // namespace brisko
