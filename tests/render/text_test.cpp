/*
 * Draws text, times and numbers with made-up glyph pictures and reads the screen back to check
 * which glyph landed where. Each picture has a known width and colour, so a pixel row tells both
 * the glyph and its position. The pictures are created in SetUp and their sprite numbers stored in
 * the global textFont, which the drawing functions use. Expected widths follow from the glyph
 * widths chosen there, so changing one of those changes many numbers below.
 */
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "render/text.h"
#include "state/system_state.h"
#include "state/text_font.h"

#include <gtest/gtest.h>

#include <string>

namespace brisko {
namespace {

// The same colour as in the screen_clear(0x10, 0x20, 0x30) calls; change them together.
constexpr u32 BACKGROUND = 0x102030;
constexpr int FONT_HEIGHT = 9;

// Glyph pictures whose colour tells which one was drawn; the left column of each is the key
// colour, so keyed drawing must leave the screen there.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        gfx_reset();
        text_font_reset();
        system_state_reset();
        screen_open(160, 120, 32, "test", false);
        screen_info_set(160, 120, 32);
        sprite_set_default_key_colour(255, 0, 255);
        slot_ = 10;
        // This fill must come before the letters, which then replace three of its entries. All
        // other codes share this one picture, including control codes and Latin-1 letters.
        textFont.glyphs.fill(glyph(3, 0x404040)); // the blank glyph, visible here on purpose
        textFont.glyphs['A'] = glyph(6, 0xFF0000);
        textFont.glyphs['B'] = glyph(4, 0x00FF00);
        textFont.glyphs['C'] = glyph(8, 0x0000FF);
        for (int k = 0; k < TEXT_TIME_GLYPH_COUNT; ++k) {
            // Colour = glyph number, width 3..6 by position.
            textFont.timeGlyphs[static_cast<std::size_t>(k)] =
                glyph(3 + (k % 16) % 4, static_cast<u32>(0x010000 * (k + 1)), 12);
        }
        // Digit d is coloured (d + 1) * 0x100, so 0 is not black and the digit can be worked out
        // again from a pixel.
        for (int d = 0; d < TEXT_DIGIT_COUNT; ++d) {
            textFont.digits[static_cast<std::size_t>(d)] =
                glyph(5 + d % 2, static_cast<u32>(0x000100 * (d + 1)), 10);
        }
        screen_clear(0x10, 0x20, 0x30);
    }

    // Takes the next free sprite number, paints the whole picture and then covers column 0 with
    // the key colour. The width includes that column: a glyph of width 6 shows 5 coloured pixels,
    // starting one to the right of where it is drawn.
    i16 glyph(int width, u32 colour, int height = FONT_HEIGHT) {
        const i16 id = slot_++;
        sprite_create(id, width, height, SpriteMode::Plain);
        draw_begin(id);
        draw_colour(static_cast<u8>(colour >> 16), static_cast<u8>(colour >> 8),
                    static_cast<u8>(colour));
        draw_box(0, 0, width, height);
        draw_colour(255, 0, 255);
        draw_box(0, 0, 1, height);
        draw_end();
        return id;
    }

    static u32 at(int x, int y) { return screen_pixels()[y * screen_width() + x] & 0xFFFFFFu; }

    // The colours of one screen row from x0 on, as runs "colour:length".
    static std::string runs(int y, int x0, int x1) {
        std::string out;
        u32 last = at(x0, y);
        int n = 0;
        for (int x = x0; x <= x1; ++x) {
            // The loop goes one step past the end with a value that no 24-bit colour can equal,
            // which forces the last run to be written out.
            const u32 c = x < x1 ? at(x, y) : ~0u;
            if (c != last) {
                char buf[24];
                std::snprintf(buf, sizeof buf, "%06X:%d ", last, n);
                out += buf;
                last = c;
                n = 0;
            }
            ++n;
        }
        return out;
    }

    i16 slot_ = 10;
};

TEST_F(TextTest, MeasuresGlyphsSpacesAndTheLastLine) {
    const struct {
        const char* name;
        std::string text;
        int maxWidth;
        int width;
    } cases[] = {
        {"empty", "", TEXT_UNLIMITED, 0},
        {"one glyph and its gap", "A", TEXT_UNLIMITED, 8},
        {"glyphs add their gaps", "AB", TEXT_UNLIMITED, 14},
        {"a space is 5", "A B", TEXT_UNLIMITED, 19},
        {"a space is never tested against the limit", "A ", 6, 13},
        {"the last line counts", "AC\rB", TEXT_UNLIMITED, 6},
        {"a trailing break leaves 0", "ABC\r", TEXT_UNLIMITED, 0},
        {"control codes are blank", std::string("\x01\x7F", 2), TEXT_UNLIMITED, 10},
        {"Latin-1 letters are blank", "\xFC\xE9", TEXT_UNLIMITED, 10},
        {"exactly fitting", "AB", 12, 14},
        {"one pixel short", "AB", 11, -1},
        {"limit per line", "AB\rAB", 12, 14},
        {"zero limit", "A", 0, -1},
    };
    // A glyph advances by its width plus a gap of 2, so "AB" gives 6 + 2 + 4 + 2 = 14. The limit
    // is compared with the glyph's right edge without the gap: B ends at 8 + 4 = 12, so 12 fits
    // and 11 returns -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bitmap_text(0, 0, c.text, c.maxWidth, false, TextAlign::Start), c.width);
    }
    EXPECT_EQ(text_font_height(), FONT_HEIGHT);
}

TEST_F(TextTest, DrawsKeyedGlyphsOnTheirLines) {
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and C is one. The result is the width of the last line, 5 for the blank glyph plus 10 for C.
    EXPECT_EQ(bitmap_text(20, 30,
                          "AB\r\xFC"
                          "C",
                          TEXT_UNLIMITED, true, TextAlign::Start),
              15);
    // From x = 18: two background pixels and A's key column at 20 make 3, then 5 red. The gap of 2
    // and B's key column make 3 again, then 3 green and the rest up to 35.
    EXPECT_EQ(runs(30, 18, 36), "102030:3 FF0000:5 102030:3 00FF00:3 102030:4 ");
    EXPECT_EQ(runs(30 + FONT_HEIGHT - 1, 18, 36), runs(30, 18, 36));
    EXPECT_EQ(at(21, 30 + FONT_HEIGHT), BACKGROUND);
    // The second line starts again at x, font height + 2 lower, with the blank glyph.
    const int y2 = 30 + FONT_HEIGHT + 2;
    EXPECT_EQ(runs(y2, 18, 36), "102030:3 404040:2 102030:3 0000FF:7 102030:3 ");
}

TEST_F(TextTest, StopsAtTheFirstGlyphPastTheLimit) {
    // A result of -1 does not mean an untouched screen: the glyphs before the one that fails are
    // already drawn.
    EXPECT_EQ(bitmap_text(10, 10, "ABCA", 20, true, TextAlign::Start), -1);
    // A and B fit (0..6, 8..12); C would end at 14 + 8 > 20 and nothing from it on is drawn.
    EXPECT_EQ(runs(12, 10, 40), "102030:1 FF0000:5 102030:3 00FF00:3 102030:18 ");
}

TEST_F(TextTest, AlignsOnTheMeasuredWidth) {
    const struct {
        const char* name;
        TextAlign align;
        std::string text;
        int firstRed; // first red pixel of the last line
    } cases[] = {
        {"start", TextAlign::Start, "A", 81},
        {"end", TextAlign::End, "A", 81 - 8},
        {"centre takes half the width", TextAlign::Centre, "A", 81 - 4},
        // Width 19 halves to 9 by the shift; the first line moves with the last one.
        {"centre of an odd width", TextAlign::Centre, "C\rA B", 81 - 9},
    };
    // Without a shift, red starts at 81, one past x = 80 because of A's key column. In the last
    // case the measured line is 8 + 5 + 6 = 19 wide, so drawing starts at 80 - 9 = 71 and red at
    // 72.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen_clear(0x10, 0x20, 0x30);
        bitmap_text(80, 40, c.text, TEXT_UNLIMITED, true, c.align);
        const int y = c.text.find('\r') == std::string::npos ? 40 : 40 + FONT_HEIGHT + 2;
        int x = 0;
        // If no red is found x ends at 160, which matches no expected value and fails the check.
        while (x < 160 && at(x, y) != 0xFF0000) {
            ++x;
        }
        EXPECT_EQ(x, c.firstRed);
    }
}

TEST_F(TextTest, FormatsTimes) {
    const struct {
        u8 m, s;
        f32 ms;
        const char* text;
    } cases[] = {
        {1, 5, 42.9f, "01'05''042"},      {0, 0, 0.0f, "00'00''000"},
        {0, 0, 999.9f, "00'00''999"},     {12, 59, 5.0f, "12'59''005"},
        {99, 59, 999.999f, "99'59''999"}, {10, 10, 10.0f, "10'10''010"},
        {0, 0, 9.99f, "00'00''009"},      {0, 0, 99.99f, "00'00''099"},
        {0, 0, 100.0f, "00'00''100"},     {0, 0, 1000.0f, "00'00''1000"},
        {255, 0, 0.5f, "255'00''000"},
    };
    // Milliseconds are cut off, not rounded: 999.999 stays 999. Padding sets only a minimum, so
    // 1000 ms and 255 minutes keep all their digits and carry nothing over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(time_format(c.m, c.s, c.ms), c.text);
    }
}

TEST_F(TextTest, TimeTextPicksGlyphsOfItsRow) {
    // Widths by position: 3 + position % 4. "--'--''---": seven "-" (6) and three "'" (4).
    EXPECT_EQ(time_text(0, 0, "--'--''---", 2, false), 7 * 8 + 3 * 6 - 2);
    // '1' and '2' are at positions 5 and 6 of their row, so they are 4 and 5 wide. With the gap
    // after '1' and a space of 5 the sum is 16; the last glyph adds no gap.
    EXPECT_EQ(time_text(0, 0, "1 2", 0, false), (3 + 5 % 4 + 2) + 5 + (3 + 6 % 4));
    // The final gap is taken off even when there was no glyph to add one, hence -2 for empty text.
    EXPECT_EQ(time_text(0, 0, "", 0, false), -2);
    time_text(10, 50, "--'--''---", 2, true);
    int other = 0, dash = 0, tick = 0;
    // Glyph k has colour (k + 1) * 0x010000 and row 2 starts at k = 32, so a dash at position 3 is
    // 36 and a tick at position 1 is 34. Key columns stay background, leaving 5 visible columns
    // per dash and 3 per tick.
    for (int x = 0; x < 160; ++x) {
        const u32 c = at(x, 55);
        dash += c == 0x010000u * (32 + 3 + 1);
        tick += c == 0x010000u * (32 + 1 + 1);
        other += c != BACKGROUND && c != 0x010000u * 36 && c != 0x010000u * 34;
    }
    EXPECT_EQ(dash, 7 * 5);
    EXPECT_EQ(tick, 3 * 3);
    EXPECT_EQ(other, 0);
}

TEST_F(TextTest, NumbersArePaddedWithZeros) {
    const struct {
        i32 value;
        int minDigits;
        std::string digits;
    } cases[] = {{7, 2, "07"}, {123, 2, "123"}, {0, 0, "0"}, {40, 4, "0040"}, {-3, 1, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        screen_clear(0x10, 0x20, 0x30);
        const int width = number_draw(30, 60, c.value, c.minDigits);
        // Each digit picture is 5 or 6 wide with its key column, one pixel apart.
        std::string seen;
        int expectedWidth = 0;
        for (int x = 30; x < 160; ++x) {
            const u32 colour = at(x, 62);
            // The key column leaves background before each digit, so a coloured pixel after a
            // background one starts a new digit. Colour 0x000800 then gives 8 - 1 = 7.
            if (colour != BACKGROUND && (seen.empty() || at(x - 1, 62) == BACKGROUND)) {
                seen += static_cast<char>('0' + (colour >> 8) - 1);
            }
        }
        for (char d : c.digits) {
            // The spacing pixel after the last digit counts too: "07" is 5 + 1 + 6 + 1 = 13.
            expectedWidth += 5 + (d - '0') % 2 + 1;
        }
        EXPECT_EQ(seen, c.digits);
        EXPECT_EQ(width, expectedWidth);
    }
}

} // namespace
} // namespace brisko
