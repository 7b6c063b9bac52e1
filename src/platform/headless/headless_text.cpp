// The default font of the headless backend, rendered with FreeType at the size the game
// backend uses, so that text layout measured in tests matches the game.

#include "platform/backend.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>

namespace brisko::backend {
namespace {

// Measures and draws Latin-1 text with one FreeType face held in a function-local static that is
// opened on first use. glyph_for renders each character once into a 256-entry cache, and
// text_width and text_render walk the string with the same kerning and advances, so the measured
// width matches the drawn one. A size change recomputes the line metrics and empties the cache.
// When the face cannot be opened, measuring falls back to fixed cell sizes and text_render reports
// false.
constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int DEFAULT_PIXEL_SIZE = 12;
// Used when the font cannot be opened, so that layout still works.
constexpr int FALLBACK_ADVANCE = 7;
constexpr int FALLBACK_LINE_HEIGHT = 14;

// One cached character: its placement relative to the pen and baseline, and its own copy of the
// pixels, one byte each, without row padding.
struct Glyph {
    bool loaded = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0; // pixels
    unsigned index = 0;
    std::vector<u8> coverage;
};

struct Font {
    bool tried = false;
    int pixelSize = DEFAULT_PIXEL_SIZE;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = 0;
    int lineHeight = FALLBACK_LINE_HEIGHT;
    std::array<Glyph, 256> glyphs;
};

// Needs an open face. Clearing the glyph cache belongs to the size change, because cached bitmaps
// and advances hold for one pixel size only.
bool apply_size(Font& f) {
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(f.pixelSize)) != 0) {
        return false;
    }
    // Heights from the unrounded design metrics, as the game backend computes them.
    const FT_Fixed scale = f.face->size->metrics.y_scale;
    const FT_Long ascender = FT_MulFix(f.face->ascender, scale);
    const FT_Long descender = FT_MulFix(f.face->descender, scale);
    // Metrics are in 1/64 pixel and adding 63 before the shift rounds up: 705 becomes 768 >> 6 =
    // 12. The descender is negative below the baseline, so subtracting it adds its depth: 705 +
    // 180 = 885 gives a line of 14.
    f.ascent = static_cast<int>((ascender + 63) >> 6);
    f.lineHeight = static_cast<int>((ascender - descender + 63) >> 6);
    f.glyphs = {};
    return true;
}

Font& font() {
    static Font f;
    if (f.tried) {
        return f;
    }
    // Set before the attempt, so a failed opening is not repeated on every call.
    f.tried = true;
    if (FT_Init_FreeType(&f.library) != 0) {
        f.library = nullptr;
        return f;
    }
    if (FT_New_Face(f.library, FONT_PATH, 0, &f.face) != 0 || !apply_size(f)) {
        // A null face is the sign the other functions test for the fallback, also when the face
        // opened but took no size.
        f.face = nullptr;
        return f;
    }
    return f;
}

// Text is 8-bit Latin-1, whose bytes are the Unicode code points 0..255.
const Glyph* glyph_for(u8 code) {
    Font& f = font();
    if (f.face == nullptr) {
        return nullptr;
    }
    Glyph& glyph = f.glyphs[code];
    if (glyph.loaded) {
        return &glyph;
    }
    // Marked first, so a glyph that fails to load or render stays cached as empty with zero
    // advance and is not tried again.
    glyph.loaded = true;
    glyph.index = FT_Get_Char_Index(f.face, code);
    if (FT_Load_Glyph(f.face, glyph.index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return &glyph;
    }
    const FT_GlyphSlot slot = f.face->glyph;
    // Rounds 1/64 pixels to the nearest whole one: 480 + 32 = 512 gives 8.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.height = static_cast<int>(slot->bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) *
                          static_cast<std::size_t>(glyph.height));
    // The slot is reused by the next load, so the pixels are copied out. Source rows lie pitch
    // bytes apart, which may exceed the width, while the copy is packed.
    for (int row = 0; row < glyph.height; ++row) {
        const u8* source =
            slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
        std::copy(source, source + glyph.width,
                  glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
    }
    return &glyph;
}

int kerning(unsigned previous, unsigned current) {
    Font& f = font();
    // Index 0 stands for the start of the text or a character the font lacks, and neither is
    // kerned. The face must not be null here; callers make sure through glyph_for or their own
    // check.
    if (previous == 0 || !FT_HAS_KERNING(f.face)) {
        return 0;
    }
    FT_Vector delta{};
    FT_Get_Kerning(f.face, previous, current, FT_KERNING_DEFAULT, &delta);
    return static_cast<int>((delta.x + 32) >> 6);
}

} // namespace

int text_width(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int width = 0;
    unsigned previous = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const Glyph* glyph = glyph_for(static_cast<u8>(*p));
        if (glyph == nullptr) {
            // Without a face every byte counts the same, so "abc" is 21 pixels wide.
            width += FALLBACK_ADVANCE;
            continue;
        }
        width += kerning(previous, glyph->index) + glyph->advance;
        previous = glyph->index;
    }
    return width;
}

int text_line_height() {
    return font().lineHeight;
}

void text_set_size(int pixels) {
    Font& f = font();
    // Sizes outside 6 to 96 are ignored, and asking for the current size keeps the cache.
    if (pixels < 6 || pixels > 96 || pixels == f.pixelSize) {
        return;
    }
    f.pixelSize = pixels;
    if (f.face != nullptr) {
        apply_size(f);
    }
}

bool text_render(const char* text, TextBitmap& bitmap) {
    Font& f = font();
    if (text == nullptr || f.face == nullptr) {
        return false;
    }
    bitmap.width = text_width(text);
    bitmap.height = f.lineHeight;
    // Starts fully transparent. Empty text gives a bitmap of width 0 and full line height, and
    // still counts as success.
    bitmap.coverage.assign(
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), 0);
    int pen = 0;
    unsigned previous = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const Glyph* glyph = glyph_for(static_cast<u8>(*p));
        pen += kerning(previous, glyph->index);
        previous = glyph->index;
        for (int row = 0; row < glyph->height; ++row) {
            // Distance down from the top of the line: with ascent 12 and a glyph top of 9, row 0
            // lands on y = 3.
            const int y = f.ascent - glyph->top + row;
            if (y < 0 || y >= bitmap.height) {
                continue;
            }
            for (int column = 0; column < glyph->width; ++column) {
                const int x = pen + glyph->left + column;
                // Ink may reach past the advance widths, for example with a negative left bearing,
                // so it is clipped to the measured box.
                if (x < 0 || x >= bitmap.width) {
                    continue;
                }
                u8& target = bitmap.coverage[static_cast<std::size_t>(y) *
                                                 static_cast<std::size_t>(bitmap.width) +
                                             static_cast<std::size_t>(x)];
                const u8 value = glyph->coverage[static_cast<std::size_t>(row) *
                                                     static_cast<std::size_t>(glyph->width) +
                                                 static_cast<std::size_t>(column)];
                // Where neighbouring glyphs overlap, the stronger coverage stays; plain assignment
                // would let an empty corner erase the glyph before it.
                target = std::max(target, value);
            }
        }
        pen += glyph->advance;
    }
    return true;
}

} // namespace brisko::backend
