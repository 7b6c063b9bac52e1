#pragma once

// Seeded integer randomness and tileable noise for procedural textures. No floating point,
// so the same seed gives the same pixels everywhere.

#include "platform/types.h"

namespace brisko::tools {

// Small fast generator (xorshift32 with a scrambled seed); never returns the same stream for
// two different seeds below 2^32.
struct Rng {
    u32 state;
    explicit Rng(u32 seed);
    u32 next();
    // 0 .. n - 1 (n > 0).
    int below(int n);
    // lo .. hi inclusive.
    int range(int lo, int hi);
};

// Integer hash of a lattice point (used by the noise below, handy for scattering).
u32 noise_hash(int x, int y, u32 seed);

// Smooth value noise 0..65535 at pixel (x, y) with lattice cells of `cell` pixels; the
// pattern repeats every `period` pixels in both axes (period a multiple of cell), so a tile of
// that size wraps without a seam.
int noise_value(int x, int y, int cell, int period, u32 seed);
// Sum of octaves, each half the cell size and half the weight of the one before (cell must
// stay divisible); result 0..65535.
int noise_fbm(int x, int y, int cell, int period, int octaves, u32 seed);

} // namespace brisko::tools
