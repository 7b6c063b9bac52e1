/*
 * Fixes the sizes and cut positions that the lettering generator draws to, so that each time glyph
 * lands in the column the race reads.
 */
#pragma once

// Lettering pictures of "misc.zeb" (font, digits, time glyphs, labels, in-race menu words).

#include "contentc/content_build.h"

#include <array>

namespace brisko::tools {

constexpr int FONT_PIXEL_SIZE = 10;

// Where the race cuts the 16 glyphs of each 12-pixel row of "timedigits.bmp".
struct TimeGlyphCut {
    // Left edge in strip pixels, the same in all four colour rows.
    int x;
    // Includes the outline's column on either side, so a width of 3 leaves one column of ink.
    int width;
};
constexpr int TIME_ROW_HEIGHT = 12;
constexpr int TIME_STRIP_WIDTH = 320;
// Index order is . ' : - then digits 0 to 9, + and *. Digit 7 is index 11, so its cut covers x 245
// to 259; the last cut ends at 316, inside the strip.
constexpr std::array<TimeGlyphCut, 16> TIME_GLYPH_CUTS = {{{4, 7},
                                                           {30, 3},
                                                           {52, 3},
                                                           {72, 15},
                                                           {104, 15},
                                                           {132, 15},
                                                           {160, 15},
                                                           {177, 15},
                                                           {194, 15},
                                                           {211, 15},
                                                           {228, 15},
                                                           {245, 15},
                                                           {262, 15},
                                                           {279, 15},
                                                           {296, 10},
                                                           {310, 6}}};

// Runs the same function that is registered as a generator, so calling it on a build that already
// holds these members fails on the duplicates.
void pictures_misc_lettering(ContentBuild& build);

} // namespace brisko::tools
