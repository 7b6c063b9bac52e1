#pragma once
// The pictures that text, times and numbers are drawn with. The race and the menu each load
// their own set and store the slots here; the text routines read them.
#include "platform/types.h"

#include <array>

namespace brisko {

constexpr int TEXT_GLYPH_COUNT = 127;     // character codes 0..126
constexpr int TEXT_TIME_GLYPH_COUNT = 64; // 4 colour rows of 16
constexpr int TEXT_DIGIT_COUNT = 10;

struct TextFont {
    std::array<i16, TEXT_GLYPH_COUNT> glyphs{}; // sprite slots; codes 0..32 share the blank
    std::array<i16, TEXT_TIME_GLYPH_COUNT> timeGlyphs{}; // 16 x row + position
    std::array<i16, TEXT_DIGIT_COUNT> digits{};          // "0" to "9"
};

extern TextFont textFont;

void text_font_reset();

} // namespace brisko
