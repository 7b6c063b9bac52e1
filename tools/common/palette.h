#pragma once

// The one palette of the game's 2D art (menus, head-up display, in-race menu). Track and car
// textures use their own natural colours but take accents from here.

#include "common/image.h"

namespace brisko::tools {

constexpr u32 INK = rgb(16, 20, 30);           // outlines, darkest visible colour
constexpr u32 TILE_TOP = rgb(58, 72, 98);      // menu tile gradient, top
constexpr u32 TILE_BOTTOM = rgb(26, 32, 46);   // menu tile gradient, bottom
constexpr u32 RIM = rgb(160, 178, 206);        // bevel highlight
constexpr u32 AMBER = rgb(255, 178, 36);       // main accent: logo, borders, needles' hubs
constexpr u32 AMBER_DEEP = rgb(226, 110, 18);  // accent shade
constexpr u32 CYAN = rgb(72, 204, 255);        // secondary accent: music player, glows
constexpr u32 TEXT_WHITE = rgb(246, 246, 240); // text and pictograms
constexpr u32 SIGNAL_RED = rgb(228, 44, 38);   // warnings, red line, slower lap
constexpr u32 SIGNAL_GREEN = rgb(88, 214, 92); // faster lap, LEDs
constexpr u32 PANEL_DARK = rgb(20, 24, 34);    // pause background and strips

} // namespace brisko::tools
