#pragma once
// The per-frame mouse state (systemState.mouse) that the menus and the in-race menus read.
#include "platform/types.h"

namespace brisko {

// Longest gap between two left clicks that still makes a double click, in ms.
constexpr u32 DOUBLE_CLICK_MS = 350;

// Refreshes the position, the one-frame click flags, the held flags and the double-click
// flag from the platform's mouse; once per frame.
void mouse_update();

} // namespace brisko
