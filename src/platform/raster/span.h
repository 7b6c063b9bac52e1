#pragma once

// The inner loops of the rasterizer: one specialised span routine per filter and blend
// combination, chosen once per quad.

#include "platform/raster/raster.h"

namespace brisko::raster {

// What a span routine reads. The traversal fills the row values; U, V and W are the
// perspective-weighted texture coordinates (in texels) and the weight, linear on screen.
struct SpanSetup {
    const u32* texels = nullptr; // point: texel (0, 0); bilinear: the border texel (-1, -1)
    int pitch = 0;               // texels per stored row
    f32 maxS = 0.0f;             // clamp limits of the sample position in texels
    f32 maxT = 0.0f;
    f32 dUdx = 0.0f; // per pixel to the right
    f32 dVdx = 0.0f;
    f32 dWdx = 0.0f;
    f32 rowU = 0.0f; // at the centre of pixel 0 of the current row
    f32 rowV = 0.0f;
    f32 rowW = 0.0f;
    u32 opacity = 255;
    u8 blendSrc = 5;
    u8 blendDst = 6;
};

// Draws pixels x0 <= x < x1 of one row (row points at pixel 0 of the row).
using SpanFn = void (*)(const SpanSetup& setup, u32* row, int x0, int x1);

// The routine for a call, or nullptr when the call cannot change any pixel.
SpanFn span_select(const QuadCall& call);

} // namespace brisko::raster
