/*
 * Turns outlines into 8-bit coverage masks and paints colours, pictures and gradients through
 * them; it also scales, blurs, crops and copies images. The contour functions return closed point
 * lists with y pointing down, mask_fill turns them into coverage, the mask functions combine the
 * results, and the paint functions use coverage times opacity as the blend amount. Masks and
 * images are matched by pixel index, not by position, so those used together must have the same
 * size. Painting can produce the key colour by chance, so the key functions belong after the last
 * paint step.
 */
#include "common/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brisko::tools {

namespace {

// A fully covered pixel collects SUB_ROWS * FIX = 4096 units in mask_fill.
constexpr int SUB_ROWS = 16;
constexpr int FIX = 256; // horizontal sub-pixel units

u8 clamp_u8(int v) {
    return static_cast<u8>(std::clamp(v, 0, 255));
}

// One place where an outline meets a sample row: x in 1/256 pixel, dir +1 for an edge going down
// and -1 for one going up.
struct Crossing {
    i32 x;
    int dir;
};

// The result is a multiple of 4, limits included, so a rounded corner gets exactly a quarter of
// it. Radius 10 gives 80; the limits are reached at radius 2 and radius 64.
int segments_for(double r) {
    return std::clamp(static_cast<int>(r * 2.0) * 4, 16, 512);
}

} // namespace

double tool_sin(double a) {
    // Reduce to [-pi, pi], then to [-pi/2, pi/2] by symmetry; Taylor series to x^17.
    const double twoPi = 2.0 * TOOL_PI;
    // Takes off the nearest number of whole turns. For a = 4, 4 / 6.283 rounds to 1 and leaves
    // -2.283; the folding below makes that -0.858, which has the same sine, -0.757.
    a = a - twoPi * std::nearbyint(a / twoPi);
    // The series loses accuracy as its argument grows. Folded to a quarter turn, the first term
    // left out is below 1e-13.
    if (a > TOOL_PI / 2.0) {
        a = TOOL_PI - a;
    } else if (a < -TOOL_PI / 2.0) {
        a = -TOOL_PI - a;
    }
    const double x2 = a * a;
    double term = a;
    double sum = a;
    for (int n = 1; n <= 8; ++n) {
        // Each term follows from the one before: n = 1 divides by 2 * 3 and n = 2 by 4 * 5, which
        // together make 5!, without computing powers or factorials.
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double tool_cos(double a) {
    return tool_sin(a + TOOL_PI / 2.0);
}

// The points run clockwise on screen, as in the rounded rectangle and the circle. The last point
// is not repeated, because mask_fill joins it to the first.
Contour contour_rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Contour contour_rounded_rect(double x0, double y0, double x1, double y1, double radius) {
    // Limits the radius to half the shorter side, so that corners cannot overlap: a box of 100 by
    // 20 with radius 30 gets 10. A box without area ends up as a plain rectangle.
    radius = std::min({radius, (x1 - x0) / 2.0, (y1 - y0) / 2.0});
    if (radius <= 0.0) {
        return contour_rect(x0, y0, x1, y1);
    }
    Contour c;
    const int n = segments_for(radius) / 4;
    // Clockwise from the top right. The order has to match the angles below, where corner 0 covers
    // the quarter turn from up to right.
    const Vec2 centres[4] = {{x1 - radius, y0 + radius},
                             {x1 - radius, y1 - radius},
                             {x0 + radius, y1 - radius},
                             {x0 + radius, y0 + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of each quarter are included; the straight sides arise from joining the last
        // point of one corner to the first of the next.
        for (int i = 0; i <= n; ++i) {
            const double a = (corner + static_cast<double>(i) / n) * (TOOL_PI / 2.0);
            c.push_back({centres[corner].x + tool_sin(a) * radius,
                         centres[corner].y - tool_cos(a) * radius});
        }
    }
    return c;
}

Contour contour_circle(double cx, double cy, double r) {
    Contour c;
    const int n = segments_for(r);
    // Stops before n, since a full turn would repeat the first point.
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * TOOL_PI * i / n;
        c.push_back({cx + tool_sin(a) * r, cy - tool_cos(a) * r});
    }
    return c;
}

// Angles are in radians, clockwise from straight up, and a1 should be greater than a0. The step
// count is the arc's share of a full circle, but at least 2.
Contour contour_arc(double cx, double cy, double rInner, double rOuter, double a0, double a1) {
    Contour c;
    const int n = std::max(2, static_cast<int>(segments_for(rOuter) * (a1 - a0) / (2.0 * TOOL_PI)));
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        c.push_back({cx + tool_sin(a) * rOuter, cy - tool_cos(a) * rOuter});
    }
    // Without an inner radius the shape is a pie slice, closed through the centre.
    if (rInner <= 0.0) {
        c.push_back({cx, cy});
        return c;
    }
    // The inner edge is walked backwards, so the outline goes out along one edge and back along
    // the other without crossing itself.
    for (int i = n; i >= 0; --i) {
        const double a = a0 + (a1 - a0) * i / n;
        c.push_back({cx + tool_sin(a) * rInner, cy - tool_cos(a) * rInner});
    }
    return c;
}

// Both forms run anticlockwise on screen, against the clockwise run of contour_rect and
// contour_circle, which matters when contours share a path.
Contour contour_line(Vec2 p0, Vec2 p1, double width, bool roundCaps) {
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double h = width / 2.0;
    // A line without length has no direction to divide by; it becomes a dot as wide as the line,
    // whatever the caps.
    if (len <= 0.0) {
        return contour_circle(p0.x, p0.y, h);
    }
    // The direction scaled to half the width. Turned by 90 degrees, as (-uy, ux), it reaches from
    // the middle of the line to its edge.
    const double ux = dx / len * h;
    const double uy = dy / len * h;
    if (!roundCaps) {
        return {{p0.x - uy, p0.y + ux},
                {p1.x - uy, p1.y + ux},
                {p1.x + uy, p1.y - ux},
                {p0.x + uy, p0.y - ux}};
    }
    Contour c;
    const int n = std::max(4, segments_for(h) / 2);
    // Half circle around p1 from the left side (-uy, ux) to the right side (uy, -ux), then p0.
    for (int end = 0; end < 2; ++end) {
        const Vec2 p = end == 0 ? p1 : p0;
        const double sx = end == 0 ? -uy : uy;
        const double sy = end == 0 ? ux : -ux;
        for (int i = 0; i <= n; ++i) {
            const double a = TOOL_PI * i / n;
            const double cs = tool_cos(a);
            const double sn = tool_sin(a);
            // Rotate the side vector by -a (turning through the forward direction).
            c.push_back({p.x + sx * cs + sy * sn, p.y - sx * sn + sy * cs});
        }
    }
    return c;
}

// Turns the direction round, which makes holes: inside an outer contour of the opposite direction
// the windings +1 and -1 add up to 0, and mask_fill leaves that area empty.
Contour contour_reversed(Contour c) {
    std::reverse(c.begin(), c.end());
    return c;
}

// Turns the points by a around centre and then moves them by dx, dy. With y pointing down a
// positive angle turns clockwise: (1, 0) goes to (0, 1) after a quarter turn.
Contour contour_transform(const Contour& c, Vec2 centre, double a, double dx, double dy) {
    const double cs = tool_cos(a);
    const double sn = tool_sin(a);
    Contour out;
    out.reserve(c.size());
    for (const Vec2& p : c) {
        const double x = p.x - centre.x;
        const double y = p.y - centre.y;
        out.push_back({centre.x + x * cs - y * sn + dx, centre.y + x * sn + y * cs + dy});
    }
    return out;
}

// Samples each pixel row at 16 heights, measures the covered width there to 1/256 pixel and sums
// it up. An area counts as inside where the winding is not 0. Coverage already in the mask is
// never lowered, so several fills add up to a union.
void mask_fill(Mask& mask, const Path& path) {
    if (mask.width <= 0 || mask.height <= 0) {
        return;
    }
    double minY = 1e30;
    double maxY = -1e30;
    for (const Contour& c : path) {
        for (const Vec2& p : c) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    // Still true only if the path holds no point at all.
    if (minY > maxY) {
        return;
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(mask.height - 1, static_cast<int>(std::floor(maxY)));
    // One spare cell is needed: a span that ends at the right edge has pb == mask.width and adds 0
    // there.
    std::vector<i32> acc(static_cast<std::size_t>(mask.width) + 2);
    std::vector<Crossing> xs;
    const i32 maxX = mask.width * FIX;
    for (int y = y0; y <= y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int s = 0; s < SUB_ROWS; ++s) {
            const double sy = y + (s + 0.5) / SUB_ROWS;
            xs.clear();
            for (const Contour& c : path) {
                const std::size_t n = c.size();
                for (std::size_t i = 0; i < n; ++i) {
                    const Vec2 a = c[i];
                    const Vec2 b = c[(i + 1) % n];
                    // One end of the edge counts and the other does not, so a corner exactly on
                    // the sample height is not counted twice. Level edges never pass, which keeps
                    // b.y - a.y from being 0.
                    if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
                        const double x = a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y);
                        // Points far outside are pulled to just beyond the edge before the cast,
                        // where they would not fit an i32. They are not dropped, because the
                        // winding inside the mask depends on them.
                        const double fx = std::clamp(x * FIX, -1.0, maxX + 1.0);
                        xs.push_back({static_cast<i32>(std::floor(fx)), b.y > a.y ? 1 : -1});
                    }
                }
            }
            std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) {
                // Crossings at the same x are ordered by direction, so the result does not depend
                // on how the sort treats equals.
                return l.x < r.x || (l.x == r.x && l.dir < r.dir);
            });
            int winding = 0;
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                winding += xs[i].dir;
                // The outline is closed to the left of this crossing and not reopened, so the gap
                // up to the next one is outside.
                if (winding == 0) {
                    continue;
                }
                const i32 xa = std::clamp(xs[i].x, 0, maxX);
                const i32 xb = std::clamp(xs[i + 1].x, 0, maxX);
                if (xb <= xa) {
                    continue;
                }
                const int pa = xa / FIX;
                const int pb = xb / FIX;
                if (pa == pb) {
                    acc[static_cast<std::size_t>(pa)] += xb - xa;
                    continue;
                }
                // A span over several pixels is split into first, whole and last ones. From 300 to
                // 900, pixel 1 gets 512 - 300 = 212, pixel 2 gets 256 and pixel 3 gets 900 - 768 =
                // 132, together 600.
                acc[static_cast<std::size_t>(pa)] += (pa + 1) * FIX - xa;
                for (int p = pa + 1; p < pb; ++p) {
                    acc[static_cast<std::size_t>(p)] += FIX;
                }
                acc[static_cast<std::size_t>(pb)] += xb - pb * FIX;
            }
        }
        for (int x = 0; x < mask.width; ++x) {
            // Scales 0..4096 to 0..255 with rounding: 4096 gives 255 and half coverage, 2048,
            // gives 128.
            const int v =
                (acc[static_cast<std::size_t>(x)] * 255 + (SUB_ROWS * FIX) / 2) / (SUB_ROWS * FIX);
            u8& m = mask.at(x, y);
            m = std::max(m, clamp_u8(v));
        }
    }
}

void mask_fill(Mask& mask, const Contour& contour) {
    mask_fill(mask, Path{contour});
}

Mask mask_of(int w, int h, const Path& path) {
    Mask m(w, h);
    mask_fill(m, path);
    return m;
}

Mask mask_of(int w, int h, const Contour& contour) {
    return mask_of(w, h, Path{contour});
}

Mask mask_dilate(const Mask& mask, int radius) {
    Mask out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            int best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int d2 = dx * dx + dy * dy;
                    // The extra + radius rounds the disc off: radius 1 takes in the diagonals and
                    // is a full 3 by 3 square, while radius 2 keeps (2, 1), with 5 <= 6, but not
                    // (2, 2), with 8.
                    if (d2 > radius * radius + radius) {
                        continue;
                    }
                    const int sx = x + dx;
                    const int sy = y + dy;
                    // Places outside the mask count as empty.
                    if (sx < 0 || sy < 0 || sx >= mask.width || sy >= mask.height) {
                        continue;
                    }
                    best = std::max(best, static_cast<int>(mask.at(sx, sy)));
                }
            }
            out.at(x, y) = static_cast<u8>(best);
        }
    }
    return out;
}

Mask mask_blur(const Mask& mask, int radius) {
    Image tmp(mask.width, mask.height);
    for (std::size_t i = 0; i < mask.cover.size(); ++i) {
        // The coverage travels in the blue channel, so canvas_blur can do the work; blue_of takes
        // it out again below.
        tmp.pixels[i] = mask.cover[i];
    }
    canvas_blur(tmp, radius);
    Mask out(mask.width, mask.height);
    for (std::size_t i = 0; i < mask.cover.size(); ++i) {
        out.cover[i] = blue_of(tmp.pixels[i]);
    }
    return out;
}

Mask mask_multiply(const Mask& a, const Mask& b) {
    Mask out(a.width, a.height);
    for (std::size_t i = 0; i < a.cover.size(); ++i) {
        // Dividing by 255 keeps full coverage neutral: 255 times v gives v back, and 0 clears the
        // pixel.
        out.cover[i] = static_cast<u8>((a.cover[i] * b.cover[i] + 127) / 255);
    }
    return out;
}

Mask mask_subtract(const Mask& a, const Mask& b) {
    Mask out(a.width, a.height);
    for (std::size_t i = 0; i < a.cover.size(); ++i) {
        // Stops at 0, as in 100 - 200, instead of wrapping round to a high coverage.
        out.cover[i] = clamp_u8(a.cover[i] - b.cover[i]);
    }
    return out;
}

Mask mask_union(const Mask& a, const Mask& b) {
    Mask out(a.width, a.height);
    for (std::size_t i = 0; i < a.cover.size(); ++i) {
        out.cover[i] = std::max(a.cover[i], b.cover[i]);
    }
    return out;
}

Mask mask_invert(const Mask& a) {
    Mask out(a.width, a.height);
    for (std::size_t i = 0; i < a.cover.size(); ++i) {
        out.cover[i] = static_cast<u8>(255 - a.cover[i]);
    }
    return out;
}

// Positive values move right and down. What leaves the mask is lost and does not come back in on
// the other side.
Mask mask_shift(const Mask& mask, int dx, int dy) {
    Mask out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const int sx = x - dx;
            const int sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < mask.width && sy < mask.height) {
                out.at(x, y) = mask.at(sx, sy);
            }
        }
    }
    return out;
}

// t = 0 gives exactly a and t = 255 exactly b; the + 127 rounds to the nearest value in between.
u32 colour_mix(u32 a, u32 b, int t) {
    t = std::clamp(t, 0, 255);
    const auto mix = [t](int ca, int cb) {
        return static_cast<u8>((ca * (255 - t) + cb * t + 127) / 255);
    };
    return rgb(mix(red_of(a), red_of(b)), mix(green_of(a), green_of(b)),
               mix(blue_of(a), blue_of(b)));
}

// 256 leaves the colour as it is. 384 is one and a half times: 200 becomes 300 and is held at 255.
u32 colour_scale(u32 c, int factor256) {
    const auto sc = [factor256](int v) { return clamp_u8((v * factor256 + 128) >> 8); };
    return rgb(sc(red_of(c)), sc(green_of(c)), sc(blue_of(c)));
}

u32 colour_add(u32 a, u32 b) {
    return rgb(clamp_u8(red_of(a) + red_of(b)), clamp_u8(green_of(a) + green_of(b)),
               clamp_u8(blue_of(a) + blue_of(b)));
}

void canvas_fill(Image& image, u32 colour) {
    std::fill(image.pixels.begin(), image.pixels.end(), colour);
}

void canvas_rect(Image& image, int x, int y, int w, int h, u32 colour) {
    for (int yy = std::max(0, y); yy < std::min(image.height, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(image.width, x + w); ++xx) {
            image.at(xx, yy) = colour;
        }
    }
}

// Opacity 255 paints with the full coverage of the mask. The loop ends at the shorter of the two,
// but a different width would still shift the rows against each other.
void canvas_paint(Image& image, const Mask& mask, u32 colour, int opacity) {
    for (std::size_t i = 0; i < image.pixels.size() && i < mask.cover.size(); ++i) {
        const int t = (mask.cover[i] * opacity + 127) / 255;
        if (t > 0) {
            image.pixels[i] = colour_mix(image.pixels[i], colour, t);
        }
    }
}

// The source is read at the same index as the target, so it needs at least as many pixels as are
// painted.
void canvas_paint_image(Image& image, const Mask& mask, const Image& source, int opacity) {
    for (std::size_t i = 0; i < image.pixels.size() && i < mask.cover.size(); ++i) {
        const int t = (mask.cover[i] * opacity + 127) / 255;
        if (t > 0) {
            image.pixels[i] = colour_mix(image.pixels[i], source.pixels[i], t);
        }
    }
}

void canvas_paint_add(Image& image, const Mask& mask, u32 colour) {
    for (std::size_t i = 0; i < image.pixels.size() && i < mask.cover.size(); ++i) {
        if (mask.cover[i] > 0) {
            // Coverage first dims the colour towards black, then the sum is held at 255 per
            // channel, so painting can only lighten.
            image.pixels[i] = colour_add(image.pixels[i], colour_mix(0, colour, mask.cover[i]));
        }
    }
}

Image gradient_linear(int w, int h, Vec2 p0, u32 c0, Vec2 p1, u32 c1) {
    Image out(w, h);
    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    // The lower limit avoids dividing by zero when p0 and p1 coincide; t is then 0 and the whole
    // image gets c0.
    const double len2 = std::max(1e-9, dx * dx + dy * dy);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Projects the centre of the pixel onto the line from p0 to p1: 0 at p0, 1 at p1, and
            // the end colours beyond them.
            const double t = ((x + 0.5 - p0.x) * dx + (y + 0.5 - p0.y) * dy) / len2;
            out.at(x, y) =
                colour_mix(c0, c1, static_cast<int>(std::clamp(t, 0.0, 1.0) * 255.0 + 0.5));
        }
    }
    return out;
}

// c0 is the colour at the centre and c1 the one from distance r outwards; r must be greater than
// 0.
Image gradient_radial(int w, int h, Vec2 centre, double r, u32 c0, u32 c1) {
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - centre.x;
            const double dy = y + 0.5 - centre.y;
            const double t = std::sqrt(dx * dx + dy * dy) / r;
            out.at(x, y) =
                colour_mix(c0, c1, static_cast<int>(std::clamp(t, 0.0, 1.0) * 255.0 + 0.5));
        }
    }
    return out;
}

// The stops must be sorted by pos. Rows above the first take its colour, and rows below the last
// keep the last colour.
Image gradient_vertical(int w, int h, const std::vector<ColourStop>& stops) {
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        u32 c = stops.empty() ? 0 : stops.front().colour;
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            if (y >= stops[i].pos && y <= stops[i + 1].pos) {
                // Two stops on the same row give a hard edge; the limit of 1 keeps their span from
                // dividing by zero. Between stops at 0 and 10, row 5 gets 5 * 255 / 10 = 127.
                const int span = std::max(1, stops[i + 1].pos - stops[i].pos);
                c = colour_mix(stops[i].colour, stops[i + 1].colour,
                               (y - stops[i].pos) * 255 / span);
                break;
            }
            // Carries the colour of the stop already passed, which remains if no later pair
            // contains the row.
            if (y > stops[i + 1].pos) {
                c = stops[i + 1].colour;
            }
        }
        for (int x = 0; x < w; ++x) {
            out.at(x, y) = c;
        }
    }
    return out;
}

// Parts of src that fall outside dst are skipped, so x and y may be negative.
void canvas_blit(Image& dst, const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        for (int sx = 0; sx < src.width; ++sx) {
            if (dst.contains(x + sx, y + sy)) {
                dst.at(x + sx, y + sy) = src.at(sx, sy);
            }
        }
    }
}

void canvas_blit_keyed(Image& dst, const Image& src, int x, int y, u32 key) {
    for (int sy = 0; sy < src.height; ++sy) {
        for (int sx = 0; sx < src.width; ++sx) {
            // Only pixels exactly equal to the key are left out; one that differs by a single step
            // is copied.
            if (src.at(sx, sy) != key && dst.contains(x + sx, y + sy)) {
                dst.at(x + sx, y + sy) = src.at(sx, sy);
            }
        }
    }
}

// The result is w by h even where the area reaches beyond the source; those pixels keep the value
// a new Image has.
Image image_crop(const Image& image, int x, int y, int w, int h) {
    Image out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            if (image.contains(x + xx, y + yy)) {
                out.at(xx, yy) = image.at(x + xx, y + yy);
            }
        }
    }
    return out;
}

namespace {

// One axis: box filter when shrinking, linear interpolation when growing. Works on 16.16
// fixed-point positions so that the result is exact integer arithmetic.
Image scale_axis(const Image& src, int newLen, bool horizontal, bool wrap) {
    const int oldLen = horizontal ? src.width : src.height;
    const int other = horizontal ? src.height : src.width;
    Image out = horizontal ? Image(newLen, other) : Image(other, newLen);
    const auto get = [&](int along, int across) {
        if (wrap) {
            // The remainder of a negative number is negative in C++, so the length is added: for
            // length 4, -1 becomes 3.
            along = ((along % oldLen) + oldLen) % oldLen;
        } else {
            along = std::clamp(along, 0, oldLen - 1);
        }
        return horizontal ? src.at(along, across) : src.at(across, along);
    };
    for (int i = 0; i < newLen; ++i) {
        for (int j = 0; j < other; ++j) {
            i64 r = 0;
            i64 g = 0;
            i64 b = 0;
            i64 total = 0;
            if (newLen <= oldLen) {
                // Source span [i*old/new, (i+1)*old/new) in units of 1/newLen source pixels.
                const i64 s0 = static_cast<i64>(i) * oldLen;
                const i64 s1 = static_cast<i64>(i + 1) * oldLen;
                // Weights each source pixel by its overlap with the span. Shrinking 3 to 2, output
                // 0 covers 0..3: pixel 0 counts 2 and pixel 1 counts 1, out of a total of 3.
                for (i64 p = s0 / newLen; p * newLen < s1; ++p) {
                    const i64 lo = std::max(s0, p * newLen);
                    const i64 hi = std::min(s1, (p + 1) * newLen);
                    const u32 c = get(static_cast<int>(p), j);
                    r += red_of(c) * (hi - lo);
                    g += green_of(c) * (hi - lo);
                    b += blue_of(c) * (hi - lo);
                    total += hi - lo;
                }
            } else {
                // Centre of output pixel in source units * 2 * newLen.
                const i64 pos = (2 * static_cast<i64>(i) + 1) * oldLen - newLen;
                const i64 den = 2 * static_cast<i64>(newLen);
                // Division cuts towards zero, so positions before the first centre need their own
                // rounding down. Growing 2 to 4, output 1 has pos 2 and den 8: p0 is 0 and frac 2,
                // which mixes three quarters of pixel 0 with one quarter of pixel 1.
                i64 p0 = pos >= 0 ? pos / den : -((-pos + den - 1) / den);
                const i64 frac = pos - p0 * den;
                const u32 c0 = get(static_cast<int>(p0), j);
                const u32 c1 = get(static_cast<int>(p0 + 1), j);
                r = red_of(c0) * (den - frac) + red_of(c1) * frac;
                g = green_of(c0) * (den - frac) + green_of(c1) * frac;
                b = blue_of(c0) * (den - frac) + blue_of(c1) * frac;
                total = den;
            }
            const u32 c = rgb(static_cast<u8>((r + total / 2) / total),
                              static_cast<u8>((g + total / 2) / total),
                              static_cast<u8>((b + total / 2) / total));
            if (horizontal) {
                out.at(i, j) = c;
            } else {
                out.at(j, i) = c;
            }
        }
    }
    return out;
}

// Averages 2 * radius + 1 pixels along one axis with a running sum, so the cost per pixel does not
// grow with the radius.
void blur_axis(Image& image, int radius, bool horizontal, bool wrap) {
    const int len = horizontal ? image.width : image.height;
    const int other = horizontal ? image.height : image.width;
    std::vector<u32> line(static_cast<std::size_t>(len));
    const int n = 2 * radius + 1;
    for (int j = 0; j < other; ++j) {
        for (int i = 0; i < len; ++i) {
            // Works from a copy of the line, because the image is overwritten while later windows
            // still need the old pixels.
            line[static_cast<std::size_t>(i)] = horizontal ? image.at(i, j) : image.at(j, i);
        }
        const auto get = [&](int i) {
            if (wrap) {
                i = ((i % len) + len) % len;
            } else {
                i = std::clamp(i, 0, len - 1);
            }
            return line[static_cast<std::size_t>(i)];
        };
        int r = 0;
        int g = 0;
        int b = 0;
        for (int k = -radius; k <= radius; ++k) {
            const u32 c = get(k);
            r += red_of(c);
            g += green_of(c);
            b += blue_of(c);
        }
        for (int i = 0; i < len; ++i) {
            const u32 c = rgb(static_cast<u8>((r + n / 2) / n), static_cast<u8>((g + n / 2) / n),
                              static_cast<u8>((b + n / 2) / n));
            if (horizontal) {
                image.at(i, j) = c;
            } else {
                image.at(j, i) = c;
            }
            // Moves the window on by one after the pixel is written: the leftmost value leaves and
            // the next on the right enters.
            const u32 out = get(i - radius);
            const u32 in = get(i + radius + 1);
            r += red_of(in) - red_of(out);
            g += green_of(in) - green_of(out);
            b += blue_of(in) - blue_of(out);
        }
    }
}

} // namespace

Image image_scale(const Image& image, int w, int h, bool wrap) {
    if (image.width == w && image.height == h) {
        return image;
    }
    // Width first, then height; each axis may shrink or grow independently of the other.
    return scale_axis(scale_axis(image, w, true, wrap), h, false, wrap);
}

void canvas_blur(Image& image, int radius, bool wrap) {
    if (radius <= 0) {
        return;
    }
    // Three box passes in a row come close to a Gaussian blur. Radius 8 runs as three boxes of
    // radius 4, which together reach 12 pixels; radius 1 to 3 all use 1.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        blur_axis(image, r, true, wrap);
        blur_axis(image, r, false, wrap);
    }
}

// Makes everything below the threshold transparent by giving it the key colour.
void canvas_apply_key(Image& image, const Mask& visible, u32 key, int threshold) {
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (visible.cover[i] < threshold) {
            image.pixels[i] = key;
        } else if (image.pixels[i] == key) {
            // A visible pixel that happens to have the key colour would turn transparent, so one
            // channel is moved by a single step.
            image.pixels[i] ^= 0x000100u;
        }
    }
}

// The same shift for an image without transparent parts: afterwards no pixel equals the key.
void canvas_avoid_key(Image& image, u32 key) {
    for (u32& p : image.pixels) {
        if (p == key) {
            p ^= 0x000100u;
        }
    }
}

} // namespace brisko::tools
