/*
 * Turns text into coverage masks through FreeType. A Font shares ownership of one library and face
 * pair; font_glyph sizes that face, renders a character and copies the bitmap into a Mask, so the
 * result outlives the next load. The text functions call it once per byte, either summing advances
 * or merging ink at a moving pen, and centring measures first and then draws.
 */
#include "common/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace brisko::tools {

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FontFace() {
        if (face) {
            // The face was created from the library, so it is released first; a font_open that
            // fails halfway also cleans up through here.
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

Font font_open(const char* path) {
    auto f = std::make_shared<FontFace>();
    if (FT_Init_FreeType(&f->library) != 0) {
        return {};
    }
    if (FT_New_Face(f->library, path ? path : FONT_BOLD_PATH, 0, &f->face) != 0) {
        return {};
    }
    return Font{f};
}

namespace {

// Size and transform persist on the face, which copies of a Font share, so every measurement or
// glyph sets both again instead of inheriting the previous xScale.
void set_size(const Font& font, int pixelSize, double xScale) {
    FT_Set_Pixel_Sizes(font.face->face, 0, static_cast<FT_UInt>(pixelSize));
    FT_Matrix m;
    // 16.16 fixed point, rounded to nearest: an xScale of 1.25 becomes 81920.
    m.xx = static_cast<FT_Fixed>(xScale * 65536.0 + 0.5);
    m.xy = 0;
    m.yx = 0;
    m.yy = 0x10000;
    FT_Set_Transform(font.face->face, &m, nullptr);
}

} // namespace

Glyph font_glyph(const Font& font, u32 code, int pixelSize, double xScale) {
    Glyph g;
    if (!font) {
        return g;
    }
    set_size(font, pixelSize, xScale);
    FT_Face face = font.face->face;
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return g;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    g.mask = Mask(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    for (int y = 0; y < g.mask.height; ++y) {
        for (int x = 0; x < g.mask.width; ++x) {
            // Rows are pitch bytes apart, which may be more than the width.
            g.mask.at(x, y) = bm.buffer[y * bm.pitch + x];
        }
    }
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    // Advances are in 1/64 pixel; adding 32 rounds to nearest, so 680 (10.6 pixels) gives 712 >> 6
    // = 11.
    g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    return g;
}

int font_ascender(const Font& font, int pixelSize) {
    if (!font) {
        return 0;
    }
    set_size(font, pixelSize, 1.0);
    return static_cast<int>((font.face->face->size->metrics.ascender + 32) >> 6);
}

int font_descender(const Font& font, int pixelSize) {
    if (!font) {
        return 0;
    }
    set_size(font, pixelSize, 1.0);
    // FreeType reports the descender as negative below the baseline, hence the sign change before
    // rounding.
    return static_cast<int>((-font.face->face->size->metrics.descender + 32) >> 6);
}

int font_text_width(const Font& font, const std::string& text, int pixelSize, int tracking,
                    double xScale) {
    int w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        w += font_glyph(font, static_cast<u8>(text[i]), pixelSize, xScale).advance;
        // Tracking goes between letters only: advances 10 and 12 with tracking 2 give 24, not 26.
        if (i + 1 < text.size()) {
            w += tracking;
        }
    }
    return w;
}

void font_text_mask(Mask& mask, const Font& font, const std::string& text, int pixelSize, int x,
                    int baseline, int tracking, double xScale) {
    int pen = x;
    for (const char ch : text) {
        const Glyph g = font_glyph(font, static_cast<u8>(ch), pixelSize, xScale);
        for (int gy = 0; gy < g.mask.height; ++gy) {
            for (int gx = 0; gx < g.mask.width; ++gx) {
                const int px = pen + g.left + gx;
                const int py = baseline - g.top + gy;
                if (px >= 0 && py >= 0 && px < mask.width && py < mask.height) {
                    u8& m = mask.at(px, py);
                    // Taking the maximum keeps existing ink where neighbouring glyph boxes
                    // overlap.
                    m = std::max(m, g.mask.at(gx, gy));
                }
            }
        }
        pen += g.advance + tracking;
    }
}

void font_text_mask_centred(Mask& mask, const Font& font, const std::string& text, int pixelSize,
                            int cx, int baseline, int tracking, double xScale) {
    const int w = font_text_width(font, text, pixelSize, tracking, xScale);
    font_text_mask(mask, font, text, pixelSize, cx - w / 2, baseline, tracking, xScale);
}

} // namespace brisko::tools
