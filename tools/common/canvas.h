#pragma once

// Drawing toolkit of the content tools. Shapes are rasterised into coverage masks (0..255,
// exact horizontal coverage, 16 sub-rows per pixel), then painted onto an Image with a colour,
// a gradient or another picture. Everything is deterministic: shape geometry uses plain IEEE
// double arithmetic (+ - * / sqrt, no libm transcendental calls), pixels use integer maths.
//
// Angles follow the dials of the head-up display: measured from "up", clockwise on screen
// (x = sin a, y = -cos a with y pointing down). Use tool_sin / tool_cos, not std::sin.

#include "common/image.h"

#include <string>
#include <vector>

namespace brisko::tools {

constexpr double TOOL_PI = 3.14159265358979323846;

// Polynomial sine/cosine: the same bits on every machine and C library.
double tool_sin(double a);
double tool_cos(double a);

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// A closed outline; a Path is filled with the non-zero winding rule, so a contour running the
// other way round cuts a hole.
using Contour = std::vector<Vec2>;
using Path = std::vector<Contour>;

Contour contour_rect(double x0, double y0, double x1, double y1);
Contour contour_rounded_rect(double x0, double y0, double x1, double y1, double radius);
Contour contour_circle(double cx, double cy, double r);
// Annular sector between radii rInner..rOuter and angles a0..a1 (a0 < a1, dial convention).
Contour contour_arc(double cx, double cy, double rInner, double rOuter, double a0, double a1);
// A stroke of the given width from p0 to p1 (round caps when roundCaps).
Contour contour_line(Vec2 p0, Vec2 p1, double width, bool roundCaps);
Contour contour_reversed(Contour c);
// Rotated by angle a (dial convention) about the centre, then moved by (dx, dy).
Contour contour_transform(const Contour& c, Vec2 centre, double a, double dx, double dy);

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<u8> cover;

    Mask() = default;
    Mask(int w, int h)
        : width(w), height(h), cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {
    }
    u8& at(int x, int y) {
        return cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    }
    u8 at(int x, int y) const {
        return cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    }
};

// Adds the filled path to the mask (coverage combined with max).
void mask_fill(Mask& mask, const Path& path);
void mask_fill(Mask& mask, const Contour& contour);
Mask mask_of(int w, int h, const Path& path);
Mask mask_of(int w, int h, const Contour& contour);
// Grows (radius > 0) the covered area by a disc of that many pixels.
Mask mask_dilate(const Mask& mask, int radius);
Mask mask_blur(const Mask& mask, int radius);
// a * b / 255, a - b (clamped), max(a, b), 255 - a.
Mask mask_multiply(const Mask& a, const Mask& b);
Mask mask_subtract(const Mask& a, const Mask& b);
Mask mask_union(const Mask& a, const Mask& b);
Mask mask_invert(const Mask& a);
// Moved by whole pixels (uncovered area 0).
Mask mask_shift(const Mask& mask, int dx, int dy);

// Colours: t and opacity 0..255; factor 256 = unchanged.
u32 colour_mix(u32 a, u32 b, int t);
u32 colour_scale(u32 c, int factor256);
u32 colour_add(u32 a, u32 b);

void canvas_fill(Image& image, u32 colour);
void canvas_rect(Image& image, int x, int y, int w, int h, u32 colour);
// Source-over: each pixel moves towards colour by coverage * opacity / 255.
void canvas_paint(Image& image, const Mask& mask, u32 colour, int opacity = 255);
// The same with a picture of the canvas size as the source.
void canvas_paint_image(Image& image, const Mask& mask, const Image& source, int opacity = 255);
// Adds colour * coverage (glows).
void canvas_paint_add(Image& image, const Mask& mask, u32 colour);

// Gradients of the given size: linear from p0 (c0) to p1 (c1); radial from the centre (c0) to
// radius r (c1); vertical through a list of (row, colour) stops.
Image gradient_linear(int w, int h, Vec2 p0, u32 c0, Vec2 p1, u32 c1);
Image gradient_radial(int w, int h, Vec2 centre, double r, u32 c0, u32 c1);
struct ColourStop {
    int pos;
    u32 colour;
};
Image gradient_vertical(int w, int h, const std::vector<ColourStop>& stops);

// Whole-pixel copies, clipped; keyed skips pixels equal to key.
void canvas_blit(Image& dst, const Image& src, int x, int y);
void canvas_blit_keyed(Image& dst, const Image& src, int x, int y, u32 key);
Image image_crop(const Image& image, int x, int y, int w, int h);
// Box-filtered downscale, bilinear upscale (each axis on its own); wrap treats the picture as
// a tile so that scaled tiles stay seamless.
Image image_scale(const Image& image, int w, int h, bool wrap = false);
// Three box passes (close to a Gaussian); wrap for tiles.
void canvas_blur(Image& image, int radius, bool wrap = false);

// Pixels whose mask coverage is below threshold become key; the others keep their colour,
// and any pixel that happens to equal key is nudged off it, so key never shows up inside.
void canvas_apply_key(Image& image, const Mask& visible, u32 key, int threshold = 128);
// Pixels equal to key are nudged off it (one step in green).
void canvas_avoid_key(Image& image, u32 key);

constexpr u32 KEY_MAGENTA = rgb(255, 0, 255);
constexpr u32 KEY_BLACK = rgb(0, 0, 0);

} // namespace brisko::tools
