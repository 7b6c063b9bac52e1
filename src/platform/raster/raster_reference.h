#pragma once

// A slow, plain rendering of the quad rules in double precision, one pixel at a time, to
// check the rasterizer against in tests and benchmarks. Not for the game.

#include "platform/raster/raster.h"

namespace brisko::raster {

void reference_draw_quad(const Target& target, const QuadCall& call);

// Peak signal-to-noise ratio over the r, g, b channels of two equal-sized pictures, in dB
// (infinity when they are equal).
f64 reference_psnr(const u32* a, const u32* b, std::size_t count);

} // namespace brisko::raster
