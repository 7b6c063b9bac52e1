/*
 * Paints the track's surface, wall-top, billboard and gantry pictures in code and returns them as
 * a list of member names with encoded bytes. Each painter returns a finished Image and keeps
 * nothing between calls; its texture comes from noise or random numbers started from seeds written
 * into the code. track_pictures_build calls the painters in a fixed order and picks the encoding:
 * JPEG for solid surfaces and gantry banners, BMP for wall tops and billboards, whose key colour
 * has to survive exactly. Painters work back to front, so a later rectangle or mask covers earlier
 * ones, and the order of drawing calls matters.
 */
#include "contentc/tracks/track_pictures.h"

#include "common/canvas.h"
#include "common/font.h"
#include "common/image.h"
#include "common/noise.h"
#include "common/palette.h"

#include <string>

namespace brisko::tools {

namespace {

// Several painters below use fixed pixel positions that assume 128, such as the farmhouse beam at
// 122 or the truss braces ending at 118, so this size cannot change without them.
constexpr int FACE_SIZE = 128;
constexpr int BILLBOARD_SIZE = 128;
using PictureList = std::vector<std::pair<std::string, std::vector<u8>>>;

// Brightness variation of a surface, 256 = unchanged.
void add_grain(Image& image, int cell, int amount, u32 seed) {
    // The noise is centred on 0 and scaled so that amount is the largest change in 1/256 steps:
    // amount 18 gives factors from 238 (n = 0) to 273 (n = 65535). The picture is changed in
    // place, so grain goes on before any detail that should stay flat.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int n = noise_fbm(x, y, cell, image.width, 3, seed); // 0..65535
            const int f = 256 + (n - 32768) * amount / 32768;
            image.at(x, y) = colour_scale(image.at(x, y), f);
        }
    }
}

// Facades are seen close up from the chase cameras: painted at four times the other face
// pictures' size, with frames, sills, mullions and reflections that stay sharp there.
constexpr int FACADE_SIZE = 512;
// Whole-number division, so FACADE_SIZE must stay a multiple of FACE_SIZE or the windows shrink
// against their cells.
constexpr int FACADE_SCALE = FACADE_SIZE / FACE_SIZE;

// Selects the wall treatment in facade: Render gets floor bands, Brick gets courses and mortar,
// and Curtain keeps the plain grained wall, with dark window frames and no reveal or sill.
enum class Wall : u8 { Render, Brick, Curtain };

// Rows of windows on a wall; lit windows in some. Window sizes are given at FACE_SIZE.
Image facade(u32 wall, u32 glass, int columns, int rows, int windowW, int windowH, u32 seed,
             Wall kind) {
    constexpr int S = FACADE_SIZE;
    Image img(S, S, wall);
    add_grain(img, 32, 18, seed);
    if (kind == Wall::Brick) {
        // Courses of brick, every other one offset by half a brick.
        for (int y = 0; y < S; ++y) {
            for (int x = 0; x < S; ++x) {
                // A course is 8 pixels high with mortar in its last row, and a brick is 24 wide
                // with mortar in its last column. Odd courses shift by 12: at x = 11, y = 8 the
                // course is 1 and (11 + 12) % 24 = 23, a joint, while in course 0 the first
                // upright joint is at x = 23.
                const int course = y / 8;
                const bool joint = y % 8 == 7 || (x + (course % 2) * 12) % 24 == 23;
                // Keeps the low five bits of the hash, 0 to 31, and shifts them to -16 to 15, so
                // brick brightness runs from 240 to 271 out of 256.
                const int tone = static_cast<int>(noise_hash(x / 24, course, seed) & 31) - 16;
                img.at(x, y) = joint ? colour_mix(img.at(x, y), rgb(196, 186, 170), 150)
                                     : colour_scale(img.at(x, y), 256 + tone);
            }
        }
    } else if (kind == Wall::Render) {
        // The step is a whole-number division, so rows must lie between 1 and S: with more rows
        // the step would be 0 and the loop would not end.
        for (int y = 0; y < S; y += S / rows) {
            canvas_rect(img, 0, y, S, 3, colour_scale(wall, 200)); // floor bands
        }
    }
    // One generator serves the whole wall, row by row, so adding or removing a draw changes the
    // choice for every window after it.
    Rng rng(seed);
    const int cw = S / columns;
    const int rh = S / rows;
    const int ww = windowW * FACADE_SCALE, wh = windowH * FACADE_SCALE;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Centres the window in its cell. For the office wall, 4 columns by 6 rows of 20 by 12
            // windows, cells are 128 by 85 and windows 80 by 48, so the first starts at x = 24, y
            // = 18. Windows must be smaller than their cell or they overlap.
            const int x = c * cw + (cw - ww) / 2;
            const int y = r * rh + (rh - wh) / 2;
            const bool lit = rng.below(5) == 0;
            // Blinds are drawn for only when the window is dark, so a lit window uses one random
            // number and a dark one two. A quarter of the four fifths that stay dark makes about
            // one window in five with blinds.
            const bool blinds = !lit && rng.below(4) == 0;
            if (kind != Wall::Curtain) {
                // Painted before the pane, which then covers the middle and leaves a 4-pixel dark
                // border. The sill comes after the reveal because it overlaps the reveal's bottom
                // rows and reaches 2 pixels further on each side.
                canvas_rect(img, x - 4, y - 4, ww + 8, wh + 8, colour_scale(wall, 150));  // reveal
                canvas_rect(img, x - 6, y + wh + 2, ww + 12, 5, colour_scale(wall, 300)); // sill
            }
            Image pane =
                gradient_vertical(ww, wh,
                                  {{0, lit ? rgb(255, 230, 160) : colour_scale(glass, 330)},
                                   {wh - 1, lit ? rgb(214, 160, 76) : glass}});
            if (!lit) {
                // A sheet of reflected sky across the glass.
                for (int py = 0; py < wh; ++py) {
                    for (int px = 0; px < ww; ++px) {
                        // A slanted streak a third of the window wide, moving 2 pixels left per
                        // row and repeating after three window widths. With ww = 80 in the first
                        // window it covers columns 0 to 25 in row 0 and 0 to 5 in row 10. The
                        // column and row terms shift it from window to window so the reflections
                        // do not line up.
                        const int d = (px + py * 2 + c * 17 + r * 5) % (ww * 3);
                        if (d < ww / 3) {
                            pane.at(px, py) = colour_mix(pane.at(px, py), rgb(200, 220, 236), 70);
                        }
                    }
                }
            }
            if (blinds) {
                // Slats 2 pixels high in every 4, on the upper half of the pane, laid over the
                // reflection so they hide it there.
                for (int py = 0; py < wh / 2; py += 4) {
                    canvas_rect(pane, 0, py, ww, 2, rgb(200, 196, 184));
                }
            }
            canvas_blit(img, pane, x, y);
            // Frame and mullions.
            const u32 frame = kind == Wall::Curtain ? rgb(30, 36, 44) : rgb(226, 226, 220);
            // The frame lies on the pane's outermost 3 pixels and so has to follow the blit; the
            // window keeps its size.
            canvas_rect(img, x, y, ww, 3, frame);
            canvas_rect(img, x, y + wh - 3, ww, 3, frame);
            canvas_rect(img, x, y, 3, wh, frame);
            canvas_rect(img, x + ww - 3, y, 3, wh, frame);
            canvas_rect(img, x + ww / 2 - 1, y, 3, wh, frame);
            // The crossbar is for panes taller than wide; square ones, like the 14 by 14 curtain
            // wall windows, go without.
            if (wh > ww) {
                canvas_rect(img, x, y + wh / 3, ww, 3, frame);
            }
        }
    }
    return img;
}

// Starts from a rendered facade of four rows of 128 pixels. The ground floor fills the bottom
// quarter, from row 384, which is exactly the lowest row of windows, so none is left cut in half.
Image shop_front() {
    constexpr int S = FACADE_SIZE;
    Image img = facade(rgb(214, 196, 160), rgb(70, 96, 120), 4, 4, 18, 16, 61, Wall::Render);
    // Ground floor: shop windows with their doors, a fascia and a striped awning.
    canvas_rect(img, 0, S * 3 / 4, S, S / 4, rgb(120, 84, 52));
    canvas_rect(img, 0, S * 3 / 4, S, 10, rgb(70, 48, 30));
    // The two shop windows start at x = 24 and 280, each 208 wide. The glass is 98 rows high, so
    // its last gradient stop is at 97, and the darker surround shows 6 pixels around it.
    for (const int x0 : {24, S / 2 + 24}) {
        const int w = S / 2 - 48;
        canvas_rect(img, x0 - 6, S * 3 / 4 + 18, w + 12, S / 4 - 18, rgb(60, 44, 30));
        const Image glass = gradient_vertical(
            w, S / 4 - 30, {{0, rgb(150, 190, 214)}, {S / 4 - 31, rgb(70, 104, 130)}});
        canvas_blit(img, glass, x0, S * 3 / 4 + 24);
        canvas_rect(img, x0 + w * 2 / 3, S * 3 / 4 + 24, 4, S / 4 - 30, rgb(60, 44, 30));
    }
    // Each pass paints one red and one white stripe of 32 pixels, and eight pairs fill the width
    // exactly, so the awning continues across neighbouring copies. The last 5 of its 28 rows
    // narrow to 24 pixels, and the wall already painted behind shows through the notches.
    for (int x = 0; x < S; x += 64) {
        for (int y = 0; y < 28; ++y) {
            const int sag = y > 22 ? 4 : 0; // the scalloped edge
            canvas_rect(img, x + sag, S * 3 / 4 - 28 + y, 32 - 2 * sag, 1, SIGNAL_RED);
            canvas_rect(img, x + 32 + sag, S * 3 / 4 - 28 + y, 32 - 2 * sag, 1, TEXT_WHITE);
        }
    }
    return img;
}

// The stripes run from top to bottom, with a first at the left edge. Grain goes on afterwards so
// that it breaks up both colours alike. The stripe width must not be 0, as it divides.
Image striped_field(u32 a, u32 b, int stripe, u32 seed) {
    Image img(FACE_SIZE, FACE_SIZE);
    for (int y = 0; y < FACE_SIZE; ++y) {
        for (int x = 0; x < FACE_SIZE; ++x) {
            img.at(x, y) = ((x / stripe) % 2 == 0) ? a : b;
        }
    }
    add_grain(img, 8, 40, seed);
    return img;
}

Image hedge() {
    Image img(FACE_SIZE, FACE_SIZE, rgb(46, 92, 40));
    for (int y = 0; y < FACE_SIZE; ++y) {
        for (int x = 0; x < FACE_SIZE; ++x) {
            const int n = noise_fbm(x, y, 8, FACE_SIZE, 3, 71);
            // Scales the noise from 0..65535 to a mixing weight of 0..255 between the dark and the
            // light green; hedge, tree and rock all use this step.
            img.at(x, y) = colour_mix(rgb(28, 64, 26), rgb(96, 156, 70), n * 255 / 65535);
        }
    }
    return img;
}

Image sandstone() {
    Image img(FACE_SIZE, FACE_SIZE);
    for (int y = 0; y < FACE_SIZE; ++y) {
        // The noise is sampled once per row at x = 0, so a whole row shares one tone and the rock
        // reads as level layers. The grain added later keeps the layers from looking flat.
        const int band = noise_value(0, y, 16, FACE_SIZE, 81) * 255 / 65535;
        for (int x = 0; x < FACE_SIZE; ++x) {
            img.at(x, y) = colour_mix(rgb(196, 120, 70), rgb(232, 176, 112), band);
        }
    }
    add_grain(img, 8, 30, 82);
    return img;
}

Image farmhouse() {
    Image img(FACE_SIZE, FACE_SIZE, rgb(232, 226, 210));
    add_grain(img, 16, 12, 91);
    const u32 beam = rgb(92, 60, 36);
    canvas_rect(img, 0, 0, FACE_SIZE, 6, beam);
    canvas_rect(img, 0, 60, FACE_SIZE, 6, beam);
    canvas_rect(img, 0, 122, FACE_SIZE, 6, beam);
    // Posts fall at 0, 42, 84 and 126; the last has only 2 columns inside the picture and relies
    // on canvas_rect to cut it off. The windows and door below are placed in the gaps between
    // posts, and the door ends at row 121, right above the bottom beam.
    for (int x = 0; x < FACE_SIZE; x += 42) {
        canvas_rect(img, x, 0, 6, FACE_SIZE, beam);
    }
    canvas_rect(img, 16, 20, 18, 24, rgb(80, 110, 130));
    canvas_rect(img, 90, 20, 18, 24, rgb(80, 110, 130));
    canvas_rect(img, 54, 80, 20, 42, rgb(120, 70, 40));
    return img;
}

Image concrete() {
    Image img(FACE_SIZE, FACE_SIZE, rgb(150, 150, 146));
    add_grain(img, 16, 30, 101);
    for (int y = 0; y < FACE_SIZE; y += 32) {
        canvas_rect(img, 0, y, FACE_SIZE, 2, rgb(110, 110, 108));
    }
    return img;
}

// One cell of a painted steel lattice: rails along the edges, a cross brace between them,
// sky-dark gaps (the face is opaque; the gaps read as depth).
Image truss() {
    Image img(FACE_SIZE, FACE_SIZE, rgb(46, 52, 62));
    add_grain(img, 16, 16, 141);
    const u32 steel = rgb(214, 218, 222);
    const u32 shade = rgb(150, 156, 164);
    Mask bars(FACE_SIZE, FACE_SIZE);
    mask_fill(bars, contour_line({10, 10}, {118, 118}, 11, false));
    mask_fill(bars, contour_line({118, 10}, {10, 118}, 11, false));
    // The shadow goes first so that the braces cover most of it, and the rails follow to hide the
    // brace ends, which stop at 10 and 118 inside the border.
    canvas_paint(img, mask_shift(bars, 2, 3), rgb(24, 28, 34)); // the braces' shadow
    canvas_paint(img, bars, shade);
    canvas_rect(img, 0, 0, 16, FACE_SIZE, steel);
    canvas_rect(img, FACE_SIZE - 16, 0, 16, FACE_SIZE, shade);
    canvas_rect(img, 0, 0, FACE_SIZE, 10, steel);
    canvas_rect(img, 0, FACE_SIZE - 10, FACE_SIZE, 10, shade);
    // A rivet sits where an upright rail crosses a level one, at the middle of the 16-pixel and
    // 10-pixel widths.
    for (const int x : {8, FACE_SIZE - 8}) {
        for (const int y : {5, FACE_SIZE - 5}) {
            canvas_paint(img, mask_of(FACE_SIZE, FACE_SIZE, contour_circle(x, y, 3)),
                         rgb(90, 94, 100));
        }
    }
    return img;
}

// Wall tops: one road face long, their height tall; drawn at FACE_SIZE, keyed with magenta.
// A post stands at the left edge of each, so the posts march along the wall.
Image catch_fence() {
    Image img(FACE_SIZE, FACE_SIZE, KEY_MAGENTA);
    Mask wire(FACE_SIZE, FACE_SIZE);
    // Each wire runs 128 pixels sideways over the full height, so the loop starts one picture
    // width to the left and goes on past the right edge to fill the corners in both directions.
    // The spacing of 16 divides 128, so the mesh joins up from one copy to the next.
    for (int d = -FACE_SIZE; d < 2 * FACE_SIZE; d += 16) {
        mask_fill(wire, contour_line({static_cast<double>(d), 0},
                                     {static_cast<double>(d + FACE_SIZE), FACE_SIZE}, 1.5, false));
        mask_fill(wire, contour_line({static_cast<double>(d + FACE_SIZE), 0},
                                     {static_cast<double>(d), FACE_SIZE}, 1.5, false));
    }
    Image art(FACE_SIZE, FACE_SIZE, rgb(176, 182, 186));
    Mask frame(FACE_SIZE, FACE_SIZE);
    mask_fill(frame, contour_rect(0, 0, 8, FACE_SIZE));                     // post
    mask_fill(frame, contour_rect(0, 0, FACE_SIZE, 6));                     // top rail
    mask_fill(frame, contour_rect(0, FACE_SIZE - 5, FACE_SIZE, FACE_SIZE)); // bottom rail
    canvas_paint(art, frame, rgb(120, 126, 132));
    canvas_rect(art, 2, 0, 2, FACE_SIZE, rgb(206, 210, 214)); // the post's lit edge
    const Mask all = mask_union(wire, frame);
    for (int i = 0; i < FACE_SIZE * FACE_SIZE; ++i) {
        // Pixels are copied whole or not at all. Blending the soft mask edges into the background
        // would give magenta mixtures that no longer equal the key and would show as a coloured
        // fringe.
        if (all.cover[static_cast<std::size_t>(i)] >= 128) {
            img.pixels[static_cast<std::size_t>(i)] = art.pixels[static_cast<std::size_t>(i)];
        }
    }
    return img;
}

Image wood_rail() {
    Image img(FACE_SIZE, FACE_SIZE, KEY_MAGENTA);
    Image wood(FACE_SIZE, FACE_SIZE, rgb(236, 232, 222)); // white-painted boards
    add_grain(wood, 8, 24, 151);
    // Copies a rectangle out of the grained wood, darkening its bottom 3 rows and right 2 columns
    // to give it thickness. What it does not touch stays key colour. It writes pixels directly, so
    // the rectangle must lie inside the picture.
    const auto paint = [&](int x, int y, int w, int h) {
        for (int yy = y; yy < y + h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                const bool shade = yy >= y + h - 3 || xx >= x + w - 2;
                img.at(xx, yy) = shade ? colour_scale(wood.at(xx, yy), 170) : wood.at(xx, yy);
            }
        }
    };
    paint(0, 0, 14, FACE_SIZE);  // post
    paint(0, 14, FACE_SIZE, 22); // top board
    paint(0, 70, FACE_SIZE, 22); // lower board
    return img;
}

Image guard_rail() {
    Image img(FACE_SIZE, FACE_SIZE, KEY_MAGENTA);
    // The steel beam's two waves catch the light on their upper halves.
    for (int y = 30; y < 98; ++y) {
        const int wave = (y - 30) % 34;
        const u32 c =
            wave < 14 ? rgb(222, 226, 230) : (wave < 26 ? rgb(150, 156, 162) : rgb(108, 112, 118));
        for (int x = 0; x < FACE_SIZE; ++x) {
            img.at(x, y) = c;
        }
    }
    // The dark post is drawn over the beam at full height, then a light plate covers it on the
    // beam's rows, leaving the post visible above and below. The bolts at 44 and 78 are 34 rows
    // apart, at the same point of each wave.
    canvas_rect(img, 6, 0, 12, FACE_SIZE, rgb(86, 90, 96)); // post behind the beam's bolts
    canvas_rect(img, 6, 30, 12, 68, rgb(200, 204, 208));
    for (const int y : {44, 78}) {
        canvas_rect(img, 10, y, 4, 4, rgb(60, 62, 66));
    }
    return img;
}

Image hoarding(const std::string& text, u32 top, u32 bottom, u32 ink) {
    Image img = gradient_vertical(FACE_SIZE, FACE_SIZE, {{0, top}, {FACE_SIZE - 1, bottom}});
    canvas_rect(img, 0, 0, FACE_SIZE, 8, rgb(230, 230, 226));
    canvas_rect(img, 0, FACE_SIZE - 8, FACE_SIZE, 8, rgb(40, 40, 44));
    const Font font = font_open();
    // Without a font the board is still returned, with its colours and edge strips but no words.
    if (font) {
        int size = 44;
        // Shrinks the text until it fits 112 pixels, leaving 8 on each side. It stops at size 8
        // even if the text is still wider, so long texts need checking.
        while (size > 8 && font_text_width(font, text, size) > FACE_SIZE - 16) {
            --size;
        }
        Mask mask(FACE_SIZE, FACE_SIZE);
        font_text_mask_centred(mask, font, text, size, FACE_SIZE / 2, FACE_SIZE / 2 + size / 3, 0,
                               0.6);
        canvas_paint(img, mask, ink);
    }
    return img;
}

Image banner(const std::string& text, u32 seed) {
    Image img(FACE_SIZE, FACE_SIZE, PANEL_DARK);
    // Checkered bands above and below the words.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < FACE_SIZE; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            img.at(x, y) = dark ? INK : TEXT_WHITE;
            img.at(x, FACE_SIZE - 1 - y) = dark ? TEXT_WHITE : INK;
        }
    }
    const Font font = font_open();
    if (font) {
        // The size is fixed at 24 with no shrinking as in hoarding, so a new text must be short
        // enough for 128 pixels.
        Mask mask(FACE_SIZE, FACE_SIZE);
        font_text_mask_centred(mask, font, text, 24, FACE_SIZE / 2, 76);
        canvas_paint(img, mask, AMBER);
    }
    (void)seed;
    return img;
}

// Billboard pictures: black is see-through, so visible black is lifted to INK.
Image keyed(const Image& art, const Mask& visible) {
    Image img = art;
    // The mask alone decides what is seen, so anything painted on the art must also be inside the
    // mask to show.
    canvas_apply_key(img, visible, KEY_BLACK);
    return img;
}

Image advert(const std::string& text, u32 top, u32 bottom, u32 ink) {
    Image art = gradient_vertical(BILLBOARD_SIZE, BILLBOARD_SIZE, {{0, top}, {127, bottom}});
    Mask board(BILLBOARD_SIZE, BILLBOARD_SIZE);
    // The board and its two legs are given twice, as mask outlines by their corners and as painted
    // rectangles by position and size: the leg (20, 84, 26, 128) is the rectangle at 20, 84 of 6
    // by 44. Move both together.
    mask_fill(board, contour_rect(4, 20, 124, 84));
    mask_fill(board, contour_rect(20, 84, 26, 128));
    mask_fill(board, contour_rect(102, 84, 108, 128));
    canvas_rect(art, 20, 84, 6, 44, rgb(90, 90, 96));
    canvas_rect(art, 102, 84, 6, 44, rgb(90, 90, 96));
    canvas_rect(art, 4, 20, 120, 3, INK);
    canvas_rect(art, 4, 81, 120, 3, INK);
    const Font font = font_open();
    if (font) {
        // The largest size that leaves a margin of a tenth of the board on each side.
        constexpr int MARGIN = 12;
        int size = 24;
        // The limit is 96 pixels, the 120-pixel board less both margins, and again the size does
        // not go below 8.
        while (size > 8 && font_text_width(font, text, size) > 120 - 2 * MARGIN) {
            --size;
        }
        Mask words(BILLBOARD_SIZE, BILLBOARD_SIZE);
        font_text_mask_centred(words, font, text, size, 64, 52 + size / 2);
        canvas_paint(art, words, ink);
    }
    return keyed(art, board);
}

Image tree(bool pine) {
    Image art(BILLBOARD_SIZE, BILLBOARD_SIZE, rgb(60, 110, 50));
    Mask shape(BILLBOARD_SIZE, BILLBOARD_SIZE);
    Mask trunk = mask_of(BILLBOARD_SIZE, BILLBOARD_SIZE, contour_rect(58, 90, 70, 128));
    if (pine) {
        // Four triangles, each 36 rows high and starting 20 below the last, so they overlap by 16.
        // The bases narrow slightly downwards, from 28..100 for the first to 34..94 for the
        // fourth.
        for (int k = 0; k < 4; ++k) {
            const double top = 4 + k * 20;
            mask_fill(shape,
                      Contour{{64, top}, {100.0 - k * 2.0, top + 36}, {28.0 + k * 2.0, top + 36}});
        }
    } else {
        mask_fill(shape, contour_circle(64, 44, 36));
        mask_fill(shape, contour_circle(44, 64, 24));
        mask_fill(shape, contour_circle(86, 62, 26));
    }
    for (int y = 0; y < BILLBOARD_SIZE; ++y) {
        for (int x = 0; x < BILLBOARD_SIZE; ++x) {
            const int n = noise_fbm(x, y, 8, BILLBOARD_SIZE, 3, pine ? 111u : 112u);
            art.at(x, y) = pine ? colour_mix(rgb(20, 60, 36), rgb(56, 120, 64), n * 255 / 65535)
                                : colour_mix(rgb(40, 90, 30), rgb(120, 180, 70), n * 255 / 65535);
        }
    }
    // Painted after the leaves, so on the pine the trunk shows in front of the lowest tier between
    // rows 90 and 100.
    canvas_paint(art, trunk, rgb(100, 66, 40));
    return keyed(art, mask_union(shape, trunk));
}

Image cactus() {
    // Shades from light at x = 40 to dark at x = 90 over the whole picture, so the left arm comes
    // out lit and the right arm in shadow.
    Image art = gradient_linear(BILLBOARD_SIZE, BILLBOARD_SIZE, {40, 0}, rgb(110, 170, 90), {90, 0},
                                rgb(40, 96, 50));
    Mask shape(BILLBOARD_SIZE, BILLBOARD_SIZE);
    mask_fill(shape, contour_rounded_rect(54, 6, 74, 128, 10));
    mask_fill(shape, contour_rounded_rect(26, 40, 42, 84, 8));
    mask_fill(shape, contour_rect(34, 72, 60, 84));
    mask_fill(shape, contour_rounded_rect(86, 26, 102, 70, 8));
    mask_fill(shape, contour_rect(70, 60, 94, 72));
    return keyed(art, shape);
}

Image rock() {
    Image art(BILLBOARD_SIZE, BILLBOARD_SIZE);
    for (int y = 0; y < BILLBOARD_SIZE; ++y) {
        for (int x = 0; x < BILLBOARD_SIZE; ++x) {
            const int n = noise_fbm(x, y, 16, BILLBOARD_SIZE, 3, 121);
            art.at(x, y) = colour_mix(rgb(120, 70, 44), rgb(210, 150, 100), n * 255 / 65535);
        }
    }
    // The outline ends on row 128 at both sides, giving the rock a flat foot on the picture's
    // lower edge.
    Mask shape = mask_of(BILLBOARD_SIZE, BILLBOARD_SIZE,
                         Contour{{10, 128}, {18, 70}, {44, 40}, {80, 34}, {108, 60}, {120, 128}});
    return keyed(art, shape);
}

void add_face_picture(PictureList& build, i16 id, const Image& image) {
    // The name is built from the texture id, and nothing checks for repeats, so each id may be
    // added only once.
    build.emplace_back("field_" + std::to_string(id), jpeg_encode(image, 90));
}

// Billboards stay BMP: a JPEG would blur the exact key colour.
void add_keyed_picture(PictureList& build, const std::string& member, const Image& image) {
    build.emplace_back(member, bmp_encode(image));
}

} // namespace

// Callers find a picture by its prefix and id: field_ for road-side faces and wall tops, bb_ for
// billboards, object_ for the gantry banners.
PictureList track_pictures_build() {
    PictureList build;
    add_face_picture(build, FACADE_OFFICE_TEXTURE,
                     facade(rgb(150, 160, 176), rgb(50, 70, 96), 4, 6, 20, 12, 31, Wall::Render));
    add_face_picture(build, FACADE_BRICK_TEXTURE,
                     facade(rgb(150, 74, 52), rgb(60, 70, 84), 3, 5, 18, 14, 41, Wall::Brick));
    add_face_picture(build, FACADE_SHOP_TEXTURE, shop_front());
    // The 64-pixel cells leave only 8 pixels between 56-pixel panes; the reveals and sills of the
    // other walls would run into the neighbouring windows here.
    add_face_picture(build, FACADE_GLASS_TEXTURE,
                     facade(rgb(40, 54, 70), rgb(70, 120, 150), 8, 8, 14, 14, 51, Wall::Curtain));
    add_face_picture(build, TUNNEL_SHELL_TEXTURE, concrete());
    add_face_picture(build, FIELD_WHEAT_TEXTURE,
                     striped_field(rgb(214, 182, 84), rgb(190, 156, 64), 8, 131));
    add_face_picture(build, FIELD_GREEN_TEXTURE,
                     striped_field(rgb(96, 150, 60), rgb(70, 124, 46), 8, 132));
    add_face_picture(build, HEDGE_TEXTURE, hedge());
    add_face_picture(build, SANDSTONE_TEXTURE, sandstone());
    add_face_picture(build, FARMHOUSE_TEXTURE, farmhouse());
    add_face_picture(build, FIELD_PLOUGHED_TEXTURE,
                     striped_field(rgb(120, 86, 56), rgb(96, 66, 42), 6, 133));
    add_face_picture(build, GANTRY_TRUSS_TEXTURE, truss());
    // The wall tops keep their exact key colour: BMP.
    const auto keyed_face = [&](i16 id, const Image& image) {
        // Shares the field_ prefix with the JPEG faces, so the name does not tell which format the
        // bytes are in.
        build.emplace_back("field_" + std::to_string(id), bmp_encode(image));
    };
    keyed_face(WALL_CATCH_FENCE_TEXTURE, catch_fence());
    keyed_face(WALL_WOOD_RAIL_TEXTURE, wood_rail());
    keyed_face(WALL_GUARD_RAIL_TEXTURE, guard_rail());
    keyed_face(WALL_HOARDING_BRISKO_TEXTURE,
               hoarding("BRISKO", rgb(40, 60, 110), rgb(22, 30, 60), AMBER));
    keyed_face(WALL_HOARDING_COLA_TEXTURE,
               hoarding("ZEB COLA", rgb(230, 50, 42), rgb(160, 26, 22), TEXT_WHITE));

    add_keyed_picture(build, "bb_" + std::to_string(ADVERT_BRISKO_PICTURE),
                      advert("BRISKO", rgb(58, 72, 98), rgb(26, 32, 46), AMBER));
    add_keyed_picture(build, "bb_" + std::to_string(ADVERT_COLA_PICTURE),
                      advert("ZEB COLA", rgb(240, 60, 50), rgb(170, 30, 26), TEXT_WHITE));
    add_keyed_picture(build, "bb_" + std::to_string(TREE_PICTURE), tree(false));
    add_keyed_picture(build, "bb_" + std::to_string(PINE_PICTURE), tree(true));
    add_keyed_picture(build, "bb_" + std::to_string(CACTUS_PICTURE), cactus());
    add_keyed_picture(build, "bb_" + std::to_string(ROCK_PICTURE), rock());

    // The banners fill their square and need no key, so JPEG will do and their INK squares stay
    // visible.
    build.emplace_back("object_" + std::to_string(GANTRY_FORWARD_TEXTURE),
                       jpeg_encode(banner("FINISH", 1), 90));
    build.emplace_back("object_" + std::to_string(GANTRY_REVERSE_TEXTURE),
                       jpeg_encode(banner("START", 2), 90));
    return build;
}

} // namespace brisko::tools
