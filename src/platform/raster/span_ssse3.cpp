// Bilinear kernels for processors with SSSE3 (compiled with -mssse3, called only after a
// run-time check): byte shuffles and byte multiply-adds halve the work per pixel.

#include "platform/raster/span.h"

#include <tmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace brisko::raster {
namespace {

#include "platform/raster/span_kernels.inl"

// Same positions, clamps and arithmetic as the SSE2 filter. The vertical step runs on the
// biased bytes of the column entries times (128 - fy, fy), the horizontal one on words.
struct BilinearSampler {
    const u64* columns;
    int p;
    explicit BilinearSampler(const SpanSetup& st)
        : columns(reinterpret_cast<const u64*>(st.texels)), p(st.pitch) {}

    __m128i sample(__m128 s, __m128 t) const {
        const __m128i fs = _mm_cvttps_epi32(s);
        const __m128i ft = _mm_cvttps_epi32(t);
        const __m128i xy =
            _mm_or_si128(_mm_srli_epi32(fs, 7), _mm_slli_epi32(_mm_srli_epi32(ft, 7), 16));
        alignas(16) i32 idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx),
                        _mm_madd_epi16(xy, _mm_set1_epi32(1 | (p << 16))));

        const __m128i m127 = _mm_set1_epi32(127);
        const __m128i fx = _mm_and_si128(fs, m127);
        const __m128i fy = _mm_and_si128(ft, m127);
        // Per pixel the byte pair (128 - fy, fy) and the word fx * 256.
        const __m128i vw =
            _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(128), fy), _mm_slli_epi32(fy, 8));
        const __m128i hw = _mm_slli_epi32(fx, 8);
        __m128i h[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + idx[k]));
            const __m128i w = _mm_shuffle_epi8(
                vw, _mm_set1_epi16(static_cast<i16>((4 * k) | ((4 * k + 1) << 8))));
            // 128 * texel - 16384 per channel; left column in the low half, right in the high.
            h[k] = _mm_maddubs_epi16(w, q);
        }
        const __m128i hw01 =
            _mm_shuffle_epi8(hw, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
        const __m128i hw23 = _mm_shuffle_epi8(
            hw, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
        const __m128i unbias = _mm_set1_epi16(16384 + 64);
        const __m128i left01 = _mm_unpacklo_epi64(h[0], h[1]);
        const __m128i right01 = _mm_unpackhi_epi64(h[0], h[1]);
        const __m128i left23 = _mm_unpacklo_epi64(h[2], h[3]);
        const __m128i right23 = _mm_unpackhi_epi64(h[2], h[3]);
        const __m128i v01 =
            _mm_add_epi16(left01, _mm_mulhrs_epi16(_mm_sub_epi16(right01, left01), hw01));
        const __m128i v23 =
            _mm_add_epi16(left23, _mm_mulhrs_epi16(_mm_sub_epi16(right23, left23), hw23));
        return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(v01, unbias), 7),
                                _mm_srli_epi16(_mm_add_epi16(v23, unbias), 7));
    }
};

} // namespace

SpanPair span_bilinear_ssse3(SpanBlend blend) {
    return span_pair<BilinearSampler>(blend);
}

} // namespace brisko::raster
