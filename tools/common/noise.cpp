/*
 * Makes repeatable integer random numbers and tileable noise. Rng steps one 32-bit state, so a
 * draw depends on how many came before it, while noise_hash and the noise built on it depend only
 * on their arguments. noise_fbm sums noise_value over shrinking cells.
 */
#include "common/noise.h"

namespace brisko::tools {

namespace {

// C++ gives a negative remainder for negative v, so the period is added: -1 in a period of 8 gives
// 7.
int wrap(int v, int period) {
    return ((v % period) + period) % period;
}

// Smoothstep on 0..65536.
i64 smooth(i64 t) {
    return (t * t * (3 * 65536 - 2 * t)) >> 32;
}

} // namespace

Rng::Rng(u32 seed) : state(seed * 2654435761u ^ 0x9E3779B9u) {
    // A zero state would stay zero through the shifts and xors of next.
    if (state == 0) {
        state = 0x6D2B79F5u;
    }
    next();
}

u32 Rng::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int Rng::below(int n) {
    return static_cast<int>(next() % static_cast<u32>(n));
}

int Rng::range(int lo, int hi) {
    return lo + below(hi - lo + 1);
}

u32 noise_hash(int x, int y, u32 seed) {
    u32 h =
        static_cast<u32>(x) * 374761393u + static_cast<u32>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

int noise_value(int x, int y, int cell, int period, u32 seed) {
    const int cells = period / cell;
    x = wrap(x, period);
    y = wrap(y, period);
    const int cx = x / cell;
    const int cy = y / cell;
    const i64 fx = smooth(static_cast<i64>(x % cell) * 65536 / cell);
    const i64 fy = smooth(static_cast<i64>(y % cell) * 65536 / cell);
    // Corner indices wrap as well: with cell 16 and period 64, x = 63 blends cell 3 with cell 0.
    const auto v = [&](int ix, int iy) {
        return static_cast<i64>(noise_hash(wrap(ix, cells), wrap(iy, cells), seed) & 0xFFFFu);
    };
    const i64 top = v(cx, cy) * (65536 - fx) + v(cx + 1, cy) * fx;
    const i64 bottom = v(cx, cy + 1) * (65536 - fx) + v(cx + 1, cy + 1) * fx;
    return static_cast<int>(((top >> 16) * (65536 - fy) + (bottom >> 16) * fy) >> 16);
}

int noise_fbm(int x, int y, int cell, int period, int octaves, u32 seed) {
    i64 sum = 0;
    i64 weight = 0;
    i64 w = 256;
    for (int o = 0; o < octaves && cell >= 1; ++o) {
        sum += noise_value(x, y, cell, period, seed + static_cast<u32>(o) * 7919u) * w;
        weight += w;
        w /= 2;
        cell /= 2;
    }
    // Dividing by the summed weights (448 for three octaves) keeps the range; octaves and cell
    // must be at least 1, or the weight is zero.
    return static_cast<int>(sum / weight);
}

} // namespace brisko::tools
