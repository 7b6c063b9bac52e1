// Menu pictures of "title.zeb": item tiles with pictograms, the shared border, widget
// pictures, the spectrum dot, the locked message and the logo letters.

#include "contentc/pictures/menu_pictures.h"

#include "contentc/pictures/picture_style.h"

#include <algorithm>
#include <functional>

namespace brisko::tools {

namespace {

constexpr const char* TITLE = "title.zeb";

// Pictograms are drawn in a 100 x 100 unit square mapped onto the tile's free area.
struct Pen {
    // x0 and y0 are the image pixel where the unit square starts and scale is pixels per unit. w
    // and h are the size of the whole tile, so the masks built here line up with the tile image
    // and not with its art area.
    double x0, y0, scale;
    int w, h;
    Vec2 p(double x, double y) const { return {x0 + x * scale, y0 + y * scale}; }
    // Lengths are only scaled. Adding the origin, as p does, would make radii and widths depend on
    // where the square lies.
    double d(double v) const { return v * scale; }
    Contour poly(std::initializer_list<Vec2> pts) const {
        Contour c;
        for (const Vec2& v : pts) {
            c.push_back(p(v.x, v.y));
        }
        return c;
    }
    Contour rect(double x0_, double y0_, double x1, double y1, double r = 0) const {
        const Vec2 a = p(x0_, y0_);
        const Vec2 b = p(x1, y1);
        return contour_rounded_rect(a.x, a.y, b.x, b.y, d(r));
    }
    Contour circle(double cx, double cy, double r) const {
        const Vec2 c = p(cx, cy);
        return contour_circle(c.x, c.y, d(r));
    }
    Contour arc(double cx, double cy, double r0, double r1, double a0, double a1) const {
        const Vec2 c = p(cx, cy);
        return contour_arc(c.x, c.y, d(r0), d(r1), a0, a1);
    }
    Contour line(double ax, double ay, double bx, double by, double width) const {
        return contour_line(p(ax, ay), p(bx, by), d(width), true);
    }
    Mask mask(const Path& path) const { return mask_of(w, h, path); }
};

// Takes the largest square that fits the art area and centres it along the longer side. A 64-pixel
// tile without caption has art from 4 to 59, so side is 55 and one unit is 0.55 pixels. A caption
// lowers the art's height, so the square shrinks and moves in from the sides.
Pen pen_for(const Tile& t) {
    const double side = std::min(t.art.x1 - t.art.x0, t.art.y1 - t.art.y0);
    const double x0 = t.art.x0 + ((t.art.x1 - t.art.x0) - side) / 2.0;
    const double y0 = t.art.y0 + ((t.art.y1 - t.art.y0) - side) / 2.0;
    return {x0, y0, side / 100.0, t.image.width, t.image.height};
}

constexpr double PI = TOOL_PI;

// A pictogram: the white shape plus optional accent-coloured parts.
struct Pictogram {
    // item_picture joins white and accent into one body with a common shadow and outline, then
    // paints accent again in its own colour. Where the two overlap the accent colour therefore
    // wins, whatever order a pictogram function pushes its parts in.
    Path white;
    Path accent;
    Path cut; // holes cut through the white shape (drawn after it, in the tile colour)
};

using PictogramFn = std::function<Pictogram(const Pen&)>;

Pictogram trophy(const Pen& g) {
    Pictogram pg;
    pg.accent.push_back(g.poly({{22, 8}, {78, 8}, {74, 40}, {64, 54}, {36, 54}, {26, 40}}));
    // Angles start at the top and run clockwise, so PI to 2 PI is the left half of a ring and 0 to
    // PI the right half.
    pg.accent.push_back(g.arc(22, 26, 10, 16, PI, 2 * PI));
    pg.accent.push_back(g.arc(78, 26, 10, 16, 0, PI));
    pg.white.push_back(g.rect(44, 54, 56, 72));
    pg.white.push_back(g.rect(28, 72, 72, 88, 3));
    return pg;
}

Pictogram stopwatch(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.arc(50, 56, 30, 40, 0, 2 * PI));
    pg.white.push_back(g.rect(42, 4, 58, 12, 2));
    pg.white.push_back(g.rect(46, 10, 54, 18));
    // An inner radius of 0 turns the ring into a filled sector. It covers 108 degrees from the
    // top, and its radius of 26 leaves a gap of 4 units to the dial's rim at 30.
    pg.accent.push_back(g.arc(50, 56, 0, 26, 0, PI * 0.6));
    pg.white.push_back(g.line(50, 56, 50, 34, 6));
    pg.white.push_back(g.circle(50, 56, 5));
    return pg;
}

Pictogram podium(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.rect(36, 42, 64, 92, 2));
    pg.white.push_back(g.rect(6, 58, 36, 92, 2));
    pg.white.push_back(g.rect(64, 68, 94, 92, 2));
    // A star over the winner.
    Contour star;
    // Ten points, 36 degrees apart, alternate between tip and notch. Point 0 is a tip straight up
    // at (50, 2), point 1 a notch at radius 7.5.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 18.0 : 7.5;
        const double a = i * PI / 5.0;
        star.push_back(g.p(50 + tool_sin(a) * r, 20 - tool_cos(a) * r));
    }
    pg.accent.push_back(star);
    return pg;
}

Pictogram cog(const Pen& g) {
    Pictogram pg;
    Contour teeth;
    // Three neighbouring points share a radius, so the 48 points form 16 groups: 8 teeth and 8
    // gaps. The number of groups must stay even, or the last group would have the same radius as
    // the first and two teeth would run together.
    for (int i = 0; i < 48; ++i) {
        const double a = i * 2 * PI / 48.0;
        const double r = (i / 3) % 2 == 0 ? 44.0 : 34.0;
        teeth.push_back(g.p(50 + tool_sin(a) * r, 50 - tool_cos(a) * r));
    }
    pg.white.push_back(teeth);
    // The hub circle runs against the direction of the teeth, which makes it a hole in the same
    // fill. Running the same way it would vanish inside the solid shape.
    pg.white.push_back(contour_reversed(g.circle(50, 50, 17)));
    pg.accent.push_back(g.arc(50, 50, 9, 14, 0, 2 * PI));
    return pg;
}

Pictogram power(const Pen& g) {
    Pictogram pg;
    // The ring runs from 36 to 324 degrees and leaves 72 degrees open at the top, where the accent
    // bar comes down.
    pg.white.push_back(g.arc(50, 54, 28, 40, PI * 0.2, PI * 1.8));
    pg.accent.push_back(g.line(50, 10, 50, 46, 12));
    return pg;
}

Pictogram flag(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.rect(12, 6, 19, 94, 2));
    // Cells are 14 x 12 units, starting at the pole's right edge at x = 19. Cell (0, 0) is white
    // and its neighbours take the accent colour; the cloth ends at x = 89 and y = 58.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            const double x = 19 + c * 14.0;
            const double y = 10 + r * 12.0;
            ((r + c) % 2 == 0 ? pg.white : pg.accent).push_back(g.rect(x, y, x + 14, y + 12));
        }
    }
    return pg;
}

Pictogram globe(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.arc(50, 50, 36, 44, 0, 2 * PI));
    pg.white.push_back(g.rect(47, 8, 53, 92));
    pg.white.push_back(g.rect(8, 47, 92, 53));
    pg.white.push_back(g.rect(16, 27, 84, 32));
    pg.white.push_back(g.rect(16, 68, 84, 73));
    Contour lens;
    // The meridian is an ellipse with a smaller, reversed one inside it, which leaves a rim 6
    // units wide at the sides and 4 at the top and bottom. Step 40 repeats the point of step 0 and
    // so closes the curve.
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 2 * PI / 40.0;
        lens.push_back(g.p(50 + tool_sin(a) * 20, 50 - tool_cos(a) * 42));
    }
    pg.white.push_back(lens);
    Contour inner;
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 2 * PI / 40.0;
        inner.push_back(g.p(50 + tool_sin(a) * 14, 50 - tool_cos(a) * 38));
    }
    pg.white.push_back(contour_reversed(inner));
    // Padlock: this one is not available.
    pg.accent.push_back(g.rect(58, 64, 92, 92, 3));
    // The shackle is the upper half of a ring, from -90 to 90 degrees. Its centre lies on the top
    // edge of the body at y = 64, so both legs end exactly there.
    pg.accent.push_back(g.arc(75, 64, 8, 13, -PI / 2, PI / 2));
    return pg;
}

Pictogram monitor(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.rect(6, 12, 94, 72, 4));
    // The screen opening is reversed to cut through the case and leaves a frame 7 units wide. The
    // accent picture is then drawn inside that opening.
    pg.white.push_back(contour_reversed(g.rect(13, 19, 87, 65)));
    pg.accent.push_back(g.poly({{15, 63}, {38, 32}, {52, 50}, {62, 40}, {85, 63}}));
    pg.accent.push_back(g.circle(72, 29, 6));
    pg.white.push_back(g.rect(42, 72, 58, 82));
    pg.white.push_back(g.rect(26, 82, 74, 90, 3));
    return pg;
}

Pictogram note(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.circle(28, 76, 14));
    pg.white.push_back(g.circle(74, 66, 14));
    pg.white.push_back(g.rect(36, 18, 43, 76));
    pg.white.push_back(g.rect(81, 8, 88, 66));
    pg.accent.push_back(g.poly({{36, 18}, {88, 8}, {88, 24}, {36, 34}}));
    return pg;
}

Pictogram wheel(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.arc(50, 50, 34, 44, 0, 2 * PI));
    pg.white.push_back(g.rect(8, 44, 92, 56, 3));
    pg.white.push_back(g.rect(44, 50, 56, 92, 3));
    pg.accent.push_back(g.circle(50, 52, 12));
    pg.accent.push_back(g.rect(45, 5, 55, 15, 2));
    return pg;
}

Pictogram disk(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.poly({{10, 10}, {78, 10}, {90, 22}, {90, 90}, {10, 90}}));
    pg.white.push_back(contour_reversed(g.rect(26, 10, 70, 36)));
    pg.accent.push_back(g.rect(56, 14, 66, 32));
    pg.accent.push_back(g.rect(22, 52, 78, 84, 3));
    return pg;
}

// Draws the reset and repeat symbols from one ring, open from 315 to 27 degrees, with the
// arrowhead on its 27-degree end. withOne adds a numeral in the middle, crossed a diagonal bar
// over the whole symbol.
Pictogram circular_arrow(const Pen& g, bool withOne, bool crossed) {
    Pictogram pg;
    pg.white.push_back(g.arc(50, 50, 28, 40, PI * 0.15, PI * 1.75));
    const double a = PI * 0.15;
    // Radius 34 is the middle of the ring's 28 to 40, so the head sits centred on the stroke. The
    // point stays in pictogram units, about (65, 20), because poly maps it to pixels; using g.p
    // here would apply the scale twice.
    const Vec2 tip = {50 + tool_sin(a) * 34, 50 - tool_cos(a) * 34};
    pg.white.push_back(
        g.poly({{tip.x - 18, tip.y - 10}, {tip.x + 16, tip.y - 14}, {tip.x + 2, tip.y + 16}}));
    if (withOne) {
        pg.accent.push_back(g.rect(45, 34, 56, 68, 2));
        pg.accent.push_back(g.poly({{45, 34}, {56, 34}, {40, 44}, {38, 40}}));
    }
    if (crossed) {
        pg.accent.push_back(g.line(18, 18, 82, 82, 10));
    }
    return pg;
}

Pictogram back_arrow(const Pen& g) {
    Pictogram pg;
    // The two bars continue this half ring and must change with it: its top runs from 60 - 32 = 28
    // to 60 - 18 = 42, the height of the horizontal bar, and its right side from 72 to 86, the
    // width of the vertical one.
    pg.white.push_back(g.arc(54, 60, 18, 32, 0, PI));
    pg.white.push_back(g.rect(54, 28, 86, 42));
    pg.white.push_back(g.rect(72, 28, 86, 60));
    pg.accent.push_back(g.poly({{8, 35}, {36, 10}, {36, 60}}));
    pg.white.push_back(g.rect(34, 28, 56, 42));
    return pg;
}

Pictogram play(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.poly({{24, 12}, {84, 50}, {24, 88}}));
    return pg;
}

Pictogram stop(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.rect(18, 18, 82, 82, 6));
    return pg;
}

Pictogram skip(const Pen& g, bool forward) {
    Pictogram pg;
    // For the backward symbol x is mirrored about the middle: 8 becomes 92 and 44 becomes 56.
    const auto mx = [forward](double x) { return forward ? x : 100 - x; };
    pg.white.push_back(g.poly({{mx(8), 20}, {mx(44), 50}, {mx(8), 80}}));
    pg.white.push_back(g.poly({{mx(44), 20}, {mx(80), 50}, {mx(44), 80}}));
    // The bar is written out for both directions, since mirroring 80 and 92 would hand rect its
    // left and right edges in the wrong order.
    pg.accent.push_back(forward ? g.rect(80, 20, 92, 80, 2) : g.rect(8, 20, 20, 80, 2));
    // Mirroring turns the direction of the triangles round. Reversing them restores the direction
    // that the other filled shapes have.
    if (!forward) {
        for (Contour& c : pg.white) {
            c = contour_reversed(c);
        }
    }
    return pg;
}

Pictogram eject(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.line(22, 22, 78, 78, 16));
    pg.white.push_back(g.line(78, 22, 22, 78, 16));
    return pg;
}

Pictogram tick(const Pen& g) {
    Pictogram pg;
    pg.white.push_back(g.line(16, 52, 40, 76, 15));
    pg.white.push_back(g.line(40, 76, 86, 24, 15));
    return pg;
}

// Four rows start at y = 14, 34, 54 and 74. Mode 0 draws just the lines, as a base for edit_list
// and delete_song; mode 1 puts a tick before each line, and other values an empty box.
Pictogram list_lines(const Pen& g, int mode) {
    Pictogram pg;
    for (int i = 0; i < 4; ++i) {
        const double y = 14 + i * 20.0;
        pg.white.push_back(g.rect(34, y, 90, y + 10, 2));
        if (mode == 0) {
            continue;
        }
        if (mode == 1) {
            pg.accent.push_back(g.line(10, y + 5, 16, y + 11, 5));
            pg.accent.push_back(g.line(16, y + 11, 26, y - 1, 5));
        } else {
            pg.white.push_back(g.rect(10, y, 24, y + 12, 2));
            // Reversed, so that it hollows out the box and leaves a wall of 3 units.
            pg.white.push_back(contour_reversed(g.rect(13, y + 3, 21, y + 9)));
        }
    }
    return pg;
}

Pictogram edit_list(const Pen& g) {
    Pictogram pg = list_lines(g, 0);
    // The pencil may cross the lines, because accent parts are painted over white ones.
    pg.accent.push_back(g.poly({{50, 92}, {54, 76}, {84, 46}, {96, 58}, {66, 88}}));
    return pg;
}

Pictogram delete_song(const Pen& g) {
    Pictogram pg = list_lines(g, 0);
    pg.accent.push_back(g.line(52, 60, 84, 92, 11));
    pg.accent.push_back(g.line(84, 60, 52, 92, 11));
    return pg;
}

// Twelve dots in a circle (kind 0), a straight line (1) or a sine wave (other values). Dots 0, 3,
// 6 and 9 take the accent colour.
Pictogram dots(const Pen& g, int kind) {
    Pictogram pg;
    for (int i = 0; i < 12; ++i) {
        double x = 50;
        double y = 50;
        if (kind == 0) {
            // Divided by 12, since a dot at the full turn would land on dot 0.
            const double a = i * 2 * PI / 12;
            x = 50 + tool_sin(a) * 36;
            y = 50 - tool_cos(a) * 36;
        } else if (kind == 1) {
            x = 8 + i * 7.6;
            y = 50;
        } else {
            x = 8 + i * 7.6;
            // Divided by 11, so that the last dot completes the period and both ends of the wave
            // lie at y = 50. In x the dots run from 8 to 91.6.
            y = 50 - tool_sin(i * 2 * PI / 11.0) * 30;
        }
        (i % 3 == 0 ? pg.accent : pg.white).push_back(g.circle(x, y, 6));
    }
    return pg;
}

// Builds one finished tile: menu_tile gives the background and the free area, the pen maps the
// pictogram into it, and the joined mask is painted before the accent parts. An empty fn is
// allowed and gives a question mark.
Image item_picture(int size, const std::string& caption, const PictogramFn& fn,
                   u32 accent = AMBER) {
    Tile t = menu_tile(size, caption, accent);
    const Pen pen = pen_for(t);
    const Pictogram pg = fn ? fn(pen) : Pictogram{};
    // Joined before painting, so that one shadow and one outline run round the whole pictogram.
    // Painted separately, the accent parts would cast their outline onto the white ones.
    Mask all = mask_union(pen.mask(pg.white), pen.mask(pg.accent));
    if (!fn) {
        // The question mark is the typeface's own, filling the tile.
        const int px = static_cast<int>(pen.d(100) * 1.05);
        // Sized from the pen's square, so the character follows the tile: 55 pixels of square give
        // a type size of 57.
        font_text_mask_centred(all, picture_font(), "?", px, size / 2,
                               static_cast<int>(pen.y0 + pen.d(92)));
    }
    paint_pictogram(t.image, all);
    const Mask acc = pen.mask(pg.accent);
    // The accent gradient spans the height of the whole pictogram, not of the accent parts alone,
    // so a part near the top comes out lighter than one near the bottom.
    const InkBox b = ink_box(all);
    Image accentBody = gradient_vertical(
        size, size,
        {{b.y0, colour_mix(accent, TEXT_WHITE, 60)}, {b.y1, colour_scale(accent, 200)}});
    canvas_paint_image(t.image, acc, accentBody);
    // This comes after the last paint step, so that no later colour can bring the key back into a
    // tile that must be opaque.
    canvas_avoid_key(t.image, KEY_BLACK);
    return t.image;
}

// The shared border: an amber frame in the outer band on black. It lies under every item
// and shows when an item glows (drawn larger); the checkboxes draw it additively as the box.
Image border_picture() {
    constexpr int S = 128;
    Image img(S, S, 0);
    const Mask outer = mask_of(S, S, contour_rect(0, 0, S, S));
    // The frame is 14 pixels wide. The middle stays at 0, which adds nothing when the picture is
    // drawn additively.
    const Mask ring = mask_subtract(outer, mask_of(S, S, contour_rect(14, 14, S - 14, S - 14)));
    Image body = gradient_linear(S, S, {0, 0}, rgb(255, 214, 120), {S, S}, AMBER_DEEP);
    canvas_paint_image(img, ring, body);
    const Mask line = mask_subtract(mask_of(S, S, contour_rect(5, 5, S - 5, S - 5)),
                                    mask_of(S, S, contour_rect(8, 8, S - 8, S - 8)));
    canvas_paint(img, line, rgb(255, 246, 214));
    // This dark edge, from 14 to 16, lies just inside the ring and softens its step to black.
    const Mask innerEdge = mask_subtract(mask_of(S, S, contour_rect(14, 14, S - 14, S - 14)),
                                         mask_of(S, S, contour_rect(16, 16, S - 16, S - 16)));
    canvas_paint(img, innerEdge, rgb(120, 60, 10));
    return img;
}

// Check mark and "spectrum off": a bright tick on black (drawn additively in checkboxes).
Image check_picture() {
    constexpr int S = 64;
    Image img(S, S, 0);
    Mask ink(S, S);
    // Both strokes share the point (27, 44), so they join without a gap.
    mask_fill(ink, contour_line({16, 33}, {27, 44}, 7.5, true));
    mask_fill(ink, contour_line({27, 44}, {48, 19}, 7.5, true));
    // The glow is the tick widened and blurred. It has to be painted first, or it would tint the
    // tick itself.
    canvas_paint(img, mask_blur(mask_dilate(ink, 3), 6), colour_scale(SIGNAL_GREEN, 120));
    canvas_paint(img, ink, rgb(190, 255, 170));
    return img;
}

Image scroll_arrow_picture() {
    constexpr int S = 32;
    Image img(S, S, 0);
    // Points left, to the start of a horizontal bar.
    const Mask ink = mask_of(S, S, Contour{{7, 16}, {24, 6}, {24, 26}});
    canvas_paint(img, mask_blur(mask_dilate(ink, 1), 3), colour_scale(AMBER, 90));
    canvas_paint(img, ink, TEXT_WHITE);
    return img;
}

Image spectrum_dot_picture() {
    constexpr int S = 32;
    Image img(S, S, 0);
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            // Distances are counted in half pixels because the centre lies between pixels 15 and
            // 16, which get -1 and +1. This keeps the dot symmetric in whole numbers.
            const int dx = 2 * x + 1 - S;
            const int dy = 2 * y + 1 - S;
            const int d2 = dx * dx + dy * dy; // (2r)^2, up to 2 * 32^2
            // Brightness falls from 254 beside the centre to 0 at the circle's edge; max keeps the
            // corners, where d2 reaches 1922, from going negative.
            const int t = std::max(0, 1024 - d2) * 255 / 1024;
            // Squaring t makes the core fade faster than the halo. The centre comes out as (231,
            // 255, 255), while at the middle of an edge only (2, 5, 7) is left, a faint blue.
            const int core = t * t / 255;
            img.at(x, y) = rgb(static_cast<u8>(std::min(255, core * 3 / 4 + t / 6)),
                               static_cast<u8>(std::min(255, core * 7 / 8 + t / 3)),
                               static_cast<u8>(std::min(255, core + t / 2)));
        }
    }
    return img;
}

// Shown in the help band (stretched to the band's 640 x 30 design units).
Image locked_message_picture() {
    constexpr int W = 640;
    constexpr int H = 30;
    Image band = gradient_vertical(W, H, {{0, rgb(150, 30, 26)}, {H - 1, rgb(90, 16, 14)}});
    Mask words(W, H);
    font_text_mask_centred(words, picture_font(), "LOCKED  -  NOT AVAILABLE YET", 16, W / 2, 21, 1);
    paint_outlined(band, words, TEXT_WHITE, rgb(60, 8, 8));
    canvas_rect(band, 0, 0, W, 1, rgb(230, 90, 70));
    canvas_rect(band, 0, H - 1, W, 1, rgb(60, 8, 8));
    // The band is stretched to a 640 x 640 square. Drawn into 640 x 30 units it gets its
    // proportions back, so the lettering looks squashed only in this picture.
    Image square = image_scale(band, W, W);
    // Done after scaling, so that colours mixed by the scaling are covered too.
    canvas_avoid_key(square, KEY_BLACK);
    return square;
}

// Logo letters: amber capitals with a dark outline on black (the key of the menu pictures).
Image logo_letter(char letter) {
    // The letter is drawn large, cropped to its ink, scaled to a common height and centred, then
    // outlined, coloured and keyed. It must have ink, because its height is used as a divisor.
    constexpr int S = 128;
    const Glyph g = font_glyph(picture_font(), static_cast<u8>(letter), 110);
    const InkBox b = ink_box(g.mask);
    // Fit the ink into about 58 x 84 so that letters 32 units apart do not touch.
    const int inkW = b.x1 - b.x0;
    const int inkH = b.y1 - b.y0;
    Image glyph(inkW, inkH);
    for (int y = 0; y < inkH; ++y) {
        for (int x = 0; x < inkW; ++x) {
            const u8 v = g.mask.at(b.x0 + x, b.y0 + y);
            // The coverage is copied into all three channels so that image_scale can resize it;
            // any one channel then gives it back, and blue is read below.
            glyph.at(x, y) = rgb(v, v, v);
        }
    }
    const int targetH = 80;
    // The width follows the letter's proportions up to 56 pixels, and wider letters are squeezed.
    // Ink of 40 x 80 stays 40 wide, ink of 90 x 80 becomes 56. The outline then adds 4 pixels on
    // each side.
    const int targetW = std::min(56, inkW * targetH / inkH);
    Image scaled = image_scale(glyph, targetW, targetH);
    Mask ink(S, S);
    const int ox = (S - targetW) / 2;
    const int oy = (S - targetH) / 2;
    for (int y = 0; y < targetH; ++y) {
        for (int x = 0; x < targetW; ++x) {
            ink.at(ox + x, oy + y) = blue_of(scaled.at(x, y));
        }
    }
    Image img(S, S, INK);
    const Mask outline = mask_dilate(ink, 4);
    canvas_paint(img, outline, INK);
    const Image body = gradient_vertical(
        S, S, {{oy, rgb(255, 236, 150)}, {oy + targetH / 2, AMBER}, {oy + targetH, AMBER_DEEP}});
    canvas_paint_image(img, ink, body);
    // A light edge along the top of the strokes.
    const Mask top = mask_subtract(ink, mask_shift(ink, 0, 3));
    canvas_paint(img, top, rgb(255, 250, 220), 150);
    Mask visible = outline;
    // Coverage becomes all or nothing, so the key meets the outline at a hard edge with no mixed
    // pixels between them.
    for (u8& v : visible.cover) {
        v = v >= 64 ? 255 : 0;
    }
    canvas_apply_key(img, visible, KEY_BLACK);
    return img;
}

// Adds the tiles from one table, then the pictures that have their own painters, and last the logo
// letters.
void generate_title_pictures(ContentBuild& build) {
    struct Item {
        const char* member;
        int size;
        const char* caption;
        // The lambdas in the table fix the extra arguments of shared painters, so that each entry
        // fits this one signature.
        PictogramFn fn;
        u32 accent;
    };
    const Item items[] = {
        {"mainmenuitem_grandprix.jpg", 128, "GRAND PRIX", trophy, AMBER},
        {"mainmenuitem_timeattack.jpg", 128, "TIME ATTACK", stopwatch, AMBER},
        {"mainmenuitem_records.jpg", 128, "RECORDS", podium, AMBER},
        {"mainmenuitem_options.jpg", 128, "OPTIONS", cog, AMBER},
        {"mainmenuitem_exit.jpg", 128, "EXIT", power, SIGNAL_RED},
        {"mainmenuitem_qmark.jpg", 64, "", nullptr, AMBER},
        {"records_local.jpg", 128, "LOCAL", flag, AMBER},
        {"records_global.jpg", 128, "GLOBAL", globe, AMBER},
        {"optionmenuitems_graphics.jpg", 128, "GRAPHICS", monitor, CYAN},
        {"optionmenuitems_music.jpg", 128, "SOUND", note, CYAN},
        {"optionmenuitems_controls.jpg", 128, "CONTROLS", wheel, CYAN},
        {"controlmenuitem_save.jpg", 64, "", disk, SIGNAL_GREEN},
        {"controlmenuitem_reset.jpg", 64, "",
         [](const Pen& g) { return circular_arrow(g, false, false); }, AMBER},
        {"mainmenuitem_backarrow.jpg", 64, "", back_arrow, AMBER},
        {"mplayer_play.jpg", 64, "", play, CYAN},
        {"mplayer_stop.jpg", 64, "", stop, CYAN},
        {"mplayer_quit.jpg", 64, "", eject, SIGNAL_RED},
        {"mplayer_previous.jpg", 64, "", [](const Pen& g) { return skip(g, false); }, CYAN},
        {"mplayer_next.jpg", 64, "", [](const Pen& g) { return skip(g, true); }, CYAN},
        {"mplayer_repeat_off.jpg", 64, "",
         [](const Pen& g) { return circular_arrow(g, false, true); }, SIGNAL_RED},
        {"mplayer_repeat_single.jpg", 64, "",
         [](const Pen& g) { return circular_arrow(g, true, false); }, CYAN},
        {"mplayer_repeat_all.jpg", 64, "",
         [](const Pen& g) { return circular_arrow(g, false, false); }, CYAN},
        {"mplayer_eq_circle.jpg", 64, "", [](const Pen& g) { return dots(g, 0); }, CYAN},
        {"mplayer_eq_line.jpg", 64, "", [](const Pen& g) { return dots(g, 1); }, CYAN},
        {"mplayer_eq_sinewave.jpg", 64, "", [](const Pen& g) { return dots(g, 2); }, CYAN},
        {"mplayer_editplaylist.jpg", 64, "", edit_list, AMBER},
        {"mplayer_deletesong.jpg", 64, "", delete_song, SIGNAL_RED},
        {"mplayer_hideplayer.jpg", 64, "", tick, SIGNAL_GREEN},
        {"playlist_selectall.jpg", 64, "", [](const Pen& g) { return list_lines(g, 1); },
         SIGNAL_GREEN},
        {"playlist_deselectall.jpg", 64, "", [](const Pen& g) { return list_lines(g, 2); }, AMBER},
    };
    for (const Item& item : items) {
        add_jpg(build, TITLE, item.member,
                item_picture(item.size, item.caption, item.fn, item.accent));
    }
    add_jpg(build, TITLE, "mainmenuitem_border.jpg", border_picture());
    add_jpg(build, TITLE, "mplayer_eq_off.jpg", check_picture());
    add_jpg(build, TITLE, "scrollbarmenuitem_arrow.jpg", scroll_arrow_picture());
    add_jpg(build, TITLE, "spectrumball.jpg", spectrum_dot_picture());
    add_bmp(build, TITLE, "locked_message.bmp", locked_message_picture());
    for (const char letter : std::string(LOGO_LETTERS)) {
        std::string name = "brisko_";
        // This expects capitals A to Z: 'T' gives "brisko_t.bmp". A space or a digit in the phrase
        // would yield an odd member name.
        name += static_cast<char>(letter - 'A' + 'a');
        name += ".bmp";
        // The phrase repeats T and I, so a letter already in the build is skipped. Its nine
        // letters give seven pictures.
        if (build.find(TITLE, name) == nullptr) {
            add_bmp(build, TITLE, name, logo_letter(letter));
        }
    }
}

} // namespace

void pictures_title(ContentBuild& build) {
    generate_title_pictures(build);
}

BRISKO_CONTENT_GENERATOR("pictures_title", generate_title_pictures);

} // namespace brisko::tools
