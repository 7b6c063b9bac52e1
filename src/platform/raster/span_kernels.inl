// The span loop and the blend stages shared by every sampler. Included inside an anonymous
// namespace by each translation unit that compiles kernels for one instruction set, so the
// copies never meet at link time.

constexpr u32 RGB_MASK = 0x00FFFFFFu;
// 1 / (n - 1) for a run of n pixels (0 for a single pixel), rounded once at compile time.
struct RunReciprocals {
    f32 value[MAX_AFFINE_RUN + 1] = {};
    constexpr RunReciprocals() {
        for (int n = 2; n <= MAX_AFFINE_RUN; ++n) {
            value[n] = 1.0f / static_cast<f32>(n - 1);
        }
    }
};
constexpr RunReciprocals RUN_RECIPROCAL;

// Sample positions of four neighbouring pixels, clamped to the texture. A true divide per
// pixel keeps the interpolation exactly perspective-correct. NaN lanes (outside the
// triangle only) clamp to the minimum because max returns its second operand then.
struct PerspectiveStepper {
    __m128 fx;
    __m128 rowU, rowV, rowW, dU, dV, dW;
    __m128 minS, minT, maxS, maxT;

    PerspectiveStepper(const SpanSetup& st, int x0, int)
        : fx(_mm_add_ps(_mm_set1_ps(static_cast<f32>(x0)), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f))),
          rowU(_mm_set1_ps(st.rowU)), rowV(_mm_set1_ps(st.rowV)), rowW(_mm_set1_ps(st.rowW)),
          dU(_mm_set1_ps(st.dUdx)), dV(_mm_set1_ps(st.dVdx)), dW(_mm_set1_ps(st.dWdx)),
          minS(_mm_set1_ps(st.minS)), minT(_mm_set1_ps(st.minT)), maxS(_mm_set1_ps(st.maxS)),
          maxT(_mm_set1_ps(st.maxT)) {}

    void positions(__m128& s, __m128& t) {
        const __m128 u = _mm_add_ps(rowU, _mm_mul_ps(dU, fx));
        const __m128 v = _mm_add_ps(rowV, _mm_mul_ps(dV, fx));
        const __m128 w = _mm_add_ps(rowW, _mm_mul_ps(dW, fx));
        const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), w);
        s = _mm_min_ps(_mm_max_ps(_mm_mul_ps(u, r), minS), maxS);
        t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, r), minT), maxT);
    }
    void next() { fx = _mm_add_ps(fx, _mm_set1_ps(4.0f)); }
    void seek(int, int x) {
        fx = _mm_add_ps(_mm_set1_ps(static_cast<f32>(x)), _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f));
    }
};

// Exact positions every setup.run pixels and straight lines between them; used only where
// the triangle's perspective keeps that within a fraction of a texel. Each position is
// start + step * k for its pixel k of the run, so wider routines can give the same values.
struct AffineStepper {
    PerspectiveStepper exact;
    __m128 s0 = _mm_setzero_ps();
    __m128 t0 = _mm_setzero_ps();
    __m128 ds = _mm_setzero_ps();
    __m128 dt = _mm_setzero_ps();
    __m128 k = _mm_setzero_ps(); // pixel numbers within the run
    int x;
    int x1;
    int run;
    int left = 0; // pixels left in the current run

    AffineStepper(const SpanSetup& st, int x0, int end)
        : exact(st, x0, end), x(x0), x1(end), run(st.run) {}

    void start_run() {
        const int n = x1 - x < run ? x1 - x : run;
        const int last = n > 1 ? x + n - 1 : x;
        exact.fx = _mm_setr_ps(static_cast<f32>(x), static_cast<f32>(last), 0.0f, 0.0f);
        __m128 es;
        __m128 et;
        exact.positions(es, et);
        alignas(16) f32 sv[4];
        alignas(16) f32 tv[4];
        _mm_store_ps(sv, es);
        _mm_store_ps(tv, et);
        const f32 inv = RUN_RECIPROCAL.value[n];
        s0 = _mm_set1_ps(sv[0]);
        t0 = _mm_set1_ps(tv[0]);
        ds = _mm_set1_ps((sv[1] - sv[0]) * inv);
        dt = _mm_set1_ps((tv[1] - tv[0]) * inv);
        k = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
        left = n;
    }
    void positions(__m128& os, __m128& ot) {
        if (left <= 0) {
            start_run();
        }
        // Clamped again: lanes past the end of a short run extrapolate.
        os = _mm_min_ps(_mm_max_ps(_mm_add_ps(s0, _mm_mul_ps(ds, k)), exact.minS), exact.maxS);
        ot = _mm_min_ps(_mm_max_ps(_mm_add_ps(t0, _mm_mul_ps(dt, k)), exact.minT), exact.maxT);
    }
    void next() {
        k = _mm_add_ps(k, _mm_set1_ps(4.0f));
        left -= 4;
        x += 4;
    }
    // Continues at pixel at (a whole number of steps past spanStart) inside its run.
    void seek(int spanStart, int at) {
        x = spanStart + (at - spanStart) / run * run;
        start_run();
        const int skip = at - x;
        k = _mm_add_ps(k, _mm_set1_ps(static_cast<f32>(skip)));
        left -= skip;
        x = at;
    }
};

// x / 255 rounded to nearest, exact for 0 <= x <= 65025: with r = x + 128,
// (r + (r >> 8)) >> 8 equals (r * 257) >> 16, one high multiply.
inline __m128i div255(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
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

    // colour: the source channel 0..1, for the colour-dependent code 4.
    static f32 factor(u8 code, f32 alpha, f32 colour) {
        switch (static_cast<BlendCode>(code)) {
        case BlendCode::One:
            return 1.0f;
        case BlendCode::InvSrcColour:
            return 1.0f - colour;
        case BlendCode::SrcAlpha:
        case BlendCode::SrcAlphaPair:
            return alpha;
        case BlendCode::InvSrcAlpha:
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
        u32 out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // Colour back from premultiplied, in 0..255.
            const f32 c =
                static_cast<f32>((s >> shift) & 0xFFu) * 255.0f / static_cast<f32>(texAlpha);
            const f32 fs = factor(src, alpha, c / 255.0f);
            const f32 fd = src == blend_code(BlendCode::SrcAlphaPair)
                               ? 1.0f - alpha
                               : factor(dst, alpha, c / 255.0f);
            const f32 v = c * fs + static_cast<f32>((d >> shift) & 0xFFu) * fd;
            const f32 clamped = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
            out |= static_cast<u32>(__builtin_nearbyintf(clamped)) << shift;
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

template <class Stepper, class Sampler, class Blender>
void span(const SpanSetup& st, u32* row, int x0, int x1) {
    if constexpr (std::is_same_v<Stepper, AffineStepper>) {
        if (st.spanX1 - st.spanX0 <= SHORT_SPAN) {
            span<PerspectiveStepper, Sampler, Blender>(st, row, x0, x1);
            return;
        }
    }
    const Blender blender(st);
    const Sampler sampler(st);
    Stepper step(st, st.spanX0, st.spanX1);
    // Steps of four pixels from the start of the whole span.
    const int first = st.spanX0 + ((x0 - st.spanX0) & ~3);
    step.seek(st.spanX0, first);
    for (int x = first; x < x1; x += 4) {
        __m128 s;
        __m128 t;
        step.positions(s, t);
        if (x >= x0 && x + 4 <= x1) {
            __m128i* d = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(d, blender.apply(sampler.sample(s, t), _mm_loadu_si128(d)));
        } else {
            // The lanes outside sample clamped garbage that is never stored.
            const int lo = std::max(x0 - x, 0);
            const int hi = std::min(x1 - x, 4);
            alignas(16) u32 tmp[4] = {};
            for (int k = lo; k < hi; ++k) {
                tmp[k] = row[x + k];
            }
            __m128i* d = reinterpret_cast<__m128i*>(tmp);
            _mm_store_si128(d, blender.apply(sampler.sample(s, t), _mm_load_si128(d)));
            for (int k = lo; k < hi; ++k) {
                row[x + k] = tmp[k];
            }
        }
        step.next();
    }
}

template <class Stepper, class Sampler> SpanFn span_for(SpanBlend blend) {
    switch (blend) {
    case SpanBlend::Copy:
        return &span<Stepper, Sampler, CopyBlend>;
    case SpanBlend::CopyKeyed:
        return &span<Stepper, Sampler, CopyKeyedBlend>;
    case SpanBlend::Alpha:
        return &span<Stepper, Sampler, AlphaBlend<false>>;
    case SpanBlend::AlphaFull:
        return &span<Stepper, Sampler, AlphaBlend<true>>;
    case SpanBlend::Add:
        return &span<Stepper, Sampler, AddBlend<false>>;
    case SpanBlend::AddFull:
        return &span<Stepper, Sampler, AddBlend<true>>;
    case SpanBlend::Generic:
        break;
    }
    return &span<Stepper, Sampler, GenericBlend>;
}

template <class Sampler> SpanPair span_pair(SpanBlend blend) {
    return {span_for<PerspectiveStepper, Sampler>(blend), span_for<AffineStepper, Sampler>(blend)};
}
