#include "platform/raster/span.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace brisko::raster {
namespace {

constexpr u32 RGB_MASK = 0x00FFFFFFu;

// Sample positions (in texels) of four neighbouring pixels. A true divide per pixel keeps
// the interpolation exactly perspective-correct; with four lanes it costs about a cycle.
struct Stepper {
    __m128 fx;
    __m128 rowU, rowV, rowW, dU, dV, dW;

    Stepper(const SpanSetup& st, int x0)
        : fx(_mm_add_ps(_mm_set1_ps(static_cast<f32>(x0)), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f))),
          rowU(_mm_set1_ps(st.rowU)), rowV(_mm_set1_ps(st.rowV)), rowW(_mm_set1_ps(st.rowW)),
          dU(_mm_set1_ps(st.dUdx)), dV(_mm_set1_ps(st.dVdx)), dW(_mm_set1_ps(st.dWdx)) {}

    void positions(__m128& s, __m128& t) const {
        const __m128 u = _mm_add_ps(rowU, _mm_mul_ps(dU, fx));
        const __m128 v = _mm_add_ps(rowV, _mm_mul_ps(dV, fx));
        const __m128 w = _mm_add_ps(rowW, _mm_mul_ps(dW, fx));
        const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), w);
        s = _mm_mul_ps(u, r);
        t = _mm_mul_ps(v, r);
    }
    void next() { fx = _mm_add_ps(fx, _mm_set1_ps(4.0f)); }
};

// Nearest texel: floor(u * W) clamped to the texture. NaN lanes (outside the triangle only)
// clamp to 0 because max returns its second operand then.
struct PointSampler {
    static __m128i sample(const SpanSetup& st, __m128 s, __m128 t) {
        s = _mm_min_ps(_mm_max_ps(s, _mm_setzero_ps()), _mm_set1_ps(st.maxS));
        t = _mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), _mm_set1_ps(st.maxT));
        alignas(16) i32 ix[4];
        alignas(16) i32 iy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvttps_epi32(s));
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvttps_epi32(t));
        const u32* tex = st.texels;
        const int p = st.pitch;
        return _mm_setr_epi32(
            static_cast<int>(tex[iy[0] * p + ix[0]]), static_cast<int>(tex[iy[1] * p + ix[1]]),
            static_cast<int>(tex[iy[2] * p + ix[2]]), static_cast<int>(tex[iy[3] * p + ix[3]]));
    }
};

// Bilinear filter with 7-bit fractions. Positions are shifted by half a texel and by the
// border, then clamped to [0.5, size + 0.5], so the four texels always exist and clamp to
// edge falls out of the copied border.
struct BilinearSampler {
    static __m128i texel_pair(const u32* p) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i two =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        // b0 b1 g0 g1 r0 r1 a0 a1: ready for one multiply-add per channel.
        return _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
    }

    static __m128i sample(const SpanSetup& st, __m128 s, __m128 t) {
        const __m128 half = _mm_set1_ps(0.5f);
        s = _mm_min_ps(_mm_max_ps(_mm_add_ps(s, half), half), _mm_set1_ps(st.maxS));
        t = _mm_min_ps(_mm_max_ps(_mm_add_ps(t, half), half), _mm_set1_ps(st.maxT));
        const __m128 scale = _mm_set1_ps(128.0f);
        const __m128i fs = _mm_cvttps_epi32(_mm_mul_ps(s, scale));
        const __m128i ft = _mm_cvttps_epi32(_mm_mul_ps(t, scale));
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

        alignas(16) i32 ix[4];
        alignas(16) i32 iy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_srli_epi32(fs, 7));
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_srli_epi32(ft, 7));
        const u32* tex = st.texels;
        const int p = st.pitch;
        const __m128i round = _mm_set1_epi32(1 << 13);
        __m128i out[4];
        const u32* t0 = tex + iy[0] * p + ix[0];
        const u32* t1 = tex + iy[1] * p + ix[1];
        const u32* t2 = tex + iy[2] * p + ix[2];
        const u32* t3 = tex + iy[3] * p + ix[3];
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

// x / 255 rounded to nearest, exact for 0 <= x <= 65025.
inline __m128i div255(__m128i x) {
    const __m128i r = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(r, _mm_srli_epi16(r, 8)), 8);
}

inline __m128i broadcast_alpha(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Source times opacity, all four channels of premultiplied pixels in 16-bit lanes.
inline __m128i scale16(__m128i px16, __m128i opacity16) {
    return div255(_mm_mullo_epi16(px16, opacity16));
}

struct CopyBlend {
    explicit CopyBlend(const SpanSetup&) {}
    __m128i apply(__m128i src, __m128i) const {
        return _mm_and_si128(src, _mm_set1_epi32(static_cast<int>(RGB_MASK)));
    }
};

// Opaque copy from a keyed, point-sampled texture: alpha is 0 or 255 per texel.
struct CopyKeyedBlend {
    explicit CopyKeyedBlend(const SpanSetup&) {}
    __m128i apply(__m128i src, __m128i dst) const {
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128());
        const __m128i mixed = _mm_or_si128(_mm_and_si128(clear, dst), _mm_andnot_si128(clear, src));
        return _mm_and_si128(mixed, _mm_set1_epi32(static_cast<int>(RGB_MASK)));
    }
};

// S * A + D * (1 - A) with premultiplied S; FULL skips the opacity multiply.
template <bool FULL> struct AlphaBlend {
    __m128i opacity16;
    explicit AlphaBlend(const SpanSetup& st)
        : opacity16(_mm_set1_epi16(static_cast<i16>(st.opacity))) {}
    __m128i apply(__m128i src, __m128i dst) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i slo = _mm_unpacklo_epi8(src, zero);
        __m128i shi = _mm_unpackhi_epi8(src, zero);
        if constexpr (!FULL) {
            slo = scale16(slo, opacity16);
            shi = scale16(shi, opacity16);
        }
        const __m128i inv = _mm_set1_epi16(255);
        const __m128i ilo = _mm_sub_epi16(inv, broadcast_alpha(slo));
        const __m128i ihi = _mm_sub_epi16(inv, broadcast_alpha(shi));
        const __m128i dlo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), ilo));
        const __m128i dhi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), ihi));
        const __m128i out = _mm_packus_epi16(_mm_add_epi16(slo, dlo), _mm_add_epi16(shi, dhi));
        return _mm_and_si128(out, _mm_set1_epi32(static_cast<int>(RGB_MASK)));
    }
};

// S * A + D, saturating.
template <bool FULL> struct AddBlend {
    __m128i opacity16;
    explicit AddBlend(const SpanSetup& st)
        : opacity16(_mm_set1_epi16(static_cast<i16>(st.opacity))) {}
    __m128i apply(__m128i src, __m128i dst) const {
        if constexpr (!FULL) {
            const __m128i zero = _mm_setzero_si128();
            src = _mm_packus_epi16(scale16(_mm_unpacklo_epi8(src, zero), opacity16),
                                   scale16(_mm_unpackhi_epi8(src, zero), opacity16));
        }
        return _mm_and_si128(_mm_adds_epu8(src, dst), _mm_set1_epi32(static_cast<int>(RGB_MASK)));
    }
};

// Any pair of blend codes, per pixel in float: slow, used only for rare combinations.
struct GenericBlend {
    f32 opacity;
    u8 src;
    u8 dst;
    explicit GenericBlend(const SpanSetup& st)
        : opacity(static_cast<f32>(st.opacity) / 255.0f), src(st.blendSrc), dst(st.blendDst) {}

    static f32 factor(u8 code, f32 alpha) {
        switch (code) {
        case 2:
            return 1.0f;
        case 5:
        case 12:
            return alpha;
        case 6:
            return 1.0f - alpha;
        default:
            return 0.0f;
        }
    }

    u32 pixel(u32 s, u32 d) const {
        const u32 texAlpha = s >> 24;
        if (texAlpha == 0) {
            return d & RGB_MASK;
        }
        const f32 alpha = static_cast<f32>(texAlpha) / 255.0f * opacity;
        const f32 fs = factor(src, alpha);
        const f32 fd = src == 12 ? 1.0f - alpha : factor(dst, alpha);
        u32 out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // Colour back from premultiplied, in 0..255.
            const f32 c =
                static_cast<f32>((s >> shift) & 0xFFu) * 255.0f / static_cast<f32>(texAlpha);
            const f32 v = c * fs + static_cast<f32>((d >> shift) & 0xFFu) * fd;
            const f32 clamped = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
            out |= static_cast<u32>(std::nearbyint(clamped)) << shift;
        }
        return out;
    }

    __m128i apply(__m128i src4, __m128i dst4) const {
        alignas(16) u32 s[4];
        alignas(16) u32 d[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(s), src4);
        _mm_store_si128(reinterpret_cast<__m128i*>(d), dst4);
        for (int i = 0; i < 4; ++i) {
            d[i] = pixel(s[i], d[i]);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(d));
    }
};

template <class Sampler, class Blender> void span(const SpanSetup& st, u32* row, int x0, int x1) {
    const Blender blender(st);
    Stepper step(st, x0);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
        __m128 s;
        __m128 t;
        step.positions(s, t);
        __m128i* d = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(d, blender.apply(Sampler::sample(st, s, t), _mm_loadu_si128(d)));
        step.next();
    }
    if (x < x1) {
        // The lanes past the end sample clamped garbage that is never stored.
        const auto n = static_cast<std::size_t>(x1 - x);
        alignas(16) u32 tmp[4] = {};
        std::memcpy(tmp, row + x, n * sizeof(u32));
        __m128 s;
        __m128 t;
        step.positions(s, t);
        __m128i* d = reinterpret_cast<__m128i*>(tmp);
        _mm_store_si128(d, blender.apply(Sampler::sample(st, s, t), _mm_load_si128(d)));
        std::memcpy(row + x, tmp, n * sizeof(u32));
    }
}

template <class Blender> SpanFn pick(bool bilinear) {
    return bilinear ? &span<BilinearSampler, Blender> : &span<PointSampler, Blender>;
}

} // namespace

SpanFn span_select(const QuadCall& call) {
    const Texture& tex = *call.texture;
    const bool full = call.opacity == 255;
    const int src = call.blendSrc;
    const int dst = src == 12 ? 6 : call.blendDst;
    if (src == 2 && dst == 1) {
        if (!tex.keyed) {
            return pick<CopyBlend>(call.bilinear);
        }
        return call.bilinear ? &span<BilinearSampler, GenericBlend>
                             : &span<PointSampler, CopyKeyedBlend>;
    }
    if ((src == 5 || src == 12) && dst == 6) {
        if (call.opacity == 0) {
            return nullptr;
        }
        if (full && !tex.keyed) {
            return pick<CopyBlend>(call.bilinear);
        }
        return full ? pick<AlphaBlend<true>>(call.bilinear)
                    : pick<AlphaBlend<false>>(call.bilinear);
    }
    if (src == 5 && dst == 2) {
        if (call.opacity == 0) {
            return nullptr;
        }
        return full ? pick<AddBlend<true>>(call.bilinear) : pick<AddBlend<false>>(call.bilinear);
    }
    return pick<GenericBlend>(call.bilinear);
}

} // namespace brisko::raster
