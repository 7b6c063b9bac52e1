/*
 * Runs the menu panels over the race, from opening them to acting on the chosen entry. All lasting
 * state sits in inRaceMenu, while the layout of the open panel is looked up from its id whenever
 * it is needed. The frame step grows the panel and, once it is fully opaque, places the entries,
 * reads mouse, keys and pad, and passes a choice on. A choice then switches to another panel,
 * toggles the pause, or starts a fade and raises a pending flag in raceState for the action
 * itself. The frame step also opens the results once a race with a lap limit has finished.
 */
#include "race/in_race_menu.h"

#include "content/race_assets.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "race/race_input.h"
#include "race/race_loop.h"
#include "records/records.h"
#include "render/text.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <string>

namespace brisko {

InRaceMenu inRaceMenu;

namespace {

constexpr i16 PANEL_FULL_WIDTH = 400;
constexpr i16 PANEL_STEP = 15;
// From 0, 25 steps give 125 and the 26th is capped at 128, so a panel takes 26 frames to become
// fully opaque.
constexpr i16 ALPHA_STEP = 5;
constexpr i16 ALPHA_FULL = 128;
constexpr int ENTRY_SPACING = 40;   // screen pixels between entry centres
constexpr int HIGHLIGHT_MARGIN = 6; // around an entry's picture
constexpr int RESULTS_HEIGHT = 330;
constexpr int RESULTS_LINE = 18;

enum class Choice : u8 {
    StartRace,
    MainMenu,
    QuitGame,
    No,
    Yes,
    Continue,
    Restart,
};

// Layout of one panel. Offsets count from the screen centre, positive downwards. Only the first
// entryCount entries are meaningful: the unused ones hold the zero value, which is StartRace, so
// they must never be performed.
struct Panel {
    i16 question = 0;     // picture slot, 0 = none
    int questionY = 0;    // offset of the question's centre from the screen centre
    int firstEntryY = 0;  // offset of the first entry's centre
    i16 fullHeight = 220; // height the panel grows to
    std::array<Choice, 4> entries{};
    int entryCount = 0;
};

// An id with no layout yields a Panel with no entries, so in_race_menu_choose has nothing to carry
// out for None.
Panel panel_of(InRaceMenuId id) {
    const RaceAssets& a = raceAssets;
    switch (id) {
    case InRaceMenuId::PreRace:
        // With three entries 40 pixels apart, starting at -40 puts them at -40, 0 and 40, centred
        // on the screen.
        return {0, 0, -ENTRY_SPACING, 220, {Choice::StartRace, Choice::MainMenu, Choice::QuitGame},
                3};
    case InRaceMenuId::PreRaceConfirmQuit:
    case InRaceMenuId::PauseConfirmQuit:
        // No is entry 0, the one in_race_menu_open highlights, so pressing Return at once backs
        // out of the question.
        return {a.questionQuitGame, -80, -35, 220, {Choice::No, Choice::Yes}, 2};
    case InRaceMenuId::PreRaceConfirmMainMenu:
    case InRaceMenuId::PauseConfirmMainMenu:
        return {a.questionQuitRace, -80, -35, 220, {Choice::No, Choice::Yes}, 2};
    case InRaceMenuId::PauseConfirmRestart:
        return {a.questionRestart, -50, -5, 140, {Choice::No, Choice::Yes}, 2};
    case InRaceMenuId::Pause:
        return {
            0, 0, -60, 180, {Choice::Continue, Choice::Restart, Choice::MainMenu, Choice::QuitGame},
            4};
    case InRaceMenuId::Results:
        // The first entry lies 330 / 2 - 120 + 10 = 55 pixels below the centre and the others at
        // 95 and 135. That keeps them under the text lines and above the panel's lower edge at
        // 165.
        return {0,
                0,
                RESULTS_HEIGHT / 2 - 3 * ENTRY_SPACING + 10,
                RESULTS_HEIGHT,
                {Choice::Restart, Choice::MainMenu, Choice::QuitGame},
                3};
    case InRaceMenuId::None:
        break;
    }
    return {};
}

i16 picture_of(Choice c) {
    const RaceAssets& a = raceAssets;
    switch (c) {
    case Choice::StartRace:
        return a.menuStartRace;
    case Choice::MainMenu:
        return a.menuMainMenu;
    case Choice::QuitGame:
        return a.menuQuitGame;
    case Choice::No:
        return a.menuNo;
    case Choice::Yes:
        return a.menuYes;
    case Choice::Continue:
        return a.menuContinue;
    case Choice::Restart:
        return a.menuRestart;
    }
    return 0;
}

// Sets the size a panel grows from. The zero alpha also holds back its contents and input, since
// in_race_menu_frame handles neither until the alpha is full.
void set_panel(i16 width, i16 height) {
    inRaceMenu.panelWidth = width;
    inRaceMenu.panelHeight = height;
    inRaceMenu.panelAlpha = 0;
}

// A chosen entry fades the screen out; the action waits for the fade to complete.
void fade_out_then(u8& pending) {
    systemState.fadeOut = 1;
    pending = 1;
    // With no menu open, in_race_menu_frame returns early, so no second entry can be picked while
    // the screen fades.
    inRaceMenu.menuId = InRaceMenuId::None;
}

// Switches to another panel without the mouse click carrying over into it.
void switch_to(InRaceMenuId id, i16 width, i16 height) {
    in_race_menu_open(id);
    set_panel(width, height);
}

// The caller passes the menu id by value because the branches below overwrite inRaceMenu.menuId.
// The same entry means different things on different panels: Restart acts at once on the results
// but asks first in the pause menu.
void perform(InRaceMenuId menu, Choice c) {
    RaceState& r = raceState;
    const bool preRace = menu == InRaceMenuId::PreRace ||
                         menu == InRaceMenuId::PreRaceConfirmQuit ||
                         menu == InRaceMenuId::PreRaceConfirmMainMenu;
    switch (c) {
    case Choice::StartRace:
        fade_out_then(r.startPending);
        break;
    case Choice::Continue:
        race_pause_toggle();
        break;
    case Choice::No:
        // Goes back to the menu that asked the question, opened afresh with its first entry
        // highlighted.
        if (preRace) {
            switch_to(InRaceMenuId::PreRace, 150, -100);
        } else {
            switch_to(InRaceMenuId::Pause, 190, -30);
        }
        break;
    case Choice::Restart:
        if (menu == InRaceMenuId::Results) {
            fade_out_then(r.restartPending);
        } else {
            switch_to(InRaceMenuId::PauseConfirmRestart, 150, -30);
        }
        break;
    case Choice::MainMenu:
        if (menu == InRaceMenuId::Results) {
            fade_out_then(r.toMenuPending);
        } else {
            switch_to(preRace ? InRaceMenuId::PreRaceConfirmMainMenu
                              : InRaceMenuId::PauseConfirmMainMenu,
                      150, -30);
        }
        break;
    case Choice::QuitGame:
        if (menu == InRaceMenuId::Results) {
            fade_out_then(r.quitGamePending);
        } else {
            switch_to(preRace ? InRaceMenuId::PreRaceConfirmQuit : InRaceMenuId::PauseConfirmQuit,
                      150, -30);
        }
        break;
    case Choice::Yes:
        if (menu == InRaceMenuId::PreRaceConfirmQuit || menu == InRaceMenuId::PauseConfirmQuit) {
            fade_out_then(r.quitGamePending);
        } else if (menu == InRaceMenuId::PauseConfirmRestart) {
            fade_out_then(r.restartPending);
        } else {
            // What remains are the two main menu questions, before the race and during a pause.
            fade_out_then(r.toMenuPending);
        }
        break;
    }
}

// Advances the opening by one frame, with each value capped on its own. Start heights are
// negative, so from -100 the height first rises above zero on the seventh step, at 5.
void grow(const Panel& p) {
    InRaceMenu& m = inRaceMenu;
    m.panelWidth = std::min<i16>(static_cast<i16>(m.panelWidth + PANEL_STEP), PANEL_FULL_WIDTH);
    m.panelHeight = std::min<i16>(static_cast<i16>(m.panelHeight + PANEL_STEP), p.fullHeight);
    m.panelAlpha = std::min<i16>(static_cast<i16>(m.panelAlpha + ALPHA_STEP), ALPHA_FULL);
}

void draw_quad(i16 quad, int x, int y, int width, int height, int opacity) {
    const auto fx = static_cast<f32>(x);
    const auto fy = static_cast<f32>(y);
    const auto fw = static_cast<f32>(width);
    const auto fh = static_cast<f32>(height);
    // Corners run clockwise on screen from the top left; x and y are the top left corner, not the
    // centre.
    quad_set_corners(quad, fx, fy, fx + fw, fy, fx + fw, fy + fh, fx, fy + fh);
    quad_draw(quad, 0, 0, opacity);
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const {
        // The right and bottom edges are outside, so a box of zero size contains no point.
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// Centres the picture across the screen and on centreY. The same box serves for drawing and for
// the mouse test, so what is seen and what can be clicked stay in step.
Box picture_box(i16 picture, int centreY) {
    int w = 0, h = 0;
    sprite_size(picture, w, h);
    return {screenInfo.halfWidth - w / 2, centreY - h / 2, w, h};
}

// The pad is asked only while systemState reports a joystick.
bool key_or_pad(int key, int button) {
    return key_down(key) || (systemState.joystickPresent != 0 && joy_button(button));
}

// First frame of a hold, with the latch kept in the menu record.
bool menu_pressed(bool held, u8& latch) {
    if (!held) {
        latch = 0;
        return false;
    }
    const bool first = latch == 0;
    latch = 1;
    return first;
}

// For example 1:23.450 gives (60 + 23) * 1000 + 450 = 83450.
f64 lap_ms(const LapEntry& lap) {
    return static_cast<f64>((lap.minutes * 60 + lap.seconds) * 1000) +
           static_cast<f64>(lap.milliseconds);
}

// The results of a three-lap race: the laps with the best one marked, the total and what the
// race set. Text lines above the entries.
void draw_results_text() {
    const int top = screenInfo.halfHeight - RESULTS_HEIGHT / 2 + 14;
    const int cx = screenInfo.halfWidth;
    bitmap_text(cx, top, "Race results", TEXT_UNLIMITED, true, TextAlign::Centre);
    // The strict comparison keeps the earliest lap on a tie. With an empty list best stays 0,
    // which is harmless because the loop that reads it does not run either.
    std::size_t best = 0;
    for (std::size_t i = 1; i < lapList.size(); ++i) {
        const LapEntry& l = lapList[i];
        const LapEntry& b = lapList[best];
        if (lap_ms(l) < lap_ms(b)) {
            best = i;
        }
    }
    int y = top + 2 * RESULTS_LINE;
    // Three lines at most, which is what the fixed space above the entries is laid out for.
    for (std::size_t i = 0; i < lapList.size() && i < 3; ++i) {
        const LapEntry& l = lapList[i];
        std::string line = "Lap " + std::to_string(i + 1) + "   " +
                           time_format(l.minutes, l.seconds, l.milliseconds);
        if (i == best) {
            line += "   best";
        }
        bitmap_text(cx - 110, y, line, TEXT_UNLIMITED, true, TextAlign::Start);
        y += RESULTS_LINE;
    }
    const std::string total =
        "Total   " + time_format(totalTime.minutes, totalTime.seconds, totalTime.milliseconds);
    bitmap_text(cx - 110, y + 4, total, TEXT_UNLIMITED, true, TextAlign::Start);
    // After three laps y is now 33 pixels above the screen centre; with both optional lines shown,
    // the last stands at -15, clear of the first entry at 55.
    y += RESULTS_LINE + 10;
    if (raceState.recordsChanged != 0) {
        bitmap_text(cx, y, "New lap record!", TEXT_UNLIMITED, true, TextAlign::Centre);
        y += RESULTS_LINE;
    }
    if (!raceState.messageText.empty()) {
        bitmap_text(cx, y, raceState.messageText, TEXT_UNLIMITED, true, TextAlign::Centre);
    }
}

} // namespace

// Also clears resultsShown, without which the results would not open again in the next race.
void in_race_menu_reset() {
    inRaceMenu = InRaceMenu{};
}

// Leaves size and alpha untouched, so a caller that wants the panel to grow from a given size sets
// that separately, as switch_to does.
void in_race_menu_open(InRaceMenuId id) {
    InRaceMenu& m = inRaceMenu;
    m.menuId = id;
    m.selected = 0;
    // A key already held when the panel opens must be let go before it counts.
    m.upLatch = m.downLatch = m.selectLatch = 1;
}

// Keeps resultsShown, unlike in_race_menu_reset, so closing the results does not bring them back.
void in_race_menu_close() {
    inRaceMenu.menuId = InRaceMenuId::None;
    set_panel(190, -30);
}

bool in_race_menu_wants_cursor() {
    return raceState.paused != 0 || raceState.preRace != 0 ||
           inRaceMenu.menuId == InRaceMenuId::Results;
}

// An index outside the open panel is ignored, which also covers the case of no panel at all.
void in_race_menu_choose(int entry) {
    const InRaceMenuId id = inRaceMenu.menuId;
    const Panel p = panel_of(id);
    if (entry >= 0 && entry < p.entryCount) {
        perform(id, p.entries[static_cast<std::size_t>(entry)]);
    }
}

void in_race_menu_frame() {
    InRaceMenu& m = inRaceMenu;
    RaceState& r = raceState;
    const bool fading = systemState.fadeIn != 0 || systemState.fadeOut != 0;
    // resultsShown makes this a single opening per race: choosing an entry sets the menu to None
    // again while finished stays set. Waiting for fades keeps the panel from appearing over a
    // screen that is still changing.
    if (r.finished != 0 && r.lapLimit != 0 && m.resultsShown == 0 && !fading &&
        m.menuId == InRaceMenuId::None) {
        m.resultsShown = 1;
        in_race_menu_open(InRaceMenuId::Results);
        set_panel(150, -100);
    }
    const bool results = m.menuId == InRaceMenuId::Results;
    if (m.menuId == InRaceMenuId::None || (r.paused == 0 && !results)) {
        // While the race runs, the size is held ready for the pause menu. In the pre-race phase it
        // is left alone, so that panel keeps its own starting size.
        if (r.paused == 0 && r.preRace == 0 && !results) {
            set_panel(190, -30);
        }
        return;
    }
    const Panel p = panel_of(m.menuId);
    grow(p);
    // Growth has already advanced, so a failed begin skips this frame's drawing and input without
    // delaying the opening.
    if (!quad_begin()) {
        return;
    }
    draw_quad(raceAssets.panelBlack, screenInfo.halfWidth - m.panelWidth / 2,
              screenInfo.halfHeight - m.panelHeight / 2, m.panelWidth, m.panelHeight, m.panelAlpha);
    quad_end();
    // Keys are not read before this point. One held since the panel opened keeps its latch set and
    // must be seen released on a later frame before it counts.
    if (m.panelAlpha < ALPHA_FULL) {
        return;
    }
    if (results) {
        draw_results_text();
    }
    if (p.question != 0) {
        const Box q = picture_box(p.question, screenInfo.halfHeight + p.questionY);
        sprite_draw_keyed(p.question, q.x, q.y);
    }
    std::array<Box, 4> boxes{};
    const MouseState& mouse = systemState.mouse;
    for (int k = 0; k < p.entryCount; ++k) {
        const int y = screenInfo.halfHeight + p.firstEntryY + k * ENTRY_SPACING;
        boxes[static_cast<std::size_t>(k)] =
            picture_box(picture_of(p.entries[static_cast<std::size_t>(k)]), y);
        // Hovering moves the highlight before the keys are handled, so an arrow pressed in the
        // same frame moves on from the entry under the pointer.
        if (boxes[static_cast<std::size_t>(k)].contains(mouse.x, mouse.y)) {
            m.selected = static_cast<i8>(k);
        }
    }
    // All three latches are updated every frame before any result is used, so a release is never
    // missed because another key was pressed.
    const bool up = menu_pressed(key_or_pad(KEY_UP, PAD_UP), m.upLatch);
    const bool down = menu_pressed(key_or_pad(KEY_DOWN, PAD_DOWN), m.downLatch);
    const bool select =
        menu_pressed(key_down(KEY_RETURN) || key_or_pad(KEY_PAD_ENTER, PAD_A), m.selectLatch);
    if (up) {
        // Adding entryCount - 1 instead of subtracting 1 keeps the remainder from going negative:
        // from entry 0 of 3, (0 + 2) % 3 gives 2, the last entry.
        m.selected = static_cast<i8>((m.selected + p.entryCount - 1) % p.entryCount);
    }
    if (down) {
        m.selected = static_cast<i8>((m.selected + 1) % p.entryCount);
    }
    // Taken after the mouse and keys have settled the selection, which is always below entryCount
    // here and so a valid index.
    const Box& h = boxes[static_cast<std::size_t>(m.selected)];
    // The highlight goes down before the entry pictures so that they lie on top of it.
    if (quad_begin()) {
        draw_quad(raceAssets.panelRed, h.x - HIGHLIGHT_MARGIN, h.y - HIGHLIGHT_MARGIN / 2,
                  h.width + 2 * HIGHLIGHT_MARGIN, h.height + HIGHLIGHT_MARGIN, 110);
        quad_end();
    }
    for (int k = 0; k < p.entryCount; ++k) {
        const Box& b = boxes[static_cast<std::size_t>(k)];
        sprite_draw_keyed(picture_of(p.entries[static_cast<std::size_t>(k)]), b.x, b.y);
    }
    // A click counts only on the highlighted entry, so clicking beside the entries does nothing.
    const bool clicked = mouse.leftClick != 0 && h.contains(mouse.x, mouse.y);
    if (clicked || select) {
        // Must stay last: it may change the open menu, while p and boxes still describe the old
        // one.
        in_race_menu_choose(m.selected);
    }
}

} // namespace brisko
