/*
 * Gathers the menu's pictures and sounds and keeps the slot numbers under which the rest of the
 * menu draws and plays them. Loading first clears the table, then takes the sounds and the
 * miscellaneous pictures from their archives, paints the plain pictures in memory, and reads the
 * title pictures last. That order matters: a title lookup that finds nothing falls back on the
 * black panel, which has to exist by then. Title pictures are also listed by file name, which is
 * how the item table finds them. The default key colour is global state, so both picture loaders
 * set their own before loading.
 */
#include "frontend/menu_assets.h"

#include "frontend/menu_state.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "state/settings.h"
#include "state/system_state.h"
#include "state/text_font.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace brisko {

MenuAssets menuAssets;

namespace {

// The side can be small because these pictures have a single colour and are stretched as quads.
constexpr int PLAIN_PICTURE_SIZE = 16;
constexpr int GRID_LINE_LENGTH = 88; // design units
// Only a starting colour: menu_fill_grid_lines repaints the lines, but a pair it skips keeps what
// it had, at first this grey.
constexpr int GRID_GREY = 128;

// Title pictures by file name, for the item table and the screens.
std::vector<std::pair<std::string, i16>> g_titlePictures;

// Each name is both the archive member to load and the key for menu_picture. An item naming a
// picture that is absent here gets the black panel.
constexpr const char* TITLE_PICTURES[] = {
    "mainmenuitem_border.jpg",
    "mainmenuitem_grandprix.jpg",
    "mainmenuitem_timeattack.jpg",
    "mainmenuitem_records.jpg",
    "mainmenuitem_options.jpg",
    "mainmenuitem_exit.jpg",
    "mainmenuitem_qmark.jpg",
    "records_local.jpg",
    "records_global.jpg",
    "optionmenuitems_graphics.jpg",
    "optionmenuitems_music.jpg",
    "optionmenuitems_controls.jpg",
    "controlmenuitem_save.jpg",
    "controlmenuitem_reset.jpg",
    "mainmenuitem_backarrow.jpg",
    "scrollbarmenuitem_arrow.jpg",
    "mplayer_play.jpg",
    "mplayer_quit.jpg",
    "mplayer_stop.jpg",
    "mplayer_repeat_off.jpg",
    "mplayer_repeat_single.jpg",
    "mplayer_repeat_all.jpg",
    "mplayer_eq_off.jpg",
    "mplayer_eq_circle.jpg",
    "mplayer_eq_line.jpg",
    "mplayer_eq_sinewave.jpg",
    "mplayer_previous.jpg",
    "mplayer_next.jpg",
    "mplayer_editplaylist.jpg",
    "mplayer_deletesong.jpg",
    "mplayer_hideplayer.jpg",
    "playlist_selectall.jpg",
    "playlist_deselectall.jpg",
    "spectrumball.jpg",
};

// The logo reads TIME TRIAL; its letters share pictures.
constexpr const char LOGO[MENU_LOGO_LETTERS + 1] = "timetrial";

// The slot number is reserved first and media_load then fills it. The picture comes from the
// archive opened before and takes the default key colour in force, so callers set up both
// beforehand.
i16 load_picture(const std::string& member, SpriteMode mode) {
    const i16 id = media_new_graphics_id(false, false);
    media_load("gfx", id, member, mode);
    return id;
}

i16 load_sound(const std::string& member) {
    const i16 id = media_new_sound_id(false);
    media_load("wav", id, member);
    if (sound_exists(id)) {
        sound_volume(id, settings.soundVolume);
    }
    return id;
}

// A single-colour picture made in memory; alsoQuad makes it drawable stretched.
i16 plain_picture(int w, int h, u8 r, u8 g, u8 b, bool alsoQuad) {
    const i16 id = media_new_graphics_id(true, alsoQuad);
    sprite_create(id, w, h, alsoQuad ? SpriteMode::Texture : SpriteMode::Plain);
    // The key colour would cut a black picture out entirely.
    sprite_set_key_colour(id, 255, 0, 254);
    draw_begin(id);
    draw_colour(r, g, b);
    draw_box(0, 0, w, h);
    draw_end();
    if (alsoQuad) {
        // Sprite and quad get the same number, so one ID serves both for painting into the picture
        // and for drawing it stretched.
        quad_create(id, id);
    }
    return id;
}

void load_sounds() {
    archive_open("sounds.zeb");
    menuAssets.soundOk = load_sound("menu_ok_2b.wav");
    menuAssets.soundError = load_sound("menu_error_2b.wav");
    menuAssets.soundTest = load_sound("menu_soundtest.wav");
}

void load_misc() {
    archive_open("misc.zeb");
    // Everything in the miscellaneous archive is keyed magenta; set before every load so
    // that the glyphs never show boxes, whatever a race left set.
    sprite_set_default_key_colour(255, 0, 255);
    MenuAssets& a = menuAssets;
    a.cursorTop = load_picture("maus_top32.bmp", SpriteMode::Plain);
    a.cursorBottom = load_picture("maus_bottom32.bmp", SpriteMode::Texture);
    a.font[0] = load_picture("_0.bmp", SpriteMode::Plain);
    // Codes 1 to 32, the control characters and the space, share the blank glyph's slot, so every
    // code below 127 has an entry.
    for (int c = 1; c <= 32; ++c) {
        a.font[static_cast<std::size_t>(c)] = a.font[0];
    }
    // Glyph files are named by decimal character code: 'A' is 65 and comes from _65.bmp. The last
    // code is 126, the tilde.
    for (int c = 33; c < MENU_FONT_GLYPHS; ++c) {
        std::string member = "_";
        member += std::to_string(c);
        member += ".bmp";
        a.font[static_cast<std::size_t>(c)] = load_picture(member, SpriteMode::Plain);
    }
    int w = 0;
    int h = 0;
    // The height of the blank glyph stands for the whole font.
    sprite_size(a.font[0], w, h);
    a.fontHeight = static_cast<i16>(h);
    for (int d = 0; d <= 9; ++d) {
        a.digits[static_cast<std::size_t>(d)] =
            load_picture("digit" + std::to_string(d) + ".bmp", SpriteMode::Plain);
    }
    a.backdrop = load_picture("pausebackground.bmp", SpriteMode::Texture);
    // The text routines draw with the set loaded last: the menu's own from now on.
    textFont.glyphs = a.font;
    textFont.digits = a.digits;
}

void make_pictures() {
    MenuAssets& a = menuAssets;
    constexpr int S = PLAIN_PICTURE_SIZE;
    a.panel = plain_picture(S, S, 0, 0, 0, true);
    a.white = plain_picture(S, S, 255, 255, 255, true);
    a.highlightMark = plain_picture(S, S, 255, 0, 0, true);
    a.highlightHover = plain_picture(S, S, 0, 255, 0, true);
    a.highlightSelect = plain_picture(S, S, 255, 255, 0, true);
    // The grid lines get no quad to stretch, so they are made at their full length in screen
    // pixels.
    const int e = menu_scale(GRID_LINE_LENGTH);
    a.gridLineLength = static_cast<i16>(e);
    // Four separate sprites although they start alike: menu_fill_grid_lines later darkens the
    // first two and lightens the other two.
    a.gridLines[0] = plain_picture(1, e, GRID_GREY, GRID_GREY, GRID_GREY, false);
    a.gridLines[1] = plain_picture(e, 1, GRID_GREY, GRID_GREY, GRID_GREY, false);
    a.gridLines[2] = plain_picture(1, e, GRID_GREY, GRID_GREY, GRID_GREY, false);
    a.gridLines[3] = plain_picture(e, 1, GRID_GREY, GRID_GREY, GRID_GREY, false);
    a.minimap = -1;
}

void load_title() {
    archive_open("title.zeb");
    // The title pictures are keyed black.
    sprite_set_default_key_colour(0, 0, 0);
    MenuAssets& a = menuAssets;
    g_titlePictures.clear();
    for (const char* name : TITLE_PICTURES) {
        g_titlePictures.emplace_back(name, load_picture(name, SpriteMode::Texture));
    }
    for (int i = 0; i < MENU_LOGO_LETTERS; ++i) {
        std::string name = "brisko_";
        name += LOGO[i];
        name += ".bmp";
        // The list doubles as a cache. The first t loads brisko_t.bmp and is added; the fifth
        // letter, t again, finds it and reuses the slot. Nine letters thus need seven pictures.
        const i16 existing = menu_picture_or_none(name);
        const i16 id = existing >= 0 ? existing : load_picture(name, SpriteMode::Texture);
        if (existing < 0) {
            g_titlePictures.emplace_back(name, id);
        }
        a.logoLetters[static_cast<std::size_t>(i)] = id;
    }
    // The locked message and the car pictures stay out of the list, so menu_picture cannot find
    // them; they are reached through their fields.
    a.lockedMessage = load_picture("locked_message.bmp", SpriteMode::Texture);
    for (int i = 0; i < MENU_CAR_PICTURES; ++i) {
        a.carPictures[static_cast<std::size_t>(i)] =
            load_picture("car" + std::to_string(i) + ".bmp", SpriteMode::Plain);
    }
    // Nothing more is loaded from here on: these fields are second names for slots already in the
    // list.
    a.border = menu_picture("mainmenuitem_border.jpg");
    a.checkMark = menu_picture("mplayer_eq_off.jpg");
    a.scrollArrow = menu_picture("scrollbarmenuitem_arrow.jpg");
    a.spectrumBall = menu_picture("spectrumball.jpg");
    a.backArrow = menu_picture("mainmenuitem_backarrow.jpg");
    // Indexed by settings.repeatMode, so the order must stay off, single, all, shuffle. Shuffle
    // borrows the question mark of the credits item.
    a.repeatModes = {
        menu_picture("mplayer_repeat_off.jpg"), menu_picture("mplayer_repeat_single.jpg"),
        menu_picture("mplayer_repeat_all.jpg"), menu_picture("mainmenuitem_qmark.jpg")};
    // Indexed by settings.spectrumMode; the off picture is also the check mark.
    a.spectrumModes = {a.checkMark, menu_picture("mplayer_eq_circle.jpg"),
                       menu_picture("mplayer_eq_line.jpg"),
                       menu_picture("mplayer_eq_sinewave.jpg")};
}

} // namespace

// Compares names exactly, including case, and the first match wins.
i16 menu_picture_or_none(const std::string& fileName) {
    for (const auto& [name, id] : g_titlePictures) {
        if (name == fileName) {
            return id;
        }
    }
    return -1;
}

i16 menu_picture(const std::string& fileName) {
    const i16 id = menu_picture_or_none(fileName);
    return id >= 0 ? id : menuAssets.panel;
}

void menu_fill_grid_lines(int r, int g, int b) {
    const auto fill = [](i16 id, int cr, int cg, int cb) {
        int w = 0;
        int h = 0;
        if (!sprite_size(id, w, h)) {
            return;
        }
        draw_begin(id);
        draw_colour(static_cast<u8>(cr), static_cast<u8>(cg), static_cast<u8>(cb));
        draw_box(0, 0, w, h);
        draw_end();
    };
    constexpr int SHADE = 12;
    // The dark pair is repainted only if all three channels stay above 0, which keeps the casts to
    // u8 in range. For 115, 110, 95 it becomes 103, 98, 83; with a channel of 12 or less it keeps
    // its previous colour.
    if (r - SHADE > 0 && g - SHADE > 0 && b - SHADE > 0) {
        fill(menuAssets.gridLines[0], r - SHADE, g - SHADE, b - SHADE);
        fill(menuAssets.gridLines[1], r - SHADE, g - SHADE, b - SHADE);
    }
    // The same rule upwards: 115, 110, 95 gives 127, 122, 107, and a channel of 243 or more leaves
    // the light pair as it was.
    if (r + SHADE < 255 && g + SHADE < 255 && b + SHADE < 255) {
        fill(menuAssets.gridLines[2], r + SHADE, g + SHADE, b + SHADE);
        fill(menuAssets.gridLines[3], r + SHADE, g + SHADE, b + SHADE);
    }
}

void menu_load_assets() {
    menu_assets_reset();
    // Must precede the first archive_open, since the loaders pass bare file names.
    archive_set_root("Data");
    load_sounds();
    load_misc();
    make_pictures();
    load_title();
    // Whatever loads next (a race's dashboard) expects the magenta key.
    sprite_set_default_key_colour(255, 0, 255);
}

// Only the slot numbers are forgotten; no sprite or sound is released here.
void menu_assets_reset() {
    menuAssets = MenuAssets{};
    g_titlePictures.clear();
}

} // namespace brisko
