#pragma once

// The screens of the menu without a module of their own (main menu, options, credits,
// graphics options, records), and the dispatch of drawing and item actions to every screen.

#include "records/records.h"

#include <string>

namespace brisko {

// A record's lap time as the local records show it ("mm'ss''kkk"), and whether its car
// picture is drawn (the record names one of the cars).
std::string records_lap_text(const RecordEntry& record);
bool records_shows_car(const RecordEntry& record);

// The current screen's own drawing and input, before its items.
void menu_screen_draw(int screen);
// The action of an item; true when it succeeded (the OK sound plays, else the error sound).
bool menu_item_action(int id);
// Shows the locked message in the help band.
void menu_show_locked();

} // namespace brisko
