#include "race/in_race_menu.h"

namespace brisko {

InRaceMenu inRaceMenu;

void in_race_menu_reset() {
    inRaceMenu = InRaceMenu{};
}

} // namespace brisko
