#include "platform/raster/span.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brisko::raster {
namespace {

#include "platform/raster/span_kernels.inl"

// Nearest texel: floor(u * W), the position already clamped to the texture.
struct PointSampler {
    const u32* tex;
    int p;
    explicit PointSampler(const SpanSetup& st) : tex(st.texels), p(st.pitch) {}

    __m128i sample(__m128 s, __m128 t) const {
        alignas(16) i32 ix[4];
        alignas(16) i32 iy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvttps_epi32(s));
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvttps_epi32(t));
        return _mm_setr_epi32(
            static_cast<int>(tex[iy[0] * p + ix[0]]), static_cast<int>(tex[iy[1] * p + ix[1]]),
            static_cast<int>(tex[iy[2] * p + ix[2]]), static_cast<int>(tex[iy[3] * p + ix[3]]));
    }
};

// Bilinear filter with 7-bit fractions on SSE2 only, giving exactly the results of the SSSE3
// filter: per channel H = (128 - fx) t0 + fx t1 for both rows, then
// (Htop + (((Hbottom - Htop) fy + 64) >> 7) + 64) >> 7. Positions arrive clamped to
// [0.5, size + 0.5] texels past the border, so the four texels always exist and clamp to edge
// falls out of the copied border.
struct BilinearSampler {
    const u32* tex;
    int p;
    explicit BilinearSampler(const SpanSetup& st) : tex(st.texels), p(st.pitch) {}

    static __m128i texel_pair(const u32* t) {
        const __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)),
                                              _mm_setzero_si128());
        // b0 b1 g0 g1 r0 r1 a0 a1: ready for one multiply-add per channel.
        return _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
    }

    static __m128i filter(const u32* t, int pitch, __m128i hw, __m128i fy) {
        const __m128i top = _mm_madd_epi16(texel_pair(t), hw);
        const __m128i bottom = _mm_madd_epi16(texel_pair(t + pitch), hw);
        const __m128i d = _mm_madd_epi16(_mm_sub_epi32(bottom, top), fy);
        const __m128i c64 = _mm_set1_epi32(64);
        const __m128i v = _mm_add_epi32(top, _mm_srai_epi32(_mm_add_epi32(d, c64), 7));
        return _mm_srli_epi32(_mm_add_epi32(v, c64), 7);
    }

    __m128i sample(__m128 s, __m128 t) const {
        const __m128i fs = _mm_cvttps_epi32(s);
        const __m128i ft = _mm_cvttps_epi32(t);
        const __m128i m127 = _mm_set1_epi32(127);
        const __m128i fx = _mm_and_si128(fs, m127);
        const __m128i fy = _mm_and_si128(ft, m127);
        const __m128i hw =
            _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(128), fx), _mm_slli_epi32(fx, 16));
        // ix + iy * pitch in one multiply-add of the 16-bit halves.
        const __m128i xy =
            _mm_or_si128(_mm_srli_epi32(fs, 7), _mm_slli_epi32(_mm_srli_epi32(ft, 7), 16));
        alignas(16) i32 idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                        _mm_madd_epi16(xy, _mm_set1_epi32(1 | (p << 16))));
        const __m128i p0 =
            filter(tex + idx[0], p, _mm_shuffle_epi32(hw, 0x00), _mm_shuffle_epi32(fy, 0x00));
        const __m128i p1 =
            filter(tex + idx[1], p, _mm_shuffle_epi32(hw, 0x55), _mm_shuffle_epi32(fy, 0x55));
        const __m128i p2 =
            filter(tex + idx[2], p, _mm_shuffle_epi32(hw, 0xAA), _mm_shuffle_epi32(fy, 0xAA));
        const __m128i p3 =
            filter(tex + idx[3], p, _mm_shuffle_epi32(hw, 0xFF), _mm_shuffle_epi32(fy, 0xFF));
        return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
    }
};

// Which blend stage a call needs; opaque alpha blends of unkeyed textures are copies.
bool blend_choose(const QuadCall& call, SpanBlend& out) {
    const bool full = call.opacity == 255;
    const int src = call.blendSrc;
    const int dst = src == 12 ? 6 : call.blendDst;
    const bool keyed = call.texture->keyed;
    if (src == 2 && dst == 1) {
        out =
            !keyed ? SpanBlend::Copy : (call.bilinear ? SpanBlend::Generic : SpanBlend::CopyKeyed);
    } else if ((src == 5 || src == 12) && dst == 6) {
        if (call.opacity == 0) {
            return false;
        }
        out = full && !keyed ? SpanBlend::Copy : (full ? SpanBlend::AlphaFull : SpanBlend::Alpha);
    } else if (src == 5 && dst == 2) {
        if (call.opacity == 0) {
            return false;
        }
        out = full ? SpanBlend::AddFull : SpanBlend::Add;
    } else {
        out = SpanBlend::Generic;
    }
    return true;
}

SimdLevel detected_level() {
    if (__builtin_cpu_supports("avx2") != 0) {
        return SimdLevel::Avx2;
    }
    return __builtin_cpu_supports("ssse3") != 0 ? SimdLevel::Ssse3 : SimdLevel::Sse2;
}

SimdLevel& level_limit() {
    static SimdLevel limit = SimdLevel::Avx2;
    return limit;
}

} // namespace

SpanPair span_select(const QuadCall& call) {
    SpanBlend blend = SpanBlend::Copy;
    if (!blend_choose(call, blend)) {
        return {};
    }
    if (!call.bilinear) {
        return span_pair<PointSampler>(blend);
    }
    static const SimdLevel detected = detected_level();
    const SimdLevel level = std::min(detected, level_limit());
    if (level == SimdLevel::Avx2) {
        return span_bilinear_avx2(blend);
    }
    if (level >= SimdLevel::Ssse3) {
        return span_bilinear_ssse3(blend);
    }
    return span_pair<BilinearSampler>(blend);
}

void simd_limit(SimdLevel level) {
    level_limit() = level;
}

} // namespace brisko::raster
