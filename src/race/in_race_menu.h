#pragma once
// The panels shown over the race: the pre-race menu, the pause menu, their confirmations and
// the results after a three-lap race. Each grows open, then answers to the mouse, to Up/Down
// and Return, and to the pad's d-pad and A button, with the first entry highlighted.
#include "platform/types.h"

namespace brisko {

enum class InRaceMenuId : i8 {
    None = -1,
    PreRace = 1,
    PreRaceConfirmQuit = 2,
    PreRaceConfirmMainMenu = 3,
    Pause = 10,
    PauseConfirmQuit = 11,
    PauseConfirmRestart = 12,
    PauseConfirmMainMenu = 13,
    Results = 20, // over the finish of a three-lap race; the race is not paused
};

struct InRaceMenu {
    i16 panelWidth = 150;   // screen pixels, grows to 400
    i16 panelHeight = -100; // grows to the menu's height
    i16 panelAlpha = 0;     // 0..128
    InRaceMenuId menuId = InRaceMenuId::None;
    i8 selected = 0; // highlighted entry
    u8 upLatch = 1;  // edge latches of the menu keys; set while a key is held
    u8 downLatch = 1;
    u8 selectLatch = 1;
    u8 resultsShown = 0; // the results panel opened once this race
};

extern InRaceMenu inRaceMenu;

// No menu, the panel at its starting size.
void in_race_menu_reset();
// Opens a panel from the size the Part's table gives it, the first entry highlighted.
void in_race_menu_open(InRaceMenuId id);
// No menu; the panel waits at the size the pause menu opens from.
void in_race_menu_close();
// Frame step: grows the open panel, draws it and carries out a chosen entry. Outside a
// pause, before the pre-race phase ends or without a panel it keeps the pause menu's size.
void in_race_menu_frame();
// Carries out entry `entry` of the open panel, as a click or Return on it does.
void in_race_menu_choose(int entry);
// True while a panel shows the mouse cursor (paused, pre-race or the results).
bool in_race_menu_wants_cursor();

} // namespace brisko
