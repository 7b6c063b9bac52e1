/*
 * Each character becomes a sprite slot from textFont, and the pen offset grows by that sprite's
 * width plus a small gap. Measuring and drawing share one loop in bitmap_text and time_text, so a
 * measured width matches what is later drawn. A slot whose size cannot be read counts as width 0.
 * time_format builds the kind of string that time_text has glyphs for.
 */
#include "render/text.h"

#include "platform/gfx.h"
#include "state/text_font.h"

#include <algorithm>
#include <cmath>

namespace brisko {

namespace {

constexpr int SPACE_ADVANCE = 5;
constexpr int GLYPH_GAP = 2;
constexpr int DIGIT_GAP = 1;
// The position of a character here is its column in a row of 16 time glyphs. A '7' is at position
// 11, so in row 2 it uses timeGlyphs[43].
constexpr std::string_view TIME_CHARACTERS = ".':-0123456789+*";

int sprite_width_of(i16 slot) {
    int w = 0, h = 0;
    return sprite_size(slot, w, h) ? w : 0;
}

// Control codes and bytes above the font (Latin-1 letters) show the blank glyph.
i16 glyph_for(unsigned char ch) {
    const std::size_t index = ch < 32 || ch >= TEXT_GLYPH_COUNT ? 0 : ch;
    return textFont.glyphs[index];
}

// Padding only lengthens: 7 with three digits gives 007, while 1234 stays whole and a negative
// value gets no zeros.
void append_padded(std::string& out, long value, int digits) {
    std::string s = std::to_string(value);
    if (value >= 0 && static_cast<int>(s.size()) < digits) {
        out.append(static_cast<std::size_t>(digits) - s.size(), '0');
    }
    out += s;
}

} // namespace

int text_font_height() {
    int w = 0, h = 0;
    return sprite_size(textFont.glyphs[0], w, h) ? h : 0;
}

int bitmap_text(int x, int y, std::string_view text, int maxWidth, bool draw, TextAlign align) {
    if (align == TextAlign::Centre) {
        // The inner call measures with Start, so the recursion ends after one level. It yields the
        // last line's width, which shifts all lines alike.
        x -= bitmap_text(0, 0, text, maxWidth, false, TextAlign::Start) >> 1;
    } else if (align == TextAlign::End) {
        x -= bitmap_text(0, 0, text, maxWidth, false, TextAlign::Start);
    }
    const int lineAdvance = text_font_height() + 2;
    int dx = 0;
    int dy = 0;
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch == ' ') {
            dx += SPACE_ADVANCE;
        } else if (ch == TEXT_LINE_BREAK) {
            dx = 0;
            dy += lineAdvance;
        } else {
            const i16 glyph = glyph_for(ch);
            const int w = sprite_width_of(glyph);
            // The trailing gap is not counted: with dx at 20, a glyph 8 wide still fits a maxWidth
            // of 28. Spaces are not tested.
            if (maxWidth != TEXT_UNLIMITED && dx + w > maxWidth) {
                return -1;
            }
            if (draw) {
                sprite_draw_keyed(glyph, x + dx, y + dy);
            }
            dx += w + GLYPH_GAP;
        }
    }
    return dx;
}

int time_text(int x, int y, std::string_view text, int row, bool draw) {
    row = std::clamp(row, 0, 3);
    int dx = 0;
    for (const char c : text) {
        const std::size_t position = TIME_CHARACTERS.find(c);
        if (position == std::string_view::npos) {
            dx += SPACE_ADVANCE;
            continue;
        }
        const i16 glyph = textFont.timeGlyphs[16 * static_cast<std::size_t>(row) + position];
        if (draw) {
            sprite_draw_keyed(glyph, x + dx, y);
        }
        dx += sprite_width_of(glyph) + GLYPH_GAP;
    }
    return dx - GLYPH_GAP;
}

std::string time_format(u8 minutes, u8 seconds, f32 milliseconds) {
    // Clamped only so that a wild value cannot make the conversion undefined.
    const f64 k = std::clamp(std::floor(static_cast<f64>(milliseconds)), -1e9, 1e9);
    std::string out;
    out.reserve(10);
    append_padded(out, minutes, 2);
    out += '\'';
    append_padded(out, seconds, 2);
    out += "''";
    // NaN passes through the clamp because its comparisons fail, so it is replaced before the
    // cast.
    append_padded(out, std::isnan(k) ? 0 : static_cast<long>(k), 3);
    return out;
}

int number_draw(int x, int y, i32 value, int minDigits) {
    // Clamping first keeps a minus sign out of the string, so d - '0' below stays within 0..9.
    std::string s = std::to_string(std::max(value, 0));
    if (static_cast<int>(s.size()) < minDigits) {
        s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    }
    int dx = 0;
    for (const char d : s) {
        const i16 picture = textFont.digits[static_cast<std::size_t>(d - '0')];
        sprite_draw_keyed(picture, x + dx, y);
        dx += sprite_width_of(picture) + DIGIT_GAP;
    }
    return dx;
}

} // namespace brisko
