/*
 * Draws the parts that give the pictures a common look and puts the encoded results into the
 * build. Text is set in a scratch mask, cropped to its ink, outlined and keyed; a menu tile uses
 * such a text picture as its caption and reports the area left free, into which the caller paints
 * a pictogram. Outline and key are cut from the same hard-edged mask, so they meet exactly. The
 * one piece of shared state is the typeface, opened on first use.
 */
#include "contentc/pictures/picture_style.h"

#include <algorithm>

namespace brisko::tools {

const Font& picture_font() {
    static const Font font = font_open(FONT_BOLD_PATH);
    return font;
}

InkBox ink_box(const Mask& mask, int threshold) {
    // Starts inside out, so the first covered pixel sets all four bounds. A single pixel at (5, 7)
    // gives 5, 7, 6, 8.
    InkBox b{mask.width, mask.height, 0, 0};
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.at(x, y) >= threshold) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
        }
    }
    // Any hit makes x1 at least 1, so 0 can only mean that no pixel reached the threshold.
    if (b.x1 == 0) {
        return {};
    }
    return b;
}

Mask mask_crop(const Mask& mask, int x, int y, int w, int h) {
    Mask out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            const int sx = x + xx;
            const int sy = y + yy;
            // The window may reach beyond the mask; text_picture relies on this to centre text in
            // a larger picture.
            if (sx >= 0 && sy >= 0 && sx < mask.width && sy < mask.height) {
                out.at(xx, yy) = mask.at(sx, sy);
            }
        }
    }
    return out;
}

Mask outlined_visible(const Mask& ink) {
    Mask ring = mask_dilate(ink, 1);
    for (u8& v : ring.cover) {
        // The widened ink has soft edges. Cutting them at 72 makes every ring pixel fully opaque
        // or absent.
        v = v >= 72 ? 255 : 0;
    }
    return ring;
}

void paint_outlined(Image& image, const Mask& ink, u32 fill, u32 outline) {
    // The ring goes first, so the soft edges of the letters blend with the outline and not with
    // the background.
    canvas_paint(image, outlined_visible(ink), outline);
    canvas_paint(image, ink, fill);
}

Image text_picture(const std::string& text, int pixelSize, u32 fill, u32 key, int w, int h,
                   int tracking, double xScale) {
    const Font& font = picture_font();
    const int asc = font_ascender(font, pixelSize);
    const int textW = font_text_width(font, text, pixelSize, tracking, xScale);
    // Leaves 4 spare pixels on each side for strokes that reach past the measured text box.
    const int scratchW = textW + 8;
    const int scratchH = asc + font_descender(font, pixelSize) + 8;
    Mask ink(scratchW, scratchH);
    font_text_mask(ink, font, text, pixelSize, 4, asc + 4, tracking, xScale);
    const InkBox b = ink_box(ink);
    // Two more than the ink, for the outline pixel on each side.
    const int inkW = b.x1 - b.x0 + 2;
    const int inkH = b.y1 - b.y0 + 2;
    const int outW = w > 0 ? w : inkW;
    const int outH = h > 0 ? h : inkH;
    // Ink 22 wide in a picture of 30 starts the crop (30 - 22) / 2 = 4 pixels further left. If the
    // picture is narrower than the ink, both sides are trimmed.
    const Mask placed =
        mask_crop(ink, b.x0 - 1 - (outW - inkW) / 2, b.y0 - 1 - (outH - inkH) / 2, outW, outH);
    Image img(outW, outH, INK);
    paint_outlined(img, placed, fill, INK);
    canvas_apply_key(img, outlined_visible(placed), key);
    return img;
}

void paint_shadow(Image& image, const Mask& ink, int offset, int blur, int opacity) {
    canvas_paint(image, mask_blur(mask_shift(ink, offset, offset), blur), INK, opacity);
}

Tile menu_tile(int size, const std::string& caption, u32 accent) {
    const double s = size;
    const double u = s / 128.0;
    Tile t;
    t.image = gradient_vertical(size, size, {{0, TILE_TOP}, {size - 1, TILE_BOTTOM}});
    // Soft light from the top left.
    Image light =
        gradient_radial(size, size, {s * 0.25, s * 0.15}, s * 0.9, rgb(96, 112, 140), TILE_BOTTOM);
    canvas_paint_image(t.image, mask_of(size, size, contour_rect(0, 0, s, s)), light, 110);
    // Bevel: light top/left edge, dark bottom/right edge, then a thin accent line inside.
    const double b = std::max(1.0, 3.0 * u);
    Mask outer = mask_of(size, size, contour_rect(0, 0, s, s));
    Mask inner = mask_of(size, size, contour_rect(b, b, s - b, s - b));
    Mask bevel = mask_subtract(outer, inner);
    // The triangle covers the half above the diagonal. The whole bevel is painted dark first, then
    // this half light over it.
    Mask topLeft = mask_multiply(bevel, mask_of(size, size, Contour{{0, 0}, {s, 0}, {0, s}}));
    canvas_paint(t.image, bevel, INK, 230);
    canvas_paint(t.image, topLeft, RIM, 200);
    const double a0 = b + 2.0 * u;
    Mask accentLine =
        mask_subtract(mask_of(size, size, contour_rect(a0, a0, s - a0, s - a0)),
                      mask_of(size, size, contour_rect(a0 + u, a0 + u, s - a0 - u, s - a0 - u)));
    canvas_paint(t.image, accentLine, accent, 150);
    // At 128 pixels a0 is 5 and the area runs from 9 to 119.
    t.art = {static_cast<int>(a0 + 4 * u), static_cast<int>(a0 + 4 * u),
             static_cast<int>(s - a0 - 4 * u), static_cast<int>(s - a0 - 4 * u)};
    if (!caption.empty()) {
        const int px = size >= 96 ? 13 : 10;
        Image label = text_picture(caption, px, TEXT_WHITE, KEY_MAGENTA, 0, 0, 1);
        // Caption band.
        const int bandH = label.height + static_cast<int>(6 * u);
        const int bandY = size - static_cast<int>(a0 + u) - bandH;
        Mask band = mask_of(size, size, contour_rect(a0 + u, bandY, s - a0 - u, bandY + bandH));
        canvas_paint(t.image, band, INK, 120);
        canvas_blit_keyed(t.image, label, (size - label.width) / 2,
                          bandY + (bandH - label.height) / 2, KEY_MAGENTA);
        // The free area now ends above the band. A label 15 high gives a band of 21 from y = 101,
        // so art ends at 99.
        t.art.y1 = bandY - static_cast<int>(2 * u);
    }
    return t;
}

void paint_pictogram(Image& image, const Mask& ink, u32 top, u32 bottom) {
    const int w = image.width;
    const int h = image.height;
    const int u = std::max(1, w / 64);
    paint_shadow(image, ink, 2 * u, 3 * u, 170);
    canvas_paint(image, mask_dilate(ink, u), INK, 235);
    const InkBox b = ink_box(ink);
    // A bottom of 0 means that none was given, and a greyer shade of top is used.
    const u32 lower = bottom != 0 ? bottom : colour_mix(top, rgb(150, 160, 180), 140);
    // The gradient spans the ink's own height, so small and large pictograms both show its full
    // range.
    Image body = gradient_vertical(w, h, {{b.y0, top}, {b.y1, lower}});
    canvas_paint_image(image, ink, body);
}

void add_bmp(ContentBuild& build, const std::string& archive, const std::string& name,
             const Image& image) {
    build.add(archive, name, bmp_encode(image));
}

void add_jpg(ContentBuild& build, const std::string& archive, const std::string& name,
             const Image& image, int quality, bool fullChroma) {
    build.add(archive, name, jpeg_encode(image, quality, fullChroma));
}

} // namespace brisko::tools
