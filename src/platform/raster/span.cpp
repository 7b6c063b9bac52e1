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

// Bilinear filter with 7-bit fractions, SSE2 only. Positions arrive clamped to
// [0.5, size + 0.5] texels past the border, so the four texels always exist and clamp to edge
// falls out of the copied border.
struct BilinearSampler {
    const u32* tex;
    int p;
    explicit BilinearSampler(const SpanSetup& st) : tex(st.texels), p(st.pitch) {}

    static __m128i texel_pair(const u32* p) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i two =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        // b0 b1 g0 g1 r0 r1 a0 a1: ready for one multiply-add per channel.
        return _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
    }

    __m128i sample(__m128 s, __m128 t) const {
        const __m128i fs = _mm_cvttps_epi32(s);
        const __m128i ft = _mm_cvttps_epi32(t);
        const __m128i m127 = _mm_set1_epi32(127);
        const __m128i fx = _mm_and_si128(fs, m127);
        const __m128i fy = _mm_and_si128(ft, m127);
        const __m128i gx = _mm_sub_epi32(_mm_set1_epi32(128), fx);
        const __m128i gy = _mm_sub_epi32(_mm_set1_epi32(128), fy);
        // Products fit in 15 bits, so 16-bit multiplies of the low halves suffice.
        const __m128i w00 = _mm_mullo_epi16(gx, gy);
        const __m128i w10 = _mm_mullo_epi16(fx, gy);
        const __m128i w01 = _mm_mullo_epi16(gx, fy);
        const __m128i w11 = _mm_mullo_epi16(fx, fy);
        const __m128i top = _mm_or_si128(w00, _mm_slli_epi32(w10, 16));
        const __m128i bottom = _mm_or_si128(w01, _mm_slli_epi32(w11, 16));
        // ix + iy * pitch in one multiply-add of the 16-bit halves.
        const __m128i xy =
            _mm_or_si128(_mm_srli_epi32(fs, 7), _mm_slli_epi32(_mm_srli_epi32(ft, 7), 16));
        alignas(16) i32 idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                        _mm_madd_epi16(xy, _mm_set1_epi32(1 | (p << 16))));
        const __m128i round = _mm_set1_epi32(1 << 13);
        __m128i out[4];
        const u32* t0 = tex + idx[0];
        const u32* t1 = tex + idx[1];
        const u32* t2 = tex + idx[2];
        const u32* t3 = tex + idx[3];
        out[0] = _mm_add_epi32(_mm_madd_epi16(texel_pair(t0), _mm_shuffle_epi32(top, 0x00)),
                               _mm_madd_epi16(texel_pair(t0 + p), _mm_shuffle_epi32(bottom, 0x00)));
        out[1] = _mm_add_epi32(_mm_madd_epi16(texel_pair(t1), _mm_shuffle_epi32(top, 0x55)),
                               _mm_madd_epi16(texel_pair(t1 + p), _mm_shuffle_epi32(bottom, 0x55)));
        out[2] = _mm_add_epi32(_mm_madd_epi16(texel_pair(t2), _mm_shuffle_epi32(top, 0xAA)),
                               _mm_madd_epi16(texel_pair(t2 + p), _mm_shuffle_epi32(bottom, 0xAA)));
        out[3] = _mm_add_epi32(_mm_madd_epi16(texel_pair(t3), _mm_shuffle_epi32(top, 0xFF)),
                               _mm_madd_epi16(texel_pair(t3 + p), _mm_shuffle_epi32(bottom, 0xFF)));
        for (__m128i& o : out) {
            o = _mm_srli_epi32(_mm_add_epi32(o, round), 14);
        }
        return _mm_packus_epi16(_mm_packs_epi32(out[0], out[1]), _mm_packs_epi32(out[2], out[3]));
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

bool has_ssse3() {
    static const bool yes = __builtin_cpu_supports("ssse3") != 0;
    return yes;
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
    return has_ssse3() ? span_bilinear_ssse3(blend) : span_pair<BilinearSampler>(blend);
}

} // namespace brisko::raster
