#pragma once

// The settings file "brisko.cfg": volumes, controls, music-player modes, the browser's
// location, graphics options and the race mode chosen in the menu.

#include "state/controls.h"

namespace brisko {

constexpr const char* CONFIG_FILE = "brisko.cfg";

// 1 when the file was read, 0 when the defaults were set (and written).
int config_load();
// Writes the whole file through the crash-safe save; false when that failed, and the old
// file is then as it was.
bool config_save();
// The default key and joystick button of one action.
ControlEntry controls_default(Action action);
// The default keys and joystick buttons into the control table.
void controls_set_defaults();
// Every setting of the file back to its default (the controls included).
void config_set_defaults();

} // namespace brisko
