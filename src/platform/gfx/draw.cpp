/*
 * Draws boxes, lines, circles and text pixel by pixel onto the screen or a sprite. The setters
 * store target, colour and modes in one shared state, which stays in force until changed or reset.
 * Each drawing call asks target_surface for the pixels, gives up if there are none, and clips to
 * the surface, so coordinates may lie partly or wholly outside it.
 */
#include "platform/backend.h"
#include "platform/gfx.h"
#include "platform/gfx/gfx_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brisko {

namespace {

constexpr i16 TARGET_SCREEN = -1;
constexpr int CIRCLE_MAX_RADIUS = 1 << 16; // pixels; larger circles are not drawn

// draw_end puts back only the target; colour and modes carry over into the next pair.
struct DrawState {
    i16 target = TARGET_SCREEN;
    u32 colour = 0x00FFFFFFu;
    u32 background = 0; // behind text when the background is not transparent
    bool transparentText = false;
    bool outline = false;
};

DrawState g_draw;

// Outside a draw_begin / draw_end pair drawing goes to the screen.
gfx::Surface target_surface() {
    if (g_draw.target != TARGET_SCREEN) {
        // Looked up anew for each call, so a sprite freed between draw_begin and draw_end gives an
        // empty surface instead of a stale pointer.
        gfx::Sprite* sprite = gfx::sprite_get(g_draw.target);
        if (sprite == nullptr) {
            return {};
        }
        return {sprite->pixels.data(), sprite->width, sprite->height};
    }
    // Quads still pending have to reach the screen first, or they would land on top of what is
    // drawn now.
    gfx::quad_flush();
    return gfx::screen_surface();
}

// Does no range check; x and y must already be clipped. Widening before the multiplication keeps
// large surfaces from overflowing int.
std::size_t index_of(const gfx::Surface& s, i64 x, i64 y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
           static_cast<std::size_t>(x);
}

void plot(const gfx::Surface& s, i64 x, i64 y, u32 colour) {
    if (x >= 0 && y >= 0 && x < s.width && y < s.height) {
        s.pixels[index_of(s, x, y)] = colour;
    }
}

// Callers pass int values widened to i64, so x + width cannot overflow. An x of -5 with width 10
// fills columns 0 to 4.
void fill_rect(const gfx::Surface& s, i64 x, i64 y, i64 width, i64 height, u32 colour) {
    const i64 x0 = std::max<i64>(x, 0);
    const i64 y0 = std::max<i64>(y, 0);
    const i64 x1 = std::min<i64>(x + width, s.width);
    const i64 y1 = std::min<i64>(y + height, s.height);
    // A rectangle wholly off to one side would give std::fill a reversed range; one wholly above
    // or below simply runs no rows.
    if (x0 >= x1) {
        return;
    }
    for (i64 row = y0; row < y1; ++row) {
        u32* p = s.pixels + index_of(s, 0, row);
        std::fill(p + x0, p + x1, colour);
    }
}

// Lines far longer than the target are first cut down to the part near it, so a stray
// coordinate cannot make us step through billions of pixels.
bool line_cut(const gfx::Surface& s, i64& x1, i64& y1, i64& x2, i64& y2) {
    // The bounds lie two pixels outside the surface, so the rounded cut points themselves are not
    // visible.
    const f64 lo[2] = {-2.0, -2.0};
    const f64 hi[2] = {static_cast<f64>(s.width) + 1.0, static_cast<f64>(s.height) + 1.0};
    const f64 p0[2] = {static_cast<f64>(x1), static_cast<f64>(y1)};
    const f64 d[2] = {static_cast<f64>(x2 - x1), static_cast<f64>(y2 - y1)};
    // t0 to t1 is the part of the line, as fractions of its length, inside the bounds on both
    // axes. For x from -1000 to 9000 on a width of 640 it runs from 0.0998 to 0.1641, which cuts
    // the ends to -2 and 641.
    f64 t0 = 0.0;
    f64 t1 = 1.0;
    for (int axis = 0; axis < 2; ++axis) {
        // A line parallel to the other axis has no crossing to divide for: it is either within the
        // bounds or missed entirely.
        if (d[axis] == 0.0) {
            if (p0[axis] < lo[axis] || p0[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        f64 a = (lo[axis] - p0[axis]) / d[axis];
        f64 b = (hi[axis] - p0[axis]) / d[axis];
        if (a > b) {
            std::swap(a, b);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1) {
        return false;
    }
    const i64 nx1 = std::llround(p0[0] + d[0] * t0);
    const i64 ny1 = std::llround(p0[1] + d[1] * t0);
    const i64 nx2 = std::llround(p0[0] + d[0] * t1);
    const i64 ny2 = std::llround(p0[1] + d[1] * t1);
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    return true;
}

void line(const gfx::Surface& s, i64 x1, i64 y1, i64 x2, i64 y2, u32 colour) {
    // For 640 x 480 the limit is 4496 steps. Shorter lines are not cut, so rounding cannot shift
    // their pixels.
    const i64 limit = 4 * (static_cast<i64>(s.width) + s.height) + 16;
    if (std::max(std::abs(x2 - x1), std::abs(y2 - y1)) > limit && !line_cut(s, x1, y1, x2, y2)) {
        return;
    }
    const i64 dx = std::abs(x2 - x1);
    const i64 dy = -std::abs(y2 - y1);
    const i64 sx = x1 < x2 ? 1 : -1;
    const i64 sy = y1 < y2 ? 1 : -1;
    // Bresenham's line with dy kept negative. Both tests use the same e2, so one pass can step in
    // x and y together, which handles all slopes and directions.
    i64 err = dx + dy;
    for (;;) {
        plot(s, x1, y1, colour);
        // Tested after plotting, so both ends are drawn and a line of zero length is one pixel.
        if (x1 == x2 && y1 == y2) {
            break;
        }
        const i64 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void hline(const gfx::Surface& s, i64 x1, i64 x2, i64 y, u32 colour) {
    fill_rect(s, x1, y, x2 - x1 + 1, 1, colour);
}

u32 blend_channel(u32 src, u32 dst, u32 alpha) {
    // Adding 127 rounds to nearest. Alpha 0 returns dst and 255 returns src exactly; src 255 over
    // dst 0 at alpha 128 gives 128.
    return (src * alpha + dst * (255u - alpha) + 127u) / 255u;
}

} // namespace

namespace gfx {

void draw_reset() {
    g_draw = {};
}

} // namespace gfx

// On failure the previous target stays in force.
bool draw_begin(i16 sprite) {
    if (sprite == TARGET_SCREEN) {
        if (!screen_is_open()) {
            return false;
        }
    } else if (gfx::sprite_get(sprite) == nullptr) {
        return false;
    }
    g_draw.target = sprite;
    return true;
}

void draw_end() {
    g_draw.target = TARGET_SCREEN;
}

void draw_colour(u8 r, u8 g, u8 b) {
    g_draw.colour = gfx::xrgb(r, g, b);
}

void draw_mode(bool transparentTextBackground, bool outline) {
    g_draw.transparentText = transparentTextBackground;
    g_draw.outline = outline;
}

void draw_text(int x, int y, const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    const gfx::Surface s = target_surface();
    backend::TextBitmap bitmap;
    // The loops below index coverage without checks, so a bitmap with fewer bytes than width x
    // height is refused.
    if (s.pixels == nullptr || !backend::text_render(text, bitmap) || bitmap.width <= 0 ||
        bitmap.height <= 0 ||
        bitmap.coverage.size() <
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
        return;
    }
    if (!g_draw.transparentText) {
        // The box goes in first, so that the soft edges of the letters blend with it and not with
        // the old picture.
        fill_rect(s, x, y, bitmap.width, bitmap.height, g_draw.background);
    }
    const u32 c = g_draw.colour;
    const i64 x0 = std::max<i64>(x, 0);
    const i64 x1 = std::min<i64>(static_cast<i64>(x) + bitmap.width, s.width);
    const i64 y0 = std::max<i64>(y, 0);
    const i64 y1 = std::min<i64>(static_cast<i64>(y) + bitmap.height, s.height);
    for (i64 py = y0; py < y1; ++py) {
        // The row is counted from the text's own top, so text cut off above the surface starts
        // partway into the bitmap.
        const u8* cov = bitmap.coverage.data() +
                        static_cast<std::size_t>(py - y) * static_cast<std::size_t>(bitmap.width);
        u32* row = s.pixels + index_of(s, 0, py);
        for (i64 px = x0; px < x1; ++px) {
            const u32 a = cov[px - x];
            if (a == 0) {
                continue;
            }
            const u32 d = row[px];
            row[px] = (blend_channel((c >> 16) & 255u, (d >> 16) & 255u, a) << 16) |
                      (blend_channel((c >> 8) & 255u, (d >> 8) & 255u, a) << 8) |
                      blend_channel(c & 255u, d & 255u, a);
        }
    }
}

int text_width(const char* text) {
    return text != nullptr ? backend::text_width(text) : 0;
}

void text_set_size(int pixels) {
    backend::text_set_size(pixels);
}

int text_height() {
    return backend::text_line_height();
}

void draw_box(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const gfx::Surface s = target_surface();
    if (s.pixels == nullptr) {
        return;
    }
    const u32 c = g_draw.colour;
    if (!g_draw.outline) {
        fill_rect(s, x, y, width, height, c);
        return;
    }
    // The outline lies inside the rectangle and covers the same outer size as the filled box.
    const i64 right = static_cast<i64>(x) + width - 1;
    const i64 bottom = static_cast<i64>(y) + height - 1;
    fill_rect(s, x, y, width, 1, c);
    fill_rect(s, x, bottom, width, 1, c);
    fill_rect(s, x, y, 1, height, c);
    fill_rect(s, right, y, 1, height, c);
}

void draw_line(int x1, int y1, int x2, int y2) {
    const gfx::Surface s = target_surface();
    if (s.pixels != nullptr) {
        line(s, x1, y1, x2, y2, g_draw.colour);
    }
}

// Outline in outline mode, filled otherwise, as draw_box does.
void draw_circle(int centreX, int centreY, int radius) {
    const gfx::Surface s = target_surface();
    if (s.pixels == nullptr || radius < 0 || radius > CIRCLE_MAX_RADIUS) {
        return;
    }
    const i64 cx = centreX;
    const i64 cy = centreY;
    if (cx + radius < 0 || cy + radius < 0 || cx - radius >= s.width || cy - radius >= s.height) {
        return;
    }
    const u32 c = g_draw.colour;
    // Walks one eighth of the circle from (radius, 0) and mirrors each point; err decides when x
    // shrinks. Radius 2 visits (2, 0) and (2, 1), then stops at x 1, y 2. Radius 0 gives a single
    // pixel.
    i64 x = radius;
    i64 y = 0;
    i64 err = 1 - x;
    while (x >= y) {
        if (g_draw.outline) {
            plot(s, cx + x, cy + y, c);
            plot(s, cx - x, cy + y, c);
            plot(s, cx + x, cy - y, c);
            plot(s, cx - x, cy - y, c);
            plot(s, cx + y, cy + x, c);
            plot(s, cx - y, cy + x, c);
            plot(s, cx + y, cy - x, c);
            plot(s, cx - y, cy - x, c);
        } else {
            // Some rows are filled more than once, which does no harm as the colour is opaque.
            hline(s, cx - x, cx + x, cy + y, c);
            hline(s, cx - x, cx + x, cy - y, c);
            hline(s, cx - y, cx + y, cy + x, c);
            hline(s, cx - y, cx + y, cy - x, c);
        }
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

} // namespace brisko
