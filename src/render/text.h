#pragma once
// Text in the bitmap font, times in the time glyphs and numbers in the digit pictures: the
// only text drawing of the menus and the head-up display. Every glyph is a key-coloured
// sprite of the set stored in textFont.
#include "platform/types.h"

#include <string>
#include <string_view>

namespace brisko {

enum class TextAlign : i8 { Centre = 0, Start = 1, End = -1 };

constexpr int TEXT_UNLIMITED = -1;
constexpr char TEXT_LINE_BREAK = 13;

// Draws (or only measures) a text at (x, y): centred on x, starting at x or ending at x.
// A carriage return starts a new line. Returns the width of the last line, or -1 as soon as
// a glyph would pass maxWidth (nothing after it is drawn).
int bitmap_text(int x, int y, std::string_view text, int maxWidth, bool draw, TextAlign align);
// The height of the blank glyph, which all lines share.
int text_font_height();

// Draws (or only measures) a time string in one colour row (0..3) of the time glyphs;
// returns its width. Characters the glyphs lack leave a gap of 5 pixels.
int time_text(int x, int y, std::string_view text, int row, bool draw);
// "mm'ss''kkk": minutes and seconds with two digits, the milliseconds rounded down with three.
std::string time_format(u8 minutes, u8 seconds, f32 milliseconds);

// Draws a number with the digit pictures, zero-padded to minDigits; returns its width.
// Negative values draw as 0.
int number_draw(int x, int y, i32 value, int minDigits);

} // namespace brisko
