#pragma once

// The menu's pictures and sounds, loaded on every entry to the menu and released on leaving.

#include "platform/types.h"

#include <array>
#include <string>

namespace brisko {

constexpr int MENU_FONT_GLYPHS = 127;
constexpr int MENU_CAR_PICTURES = 4;

// Media IDs (sprite and quad slots, sound slots).
struct MenuAssets {
    i16 soundOk = -1, soundError = -1, soundTest = -1;
    i16 cursorTop = -1, cursorBottom = -1;
    std::array<i16, MENU_FONT_GLYPHS> font{};
    std::array<i16, 10> digits{};
    i16 backdrop = -1; // "pausebackground.bmp"
    i16 panel = -1;    // black
    i16 white = -1;
    i16 highlightMark = -1;   // red
    i16 highlightHover = -1;  // green
    i16 highlightSelect = -1; // yellow
    // Dark vertical, dark horizontal, light vertical, light horizontal.
    std::array<i16, 4> gridLines{-1, -1, -1, -1};
    i16 gridLineLength = 0; // screen pixels
    i16 minimap = -1;       // the track screen's picture; -1 until a track was drawn
    std::array<i16, 9> logoLetters{};
    i16 lockedMessage = -1;
    i16 border = -1;
    i16 checkMark = -1;
    i16 scrollArrow = -1;
    i16 spectrumBall = -1;
    i16 backArrow = -1;
    std::array<i16, MENU_CAR_PICTURES> carPictures{-1, -1, -1, -1};
    // Music player pictures whose item exchanges them at run time.
    std::array<i16, 4> repeatModes{-1, -1, -1, -1};   // off, single, all, shuffle
    std::array<i16, 4> spectrumModes{-1, -1, -1, -1}; // off, circle, line, sine wave
    i16 fontHeight = 0;                               // pixels, height of the blank glyph
};

extern MenuAssets menuAssets;

// Loads the pictures and sounds of the menu from "sounds.zeb", "misc.zeb" and "title.zeb".
void menu_load_assets();
// Quad slot of a loaded title picture by file name; the placeholder panel when unknown.
i16 menu_picture(const std::string& fileName);
// -1 when no title picture of that name was loaded.
i16 menu_picture_or_none(const std::string& fileName);
// Refills the four grid-line sprites from the background colour.
void menu_fill_grid_lines(int r, int g, int b);
void menu_assets_reset();

} // namespace brisko
