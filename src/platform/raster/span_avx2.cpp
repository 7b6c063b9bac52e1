// Bilinear kernels for processors with AVX2 (compiled with -mavx2, called only after a
// run-time check): eight pixels per step, with exactly the positions and filter arithmetic
// of the four-pixel routines, so every processor gives the same pixels.

#include "platform/raster/span.h"

#include <immintrin.h>

namespace brisko::raster {
namespace {

#include "platform/raster/span_kernels.inl"

const __m256 LANES8 = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);

struct PerspectiveStepper8 {
    PerspectiveStepper narrow; // for the clamp limits and the row values
    __m256 fx;
    __m256 rowU, rowV, rowW, dU, dV, dW, minS, minT, maxS, maxT;

    PerspectiveStepper8(const SpanSetup& st, int x0, int x1)
        : narrow(st, x0, x1), fx(_mm256_add_ps(_mm256_set1_ps(static_cast<f32>(x0)), LANES8)),
          rowU(_mm256_set1_ps(st.rowU)), rowV(_mm256_set1_ps(st.rowV)),
          rowW(_mm256_set1_ps(st.rowW)), dU(_mm256_set1_ps(st.dUdx)), dV(_mm256_set1_ps(st.dVdx)),
          dW(_mm256_set1_ps(st.dWdx)), minS(_mm256_set1_ps(st.minS)), minT(_mm256_set1_ps(st.minT)),
          maxS(_mm256_set1_ps(st.maxS)), maxT(_mm256_set1_ps(st.maxT)) {}

    void positions(__m256& s, __m256& t) {
        const __m256 u = _mm256_add_ps(rowU, _mm256_mul_ps(dU, fx));
        const __m256 v = _mm256_add_ps(rowV, _mm256_mul_ps(dV, fx));
        const __m256 w = _mm256_add_ps(rowW, _mm256_mul_ps(dW, fx));
        const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), w);
        s = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(u, r), minS), maxS);
        t = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(v, r), minT), maxT);
    }
    void next() { fx = _mm256_add_ps(fx, _mm256_set1_ps(8.0f)); }
};

struct AffineStepper8 {
    AffineStepper narrow; // computes each run's start and step
    __m256 s0 = _mm256_setzero_ps();
    __m256 t0 = _mm256_setzero_ps();
    __m256 ds = _mm256_setzero_ps();
    __m256 dt = _mm256_setzero_ps();
    __m256 k = _mm256_setzero_ps();
    __m256 minS, minT, maxS, maxT;

    AffineStepper8(const SpanSetup& st, int x0, int x1)
        : narrow(st, x0, x1), minS(_mm256_set1_ps(st.minS)), minT(_mm256_set1_ps(st.minT)),
          maxS(_mm256_set1_ps(st.maxS)), maxT(_mm256_set1_ps(st.maxT)) {}

    void positions(__m256& os, __m256& ot) {
        if (narrow.left <= 0) {
            narrow.start_run();
            s0 = _mm256_set1_ps(_mm_cvtss_f32(narrow.s0));
            t0 = _mm256_set1_ps(_mm_cvtss_f32(narrow.t0));
            ds = _mm256_set1_ps(_mm_cvtss_f32(narrow.ds));
            dt = _mm256_set1_ps(_mm_cvtss_f32(narrow.dt));
            k = LANES8;
        }
        os = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(s0, _mm256_mul_ps(ds, k)), minS), maxS);
        ot = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(t0, _mm256_mul_ps(dt, k)), minT), maxT);
    }
    void next() {
        k = _mm256_add_ps(k, _mm256_set1_ps(8.0f));
        narrow.left -= 8;
        narrow.x += 8;
    }
};

// The SSSE3 filter, two pixels (k and k + 4) per register.
struct BilinearSampler8 {
    const u32* tex;
    int p;
    explicit BilinearSampler8(const SpanSetup& st) : tex(st.texels), p(st.pitch) {}

    __m128i quad_texels(i32 index) const {
        const u32* t0 = tex + index;
        const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t0));
        return _mm_castps_si128(
            _mm_loadh_pi(_mm_castsi128_ps(q), reinterpret_cast<const __m64*>(t0 + p)));
    }

    __m256i sample(__m256 s, __m256 t) const {
        const __m256i fs = _mm256_cvttps_epi32(s);
        const __m256i ft = _mm256_cvttps_epi32(t);
        const __m256i xy = _mm256_or_si256(_mm256_srli_epi32(fs, 7),
                                           _mm256_slli_epi32(_mm256_srli_epi32(ft, 7), 16));
        alignas(32) i32 idx[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(idx),
                           _mm256_madd_epi16(xy, _mm256_set1_epi32(1 | (p << 16))));
        const __m256i m127 = _mm256_set1_epi32(127);
        const __m256i fx = _mm256_and_si256(fs, m127);
        const __m256i fy = _mm256_and_si256(ft, m127);
        const __m256i hw =
            _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(128), fx), _mm256_slli_epi32(fx, 8));
        const __m256i vw = _mm256_slli_epi32(fy, 8);

        const __m256i pairs =
            _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                             3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
        const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
        __m256i h[4];
        for (int k = 0; k < 4; ++k) {
            __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(quad_texels(idx[k])),
                                                quad_texels(idx[k + 4]), 1);
            q = _mm256_xor_si256(_mm256_shuffle_epi8(q, pairs), bias);
            const __m256i w = _mm256_shuffle_epi8(
                hw, _mm256_set1_epi16(static_cast<i16>((4 * k) | ((4 * k + 1) << 8))));
            h[k] = _mm256_maddubs_epi16(w, q);
        }
        const __m256i vw01 = _mm256_shuffle_epi8(
            vw, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1,
                                 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
        const __m256i vw23 = _mm256_shuffle_epi8(
            vw, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
        const __m256i unbias = _mm256_set1_epi16(16384 + 64);
        const __m256i top01 = _mm256_unpacklo_epi64(h[0], h[1]);
        const __m256i bot01 = _mm256_unpackhi_epi64(h[0], h[1]);
        const __m256i top23 = _mm256_unpacklo_epi64(h[2], h[3]);
        const __m256i bot23 = _mm256_unpackhi_epi64(h[2], h[3]);
        const __m256i v01 =
            _mm256_add_epi16(top01, _mm256_mulhrs_epi16(_mm256_sub_epi16(bot01, top01), vw01));
        const __m256i v23 =
            _mm256_add_epi16(top23, _mm256_mulhrs_epi16(_mm256_sub_epi16(bot23, top23), vw23));
        // Lane 0 holds pixels 0..3, lane 1 pixels 4..7.
        return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(v01, unbias), 7),
                                   _mm256_srli_epi16(_mm256_add_epi16(v23, unbias), 7));
    }
};

template <class Stepper, class Blender> void span8(const SpanSetup& st, u32* row, int x0, int x1) {
    const Blender blender(st);
    const BilinearSampler8 sampler(st);
    Stepper step(st, x0, x1);
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        __m256 s;
        __m256 t;
        step.positions(s, t);
        const __m256i src = sampler.sample(s, t);
        __m128i* d0 = reinterpret_cast<__m128i*>(row + x);
        __m128i* d1 = reinterpret_cast<__m128i*>(row + x + 4);
        _mm_storeu_si128(d0, blender.apply(_mm256_castsi256_si128(src), _mm_loadu_si128(d0)));
        _mm_storeu_si128(d1, blender.apply(_mm256_extracti128_si256(src, 1), _mm_loadu_si128(d1)));
        step.next();
    }
    if (x < x1) {
        // The lanes past the end sample clamped garbage that is never stored.
        const int n = x1 - x;
        alignas(32) u32 tmp[8] = {};
        for (int k = 0; k < n; ++k) {
            tmp[k] = row[x + k];
        }
        __m256 s;
        __m256 t;
        step.positions(s, t);
        const __m256i src = sampler.sample(s, t);
        __m128i* d0 = reinterpret_cast<__m128i*>(tmp);
        __m128i* d1 = reinterpret_cast<__m128i*>(tmp + 4);
        _mm_store_si128(d0, blender.apply(_mm256_castsi256_si128(src), _mm_load_si128(d0)));
        _mm_store_si128(d1, blender.apply(_mm256_extracti128_si256(src, 1), _mm_load_si128(d1)));
        for (int k = 0; k < n; ++k) {
            row[x + k] = tmp[k];
        }
    }
}

template <class Stepper> SpanFn span8_for(SpanBlend blend) {
    switch (blend) {
    case SpanBlend::Copy:
        return &span8<Stepper, CopyBlend>;
    case SpanBlend::CopyKeyed:
        return &span8<Stepper, CopyKeyedBlend>;
    case SpanBlend::Alpha:
        return &span8<Stepper, AlphaBlend<false>>;
    case SpanBlend::AlphaFull:
        return &span8<Stepper, AlphaBlend<true>>;
    case SpanBlend::Add:
        return &span8<Stepper, AddBlend<false>>;
    case SpanBlend::AddFull:
        return &span8<Stepper, AddBlend<true>>;
    case SpanBlend::Generic:
        break;
    }
    return &span8<Stepper, GenericBlend>;
}

} // namespace

SpanPair span_bilinear_avx2(SpanBlend blend) {
    return {span8_for<PerspectiveStepper8>(blend), span8_for<AffineStepper8>(blend)};
}

} // namespace brisko::raster
