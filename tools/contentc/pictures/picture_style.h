#pragma once

// Helpers shared by the picture generators: the game's outlined lettering, tight crops, menu
// tiles and the member encoders, so that every picture follows one look.

#include "common/canvas.h"
#include "common/font.h"
#include "common/palette.h"
#include "contentc/content_build.h"

#include <string>

namespace brisko::tools {

// The game's typeface, opened once per process (an empty Font fails the build).
const Font& picture_font();

// Bounds of the covered pixels (all zero when the mask is empty).
struct InkBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0; // exclusive
    int y1 = 0; // exclusive
};
InkBox ink_box(const Mask& mask, int threshold = 1);
Mask mask_crop(const Mask& mask, int x, int y, int w, int h);

// Paints ink in `fill` over a 1-pixel `outline` ring; the outer edge of the ring is hard
// (no half-covered pixels), so a keyed picture shows no fringe of the key colour.
void paint_outlined(Image& image, const Mask& ink, u32 fill, u32 outline);
// The mask that paint_outlined leaves visible.
Mask outlined_visible(const Mask& ink);

// Text set in the game's font, white (or fill) with the INK outline, on a picture of size
// w x h with the text centred (w or h of 0: as tight as the ink with the outline), the rest
// key colour. xScale widens the letters.
Image text_picture(const std::string& text, int pixelSize, u32 fill, u32 key, int w = 0, int h = 0,
                   int tracking = 0, double xScale = 1.0);

// Soft drop shadow of ink: blurred, moved down-right, painted in INK at `opacity`.
void paint_shadow(Image& image, const Mask& ink, int offset, int blur, int opacity);

// Opaque menu tile: gradient body, bevel, thin amber inner line; caption (may be empty) at
// the bottom. Returns the tile; the pictogram is drawn by the caller inside `art` (the free
// area above the caption).
struct Tile {
    Image image;
    InkBox art;
};
Tile menu_tile(int size, const std::string& caption, u32 accent = AMBER);
// Paints a pictogram mask on a tile: shadow, INK outline, white-to-light-grey body.
void paint_pictogram(Image& image, const Mask& ink, u32 top = TEXT_WHITE, u32 bottom = 0);

void add_bmp(ContentBuild& build, const std::string& archive, const std::string& name,
             const Image& image);
void add_jpg(ContentBuild& build, const std::string& archive, const std::string& name,
             const Image& image, int quality = 92, bool fullChroma = true);

} // namespace brisko::tools
