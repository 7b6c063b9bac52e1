/*
 * Runs the main menu from entry to exit: menu_run calls menu_enter once, menu_frame until it
 * returns false, then menu_leave. A frame presents the previous picture, draws background, screen,
 * items and overlays in that order, and reads the input last, so a click or key takes effect in
 * the next frame's drawing. The steps communicate through menuState and systemState: an action
 * sets a target screen or a fade, the items shrink in response, and switch_screen changes over
 * once they are gone. Leaving waits for the fade to reach 255, except when the window is closed or
 * drawing cannot begin.
 */
#include "frontend/menu.h"

#include "archive/media.h"
#include "content/model.h"
#include "content/model_file.h"
#include "frontend/controls_screen.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_define.h"
#include "frontend/menu_nav.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_state.h"
#include "frontend/menu_text.h"
#include "frontend/music_screens.h"
#include "frontend/widgets.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "render/minimap.h"
#include "render/model_draw.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace brisko {

namespace {
constexpr f32 GRID_TURN = 0.0005f;    // radians per frame
constexpr f32 WOBBLE_STEP = 0.125f;   // radians per frame
// Growing from 0 to 64 takes 32 frames.
constexpr int GROW_STEP = 2;          // appearance per frame while growing or shrinking
constexpr int GLOW_STEP = 15;         // appearance per frame while glowing or fading back
// Divides the two ranges of an item's appearance: 0 to 64 is its size while growing, 65 to 255 the
// strength of its glow. The shift by 6 in update_items relies on this being 64.
constexpr int FULL = 64;              // appearance of a fully grown item
constexpr int FADE_STEP = 3;          // fadeLevel per frame
constexpr int MESSAGE_STEP = 9;       // message_alpha per frame
constexpr int LOGO_STEP = 8;          // logo letter counter per frame
constexpr int BANDS_BELOW_FADE = 160; // the bands show once the fade-in is this far
constexpr i16 MUSIC_BUTTONS[] = {14, 16, 18, 19};
constexpr int KEY_F1 = 0x3B;
constexpr int KEY_F4 = 0x3E;
constexpr int KEY_F5 = 0x3F;
constexpr int KEY_F12 = 0x58;

struct FrameKeys {
    bool f1 = false;
    bool f4 = false;
};
FrameKeys g_keysBefore; // held in the previous frame, so F1 and F4 act on the press

// Width of a number in the digit pictures, as the number drawing lays it out.
int digits_width(int value, int minDigits) {
    // Negative values become 0, since a minus sign would give an index outside the digit pictures.
    std::string s = std::to_string(std::max(value, 0));
    if (static_cast<int>(s.size()) < minDigits) {
        // Zeros go in front up to minDigits: 7 with two digits is measured as "07".
        s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    }
    int width = 0;
    for (const char c : s) {
        int w = 0;
        int h = 0;
        sprite_size(menuAssets.digits[static_cast<std::size_t>(c - '0')], w, h);
        width += w + 1;
    }
    return width;
}

bool fade_running() {
    return systemState.fadeIn != 0 || systemState.fadeOut != 0;
}

bool music_button(int id) {
    return std::find(std::begin(MUSIC_BUTTONS), std::end(MUSIC_BUTTONS), id) !=
           std::end(MUSIC_BUTTONS);
}

// The rate is the number of frames in a window of at least 1000 ticks and stands still until the
// next window ends. The unsigned subtraction survives a wrap of the counter: from 4294967000 to
// 704 it still gives 1000.
void count_frame() {
    const u32 now = tick_count();
    ++menuState.framesCounted;
    if (now - menuState.frameRateStart >= 1000) {
        menuState.frameRate = menuState.framesCounted;
        menuState.framesCounted = 0;
        menuState.frameRateStart = now;
    }
}

void draw_background() {
    MenuColour& c = menuState.background;
    // The clamp keeps a scheme outside 0 to 4 from reading past the colours.
    const MenuColour& target =
        menuColours[static_cast<std::size_t>(std::clamp<int>(menu_current_screen().scheme, 0, 4))];
    bool changed = false;
    // Each channel moves by one per frame, so a difference of 40 takes 40 frames, and channels
    // with smaller differences arrive earlier.
    const auto approach = [&changed](i16& v, i16 t) {
        if (v != t) {
            v = static_cast<i16>(v + (v < t ? 1 : -1));
            changed = true;
        }
    };
    approach(c.r, target.r);
    approach(c.g, target.g);
    approach(c.b, target.b);
    // The grid line pictures are refilled only in frames where the colour moved.
    if (changed) {
        menu_fill_grid_lines(c.r, c.g, c.b);
    }
    screen_clear(static_cast<u8>(c.r), static_cast<u8>(c.g), static_cast<u8>(c.b));

    f32& theta = menuState.gridAngle;
    theta += GRID_TURN;
    // Taking off a full turn leaves sine and cosine as they were, so the grid does not jump.
    if (theta > TWO_PI) {
        theta -= TWO_PI;
    }
    const int pitch = menu_scale(96.0f);
    // The pitch is a divisor and a modulus below, so a scale small enough to make it 0 must stop
    // here.
    if (pitch <= 0) {
        return;
    }
    const f32 s = screenInfo.ui_scale;
    // The remainder keeps the sign of the sine, so the offsets below lie between -2 * pitch + 1
    // and -1; three extra columns cover that. With a pitch of 96 and a width of 640 there are 9
    // columns, and even from -191 they reach 673.
    const int columns = screenInfo.width / pitch + 3;
    const int rows = screenInfo.height / pitch + 3;
    const int ox = static_cast<int>(std::nearbyint(std::sin(theta) * 1500.0f * s)) % pitch - pitch;
    const int oy = static_cast<int>(std::nearbyint(std::cos(theta) * 1500.0f * s)) % pitch - pitch;
    const int e = menuAssets.gridLineLength;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            const int px = pitch * i + ox;
            const int py = pitch * j + oy;
            sprite_draw(menuAssets.gridLines[0], px, py);
            sprite_draw(menuAssets.gridLines[1], px, py);
            sprite_draw(menuAssets.gridLines[2], px + e, py + 1);
            sprite_draw(menuAssets.gridLines[3], px, py + e);
        }
    }
}

// Grows, shrinks or glows the items of the current screen, draws them and runs the action of
// a clicked one.
void update_items() {
    const MenuScreen& screen = menu_current_screen();
    // The first item's phase is the wobble clock for whichever item glows.
    MenuItem& shared = menuItems.front();
    bool anyHovered = false;
    // Read once before the loop: if an item's action picks a new screen, the remaining items still
    // behave normally in this frame and start shrinking in the next.
    const bool switching = menuState.targetScreen != menuState.currentScreen;
    const bool fadeIn = systemState.fadeIn != 0;
    const bool fadeOut = systemState.fadeOut != 0;
    const i16 nav = menu_nav_item();
    for (int id = screen.firstItem; id <= screen.lastItem; ++id) {
        if (id < 0 || id >= static_cast<int>(menuItems.size())) {
            break;
        }
        MenuItem& item = menuItems[static_cast<std::size_t>(id)];
        const int half = item.size / 2;
        int s = 0;
        if (item.appearance <= FULL) {
            if (!fadeIn && !fadeOut && !switching) {
                item.appearance = static_cast<i16>(std::min(item.appearance + GROW_STEP, FULL));
            }
            // A glowing item is not shrunk here. It first loses its glow in the last branch of the
            // loop, 255 down to 64 in 13 frames, and then needs 32 more to vanish.
            if ((fadeOut && !fadeIn) || switching) {
                item.appearance = static_cast<i16>(std::max(item.appearance - GROW_STEP, 0));
            }
            // Half the edge, scaled by appearance / 64: a half of 32 at appearance 16 gives 8.
            s = (half * item.appearance) >> 6;
            menu_quad_box(menuAssets.border, item.x, item.y, s, s, item.appearance);
            menu_quad_box(item.picture, item.x, item.y, s, s, item.appearance);
        } else {
            // The border grows by up to a quarter of the half edge: for size 64 it is 32 + 8 * 128
            // / 255 = 36 at appearance 128 and 40 at 255.
            const int border =
                half + static_cast<int>(std::nearbyint(static_cast<f32>(half) * 0.25f)) *
                           item.appearance / 255;
            shared.phase += WOBBLE_STEP;
            if (shared.phase > TWO_PI) {
                shared.phase -= TWO_PI;
            }
            s = half + static_cast<int>(std::nearbyint(std::sin(shared.phase) * 4.0f *
                                                       static_cast<f32>(item.size) / 64.0f));
            menu_quad_box(menuAssets.border, item.x, item.y, border, border, item.appearance);
            menu_quad_box(item.picture, item.x, item.y, s, s, item.appearance);
        }
        if (item.appearance < FULL) {
            continue;
        }
        // Nothing of the old screen answers while a switch runs.
        const bool pointed = !switching && systemState.fadeOut == 0 &&
                             mouse_in_rect(item.x - s, item.y - s, item.x + s, item.y + s);
        // The item highlighted by keyboard or pad counts like one under the mouse; an item drawn
        // with no size cannot be chosen.
        const bool chosen = !switching && systemState.fadeOut == 0 && nav == id && s > 0;
        if (pointed || chosen) {
            anyHovered = true;
            if (music_button(id) && systemState.musicAvailable == 0) {
                menuState.helpText =
                    "This function is not available. FMOD could not be initialized.";
            } else {
                // Lifts the item above 64, which moves it into the glowing branch from the next
                // frame on.
                item.appearance = static_cast<i16>(std::min(item.appearance + GLOW_STEP, 255));
                menuState.helpText = item.helpText;
            }
            const bool clicked = pointed && systemState.mouse.leftClick != 0;
            // A click needs the pointer on the item, while a key activation needs the item to be
            // the highlighted one. Afterwards the appearance drops to 64, so the glow starts over,
            // or the shrinking begins at once if the action switched screens.
            if (clicked || (chosen && menu_nav_activated())) {
                const bool confirmed = menu_item_action(id);
                menu_sound(confirmed ? menuAssets.soundOk : menuAssets.soundError);
                item.appearance = FULL;
            }
        } else {
            item.appearance = static_cast<i16>(std::max(item.appearance - GLOW_STEP, FULL));
        }
    }
    if (!anyHovered) {
        shared.phase = 0.0f;
    }
}

// Runs after update_items, so the change happens in the very frame in which the last item reaches
// 0. The navigation is told only once currentScreen holds the new screen.
void switch_screen() {
    if (menuState.targetScreen != menuState.currentScreen && menu_screen_appearance() == 0) {
        menuState.previousScreen = menuState.currentScreen;
        menuState.currentScreen = menuState.targetScreen;
        menu_nav_screen_changed();
    }
}

void draw_bands() {
    // The counters stand still as well until then. Starting at 255, the level first falls below
    // 160 after 32 frames, at 159.
    if (systemState.fadeIn != 0 && systemState.fadeLevel >= BANDS_BELOW_FADE) {
        return;
    }
    const int w = screenInfo.width;
    const int limit = MENU_BAND_LIMIT;
    i16& logo = menuState.logoCounter;
    menu_quad_box(menuAssets.backdrop, w / 2, menu_scale(40.0f), logo * (w / 2) / limit,
                  logo * (menu_scale(60.0f) / 2) / limit, logo);
    logo = static_cast<i16>(std::min(logo + GROW_STEP, limit));
    // The letters and the lower band wait until the upper band is half open.
    if (logo < limit / 2) {
        return;
    }
    const int logoY = menu_scale(40.0f);
    for (std::size_t i = 0; i < menuState.logo.size(); ++i) {
        MenuLogoLetter& letter = menuState.logo[i];
        letter.counter = static_cast<i16>(std::min(letter.counter + LOGO_STEP, 255));
        // A letter whose counter is still 0 or below is counted but not drawn, so a lower starting
        // value makes it appear later. It starts big and shrinks into place: the edge is 311 units
        // at counter 8 and 64 at 255.
        if (letter.counter > 0) {
            const int edge = menu_scale(static_cast<f32>(255 - std::abs(letter.counter) + 64));
            menu_quad_box(menuAssets.logoLetters[i], letter.x, logoY, edge / 2, edge / 2,
                          letter.counter);
        }
    }
    i16& band = menuState.bandCounter;
    const int bandY = menu_scale(450.0f);
    const int hw = band * (w / 2) / limit;
    const int hh = band * (menu_scale(30.0f) / 2) / limit;
    // Starting from 255, the message fades out over 29 frames.
    if (menuState.messageAlpha > 0) {
        menu_quad_box(menuAssets.lockedMessage, w / 2, bandY, hw, hh, menuState.messageAlpha);
        menuState.messageAlpha =
            static_cast<i16>(std::max(menuState.messageAlpha - MESSAGE_STEP, 0));
    }
    menu_quad_box(menuAssets.backdrop, w / 2, bandY, hw, hh, band);
    band = static_cast<i16>(std::min(band + GROW_STEP, limit));
}

void draw_overlays() {
    draw_bands();
    const int w = screenInfo.width;
    if (!menuState.helpText.empty()) {
        menu_text(w / 2, menu_scale(450.0f) - 5, menuState.helpText, -1, true, 0);
    }
    // The text lasts one frame, so whatever is hovered has to set it again each time. update_items
    // runs after the screen's own drawing, so its text wins.
    menuState.helpText.clear();
    menu_text(w - 3, menu_scale(15.0f), "Brisko DEMO", -1, true, -1);
    // At (W - 20, 7) while two digits fit there; ours are wider, so they end inside the screen.
    menu_number(std::min(w - 20, w - digits_width(menuState.frameRate, 2) - 2), 7,
                menuState.frameRate, 2);

    const MouseState& mouse = systemState.mouse;
    quad_set_blend(5, 4);
    quad_draw(menuAssets.cursorBottom, mouse.x - 4, mouse.y - 5, 0);
    quad_set_blend(5, 6);
    sprite_draw_keyed(menuAssets.cursorTop, mouse.x - 4, mouse.y - 5);

    SystemState& st = systemState;
    if (st.fadeIn != 0) {
        st.fadeLevel = static_cast<i16>(st.fadeLevel - FADE_STEP);
        if (st.fadeLevel <= 0) {
            st.fadeLevel = 0;
            st.fadeIn = 0;
        }
    }
    // The flag drops when the level reaches 255, but the level itself stays there, which is what
    // menu_frame tests before leaving.
    if (st.fadeOut != 0) {
        st.fadeLevel = static_cast<i16>(st.fadeLevel + FADE_STEP);
        if (st.fadeLevel >= 255) {
            st.fadeLevel = 255;
            st.fadeOut = 0;
        }
        music_menu_fade_volume(st.fadeLevel);
    }
    // Drawn last so that it darkens the cursor too. Testing leaveRequested keeps the picture
    // covered in the final frame, when fadeOut has just been cleared.
    if (st.fadeIn != 0 || st.fadeOut != 0 || (menuState.leaveRequested != 0)) {
        menu_quad_rect(menuAssets.panel, 0, 0, screenInfo.width, screenInfo.height, st.fadeLevel);
    }
}

void handle_keys() {
    menu_mouse_update();
    menuState.wheel = static_cast<i16>(mouse_take_wheel());
    key_poll();
    // A pad plugged in or pulled out while the menu runs counts from this frame on.
    systemState.joystickPresent = joy_present() ? 1 : 0;
    // Taken before the capture, which may end the wait. A Return just accepted as a binding is
    // therefore not handed on as a menu key in the same frame.
    const bool assigning = menuState.assignRow != 0;
    const bool fading = fade_running();
    if (assigning) {
        controls_capture(fading);
    } else if (!fading && key_released(KEY_F12)) {
        screenshot_save();
    }
    const FrameKeys now{key_down(KEY_F1), key_down(KEY_F4)};
    if (!assigning) {
        if (now.f4 && !g_keysBefore.f4) {
            music_menu_stop();
        }
        if (key_released(KEY_F5)) {
            // Toggles between a cap of 60 and 0, which lifts it.
            menuState.frameCap = menuState.frameCap != 0 ? 0 : 60;
            screen_set_frame_rate(menuState.frameCap);
        }
        if (now.f1 && !g_keysBefore.f1) {
            menu_define();
        }
    }
    menu_nav_keys(!assigning);
    // Updated during a wait as well, so an F1 or F4 still held when the wait ends does not pass
    // for a new press.
    g_keysBefore = now;
}

} // namespace

void menu_enter() {
    // The sort buffer is allocated only if it is not there yet, so entering the menu again reuses
    // it.
    if (model_sort_column(0) == nullptr) {
        model_sort_buffer_allocate();
    }
    menu_load_assets();
    menu_define();
    menu_nav_reset();
    music_menu_enter();
    quad_set_filter(true);
    g_keysBefore = FrameKeys{};
    // Restarts the measurement, so time spent outside the menu does not count towards the first
    // frame rate.
    menuState.frameRateStart = tick_count();
    menuState.framesCounted = 0;
}

bool menu_frame() {
    count_frame();
    screen_flip();
    // When drawing cannot begin, the program is asked to quit and the rest of the frame, input
    // included, is skipped.
    if (!quad_begin()) {
        quitRequested = 1;
        return false;
    }
    draw_background();
    music_menu_frame();
    // Has to come before update_items: the controls screen uses up clicks on its rows here, before
    // the items look at the mouse.
    menu_screen_draw(menuState.currentScreen);
    update_items();
    switch_screen();
    draw_overlays();
    quad_end();
    handle_keys();

    window_poll();
    if (window_close_requested()) {
        quitRequested = 1;
        // Leaves the fade level where a finished fade-out would have left it.
        systemState.fadeLevel = 255;
        return false;
    }
    // A request to leave alone is not enough; frames go on until the picture is fully dark.
    return !(menuState.leaveRequested != 0 && systemState.fadeLevel >= 255);
}

void menu_leave() {
    music_menu_leave();
    model_free_all();
    model_draw_set_locked_texture(0);
    media_free_all();
    menu_clear();
    // The frame cap F5 may have lifted is the menu's alone.
    screen_set_frame_rate(60);
}

// At least one frame is run, and menu_leave follows on every normal way out of the loop, quitting
// included.
void menu_run() {
    menu_enter();
    while (menu_frame()) {
    }
    menu_leave();
}

} // namespace brisko
