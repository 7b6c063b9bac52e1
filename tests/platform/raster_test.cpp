/*
 * Checks the software quad rasterizer pixel by pixel. Small textures with known texel colours are
 * turned into QuadCalls by quad and rect, drawn onto a Canvas in memory, and compared with
 * hand-worked values, with a second canvas drawn by reference_draw_quad, or with the output of
 * another SIMD level or thread count. The random scenes come from random_calls and are replayed in
 * order by draw_all, since blended quads depend on what lies beneath them. QuadCalls point at
 * their textures, so a test's textures must outlive its calls. The level given to simd_limit is
 * shared state that stays in force after the test that set it.
 */
#include "platform/raster/raster.h"
#include "platform/raster/raster_reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

using namespace brisko;
using namespace brisko::raster;

namespace {

constexpr u32 BLACK = 0x000000;

struct Canvas {
    // Must be declared before target: members are initialised in this order, and target takes its
    // pointer from pixels.data(). A copied Canvas would have its own pixels but a target still
    // aimed at the original's buffer, so canvases are built in place.
    std::vector<u32> pixels;
    Target target;
    Canvas(int width, int height, u32 fill = BLACK)
        : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill),
          target{pixels.data(), width, height, width} {}
    // Reads without a bounds check. Rows are target.width apart, which matches the constructor
    // passing width as the last value of Target too.
    u32 at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) +
                      static_cast<std::size_t>(x)];
    }
};

Texture solid_texture(u32 xrgb) {
    const std::vector<u32> texels(16, xrgb);
    return texture_make(texels.data(), 4, 4, false, 0);
}

// Every texel distinct: r = x, g = y, b = 7.
Texture coded_texture(int width, int height, bool keyed = false, u32 key = 0) {
    std::vector<u32> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel is stretched over 0..255, so the step between neighbours depends on the
            // size: 17 for 16 texels, 85 for 4, and 8 or 9 for 32. Width and height must be at
            // least 2, or the division by (width - 1) or (height - 1) is by zero.
            texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = (static_cast<u32>(x * 255 / (width - 1)) << 16) |
                                                  (static_cast<u32>(y * 255 / (height - 1)) << 8) |
                                                  7u;
        }
    }
    if (keyed) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Cuts a checkerboard of 2 x 2 blocks. Texel (2, 0) gives 1 + 0, odd, and is
                // keyed; (0, 0) and (2, 2) give even sums and keep their colour. Whole blocks are
                // needed so that a bilinear sample can fall where all four of its texels are
                // keyed.
                if (((x / 2 + y / 2) & 1) != 0) {
                    texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] = key;
                }
            }
        }
    }
    return texture_make(texels.data(), width, height, keyed, key);
}

// The defaults, codes 2 and 1 with full opacity and point sampling, make a plain copy. The weights
// w are not touched here, so tests that need perspective set them on the returned call.
QuadCall quad(const Texture& tex, std::array<f32, 8> corners, u8 src = 2, u8 dst = 1,
              bool bilinear = false, u8 opacity = 255) {
    QuadCall call;
    call.texture = &tex;
    // Corners come as x, y pairs: corner 2 is read from entries 4 and 5.
    for (int k = 0; k < 4; ++k) {
        call.x[k] = corners[static_cast<std::size_t>(2 * k)];
        call.y[k] = corners[static_cast<std::size_t>(2 * k + 1)];
    }
    call.blendSrc = src;
    call.blendDst = dst;
    call.bilinear = bilinear;
    call.opacity = opacity;
    return call;
}

// Lists the corners clockwise on screen with y growing downwards, which is the order that gets
// drawn. That holds while x0 < x1 and y0 < y1; swapping one pair would turn the quad's back to the
// viewer.
QuadCall rect(const Texture& tex, f32 x0, f32 y0, f32 x1, f32 y1) {
    return quad(tex, {x0, y0, x1, y0, x1, y1, x0, y1});
}

// Looks at the low three bytes alone, so a difference in the top byte goes unnoticed. The result
// is the largest single channel error, not a sum: 0x5A7AA0 against 0x597CA0 gives 2.
int channel_diff(u32 a, u32 b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

// Draws the calls with the rasterizer and with the reference from the same start; returns
// the largest channel difference and counts pixels changed by only one of them.
struct Comparison {
    int worst = 0;
    int coverageMismatches = 0;
    // Counted from the rasterizer's canvas, not the reference's. It lets a test make sure that
    // something was drawn, as two blank canvases would agree perfectly.
    int changed = 0;
};

// All calls are drawn before anything is compared, so with several overlapping quads the rounding
// differences of the layers can add up in worst.
Comparison compare_with_reference(const std::vector<QuadCall>& calls, int width, int height,
                                  u32 fill = 0x203040) {
    Canvas fast(width, height, fill);
    Canvas slow(width, height, fill);
    for (const QuadCall& call : calls) {
        draw_quad(fast.target, call);
        reference_draw_quad(slow.target, call);
    }
    Comparison c;
    for (std::size_t k = 0; k < fast.pixels.size(); ++k) {
        c.worst = std::max(c.worst, channel_diff(fast.pixels[k], slow.pixels[k]));
        // A pixel counts as changed by its final colour, not by whether a quad touched it. If one
        // side blends to exactly the fill colour and the other ends one step away, that is a
        // coverage mismatch, so the fill should differ from the colours being drawn.
        const bool a = fast.pixels[k] != fill;
        const bool b = slow.pixels[k] != fill;
        c.coverageMismatches += a != b ? 1 : 0;
        c.changed += a ? 1 : 0;
    }
    return c;
}

} // namespace

TEST(TextureMake, KeyColourTexelsBecomeTransparent) {
    const u32 texels[4] = {0xFF00FF, 0x123456, 0xFF00FF, 0xFF00FE};
    const Texture keyed = texture_make(texels, 2, 2, true, 0xAAFF00FF); // top byte ignored
    // Stored texels carry alpha in the top byte, 0 for keyed ones and 0xFF otherwise. The second
    // row starts at keyed.pitch, so that index is texels[2]. The last texel, 0xFF00FE, is one step
    // off the key and has to stay opaque: the match is exact.
    EXPECT_EQ(keyed.origin()[0] >> 24, 0u);
    EXPECT_EQ(keyed.origin()[1], 0xFF123456u);
    EXPECT_EQ(keyed.origin()[keyed.pitch] >> 24, 0u);
    EXPECT_EQ(keyed.origin()[keyed.pitch + 1], 0xFFFF00FEu);
    // With keying off the key argument has no effect, even though it equals the first texel.
    const Texture plain = texture_make(texels, 2, 2, false, 0xFF00FF);
    EXPECT_EQ(plain.origin()[0], 0xFFFF00FFu);
    EXPECT_TRUE(texture_make(texels, 0, 2, false, 0).empty());
}

TEST(DrawQuad, FacingDecidesWhetherAnythingIsDrawn) {
    const Texture tex = solid_texture(0xFFFFFF);
    struct Case {
        const char* name;
        std::array<f32, 8> corners;
        bool drawn;
    };
    // Clockwise is meant as seen on screen, y downwards. The line case has all corners on x = y,
    // so it encloses no area although its corners differ.
    const Case cases[] = {
        {"clockwise", {2, 2, 12, 2, 12, 12, 2, 12}, true},
        {"anticlockwise", {2, 2, 2, 12, 12, 12, 12, 2}, false},
        {"anticlockwise fractional", {2.25f, 2.5f, 3.75f, 11.5f, 12.5f, 12, 11.5f, 2}, false},
        {"collapsed to a line", {2, 2, 8, 8, 12, 12, 5, 5}, false},
        {"collapsed to a point", {4, 4, 4, 4, 4, 4, 4, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 16);
        draw_quad(canvas.target, quad(tex, c.corners));
        int lit = 0;
        for (u32 p : canvas.pixels) {
            lit += p != BLACK ? 1 : 0;
        }
        EXPECT_EQ(lit > 0, c.drawn);
    }
}

TEST(DrawQuad, TopLeftRuleOnPixelCentres) {
    // Edges through pixel centres: the left and top ones keep those pixels, the right and
    // bottom ones do not, so the quad covers exactly columns 2..5 and rows 3..6.
    const Texture tex = solid_texture(0xFFFFFF);
    Canvas canvas(10, 10);
    draw_quad(canvas.target, rect(tex, 2.5f, 3.5f, 6.5f, 7.5f));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Pixel centres lie at half units: column 2 has its centre at 2.5, on the left edge,
            // and column 6 at 6.5, on the right edge.
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
            EXPECT_EQ(canvas.at(x, y), inside ? 0xFFFFFFu : BLACK);
        }
    }
}

TEST(DrawQuad, SharedEdgesCoverEveryPixelExactlyOnce) {
    // Quads tiling the rectangle [2, 38) x [3, 27) drawn additively with a constant colour:
    // a pixel covered twice shows 2 x 40, a missed one 0.
    const Texture tex = solid_texture(0x282828);
    struct Case {
        const char* name;
        std::vector<std::array<f32, 8>> quads;
    };
    // The point where four quads meet. Its y of 14.5 is the centre line of row 14, so ties are
    // tested there as well. In the last case the first quad repeats a corner and is really a
    // triangle, and the shared edge from (2, 3) to (26, 27) runs through the centres (2.5, 3.5),
    // (3.5, 4.5) and so on, each of which must go to exactly one side.
    const f32 mx = 17.25f;
    const f32 my = 14.5f;
    const Case cases[] = {
        {"slanted shared edge",
         {{2, 3, 20.75f, 3, 11.5f, 27, 2, 27}, {20.75f, 3, 38, 3, 38, 27, 11.5f, 27}}},
        {"four quads around a fractional centre",
         {{2, 3, 20, 3, mx, my, 2, 15},
          {20, 3, 38, 3, 38, 15, mx, my},
          {mx, my, 38, 15, 38, 27, 20, 27},
          {2, 15, mx, my, 20, 27, 2, 27}}},
        {"diagonal through pixel centres",
         {{2, 3, 26, 27, 2, 27, 2, 27}, {2, 3, 38, 3, 38, 27, 26, 27}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(40, 30);
        for (const auto& corners : c.quads) {
            draw_quad(canvas.target, quad(tex, corners, 5, 2));
        }
        int wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 2 && x < 38 && y >= 3 && y < 27;
                // Pixels outside the rectangle are checked for black too, so a quad spilling over
                // the outer border counts as wrong just like a gap or a double hit.
                wrong += canvas.at(x, y) != (inside ? 0x282828u : BLACK) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(DrawQuad, EqualWeightsGiveTheAffineQuad) {
    const Texture tex = coded_texture(16, 16);
    const std::array<f32, 8> corners = {3, 2, 41, 7.5f, 36, 30, 1.25f, 26};
    Canvas affine(48, 32);
    QuadCall call = quad(tex, corners, 2, 1, true);
    draw_quad(affine.target, call);
    // A factor common to all four weights cancels in the perspective division. These are powers of
    // two, which scale floating-point values without rounding, so the pixels can be required to
    // match exactly instead of within a tolerance.
    for (const f32 w : {2.0f, 0.5f, 4.0f}) {
        SCOPED_TRACE(w);
        Canvas weighted(48, 32);
        QuadCall scaled = call;
        for (f32& v : scaled.w) {
            v = w;
        }
        draw_quad(weighted.target, scaled);
        EXPECT_EQ(weighted.pixels, affine.pixels);
    }
    const Comparison c = compare_with_reference({call}, 48, 32);
    EXPECT_EQ(c.coverageMismatches, 0);
    EXPECT_LE(c.worst, 3);
}

// Four texels shrunk into two pixels put every pixel centre on a texel boundary, however
// the quad lies on the screen: across u the texel after it, across v the one before it.
TEST(DrawQuad, PointSamplingTiesOnTexelBoundaries) {
    const Texture tex = coded_texture(4, 4);
    // The same tie is repeated at larger coordinates, where floats have fewer bits left for the
    // fraction, so rounding must not push the sample to the other side of the boundary. The
    // largest offsets still fit: 250 + 2 within 260 and 121 + 2 within 130.
    for (const f32 x0 : {0.0f, 3.0f, 17.0f, 250.0f}) {
        for (const f32 y0 : {0.0f, 5.0f, 121.0f}) {
            SCOPED_TRACE(testing::Message() << "at " << x0 << ", " << y0);
            Canvas canvas(260, 130);
            draw_quad(canvas.target, rect(tex, x0, y0, x0 + 2.0f, y0 + 2.0f));
            for (int j = 0; j < 2; ++j) {
                for (int i = 0; i < 2; ++i) {
                    // The first pixel's centre maps to 0.5 / 2 * 4 = 2 * 0.5 = 1.0 texels, the
                    // second's to 3.0. Across u that selects texels 1 and 3, across v texels 0 and
                    // 2. Neighbouring texels are 85 apart, so the pixel at i = 1, j = 1 is red
                    // 255, green 170, blue 7.
                    const u32 expected = (static_cast<u32>(2 * i + 1) * 85u << 16) |
                                         (static_cast<u32>(2 * j) * 85u << 8) | 7u;
                    EXPECT_EQ(canvas.at(static_cast<int>(x0) + i, static_cast<int>(y0) + j),
                              expected);
                }
            }
        }
    }
}

TEST(DrawQuad, PerspectiveWeightsMatchTheReference) {
    // With 32 texels over 0..255, neighbours differ by 8 or 9 per channel. The point sampling
    // tolerance of 9 below therefore allows a slip of one texel and no more.
    const Texture tex = coded_texture(32, 32);
    struct Case {
        const char* name;
        std::array<f32, 4> w;
        bool bilinear;
    };
    const Case cases[] = {
        {"receding point", {1, 1, 0.2f, 0.2f}, false},
        {"receding bilinear", {1, 1, 0.2f, 0.2f}, true},
        {"skewed bilinear", {0.3f, 1, 2.5f, 0.7f}, true},
        {"skewed point", {0.3f, 1, 2.5f, 0.7f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadCall call = quad(tex, {10, 4, 54, 4, 62.5f, 44, 1.5f, 44}, 2, 1, c.bilinear);
        for (int k = 0; k < 4; ++k) {
            call.w[k] = c.w[static_cast<std::size_t>(k)];
        }
        const Comparison cmp = compare_with_reference({call}, 64, 48);
        EXPECT_EQ(cmp.coverageMismatches, 0);
        // Point sampling may pick the neighbouring texel where u * W lands on a boundary.
        EXPECT_LE(cmp.worst, c.bilinear ? 3 : 9);
        // The quad covers about (44 + 61) / 2 * 40 = 2100 pixels, so this fails if both
        // rasterizers agree merely because little or nothing was drawn.
        EXPECT_GT(cmp.changed, 1000);
    }
}

TEST(DrawQuad, BlendCodesOnKnownColours) {
    const u32 dst = 0x4080C0;
    const Texture tex = solid_texture(0xC06020);
    struct Case {
        u8 src;
        u8 dstCode;
        u8 opacity;
        u32 expected;
    };
    // By these rows, code 1 is a factor of 0, 2 a factor of 1, 5 the source alpha A and 6 is 1 -
    // A. Opacity 51 gives A = 51 / 255 = 0.2, so for codes 5 and 6 red is 0.2 * 192 + 0.8 * 64 =
    // 89.6, rounded to 0x5A. In the additive row red is 192 + 64 = 256 and is clamped to 0xFF.
    const Case cases[] = {
        {2, 1, 255, 0xC06020},                         // copy
        {2, 1, 0, 0xC06020},                           // opacity does not enter a copy
        {12, 1, 255, 0xC06020}, {12, 2, 51, 0x5A7AA0}, // destination code ignored: 0.2 S + 0.8 D
        {5, 6, 51, 0x5A7AA0},   {5, 6, 0, 0x4080C0},   {5, 2, 255, 0xFFE0E0}, // additive, clamped
        {5, 2, 128, 0xA0B0D0},  {1, 2, 255, 0x4080C0},                        // keep destination
        {1, 1, 255, 0x000000},                                                // clear
        {2, 2, 255, 0xFFE0E0},  {6, 5, 51, 0xA66640},                         // 0.8 S + 0.2 D
        {2, 6, 51, 0xF3C6BA},                                                 // S + 0.8 D
        {5, 1, 255, 0xC06020},  {5, 1, 51, 0x261306},                         // S * A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "codes " << int(c.src) << "," << int(c.dstCode)
                                        << " opacity " << int(c.opacity));
        // The texture has one colour, so filtering must not alter the result and the same expected
        // value serves both ways of sampling.
        for (const bool bilinear : {false, true}) {
            Canvas canvas(8, 8, dst);
            draw_quad(canvas.target,
                      quad(tex, {1, 1, 7, 1, 7, 7, 1, 7}, c.src, c.dstCode, bilinear, c.opacity));
            // Pixel (3, 3) is well inside the quad, so edges play no part, and the tolerance of 1
            // leaves room for rounding in the blend. Pixel (0, 0) lies outside and must keep the
            // background exactly.
            EXPECT_LE(channel_diff(canvas.at(3, 3), c.expected), 1)
                << std::hex << canvas.at(3, 3) << " bilinear " << bilinear;
            EXPECT_EQ(canvas.at(0, 0), dst);
        }
    }
}

TEST(DrawQuad, KeyColourLeavesPixelsUnchanged) {
    const u32 key = 0xFF00FF;
    const Texture tex = coded_texture(8, 8, true, key);
    struct Case {
        u8 src;
        u8 dst;
        bool bilinear;
        int tolerance; // a copy of a faint key edge divides by its small alpha
    };
    const Case cases[] = {{2, 1, false, 0}, {2, 1, true, 12}, {12, 1, false, 1}, {12, 1, true, 3},
                          {5, 6, true, 3},  {5, 2, false, 1}, {5, 2, true, 3},   {2, 2, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "codes " << int(c.src) << "," << int(c.dst) << " bilinear " << c.bilinear);
        // Eight screen pixels per texel: pixels whose texel and neighbours are all keyed
        // must keep the background, even with every blend code.
        const QuadCall call = quad(tex, {0, 0, 64, 0, 64, 64, 0, 64}, c.src, c.dst, c.bilinear);
        Canvas canvas(64, 64, 0x112233);
        // Pixel (24, 4), checked next, has its centre at 24.5 / 8 = 3.06 texels across and 0.56
        // down. Bilinear filtering there mixes columns 2 and 3 of rows 0 and 1, all of them keyed,
        // so no colour may leak in.
        draw_quad(canvas.target, call);
        // Texel (2, 0) is keyed, so is its whole 2 x 2 block (2..3, 0..1).
        EXPECT_EQ(canvas.at(2 * 8 + 8, 4), 0x112233u);
        // This pixel falls in texel (0, 0), whose red and green are 0. With point sampling and the
        // additive codes it is the constant blue of 7 that makes the change visible.
        EXPECT_NE(canvas.at(4, 4), 0x112233u);
        const Comparison cmp = compare_with_reference({call}, 64, 64, 0x112233);
        EXPECT_EQ(cmp.coverageMismatches, 0);
        EXPECT_LE(cmp.worst, c.tolerance);
    }
}

TEST(DrawQuad, FarOffScreenCornersAreClippedLikeTheReference) {
    const Texture tex = coded_texture(16, 16);
    // Corners reach thousands of pixels beyond the 64 x 48 canvas on several sides, so edges and
    // texture coordinates must stay accurate after clipping.
    const std::vector<std::array<f32, 8>> cases = {
        {-10000, -10000, 10000, -9000, 10050, 10000, -9000, 10020},
        {-10000, 20, 30.5f, -10000, 10000, 25, 31.25f, 10000},
        {-3000.5f, -7000, 9000, 5.5f, 40, 47.75f, -9999, 46},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        for (const bool bilinear : {false, true}) {
            QuadCall call = quad(tex, cases[k], 5, 6, bilinear, 200);
            // One unequal weight makes the mapping a perspective one, so the clipped part is
            // tested with the division by W as well.
            call.w[2] = 0.25f;
            const Comparison cmp = compare_with_reference({call}, 64, 48);
            EXPECT_EQ(cmp.coverageMismatches, 0);
            EXPECT_LE(cmp.worst, 3);
        }
    }
}

TEST(DrawQuad, UnusableCallsDrawNothing) {
    const Texture tex = solid_texture(0xFFFFFF);
    const Texture none;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    // Apart from its one bad value, each call is the ordinary rectangle from (1, 1) to (7, 7),
    // which would light pixels. The corner at -1e9 is finite but too far away to be accepted,
    // whereas the corners around 10000 in the test above must still be drawn.
    std::vector<QuadCall> calls = {rect(tex, 1, 1, nan, 7), rect(tex, 1, 1, inf, 7),
                                   rect(tex, -1e9f, 1, 7, 7), rect(none, 1, 1, 7, 7)};
    QuadCall zeroWeight = rect(tex, 1, 1, 7, 7);
    zeroWeight.w[1] = 0.0f;
    calls.push_back(zeroWeight);
    QuadCall nanWeight = rect(tex, 1, 1, 7, 7);
    nanWeight.w[3] = nan;
    calls.push_back(nanWeight);
    for (std::size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(k);
        Canvas canvas(8, 8);
        draw_quad(canvas.target, calls[k]);
        EXPECT_EQ(canvas.pixels, std::vector<u32>(64, BLACK));
    }
}

namespace {

// Random quads with fractional corners, partly off screen, over every blend path.
std::vector<QuadCall> random_calls(const Texture& plain, const Texture& keyed) {
    // The fixed seed repeats the same scene on each run. The standard library distributions may
    // give other numbers on another implementation, so tests compare renderings with each other
    // and not with stored pixels.
    std::mt19937 rng(7);
    std::uniform_real_distribution<f32> pos(-60.0f, 180.0f);
    std::uniform_real_distribution<f32> weight(0.2f, 3.0f);
    const u8 pairs[][2] = {{2, 1}, {12, 1}, {5, 6}, {5, 2}, {6, 5}};
    std::vector<QuadCall> calls;
    for (int n = 0; n < 300; ++n) {
        QuadCall call;
        // The calls keep pointers to both textures, so the caller must hold them for as long as
        // the list is in use.
        call.texture = (n % 3 == 0) ? &keyed : &plain;
        const f32 cx = pos(rng);
        const f32 cy = pos(rng);
        // Half the side length, from 4 up to 60. The jitter added below moves a corner by 3/16 to
        // 3 in steps of 1/16, so two corners shift against each other by less than 3 while sides
        // are at least 8 long. Each quad thus stays convex and clockwise and is not dropped for
        // its facing.
        const f32 size = weight(rng) * 20.0f;
        const f32 dx[4] = {-1, 1, 1, -1};
        const f32 dy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            call.x[k] = cx + dx[k] * size + std::round(weight(rng) * 16.0f) / 16.0f;
            call.y[k] = cy + dy[k] * size + std::round(weight(rng) * 16.0f) / 16.0f;
            call.w[k] = weight(rng);
        }
        // Texture, blend pair and opacity repeat with periods 3, 5 and 4, which share no factor,
        // so their combinations all come up within 60 calls.
        const auto& pair = pairs[static_cast<std::size_t>(n) % 5];
        call.blendSrc = pair[0];
        call.blendDst = pair[1];
        call.bilinear = n % 2 == 0;
        // Multiples of 4 are even, so full opacity falls on bilinear calls alone; point-sampled
        // ones are all translucent. The largest other value is 40 + 199 = 239, which fits a byte.
        call.opacity = static_cast<u8>(n % 4 == 0 ? 255 : 40 + n % 200);
        calls.push_back(call);
    }
    return calls;
}

// Draws at whatever SIMD level is in force, so a caller comparing levels sets simd_limit first.
// The list order matters because later quads blend over earlier ones.
std::vector<u32> draw_all(const std::vector<QuadCall>& calls) {
    Canvas canvas(160, 120, 0x102030);
    for (const QuadCall& call : calls) {
        draw_quad(canvas.target, call);
    }
    return canvas.pixels;
}

} // namespace

TEST(DrawQuad, EverySimdLevelGivesTheSamePixels) {
    const Texture plain = coded_texture(32, 16);
    const Texture keyed = coded_texture(16, 16, true, 0xFF00FF);
    const std::vector<QuadCall> calls = random_calls(plain, keyed);
    // The lowest of the three levels gives the baseline. Equality is exact, without tolerance, so
    // all levels must round alike.
    simd_limit(SimdLevel::Sse2);
    const std::vector<u32> baseline = draw_all(calls);
    for (const SimdLevel level : {SimdLevel::Ssse3, SimdLevel::Avx2}) {
        SCOPED_TRACE(static_cast<int>(level));
        simd_limit(level);
        EXPECT_EQ(draw_all(calls), baseline);
    }
}

TEST(DrawQuad, TranslucentMagnifiedQuadsGiveTheSamePixelsOnEverySimdLevel) {
    // Menu-like quads: unrotated, a small texture stretched far, part of it cut out, drawn
    // translucent, so whole steps of pixels see only solid or only clear texels.
    std::vector<u32> texels(8 * 8);
    // k % 8 is the column, so columns 0 to 2 are cut out. The other colours cannot hit the key by
    // accident: they stay below 0x102030 * 5 + 7 * 63 = 0x50A2A9.
    for (std::size_t k = 0; k < texels.size(); ++k) {
        texels[k] = k % 8 < 3
                        ? 0xFF00FFu
                        : 0x102030u * static_cast<u32>(1 + k % 5) + 0x7u * static_cast<u32>(k);
    }
    const Texture cut = texture_make(texels.data(), 8, 8, true, 0xFF00FF);
    const Texture solid = coded_texture(8, 8);
    std::mt19937 rng(11);
    std::uniform_real_distribution<f32> pos(-40.0f, 120.0f);
    std::uniform_real_distribution<f32> size(60.0f, 400.0f);
    std::vector<QuadCall> calls;
    for (int n = 0; n < 60; ++n) {
        const f32 x0 = pos(rng);
        const f32 y0 = pos(rng);
        const f32 x1 = x0 + size(rng);
        const f32 y1 = y0 + size(rng) * 0.3f;
        const bool pair = n % 5 == 4;
        // Opacity passes 255 for larger n and the cast keeps the low byte: n = 40 gives 30 + 280 =
        // 310, stored as 54.
        calls.push_back(quad(n % 2 == 0 ? cut : solid, {x0, y0, x1, y0, x1, y1, x0, y1},
                             pair ? 12 : 5, pair ? 1 : 6, true,
                             static_cast<u8>(n % 3 == 0 ? 255 : 30 + 7 * n)));
    }
    simd_limit(SimdLevel::Sse2);
    const std::vector<u32> baseline = draw_all(calls);
    // Without this, levels that all drew nothing would pass as equal.
    EXPECT_NE(baseline, std::vector<u32>(baseline.size(), 0x102030));
    for (const SimdLevel level : {SimdLevel::Ssse3, SimdLevel::Avx2}) {
        SCOPED_TRACE(static_cast<int>(level));
        simd_limit(level);
        EXPECT_EQ(draw_all(calls), baseline);
    }
    // Only the cut-out columns on the canvas: nothing changes.
    simd_limit(SimdLevel::Avx2);
    // The 8 texels span 640 pixels, 80 each, so the 160 pixel canvas ends inside column 1. Its
    // last pixel centre, 159.5 / 80 = 1.99, filters columns 1 and 2, which are both keyed.
    const std::vector<u32> untouched =
        draw_all({quad(cut, {0, 0, 640, 0, 640, 120, 0, 120}, 5, 6, true, 120)});
    EXPECT_EQ(untouched, std::vector<u32>(untouched.size(), 0x102030));
}

TEST(DrawQuad, KeyedTextureWithoutKeyTexelsDrawsLikeAnUnkeyedOne) {
    // Such textures take the copy routines for opaque blends; nothing may change by it.
    const Texture plain = coded_texture(16, 16);
    std::vector<u32> texels(16 * 16);
    for (std::size_t k = 0; k < texels.size(); ++k) {
        // Takes the texels back out of plain, going by its pitch since rows need not be 16 apart,
        // and strips the alpha byte to get the plain colours that texture_make expects.
        texels[k] =
            plain.origin()[static_cast<int>(k / 16) * plain.pitch + static_cast<int>(k % 16)] &
            0xFFFFFFu;
    }
    // Keying is on, yet no texel can match: blue is 7 throughout and the key's blue is 0xFF. The
    // asserts that follow confirm that this texture is marked opaque and a truly cut one is not.
    const Texture keyedClean = texture_make(texels.data(), 16, 16, true, 0xFF00FF);
    ASSERT_TRUE(keyedClean.opaque);
    ASSERT_FALSE(coded_texture(16, 16, true, 0xFF00FF).opaque);
    // Passing plain twice keeps cut-out texels out of the scene. The same calls are then pointed
    // at keyedClean, so the texture is the one thing that differs between the two renderings.
    std::vector<QuadCall> calls = random_calls(plain, plain);
    const std::vector<u32> expected = draw_all(calls);
    for (QuadCall& call : calls) {
        call.texture = &keyedClean;
    }
    for (const SimdLevel level : {SimdLevel::Sse2, SimdLevel::Ssse3, SimdLevel::Avx2}) {
        SCOPED_TRACE(static_cast<int>(level));
        simd_limit(level);
        EXPECT_EQ(draw_all(calls), expected);
    }
}

TEST(BatchExecute, ThreadsGiveTheSamePixelsAsOneThread) {
    const Texture plain = coded_texture(32, 16);
    const Texture keyed = coded_texture(16, 16, true, 0xFF00FF);
    const std::vector<QuadCall> calls = random_calls(plain, keyed);
    Batch batch;
    for (const QuadCall& call : calls) {
        batch.add(call);
    }
    Canvas single(160, 120, 0x102030);
    batch.execute(single.target, 1);
    EXPECT_EQ(single.pixels, draw_all(calls));
    // Ends on 2 again, so the batch also goes back to a smaller thread count after a larger one.
    for (const int threads : {2, 3, 7, 2}) {
        SCOPED_TRACE(threads);
        Canvas many(160, 120, 0x102030);
        batch.execute(many.target, threads);
        EXPECT_EQ(many.pixels, single.pixels);
        // The same from a dirty screen that the batch fills first, rows 0..119 by all threads.
        Canvas dirty(160, 120, 0xABCDEF);
        // The fill colour equals the start colour of the other canvases, while 0xABCDEF does not,
        // so a row that no thread filled would show up. The calls are still in the batch after the
        // first execute, which is why it can run a second time here.
        batch.set_fill(0x102030);
        batch.execute(dirty.target, threads);
        EXPECT_EQ(dirty.pixels, single.pixels);
        // Empties the batch before the calls are added again; without it they would be drawn twice
        // in the next round and the translucent ones would blend twice.
        batch.clear();
        for (const QuadCall& call : calls) {
            batch.add(call);
        }
    }
    const Comparison cmp = compare_with_reference(calls, 160, 120, 0x102030);
    EXPECT_EQ(cmp.coverageMismatches, 0);
    // Drawn once more because Comparison returns counts and not pixels. With 300 layers single
    // pixels may drift apart, so the colours are held to an average measure: for 8-bit channels 38
    // dB means a root mean square error of about 3.2 steps.
    Canvas fast(160, 120, 0x102030);
    Canvas slow(160, 120, 0x102030);
    for (const QuadCall& call : calls) {
        draw_quad(fast.target, call);
        reference_draw_quad(slow.target, call);
    }
    EXPECT_GE(reference_psnr(fast.pixels.data(), slow.pixels.data(), fast.pixels.size()), 38.0);
}
