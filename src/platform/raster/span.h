#pragma once

// The inner loops of the rasterizer: one specialised span routine per filter and blend
// combination, chosen once per quad.

#include "platform/raster/raster.h"

namespace brisko::raster {

// What a span routine reads. The traversal fills the row values; U, V and W are the
// perspective-weighted texture coordinates (in texels) and the weight, linear on screen.
// Point sampling reads U / W in texels; bilinear reads it in 1/128 texel, shifted by the half
// texel to the texel centres and by the one-texel border.
struct SpanSetup {
    const u32* texels = nullptr; // point: texel (0, 0); bilinear: the columns entry (-1, -1)
    int pitch = 0;               // texels (or entries) per stored row
    f32 minS = 0.0f;             // clamp limits of U / W and V / W
    f32 minT = 0.0f;
    f32 maxS = 0.0f;
    f32 maxT = 0.0f;
    f32 dUdx = 0.0f; // per pixel to the right
    f32 dVdx = 0.0f;
    f32 dWdx = 0.0f;
    f32 rowU = 0.0f; // at the centre of pixel 0 of the current row
    f32 rowV = 0.0f;
    f32 rowW = 0.0f;
    int run = 16; // pixels per affine run, 8 to MAX_AFFINE_RUN, a multiple of 8
    // The whole span of the triangle in this row. A routine may be asked for only part of it
    // (the rest hidden by later opaque draws); the positions are those of the whole span, so
    // the pixels drawn do not depend on what is hidden.
    int spanX0 = 0;
    int spanX1 = 0;
    u32 opacity = 255;
    u8 blendSrc = blend_code(BlendCode::SrcAlpha);
    u8 blendDst = blend_code(BlendCode::InvSrcAlpha);
};

// Draws pixels x0 <= x < x1 of one row (row points at pixel 0 of the row), inside the span
// spanX0 <= x < spanX1 of the setup.
using SpanFn = void (*)(const SpanSetup& setup, u32* row, int x0, int x1);

// Pixels between exact perspective positions in the affine routines.
constexpr int MAX_AFFINE_RUN = 64;
// Spans up to this long divide per pixel even in the affine routines: starting a run costs
// more than it saves there. Every instruction set keeps the same rule.
constexpr int SHORT_SPAN = 16;

// Both routines for a call: exact position per pixel, and exact every setup.run pixels with
// straight lines between. Null when the call cannot change any pixel.
struct SpanPair {
    SpanFn perspective = nullptr;
    SpanFn affine = nullptr;
};
SpanPair span_select(const QuadCall& call);
// Whether the call's routines overwrite every pixel they are given without reading it, so
// that what earlier calls drew there is lost.
bool span_overwrites(const QuadCall& call);

enum class SpanBlend : u8 { Copy, CopyKeyed, Alpha, AlphaFull, Add, AddFull, Generic };

// Bilinear routines built for SSSE3; only called when the processor has it.
SpanPair span_bilinear_ssse3(SpanBlend blend);
// The same for AVX2, eight pixels at a time.
SpanPair span_bilinear_avx2(SpanBlend blend);
// Point sampling with AVX2 (a divide per pixel, so one routine).
SpanFn span_point_avx2(SpanBlend blend);

} // namespace brisko::raster
