// Bilinear kernels for processors with AVX2 (compiled with -mavx2, called only after a
// run-time check): eight pixels per step, with exactly the positions and filter arithmetic
// of the four-pixel routines, so every processor gives the same pixels.

#include "platform/raster/span.h"

#include <immintrin.h>

#include <type_traits>

namespace brisko::raster {
namespace {

#include "platform/raster/span_kernels.inl"

// Offsets of the eight pixels of a step from its leftmost one; lane 0 is the leftmost pixel, which
// matches the memory order of the row.
const __m256 LANES8 = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);

// Works out the position of each pixel straight from its x, never by adding up earlier steps, so a
// pixel gets the same position wherever in the span the drawing starts.
struct PerspectiveStepper8 {
    PerspectiveStepper narrow; // for the clamp limits and the row values
    // The x of the eight pixels as floats: x0 = 5 gives 5 to 12.
    __m256 fx;
    __m256 rowU, rowV, rowW, dU, dV, dW, minS, minT, maxS, maxT;

    PerspectiveStepper8(const SpanSetup& st, int x0, int x1)
        : narrow(st, x0, x1), fx(_mm256_add_ps(_mm256_set1_ps(static_cast<f32>(x0)), LANES8)),
          rowU(_mm256_set1_ps(st.rowU)), rowV(_mm256_set1_ps(st.rowV)),
          rowW(_mm256_set1_ps(st.rowW)), dU(_mm256_set1_ps(st.dUdx)), dV(_mm256_set1_ps(st.dVdx)),
          dW(_mm256_set1_ps(st.dWdx)), minS(_mm256_set1_ps(st.minS)), minT(_mm256_set1_ps(st.minT)),
          maxS(_mm256_set1_ps(st.maxS)), maxT(_mm256_set1_ps(st.maxT)) {}

    // U, V and W are linear on screen, so each is row value + slope * x; one division by W then
    // serves both coordinates. The limit is the second operand of max on purpose: max_ps returns
    // that operand for a NaN, so 0 * infinity at W = 0 still ends up inside the limits and gives a
    // usable index.
    void positions(__m256& s, __m256& t) {
        const __m256 u = _mm256_add_ps(rowU, _mm256_mul_ps(dU, fx));
        const __m256 v = _mm256_add_ps(rowV, _mm256_mul_ps(dV, fx));
        const __m256 w = _mm256_add_ps(rowW, _mm256_mul_ps(dW, fx));
        const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), w);
        s = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(u, r), minS), maxS);
        t = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(v, r), minT), maxT);
    }
    void next() { fx = _mm256_add_ps(fx, _mm256_set1_ps(8.0f)); }
    // The span start is ignored, since exact positions have no runs to line up with; the parameter
    // is there so that span8 can call either stepper in the same way.
    void seek(int, int x) { fx = _mm256_add_ps(_mm256_set1_ps(static_cast<f32>(x)), LANES8); }
};

// Takes exact positions only at the run starts and goes in straight lines between them. The scalar
// bookkeeping (x, left, run) stays in narrow and is shared by both widths, so the runs fall on the
// same pixels.
struct AffineStepper8 {
    AffineStepper narrow; // computes each run's start and step
    __m256 s0 = _mm256_setzero_ps();
    __m256 t0 = _mm256_setzero_ps();
    __m256 ds = _mm256_setzero_ps();
    __m256 dt = _mm256_setzero_ps();
    // Distance of the eight pixels from the start of the run, not of the span.
    __m256 k = _mm256_setzero_ps();
    __m256 minS, minT, maxS, maxT;

    AffineStepper8(const SpanSetup& st, int x0, int x1)
        : narrow(st, x0, x1), minS(_mm256_set1_ps(st.minS)), minT(_mm256_set1_ps(st.minT)),
          maxS(_mm256_set1_ps(st.maxS)), maxT(_mm256_set1_ps(st.maxT)) {}

    // narrow must already stand on the first pixel of the run. Its lowest lanes hold the run's
    // values, which are spread over eight lanes here, and k goes back to 0 to 7.
    void start_run() {
        narrow.start_run();
        s0 = _mm256_set1_ps(_mm_cvtss_f32(narrow.s0));
        t0 = _mm256_set1_ps(_mm_cvtss_f32(narrow.t0));
        ds = _mm256_set1_ps(_mm_cvtss_f32(narrow.ds));
        dt = _mm256_set1_ps(_mm_cvtss_f32(narrow.dt));
        k = LANES8;
    }
    // Continues at pixel at (a whole number of steps past spanStart) inside its run.
    void seek(int spanStart, int at) {
        // The division rounds down to a whole run. With run = 16 and at 40 pixels past spanStart,
        // the run starts at 32, skip is 8 and k becomes 8 to 15. Starting at the pixel itself
        // would shift the run borders and change the picture whenever part of a span is hidden.
        narrow.x = spanStart + (at - spanStart) / narrow.run * narrow.run;
        start_run();
        const int skip = at - narrow.x;
        k = _mm256_add_ps(k, _mm256_set1_ps(static_cast<f32>(skip)));
        narrow.left -= skip;
        narrow.x = at;
    }
    void positions(__m256& os, __m256& ot) {
        // A used-up run is replaced here and not in next(), so no run is set up after the last
        // step of a span. The run length is a multiple of 8, so a step never straddles two full
        // runs.
        if (narrow.left <= 0) {
            start_run();
        }
        os = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(s0, _mm256_mul_ps(ds, k)), minS), maxS);
        ot = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(t0, _mm256_mul_ps(dt, k)), minT), maxT);
    }
    // All three counters move together: k places the pixels within the run, left tells when it
    // ends, and x is where the next run will start.
    void next() {
        k = _mm256_add_ps(k, _mm256_set1_ps(8.0f));
        narrow.left -= 8;
        narrow.x += 8;
    }
};

// The SSSE3 filter, two pixels (k and k + 4) per register.
struct BilinearSampler8 {
    // Each entry interleaves the channel bytes of a texel with those of the texel below it, stored
    // minus 128 as signed bytes. Two neighbouring entries, 16 bytes, are the whole 2 x 2
    // footprint.
    const u64* columns;
    int p;
    explicit BilinearSampler8(const SpanSetup& st)
        : columns(reinterpret_cast<const u64*>(st.texels)), p(st.pitch) {}

    __m256i sample(__m256 s, __m256 t) const {
        const __m256i fs = _mm256_cvttps_epi32(s);
        const __m256i ft = _mm256_cvttps_epi32(t);
        // Whole texel numbers, x in the low and y in the high 16 bits, so that one multiply-add by
        // (1, pitch) gives the index. For fs = 300 the texel is 2 and the fraction 44; with row 3
        // and pitch 66 the index is 3 * 66 + 2 = 200. Both numbers and the pitch must fit in
        // signed 16 bits.
        const __m256i xy = _mm256_or_si256(_mm256_srli_epi32(fs, 7),
                                           _mm256_slli_epi32(_mm256_srli_epi32(ft, 7), 16));
        alignas(32) i32 idx[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(idx),
                           _mm256_madd_epi16(xy, _mm256_set1_epi32(1 | (p << 16))));
        // Read the indices back from memory: plain loads are cheaper than lane extracts.
        const volatile i32* in = idx;
        const __m256i m127 = _mm256_set1_epi32(127);
        const __m256i fx = _mm256_and_si256(fs, m127);
        const __m256i fy = _mm256_and_si256(ft, m127);
        // Per pixel the weight bytes (128 - fy, fy), which line up with the (upper, lower) byte
        // pairs of an entry.
        const __m256i vw =
            _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(128), fy), _mm256_slli_epi32(fy, 8));
        // fx * 256 makes the rounding multiply below, (a * b + 16384) >> 15, equal to (a * fx +
        // 64) >> 7, the same rounding as in the SSE2 filter. The largest value, 127 * 256 = 32512,
        // still fits a signed word.
        const __m256i hw = _mm256_slli_epi32(fx, 8);
        __m256i h[4];
        for (int k = 0; k < 4; ++k) {
            const __m256i q =
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(columns + in[k + 4]),
                                    reinterpret_cast<const __m128i*>(columns + in[k]));
            // Repeats the two weight bytes of one pixel over its lane. The shuffle works within
            // each lane, so for k = 1 bytes 4 and 5 are pixel 1's weights in the low lane and
            // pixel 5's in the high one.
            const __m256i w = _mm256_shuffle_epi8(
                vw, _mm256_set1_epi16(static_cast<i16>((4 * k) | ((4 * k + 1) << 8))));
            // The weights have to be the first, unsigned operand: 128 does not fit a signed byte.
            // The sums run from -16384 to 16256, so they never saturate.
            h[k] = _mm256_maddubs_epi16(w, q);
        }
        // One weight word per channel: four copies for pixel 0, then four for pixel 1, with pixels
        // 4 and 5 in the upper lane.
        const __m256i hw01 = _mm256_shuffle_epi8(
            hw, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1,
                                 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
        const __m256i hw23 = _mm256_shuffle_epi8(
            hw, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
        // Takes out the bias of 128 * 128 and adds the rounding half for the shift by 7. A white
        // channel gives 127 * 128 + 16448 = 32704, and 32704 >> 7 = 255; a black one gives 64 >> 7
        // = 0.
        const __m256i unbias = _mm256_set1_epi16(16384 + 64);
        // The low half of each h is the left column and the high half the right one; the unpacks
        // pair up two pixels so that eight channels are blended across at once.
        const __m256i left01 = _mm256_unpacklo_epi64(h[0], h[1]);
        const __m256i right01 = _mm256_unpackhi_epi64(h[0], h[1]);
        const __m256i left23 = _mm256_unpacklo_epi64(h[2], h[3]);
        const __m256i right23 = _mm256_unpackhi_epi64(h[2], h[3]);
        const __m256i v01 =
            _mm256_add_epi16(left01, _mm256_mulhrs_epi16(_mm256_sub_epi16(right01, left01), hw01));
        const __m256i v23 =
            _mm256_add_epi16(left23, _mm256_mulhrs_epi16(_mm256_sub_epi16(right23, left23), hw23));
        // Lane 0 holds pixels 0..3, lane 1 pixels 4..7.
        return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(v01, unbias), 7),
                                   _mm256_srli_epi16(_mm256_add_epi16(v23, unbias), 7));
    }
};

// Nearest texel of eight pixels; same positions and indices as PointSampler.
struct PointSampler8 {
    const int* texels;
    int p;
    explicit PointSampler8(const SpanSetup& st)
        : texels(reinterpret_cast<const int*>(st.texels)), p(st.pitch) {}

    __m256i sample(__m256 s, __m256 t) const {
        // Truncation acts as floor because the positions are clamped and not negative; a negative
        // x would also spill its sign bits into the half that holds y.
        const __m256i xy =
            _mm256_or_si256(_mm256_cvttps_epi32(s), _mm256_slli_epi32(_mm256_cvttps_epi32(t), 16));
        alignas(32) i32 idx[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(idx),
                           _mm256_madd_epi16(xy, _mm256_set1_epi32(1 | (p << 16))));
        const volatile i32* in = idx;
        // Eight plain loads beat a gather on the processors measured.
        return _mm256_setr_epi32(texels[in[0]], texels[in[1]], texels[in[2]], texels[in[3]],
                                 texels[in[4]], texels[in[5]], texels[in[6]], texels[in[7]]);
    }
};

// Eight-pixel blend stages for the common pairs, same arithmetic as the four-pixel ones.
inline __m256i div255_8(__m256i x) {
    // Rounded x / 255 without a division, for products of two bytes: 127 gives 255 * 257 >> 16 = 0
    // and 128 gives 256 * 257 >> 16 = 1. The largest product, 65025, plus 128 still fits in 16
    // bits.
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

inline __m256i broadcast_alpha8(__m256i px16) {
    // Copies the fourth word of each pixel, its alpha, over all four of its channels.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Any four-pixel stage, applied to each half.
template <class Blender> struct Split8 {
    // The same stage the four-pixel routines use, so both widths agree by construction.
    Blender narrow;
    explicit Split8(const SpanSetup& st) : narrow(st) {}
    __m256i apply(__m256i src, __m256i dst) const {
        const __m128i lo = narrow.apply(_mm256_castsi256_si128(src), _mm256_castsi256_si128(dst));
        const __m128i hi =
            narrow.apply(_mm256_extracti128_si256(src, 1), _mm256_extracti128_si256(dst, 1));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
};

struct Copy8 {
    explicit Copy8(const SpanSetup&) {}
    __m256i apply(__m256i src, __m256i) const {
        return _mm256_and_si256(src, _mm256_set1_epi32(static_cast<int>(RGB_MASK)));
    }
};

// Source over destination for premultiplied texels: src * opacity + dst * (1 - alpha * opacity).
// FULL leaves out the opacity multiply; the early exits give the same pixels as the full sum and
// only save work.
template <bool FULL> struct Alpha8 {
    __m256i opacity16;
    __m256i transparency16; // 255 - opacity: the destination weight under solid texels
    explicit Alpha8(const SpanSetup& st)
        : opacity16(_mm256_set1_epi16(static_cast<i16>(st.opacity))),
          transparency16(_mm256_set1_epi16(static_cast<i16>(255 - st.opacity))) {}
    __m256i apply(__m256i src, __m256i dst) const {
        const __m256i alpha = _mm256_srli_epi32(src, 24);
        const __m256i solid = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
        if constexpr (FULL) {
            // Key colour texture inside or outside its cut-outs: the sum below reduces to a
            // choice between source and destination, exactly.
            const __m256i clear = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
            // -1 means that all 32 mask bytes are set, so each of the eight pixels is either solid
            // or clear; a single half-transparent one sends the whole step to the sum below.
            if (_mm256_movemask_epi8(_mm256_or_si256(solid, clear)) == -1) {
                return _mm256_and_si256(_mm256_blendv_epi8(dst, src, solid),
                                        _mm256_set1_epi32(static_cast<int>(RGB_MASK)));
            }
        } else if (_mm256_testz_si256(src, src) != 0) {
            // Clear texels (premultiplied, so all zero) leave the destination as it is.
            return _mm256_and_si256(dst, _mm256_set1_epi32(static_cast<int>(RGB_MASK)));
        }
        const __m256i zero = _mm256_setzero_si256();
        // The unpacks work per lane, so slo holds pixels 0, 1, 4, 5 and shi 2, 3, 6, 7; the pack
        // at the end is per lane too and restores the order.
        __m256i slo = _mm256_unpacklo_epi8(src, zero);
        __m256i shi = _mm256_unpackhi_epi8(src, zero);
        __m256i ilo;
        __m256i ihi;
        if constexpr (!FULL) {
            // Alpha is scaled along with the colours, so the destination weight taken from it
            // below already includes the opacity. Alpha 128 at opacity 128 becomes 64, which
            // leaves the destination 191.
            slo = div255_8(_mm256_mullo_epi16(slo, opacity16));
            shi = div255_8(_mm256_mullo_epi16(shi, opacity16));
        }
        if (!FULL && _mm256_movemask_epi8(solid) == -1) {
            // 255 * opacity / 255 is the opacity exactly, so every pixel keeps the same share.
            ilo = transparency16;
            ihi = transparency16;
        } else {
            const __m256i inv = _mm256_set1_epi16(255);
            ilo = _mm256_sub_epi16(inv, broadcast_alpha8(slo));
            ihi = _mm256_sub_epi16(inv, broadcast_alpha8(shi));
        }
        const __m256i dlo = div255_8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dst, zero), ilo));
        const __m256i dhi = div255_8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dst, zero), ihi));
        // The pack clamps to 255 when separate rounding pushes a channel's sum over it.
        const __m256i out =
            _mm256_packus_epi16(_mm256_add_epi16(slo, dlo), _mm256_add_epi16(shi, dhi));
        return _mm256_and_si256(out, _mm256_set1_epi32(static_cast<int>(RGB_MASK)));
    }
};

// Draws pixels x0 to x1 in steps of eight: the stepper gives positions, the sampler colours, and
// the blender mixes them with the row.
template <class Stepper, class Sampler, class Blender>
void span8(const SpanSetup& st, u32* row, int x0, int x1) {
    if constexpr (std::is_same_v<Stepper, AffineStepper8>) {
        // Measured on the whole span, not on the part asked for, so hiding some of it cannot
        // switch a triangle from one method to the other.
        if (st.spanX1 - st.spanX0 <= SHORT_SPAN) {
            span8<PerspectiveStepper8, Sampler, Blender>(st, row, x0, x1);
            return;
        }
    }
    const Blender blender(st);
    const Sampler sampler(st);
    Stepper step(st, st.spanX0, st.spanX1);
    // Steps of eight pixels from the start of the whole span.
    const int first = st.spanX0 + ((x0 - st.spanX0) & ~7);
    // The steps stay on the grid of the whole span. With spanX0 = 3 and x0 = 14 drawing starts at
    // x = 11, and pixels 11 to 13 are masked off.
    step.seek(st.spanX0, first);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int x = first; x < x1; x += 8) {
        __m256 s;
        __m256 t;
        step.positions(s, t);
        if (x >= x0 && x + 8 <= x1) {
            __m256i* d = reinterpret_cast<__m256i*>(row + x);
            _mm256_storeu_si256(d, blender.apply(sampler.sample(s, t), _mm256_loadu_si256(d)));
        } else {
            // The lanes outside sample clamped garbage that is never stored.
            const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
            // Keeps the lanes with x0 <= x < x1. The masked load and store do not touch the other
            // pixels, which may lie before the row or past its end.
            const __m256i mask = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(x0), at),
                                                     _mm256_cmpgt_epi32(_mm256_set1_epi32(x1), at));
            int* d = reinterpret_cast<int*>(row + x);
            _mm256_maskstore_epi32(
                d, mask, blender.apply(sampler.sample(s, t), _mm256_maskload_epi32(d, mask)));
        }
        step.next();
    }
}

// Each combination is its own instantiation, so the inner loop has no indirect calls; the choice
// is made here once.
template <class Stepper, class Sampler> SpanFn span8_for(SpanBlend blend) {
    switch (blend) {
    case SpanBlend::Copy:
        return &span8<Stepper, Sampler, Copy8>;
    case SpanBlend::CopyKeyed:
        return &span8<Stepper, Sampler, Split8<CopyKeyedBlend>>;
    case SpanBlend::Alpha:
        return &span8<Stepper, Sampler, Alpha8<false>>;
    case SpanBlend::AlphaFull:
        return &span8<Stepper, Sampler, Alpha8<true>>;
    case SpanBlend::Add:
        return &span8<Stepper, Sampler, Split8<AddBlend<false>>>;
    case SpanBlend::AddFull:
        return &span8<Stepper, Sampler, Split8<AddBlend<true>>>;
    // Leaves the switch for the general stage below, so the result is never null.
    case SpanBlend::Generic:
        break;
    }
    return &span8<Stepper, Sampler, Split8<GenericBlend>>;
}

} // namespace

// The order must follow SpanPair: perspective first, affine second.
SpanPair span_bilinear_avx2(SpanBlend blend) {
    return {span8_for<PerspectiveStepper8, BilinearSampler8>(blend),
            span8_for<AffineStepper8, BilinearSampler8>(blend)};
}

SpanFn span_point_avx2(SpanBlend blend) {
    // Point sampling takes the exact stepper only; span_select puts this routine in both slots of
    // the pair.
    return span8_for<PerspectiveStepper8, PointSampler8>(blend);
}

} // namespace brisko::raster
