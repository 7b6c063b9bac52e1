// Race pictures of "misc.zeb" besides the lettering: the mouse pointer, the minimap arrow,
// the three rev-counter styles, the wrong-way sign and the pause pictures.

#include "contentc/pictures/hud_pictures.h"

#include "contentc/pictures/picture_style.h"

#include <algorithm>
#include <cmath>

namespace brisko::tools {

namespace {

constexpr const char* MISC = "misc.zeb";

Mask polygon_mask(int w, int h, const Contour& c) {
    return mask_of(w, h, c);
}

// Keyed picture of an outlined shape: body painted with `body`, 1-pixel INK outline.
Image outlined_shape(const Mask& ink, const Image& body, u32 key) {
    Image img(ink.width, ink.height, INK);
    canvas_paint(img, outlined_visible(ink), INK);
    canvas_paint_image(img, ink, body);
    canvas_apply_key(img, outlined_visible(ink), key);
    return img;
}

void add_cursor(ContentBuild& build) {
    // The hot spot is (4, 5): the menu draws the pointer 4 left and 5 up of the mouse.
    const Contour arrow = {{4, 5},     {4, 24},      {8.6, 19.8}, {12.0, 27.4},
                           {15.4, 26}, {12.2, 18.6}, {18.2, 18.6}};
    const Mask ink = polygon_mask(32, 32, arrow);
    const Image body = gradient_vertical(32, 32, {{5, TEXT_WHITE}, {27, rgb(196, 204, 218)}});
    add_bmp(build, MISC, "maus_top32.bmp", outlined_shape(ink, body, KEY_MAGENTA));
    // The lower picture darkens what lies under the pointer (destination times one minus
    // source colour): a soft shadow down-right, black elsewhere.
    Image shadow(32, 32, 0);
    canvas_paint(shadow, mask_blur(mask_shift(mask_dilate(ink, 1), 2, 2), 3), rgb(150, 150, 150));
    add_bmp(build, MISC, "maus_bottom32.bmp", shadow);
}

void add_player_location(ContentBuild& build) {
    // Points right: the race turns it by the heading in degrees minus 90.
    const Contour arrow = {{14.5, 8}, {2, 2}, {5.5, 8}, {2, 14}};
    const Mask ink = polygon_mask(16, 16, arrow);
    const Image body = gradient_vertical(16, 16, {{2, rgb(255, 230, 120)}, {14, AMBER_DEEP}});
    add_bmp(build, MISC, "playerlocation.bmp", outlined_shape(ink, body, KEY_BLACK));
}

Vec2 dial_point(Vec2 c, double a, double r) {
    return {c.x + tool_sin(a) * r, c.y - tool_cos(a) * r};
}

// Needle pointing straight up from the picture centre to the top edge; pivot at the centre.
Image needle_picture(int size, u32 colour) {
    const double c = size / 2.0;
    const double u = size / 128.0;
    Mask ink(size, size);
    mask_fill(ink, Contour{{c - 3.2 * u, c + 16 * u},
                           {c - 1.2 * u, 3 * u},
                           {c + 1.2 * u, 3 * u},
                           {c + 3.2 * u, c + 16 * u}});
    mask_fill(ink, contour_circle(c, c, 9 * u));
    const Image body =
        gradient_linear(size, size, {c - 3 * u, 0}, colour_mix(colour, TEXT_WHITE, 90),
                        {c + 3 * u, 0}, colour_scale(colour, 180));
    Image img = outlined_shape(ink, body, KEY_BLACK);
    Mask hub = mask_of(size, size, contour_circle(c, c, 6 * u));
    canvas_paint(img, hub, rgb(44, 50, 64));
    canvas_paint(img, mask_subtract(hub, mask_of(size, size, contour_circle(c, c, 4.5 * u))),
                 AMBER);
    canvas_apply_key(img, outlined_visible(ink), KEY_BLACK);
    return img;
}

void add_standard_rev_counter(ContentBuild& build) {
    constexpr int S = 320;
    const Vec2 c{S / 2.0, S / 2.0};
    const double a0 = 5.0 * TOOL_PI / 4.0; // 0 rpm, down-left
    const double sweep = 3.0 * TOOL_PI / 2.0;
    Image dial = gradient_radial(S, S, {c.x - 40, c.y - 50}, 190, rgb(52, 60, 80), rgb(18, 22, 32));
    const Mask face = mask_of(S, S, contour_circle(c.x, c.y, 150));
    // Bezel.
    Mask bezel = mask_subtract(face, mask_of(S, S, contour_circle(c.x, c.y, 143)));
    Image bezelBody = gradient_linear(S, S, {0, 0}, RIM, {S, S}, rgb(40, 46, 60));
    canvas_paint_image(dial, bezel, bezelBody);
    // The needle reaches the end of the scale at the car's highest revs, 6500 and 7200 for
    // the two cars with this dial: a scale to 7000 reads within a tenth for both. Red zone
    // from 6000.
    constexpr int SCALE = 7;
    canvas_paint(
        dial, mask_of(S, S, contour_arc(c.x, c.y, 118, 138, a0 + sweep * 6.0 / SCALE, a0 + sweep)),
        SIGNAL_RED, 220);
    Mask ticks(S, S);
    for (int i = 0; i <= 5 * SCALE; ++i) {
        const double a = a0 + sweep * i / (5.0 * SCALE);
        const bool major = i % 5 == 0;
        mask_fill(ticks, contour_line(dial_point(c, a, major ? 116 : 126), dial_point(c, a, 138),
                                      major ? 3.0 : 1.6, false));
    }
    canvas_paint(dial, ticks, TEXT_WHITE);
    Mask numbers(S, S);
    for (int n = 0; n <= SCALE; ++n) {
        const Vec2 p = dial_point(c, a0 + sweep * n / SCALE, 98);
        font_text_mask_centred(numbers, picture_font(), std::to_string(n), 20,
                               static_cast<int>(p.x), static_cast<int>(p.y + 7));
    }
    paint_outlined(dial, numbers, TEXT_WHITE, INK);
    canvas_apply_key(dial, face, KEY_MAGENTA);
    add_bmp(build, MISC, "tacho.bmp", dial);

    // Drawn additively: a glass sheen in the upper left and a faint cyan glow on the rim.
    Image overlay(S, S, 0);
    Mask sheen = mask_multiply(mask_of(S, S, contour_circle(c.x, c.y, 142)),
                               mask_of(S, S, contour_circle(c.x - 60, c.y - 80, 150)));
    sheen = mask_subtract(sheen, mask_of(S, S, contour_circle(c.x + 10, c.y + 10, 150)));
    canvas_paint(overlay, mask_blur(sheen, 8), rgb(38, 44, 54));
    canvas_paint(overlay,
                 mask_blur(mask_subtract(mask_of(S, S, contour_circle(c.x, c.y, 143)),
                                         mask_of(S, S, contour_circle(c.x, c.y, 139))),
                           4),
                 rgb(20, 70, 96));
    add_bmp(build, MISC, "tacho overlay.bmp", overlay);
    add_bmp(build, MISC, "tacho text.bmp", text_picture("RPM x1000", 10, AMBER, KEY_MAGENTA));
    add_bmp(build, MISC, "tacho zeiger.bmp", needle_picture(128, SIGNAL_RED));
}

// The digital panel: LEDs in sockets at (W - 202 + 23 i, H - 111), drawn at the lower right.
void add_dg1(ContentBuild& build) {
    constexpr int S = 256;
    Image panel(S, S, KEY_MAGENTA);
    const Mask body = mask_of(S, S, contour_rounded_rect(40, 128, 254, 254, 14));
    const Image grad = gradient_vertical(S, S, {{128, TILE_TOP}, {254, TILE_BOTTOM}});
    canvas_paint(panel, mask_dilate(body, 1), INK);
    canvas_paint_image(panel, body, grad);
    canvas_paint(panel,
                 mask_subtract(body, mask_of(S, S, contour_rounded_rect(43, 131, 251, 251, 12))),
                 AMBER, 160);
    Mask sockets(S, S);
    for (int i = 0; i < 8; ++i) {
        const double cx = 54 + 23 * i + 12;
        mask_fill(sockets, contour_circle(cx, 157, 10));
    }
    canvas_paint(panel, mask_dilate(sockets, 1), INK);
    canvas_paint(panel, sockets, rgb(34, 38, 46));
    Mask lcd = mask_of(S, S, contour_rounded_rect(52, 184, 246, 246, 6));
    canvas_paint(panel, lcd, rgb(14, 26, 30), 230);
    canvas_apply_key(panel, mask_dilate(body, 1), KEY_MAGENTA);
    add_bmp(build, MISC, "dg-1_tacho.bmp", panel);

    struct Led {
        const char* member;
        u32 colour;
    };
    const Led leds[] = {{"dg-1_digi_blau.bmp", rgb(70, 140, 255)},
                        {"dg-1_digi_gruen.bmp", SIGNAL_GREEN},
                        {"dg-1_digi_gelb.bmp", rgb(255, 226, 60)},
                        {"dg-1_digi_orange.bmp", rgb(255, 140, 30)},
                        {"dg-1_digi_rot.bmp", SIGNAL_RED}};
    for (const Led& l : leds) {
        const Mask disc = mask_of(24, 24, contour_circle(12, 12, 9.5));
        const Image glow =
            gradient_radial(24, 24, {10, 10}, 10, colour_mix(l.colour, TEXT_WHITE, 170), l.colour);
        add_bmp(build, MISC, l.member, outlined_shape(disc, glow, KEY_MAGENTA));
    }
}

// Segment n of the am-1 bar, as the loader places it: centre x, y relative to the lower right
// screen corner.
struct SegmentPlace {
    int x;
    int y;
};

SegmentPlace am1_segment_place(int n) {
    static const int CORRECTION[28][2] = {{0, 0}, {-1, 0},  {-2, 1},  {0, 0}, {-2, 0},  {-2, 0},
                                          {0, 0}, {-2, -1}, {-1, -1}, {0, 0}, {0, 0},   {0, -1},
                                          {0, 0}, {0, -1},  {-1, -1}, {0, 0}, {-1, -1}, {0, -1},
                                          {0, 0}, {0, 0},   {-1, -1}, {0, 0}, {0, -2},  {0, -2},
                                          {0, 0}, {1, -2},  {0, -2},  {0, 0}};
    const double a = n * (TOOL_PI / 2.0) / 27.0 + 3.0 * TOOL_PI / 2.0;
    const double r = n % 3 == 0 ? 140.0 : 143.0;
    const int x = static_cast<int>(std::nearbyint(tool_sin(a) * r)) - 36 + CORRECTION[n][0];
    const int y = -static_cast<int>(std::nearbyint(tool_cos(a) * r)) - 36 + CORRECTION[n][1];
    return {x, y};
}

u32 am1_segment_colour(int n) {
    if (n >= 23) {
        return SIGNAL_RED;
    }
    if (n >= 17) {
        return colour_mix(AMBER, SIGNAL_RED, (n - 17) * 30);
    }
    return colour_mix(rgb(80, 220, 255), SIGNAL_GREEN, n * 15);
}

void add_am1(ContentBuild& build) {
    constexpr int S = 256;
    // Arc centre of the bar relative to the screen corner, and in the dial picture.
    constexpr double CX = -36.0;
    constexpr double CY = -36.0;
    const Vec2 c{S + CX, S + CY};
    Image dial(S, S, KEY_MAGENTA);
    const Mask face = mask_of(S, S, contour_circle(c.x, c.y, 176));
    const Image grad =
        gradient_radial(S, S, {c.x - 120, c.y - 120}, 200, rgb(50, 58, 78), rgb(16, 20, 30));
    canvas_paint(dial, mask_dilate(face, 1), INK);
    canvas_paint_image(dial, face, grad);
    canvas_paint(dial, mask_subtract(face, mask_of(S, S, contour_circle(c.x, c.y, 172))), AMBER,
                 170);
    // Unlit sockets under the segments, the scale and the numbers.
    const double a0 = 3.0 * TOOL_PI / 2.0;
    const double step = (TOOL_PI / 2.0) / 27.0;
    for (int n = 0; n < 28; ++n) {
        const double a = a0 + n * step;
        const double rIn = n % 3 == 0 ? 127.0 : 133.0;
        canvas_paint(
            dial, mask_of(S, S, contour_arc(c.x, c.y, rIn, 153, a - step * 0.36, a + step * 0.36)),
            rgb(36, 42, 54));
    }
    // Thousands of rpm: each segment stands for 320 rpm.
    Mask numbers(S, S);
    for (int k = 0; k <= 8; k += 2) {
        const Vec2 p = dial_point(c, a0 + k * 1000.0 / 320.0 * step, 110);
        font_text_mask_centred(numbers, picture_font(), std::to_string(k), 14,
                               static_cast<int>(p.x), static_cast<int>(p.y + 5));
    }
    paint_outlined(dial, numbers, TEXT_WHITE, INK);
    canvas_apply_key(dial, mask_dilate(face, 1), KEY_MAGENTA);
    add_bmp(build, MISC, "am-1_tacho.bmp", dial);
    add_bmp(build, MISC, "am-1_zeiger.bmp", needle_picture(128, AMBER));

    // Each segment picture is 32 x 32, centred on its loader position; the segment inside is
    // placed so that it lands exactly on the arc whatever the rounding of that position.
    for (int n = 0; n < 28; ++n) {
        const SegmentPlace place = am1_segment_place(n);
        const double a = a0 + n * step;
        const Vec2 arcCentre{CX - place.x + 16.0, CY - place.y + 16.0};
        const double rIn = n % 3 == 0 ? 128.0 : 134.0;
        const Mask ink = mask_of(
            32, 32,
            contour_arc(arcCentre.x, arcCentre.y, rIn, 152, a - step * 0.32, a + step * 0.32));
        const u32 col = am1_segment_colour(n);
        const Image body =
            gradient_radial(32, 32, {16, 16}, 14, colour_mix(col, TEXT_WHITE, 110), col);
        std::string name = "AM-1_digi_";
        name += std::to_string(n);
        name += ".bmp";
        add_bmp(build, MISC, name, outlined_shape(ink, body, KEY_MAGENTA));
    }
}

void add_signs(ContentBuild& build) {
    constexpr int S = 256;
    {
        Image sign(S, S, INK);
        Mask visible(S, S);
        const Mask disc = mask_of(S, S, contour_circle(128, 100, 84));
        paint_shadow(sign, disc, 4, 6, 200);
        canvas_paint(sign, mask_dilate(disc, 3), TEXT_WHITE);
        canvas_paint(sign, mask_dilate(disc, 4), INK);
        canvas_paint(sign, mask_dilate(disc, 3), TEXT_WHITE);
        canvas_paint_image(
            sign, disc, gradient_vertical(S, S, {{16, rgb(240, 70, 60)}, {184, rgb(170, 20, 20)}}));
        const Mask bar = mask_of(S, S, contour_rounded_rect(70, 86, 186, 114, 4));
        canvas_paint(sign, mask_dilate(bar, 1), INK);
        canvas_paint(sign, bar, TEXT_WHITE);
        Mask words(S, S);
        font_text_mask_centred(words, picture_font(), "WRONG WAY", 30, 128, 232);
        paint_outlined(sign, mask_dilate(words, 1), TEXT_WHITE, INK);
        visible = mask_union(mask_dilate(disc, 5), outlined_visible(mask_dilate(words, 1)));
        canvas_apply_key(sign, visible, KEY_MAGENTA);
        add_bmp(build, MISC, "wrongway.bmp", sign);
    }
    {
        // The pause title sits in the top part of its square (the race draws it from y = 0).
        Image pause(S, S, INK);
        const Mask plate = mask_of(S, S, contour_rounded_rect(24, 28, 232, 92, 12));
        canvas_paint_image(pause, plate,
                           gradient_vertical(S, S, {{28, TILE_TOP}, {92, TILE_BOTTOM}}));
        canvas_paint(pause,
                     mask_subtract(plate, mask_of(S, S, contour_rounded_rect(27, 31, 229, 89, 10))),
                     AMBER);
        Mask words(S, S);
        font_text_mask_centred(words, picture_font(), "PAUSE", 40, 128, 76, 4);
        paint_outlined(pause, words, TEXT_WHITE, INK);
        Mask visible = mask_dilate(plate, 1);
        canvas_apply_key(pause, visible, KEY_MAGENTA);
        canvas_paint(pause, mask_subtract(visible, plate), INK);
        canvas_apply_key(pause, visible, KEY_MAGENTA);
        add_bmp(build, MISC, "pause.bmp", pause);
    }
    // Stretched over strips, bands and the whole screen: a quiet dark gradient.
    add_bmp(build, MISC, "pausebackground.bmp",
            gradient_vertical(64, 64, {{0, rgb(30, 36, 50)}, {63, PANEL_DARK}}));
}

void generate_misc_hud(ContentBuild& build) {
    add_cursor(build);
    add_player_location(build);
    add_standard_rev_counter(build);
    add_dg1(build);
    add_am1(build);
    add_signs(build);
}

} // namespace

void pictures_misc_hud(ContentBuild& build) {
    generate_misc_hud(build);
}

BRISKO_CONTENT_GENERATOR("pictures_misc_hud", generate_misc_hud);

} // namespace brisko::tools
