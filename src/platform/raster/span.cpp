#include "platform/raster/span.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>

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

// Bilinear filter with 7-bit fractions on SSE2 only, giving exactly the results of the other
// filters: per channel V = (128 - fy) t + fy t' down both columns, then
// (Vleft + (((Vright - Vleft) fx + 64) >> 7) + 64) >> 7. Positions arrive clamped to
// [0.5, size + 0.5] texels past the border, so the footprint always exists and clamp to edge
// falls out of the copied border.
struct BilinearSampler {
    const u64* columns;
    int p;
    explicit BilinearSampler(const SpanSetup& st)
        : columns(reinterpret_cast<const u64*>(st.texels)), p(st.pitch) {}

    static __m128i filter(const u64* entry, __m128i vw, __m128i fx) {
        const __m128i q = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entry)),
                                        _mm_set1_epi8(static_cast<char>(0x80)));
        const __m128i zero = _mm_setzero_si128();
        const __m128i left = _mm_madd_epi16(_mm_unpacklo_epi8(q, zero), vw);
        const __m128i right = _mm_madd_epi16(_mm_unpackhi_epi8(q, zero), vw);
        const __m128i d = _mm_madd_epi16(_mm_sub_epi32(right, left), fx);
        const __m128i c64 = _mm_set1_epi32(64);
        const __m128i v = _mm_add_epi32(left, _mm_srai_epi32(_mm_add_epi32(d, c64), 7));
        return _mm_srli_epi32(_mm_add_epi32(v, c64), 7);
    }

    __m128i sample(__m128 s, __m128 t) const {
        const __m128i fs = _mm_cvttps_epi32(s);
        const __m128i ft = _mm_cvttps_epi32(t);
        const __m128i m127 = _mm_set1_epi32(127);
        const __m128i fx = _mm_and_si128(fs, m127);
        const __m128i fy = _mm_and_si128(ft, m127);
        const __m128i vw =
            _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(128), fy), _mm_slli_epi32(fy, 16));
        // ix + iy * pitch in one multiply-add of the 16-bit halves.
        const __m128i xy =
            _mm_or_si128(_mm_srli_epi32(fs, 7), _mm_slli_epi32(_mm_srli_epi32(ft, 7), 16));
        alignas(16) i32 idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                        _mm_madd_epi16(xy, _mm_set1_epi32(1 | (p << 16))));
        const __m128i p0 =
            filter(columns + idx[0], _mm_shuffle_epi32(vw, 0x00), _mm_shuffle_epi32(fx, 0x00));
        const __m128i p1 =
            filter(columns + idx[1], _mm_shuffle_epi32(vw, 0x55), _mm_shuffle_epi32(fx, 0x55));
        const __m128i p2 =
            filter(columns + idx[2], _mm_shuffle_epi32(vw, 0xAA), _mm_shuffle_epi32(fx, 0xAA));
        const __m128i p3 =
            filter(columns + idx[3], _mm_shuffle_epi32(vw, 0xFF), _mm_shuffle_epi32(fx, 0xFF));
        return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
    }
};

// Which blend stage a call needs; opaque alpha blends of unkeyed textures are copies.
bool blend_choose(const QuadCall& call, SpanBlend& out) {
    const bool full = call.opacity == 255;
    using enum BlendCode;
    const auto src = static_cast<BlendCode>(call.blendSrc);
    const BlendCode dst = src == SrcAlphaPair ? InvSrcAlpha : static_cast<BlendCode>(call.blendDst);
    // Only texels of the key colour make alpha differ from 1.
    const bool keyed = !call.texture->opaque;
    if (src == One && dst == Zero) {
        out =
            !keyed ? SpanBlend::Copy : (call.bilinear ? SpanBlend::Generic : SpanBlend::CopyKeyed);
    } else if ((src == SrcAlpha || src == SrcAlphaPair) && dst == InvSrcAlpha) {
        if (call.opacity == 0) {
            return false;
        }
        out = full && !keyed ? SpanBlend::Copy : (full ? SpanBlend::AlphaFull : SpanBlend::Alpha);
    } else if (src == SrcAlpha && dst == Zero && full && !keyed) {
        out = SpanBlend::Copy; // S * 1 + D * 0
    } else if (src == SrcAlpha && dst == One) {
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

// Read by every drawing thread; set only between draws.
std::atomic<SimdLevel> levelLimit{SimdLevel::Avx2};

} // namespace

SpanPair span_select(const QuadCall& call) {
    SpanBlend blend = SpanBlend::Copy;
    if (!blend_choose(call, blend)) {
        return {};
    }
    static const SimdLevel detected = detected_level();
    const SimdLevel level = std::min(detected, levelLimit.load(std::memory_order_relaxed));
    if (!call.bilinear) {
        if (level == SimdLevel::Avx2) {
            const SpanFn fn = span_point_avx2(blend);
            return {fn, fn};
        }
        return span_pair<PointSampler>(blend);
    }
    if (level == SimdLevel::Avx2) {
        return span_bilinear_avx2(blend);
    }
    if (level >= SimdLevel::Ssse3) {
        return span_bilinear_ssse3(blend);
    }
    return span_pair<BilinearSampler>(blend);
}

bool span_overwrites(const QuadCall& call) {
    SpanBlend blend = SpanBlend::Generic;
    return blend_choose(call, blend) && blend == SpanBlend::Copy;
}

void simd_limit(SimdLevel level) {
    levelLimit.store(level, std::memory_order_relaxed);
}

} // namespace brisko::raster
