#pragma once

// Software rasterizer for textured quads into a 32-bit XRGB8888 buffer. Deterministic: the
// decisions about coverage are made in integer fixed point and the texture coordinates in
// IEEE single precision without contraction, so the same calls give the same pixels on every
// run, machine and thread count.

#include "platform/blend.h"
#include "platform/types.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace brisko::raster {

// A texture in the layout the span loops want: premultiplied ARGB (alpha 0 or 255 per
// texel, key-coloured texels all zero) with a one-texel border copied from the edge, so
// bilinear filtering with clamp to edge needs no clamping of texel indices.
struct Texture {
    int width = 0;  // texels
    int height = 0; // texels
    int pitch = 0;  // texels per stored row, border included
    bool keyed = false;
    // No texel is transparent (unkeyed, or keyed without a texel of the key colour): alpha
    // blends at full opacity reduce to copies.
    bool opaque = false;
    std::vector<u32> texels; // (width + 2) x (height + 2)
    // For bilinear filtering: entry (x, y) of the bordered picture holds texels (x, y) and
    // (x, y + 1) with their channels interleaved (b, b', g, g', r, r', a, a'), each byte
    // XOR 0x80, so one 16-byte load gives a whole 2 x 2 footprint ready for signed byte
    // multiply-adds. (width + 2) x (height + 1) entries, pitch as texels.
    std::vector<u64> columns;

    // Texel (x, y) of the picture, x and y from -1 to width / height.
    const u32* origin() const { return texels.data() + pitch + 1; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// xrgb holds width * height texels, rows top to bottom. With keyed set, texels whose r, g, b
// equal those of keyXrgb become transparent.
Texture texture_make(const u32* xrgb, int width, int height, bool keyed, u32 keyXrgb);

struct Target {
    u32* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // pixels per row
};

// Corner k has texture coordinates (0,0), (1,0), (1,1), (0,1); the quad is the triangles
// (1,2,4) and (2,3,4), each drawn only when it runs clockwise on screen (y down).
struct QuadCall {
    const Texture* texture = nullptr;
    f32 x[4] = {};
    f32 y[4] = {};
    f32 w[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // perspective weights (1 / depth); equal = affine
    u8 opacity = 255;
    u8 blendSrc = blend_code(BlendCode::SrcAlpha); // BlendCode values
    u8 blendDst = blend_code(BlendCode::InvSrcAlpha);
    bool bilinear = false;
};

// Point sampling at a pixel centre exactly on a texel boundary: across u (screen right) the
// texel after it, as floor(u * W) says; across v the texel before it, the one a GPU picks as
// its window rows run bottom up. Positions lean by this many texels so that the float
// rounding of the interpolation cannot decide such ties either way.
constexpr f64 POINT_TIE_BIAS = 1.0 / 1024.0;

// Corners farther than this from the origin (or not finite) make a triangle be skipped;
// it keeps every fixed-point product inside 64 bits.
constexpr f32 COORD_LIMIT = 500000.0f; // pixels

// Instruction sets the span routines may use; every level gives the same pixels. The best
// one the processor has is used unless a lower limit is set (for tests and benchmarks).
enum class SimdLevel : u8 { Sse2 = 0, Ssse3 = 1, Avx2 = 2 };
void simd_limit(SimdLevel level);

void draw_quad(const Target& target, const QuadCall& call);
// Draws only the rows y0 <= y < y1 (clipped to the target); the pixels drawn are exactly
// those a full draw_quad would give in those rows.
void draw_quad_rows(const Target& target, const QuadCall& call, int y0, int y1);
// Draws only band's share of the rows when blocks of ROW_BLOCK rows are dealt round-robin to
// bands (0 <= band < bands), which balances the work of threads over sky and road alike.
constexpr int ROW_BLOCK = 8;
void draw_quad_band(const Target& target, const QuadCall& call, int band, int bands);
// Fills band's share of the rows with xrgb.
void fill_band(const Target& target, u32 xrgb, int band, int bands);

// Draws band's share of the rows of calls in order, as draw_quad_band on each would, but
// skips the pixels that a later call overwrites without reading. Keeps its scratch memory
// between draws.
class BandDrawer {
public:
    BandDrawer();
    ~BandDrawer();
    BandDrawer(const BandDrawer&) = delete;
    BandDrawer& operator=(const BandDrawer&) = delete;

    void draw(const Target& target, const std::vector<QuadCall>& calls, int band, int bands);

private:
    struct Piece;
    struct Planned;
    struct State;
    std::unique_ptr<State> state_;
};

// Calls recorded in painter's order and drawn together, optionally by several threads, each
// owning a band of screen rows (dealt in blocks as draw_quad_band does). Worker threads
// persist between executions.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void add(const QuadCall& call);
    // Fills the target with xrgb before the calls, each thread its own rows.
    void set_fill(u32 xrgb);
    // Forgets the calls and the fill.
    void clear();
    std::size_t size() const { return calls_.size(); }
    // Draws every recorded call in order; the pixels do not depend on threads.
    void execute(const Target& target, int threads);

private:
    struct Pool;
    std::vector<QuadCall> calls_;
    bool fill_ = false;
    u32 fillXrgb_ = 0;
    std::unique_ptr<Pool> pool_;
    std::vector<std::unique_ptr<BandDrawer>> drawers_; // one per band
};

} // namespace brisko::raster
