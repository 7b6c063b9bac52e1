#pragma once
// The panels shown over a paused race: the pre-race menu, the pause menu, their
// confirmations and the results after a three-lap race.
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
};

struct InRaceMenu {
    i16 panelWidth = 150;   // screen pixels, grows to 400
    i16 panelHeight = -100; // grows to the menu's height
    i16 panelAlpha = 0;     // 0..128
    InRaceMenuId menuId = InRaceMenuId::None;
};

extern InRaceMenu inRaceMenu;

// No menu, the panel at its starting size.
void in_race_menu_reset();

} // namespace brisko
