#pragma once

// Text for the content tools, rasterised with FreeType from the fonts of the build machine's
// Debian packages (fonts-dejavu-core). Glyphs come out as coverage masks for the canvas.

#include "common/canvas.h"

#include <memory>
#include <string>

namespace brisko::tools {

// The game's typeface: every picture that shows words uses it.
constexpr const char* FONT_BOLD_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct FontFace;

struct Font {
    std::shared_ptr<FontFace> face; // empty when the file could not be opened
    explicit operator bool() const { return static_cast<bool>(face); }
};

// Opens a font file (nullptr path: FONT_BOLD_PATH).
Font font_open(const char* path = nullptr);

struct Glyph {
    Mask mask;       // the glyph's ink
    int left = 0;    // pen x to the mask's left column
    int top = 0;     // baseline to the mask's top row (positive: above the baseline)
    int advance = 0; // pixels
};

// One glyph at a pixel size (em height); xScale widens (> 1) or narrows the glyph.
Glyph font_glyph(const Font& font, u32 code, int pixelSize, double xScale = 1.0);
// Ascender and descender (positive) of the face at a pixel size.
int font_ascender(const Font& font, int pixelSize);
int font_descender(const Font& font, int pixelSize);
// Width in pixels of a text set with the font's advances plus `tracking` between letters.
int font_text_width(const Font& font, const std::string& text, int pixelSize, int tracking = 0,
                    double xScale = 1.0);
// Adds the text's ink to the mask with the pen starting at (x, baseline).
void font_text_mask(Mask& mask, const Font& font, const std::string& text, int pixelSize, int x,
                    int baseline, int tracking = 0, double xScale = 1.0);
// Same, centred on x.
void font_text_mask_centred(Mask& mask, const Font& font, const std::string& text, int pixelSize,
                            int cx, int baseline, int tracking = 0, double xScale = 1.0);

} // namespace brisko::tools
