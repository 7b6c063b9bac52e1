/*
 * Draws a quad the direct way, in double precision and one pixel at a time, without spans or
 * stepped values. For each triangle it tests the pixel centres of the bounding box against the
 * three edges, turns the edge values into perspective-weighted texture coordinates, samples the
 * texture and blends the result into the target. A separate function measures how far two pixel
 * arrays differ.
 */
#include "platform/raster/raster_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brisko::raster {
namespace {

struct Point {
    f64 x;
    f64 y;
};

// Twice the signed area of p, q, at; positive when the three run clockwise with y down. For (0,0),
// (4,0), (0,4) it is 4 * 4 - 0 * 0 = 16.
f64 edge(Point p, Point q, Point at) {
    return (q.x - p.x) * (at.y - p.y) - (q.y - p.y) * (at.x - p.x);
}

// In a clockwise triangle left edges run upwards and top edges run right. Neighbours run a shared
// edge in opposite directions, so a centre exactly on it belongs to just one of them.
bool top_left(Point p, Point q) {
    return q.y < p.y || (q.y == p.y && q.x > p.x);
}

bool inside(f64 e, Point p, Point q) {
    return e > 0.0 || (e == 0.0 && top_left(p, q));
}

struct Sample {
    f64 alpha;  // texture alpha, 0..1
    f64 rgb[3]; // colour, 0..255, weighted by the texels' alpha
};

void texel_add(const Texture& tex, int x, int y, f64 weight, f64& alpha, f64* sum) {
    x = std::clamp(x, 0, tex.width - 1);
    y = std::clamp(y, 0, tex.height - 1);
    const u32 t = tex.origin()[y * tex.pitch + x];
    // A keyed texel adds neither colour nor alpha, so the key colour cannot bleed into filtered
    // edges.
    if ((t >> 24) == 0) {
        return;
    }
    alpha += weight;
    for (int c = 0; c < 3; ++c) {
        sum[c] += weight * static_cast<f64>((t >> (16 - 8 * c)) & 0xFFu);
    }
}

Sample sample(const Texture& tex, f64 u, f64 v, bool bilinear) {
    Sample out{0.0, {0.0, 0.0, 0.0}};
    f64 sum[3] = {0.0, 0.0, 0.0};
    if (!bilinear) {
        // With a size of 4, u = 0.5 gives 2.001 and texel 2, while v = 0.5 gives 1.999 and texel
        // 1.
        texel_add(tex, static_cast<int>(std::floor(u * tex.width + POINT_TIE_BIAS)),
                  static_cast<int>(std::floor(v * tex.height - POINT_TIE_BIAS)), 1.0, out.alpha,
                  sum);
    } else {
        // Texel centres lie at half positions, hence the shift: with width 4, u = 0.5 gives s =
        // 1.5, an equal mix of texels 1 and 2.
        const f64 s = u * tex.width - 0.5;
        const f64 t = v * tex.height - 0.5;
        const f64 s0 = std::floor(s);
        const f64 t0 = std::floor(t);
        const f64 fs = s - s0;
        const f64 ft = t - t0;
        const int x = static_cast<int>(s0);
        const int y = static_cast<int>(t0);
        texel_add(tex, x, y, (1 - fs) * (1 - ft), out.alpha, sum);
        texel_add(tex, x + 1, y, fs * (1 - ft), out.alpha, sum);
        texel_add(tex, x, y + 1, (1 - fs) * ft, out.alpha, sum);
        texel_add(tex, x + 1, y + 1, fs * ft, out.alpha, sum);
    }
    for (int c = 0; c < 3; ++c) {
        // Undoes the weighting by alpha, which blend applies again through its factors; a sample
        // without any opaque texel would divide by zero.
        out.rgb[c] = out.alpha > 0.0 ? sum[c] / out.alpha : 0.0;
    }
    return out;
}

// colour: the source channel 0..1, for the colour-dependent code 4.
f64 factor(int code, f64 alpha, f64 colour) {
    switch (static_cast<BlendCode>(code)) {
    case BlendCode::One:
        return 1.0;
    case BlendCode::InvSrcColour:
        return 1.0 - colour;
    case BlendCode::SrcAlpha:
    case BlendCode::SrcAlphaPair:
        return alpha;
    case BlendCode::InvSrcAlpha:
        return 1.0 - alpha;
    default:
        return 0.0;
    }
}

u32 blend(const QuadCall& call, const Sample& s, u32 dst) {
    // Opacity acts only through alpha, so a source factor of One ignores it. Source 200 over 100
    // at opacity 128, with SrcAlpha and InvSrcAlpha, gives 100.4 + 49.8, stored as 150.
    const f64 a = s.alpha * call.opacity / 255.0;
    u32 out = 0;
    for (int c = 0; c < 3; ++c) {
        const f64 colour = s.rgb[c] / 255.0;
        const f64 fs = factor(call.blendSrc, a, colour);
        // SrcAlphaPair as the source code fixes both factors, and blendDst is then not read.
        const f64 fd = call.blendSrc == blend_code(BlendCode::SrcAlphaPair)
                           ? 1.0 - a
                           : factor(call.blendDst, a, colour);
        const int shift = 16 - 8 * c;
        const f64 d = static_cast<f64>((dst >> shift) & 0xFFu);
        const f64 value = std::clamp(s.rgb[c] * fs + d * fd, 0.0, 255.0);
        out |= static_cast<u32>(std::nearbyint(value)) << shift;
    }
    return out;
}

constexpr f64 CORNER_U[4] = {0.0, 1.0, 1.0, 0.0};
constexpr f64 CORNER_V[4] = {0.0, 0.0, 1.0, 1.0};
// Both triangles contain the diagonal between corners 1 and 3, in opposite directions, so top_left
// gives its centres to one of them and no pixel is blended twice there.
constexpr int TRIANGLES[2][3] = {{0, 1, 3}, {1, 2, 3}};

} // namespace

void reference_draw_quad(const Target& target, const QuadCall& call) {
    if (call.texture == nullptr || call.texture->empty()) {
        return;
    }
    for (const auto& tri : TRIANGLES) {
        Point p[3];
        f64 w[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = {call.x[tri[k]], call.y[tri[k]]};
            w[k] = call.w[tri[k]];
        }
        const f64 area = edge(p[0], p[1], p[2]);
        // Skips counter-clockwise and degenerate triangles, and a NaN area too; the divisions by
        // area below rely on it.
        if (!(area > 0.0)) {
            continue;
        }
        const f64 xmin = std::min({p[0].x, p[1].x, p[2].x});
        const f64 xmax = std::max({p[0].x, p[1].x, p[2].x});
        const f64 ymin = std::min({p[0].y, p[1].y, p[2].y});
        const f64 ymax = std::max({p[0].y, p[1].y, p[2].y});
        // Clipped to the target; a box wholly outside leaves an empty range.
        const int i0 = static_cast<int>(std::max(0.0, std::floor(xmin)));
        const int i1 = static_cast<int>(std::min<f64>(target.width - 1, std::ceil(xmax)));
        const int j0 = static_cast<int>(std::max(0.0, std::floor(ymin)));
        const int j1 = static_cast<int>(std::min<f64>(target.height - 1, std::ceil(ymax)));
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const Point c{i + 0.5, j + 0.5};
                const f64 ea = edge(p[1], p[2], c);
                const f64 eb = edge(p[2], p[0], c);
                const f64 ec = edge(p[0], p[1], c);
                if (!inside(ea, p[1], p[2]) || !inside(eb, p[2], p[0]) || !inside(ec, p[0], p[1])) {
                    continue;
                }
                // Each edge value over the area is the weight of the corner opposite that edge.
                // Scaling by w and dividing by the sum makes the result perspective correct:
                // halfway between u = 0 with w = 1 and u = 1 with w = 3, u is 1.5 / 2 = 0.75.
                const f64 la = ea / area * w[0];
                const f64 lb = eb / area * w[1];
                const f64 lc = ec / area * w[2];
                const f64 sum = la + lb + lc;
                const f64 u =
                    (la * CORNER_U[tri[0]] + lb * CORNER_U[tri[1]] + lc * CORNER_U[tri[2]]) / sum;
                const f64 v =
                    (la * CORNER_V[tri[0]] + lb * CORNER_V[tri[1]] + lc * CORNER_V[tri[2]]) / sum;
                const Sample s = sample(*call.texture, u, v, call.bilinear);
                // Fully transparent samples leave the pixel alone whatever the blend codes; a
                // destination factor of 0 would otherwise turn it black.
                if (s.alpha == 0.0) {
                    continue;
                }
                u32& px = target.pixels[static_cast<std::size_t>(j) *
                                            static_cast<std::size_t>(target.pitch) +
                                        static_cast<std::size_t>(i)];
                px = blend(call, s, px);
            }
        }
    }
}

// Peak signal-to-noise ratio in decibels over the three colour channels, ignoring the top byte. If
// every channel is off by 1, the mean square is 1 and the result about 48.1.
f64 reference_psnr(const u32* a, const u32* b, std::size_t count) {
    f64 squares = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        for (int shift = 0; shift < 24; shift += 8) {
            const f64 d = static_cast<f64>((a[k] >> shift) & 0xFFu) -
                          static_cast<f64>((b[k] >> shift) & 0xFFu);
            squares += d * d;
        }
    }
    // Equal arrays, and a count of 0, return here before either division.
    if (squares == 0.0) {
        return std::numeric_limits<f64>::infinity();
    }
    const f64 mse = squares / (3.0 * static_cast<f64>(count));
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace brisko::raster
