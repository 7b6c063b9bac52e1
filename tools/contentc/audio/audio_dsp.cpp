/*
 * Provides the arithmetic for synthesised sound: series for sine and exp, noise, two-pole filters,
 * whole-signal edits and a WAV writer. The biquad builders get their coefficients from dsp_sin and
 * dsp_cos, and the signal filters run them sample by sample. A finished Signal goes through
 * signal_quantise to wav_encode. For a loop, remove DC before rotating, since the rotation looks
 * for a change of sign.
 */
#include "contentc/audio/audio_dsp.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cmath>

namespace brisko::tools {

f64 dsp_sin(f64 phase) {
    f64 x = phase - std::floor(phase); // 0..1
    if (x >= 0.5) {
        x -= 1.0;
    }
    // Folds the phase into the quarter cycle either side of zero, where the series converges fast:
    // 0.4 becomes 0.1, and 0.7 becomes -0.3, then -0.2.
    if (x > 0.25) {
        x = 0.5 - x;
    } else if (x < -0.25) {
        x = -0.5 - x;
    }
    const f64 t = 2.0 * DSP_PI * x; // -pi/2 .. pi/2
    const f64 t2 = t * t;
    f64 term = t;
    f64 sum = t;
    for (int n = 1; n <= 9; ++n) {
        // Each term comes from the one before, so no factorials are needed; n = 9 reaches the 19th
        // power.
        term = -term * t2 / static_cast<f64>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

f64 dsp_cos(f64 phase) {
    return dsp_sin(phase + 0.25);
}

f64 dsp_exp(f64 x) {
    // exp(x) = exp(x / 1024)^1024, the small power by its series.
    const f64 y = x / 1024.0;
    f64 term = 1.0;
    f64 sum = 1.0;
    for (int n = 1; n <= 10; ++n) {
        term = term * y / n;
        sum += term;
    }
    // Ten squarings raise the sum to the power 1024. The short series needs x / 1024 to be small.
    for (int i = 0; i < 10; ++i) {
        sum *= sum;
    }
    return sum;
}

f64 dsp_pow2(f64 x) {
    return dsp_exp(x * 0.69314718055994530942);
}

// At x = 3 the fraction is 108 / 108 = 1, so the curve meets the limit without a step.
f64 dsp_soft_clip(f64 x) {
    if (x > 3.0) {
        return 1.0;
    }
    if (x < -3.0) {
        return -1.0;
    }
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}

f64 dsp_noise(Rng& rng) {
    // The top 24 bits over 2^23 give 0 up to just under 2, so the result can be -1 but stays below
    // 1.
    return static_cast<f64>(rng.next() >> 8) / 8388608.0 - 1.0;
}

f64 dsp_decay(f64 seconds, f64 rate) {
    // Multiplying by this factor seconds * rate times gives exp(-1); neither argument may be zero.
    return dsp_exp(-1.0 / (seconds * rate));
}

f64 Biquad::process(f64 x) {
    const f64 y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values must move first, or x1 and y1 would be lost before x2 and y2 take them.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

namespace {

// Dividing by a0 here lets process do without it.
Biquad biquad_make(f64 b0, f64 b1, f64 b2, f64 a0, f64 a1, f64 a2) {
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}

} // namespace

Biquad biquad_lowpass(f64 frequency, f64 q) {
    const f64 c = dsp_cos(frequency);
    const f64 alpha = dsp_sin(frequency) / (2.0 * q);
    // For a constant input the b terms and the a terms both sum to 2 - 2c, so the level passes
    // unchanged; in the high-pass and band-pass the b terms sum to 0 and block it.
    return biquad_make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad biquad_highpass(f64 frequency, f64 q) {
    const f64 c = dsp_cos(frequency);
    const f64 alpha = dsp_sin(frequency) / (2.0 * q);
    return biquad_make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad biquad_bandpass(f64 frequency, f64 q) {
    const f64 c = dsp_cos(frequency);
    const f64 alpha = dsp_sin(frequency) / (2.0 * q);
    return biquad_make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void signal_filter(Signal& s, Biquad f) {
    for (f64& v : s) {
        v = f.process(v);
    }
}

void signal_filter_circular(Signal& s, Biquad f) {
    // This pass leaves s alone and keeps only the filter's history, so the second pass reads the
    // original samples with the loop's end behind it.
    for (const f64 v : s) {
        f.process(v);
    }
    for (f64& v : s) {
        v = f.process(v);
    }
}

void signal_remove_dc(Signal& s) {
    if (s.empty()) {
        return;
    }
    f64 sum = 0;
    for (const f64 v : s) {
        sum += v;
    }
    const f64 mean = sum / static_cast<f64>(s.size());
    for (f64& v : s) {
        v -= mean;
    }
}

// The outermost samples become exactly 0: a fadeIn of 4 scales by 0, 0.25, 0.5 and 0.75. In a
// short signal the fades overlap and multiply.
void signal_fade(Signal& s, int fadeIn, int fadeOut) {
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < fadeIn && i < n; ++i) {
        s[static_cast<std::size_t>(i)] *= static_cast<f64>(i) / fadeIn;
    }
    for (int i = 0; i < fadeOut && i < n; ++i) {
        s[static_cast<std::size_t>(n - 1 - i)] *= static_cast<f64>(i) / fadeOut;
    }
}

f64 loudest_window_rms(const Signal& s, int window) {
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(window));
    if (n == 0) {
        return 0.0;
    }
    f64 sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += s[i] * s[i];
    }
    f64 best = sum;
    for (std::size_t i = n; i < s.size(); ++i) {
        // Slides the window by one, adding the square that enters and dropping the one that
        // leaves, instead of summing each window afresh.
        sum += s[i] * s[i] - s[i - n] * s[i - n];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / static_cast<f64>(n));
}

void signal_normalise(Signal& s, f64 peak) {
    f64 top = 0;
    for (const f64 v : s) {
        top = std::max(top, std::fabs(v));
    }
    // Silence has no peak to scale by and stays as it is.
    if (top > 0) {
        const f64 k = peak / top;
        for (f64& v : s) {
            v *= k;
        }
    }
}

void signal_rotate_to_zero_crossing(Signal& s) {
    const std::size_t n = s.size();
    std::size_t best = 0;
    f64 bestScore = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
        // The sample before index 0 is the last one, so a crossing at the loop's seam counts too.
        // With no upward crossing, best stays 0 and nothing moves.
        const f64 before = s[(i + n - 1) % n];
        if (before < 0 && s[i] >= 0) {
            const f64 score = std::fabs(s[i]) + std::fabs(before);
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
    }
    std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(best), s.end());
}

std::vector<i16> signal_quantise(const Signal& s) {
    std::vector<i16> out(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The clamp comes before the cast, so loud input saturates; -1 maps to -32767, and -32768
        // does not occur.
        const f64 v = std::floor(std::clamp(s[i], -1.0, 1.0) * 32767.0 + 0.5);
        out[i] = static_cast<i16>(v);
    }
    return out;
}

namespace {

void put_tag(std::vector<u8>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<u8>(tag[i]));
    }
}

} // namespace

std::vector<u8> wav_encode(const std::vector<i16>& samples, int rate) {
    const u32 dataBytes = static_cast<u32>(samples.size() * 2);
    std::vector<u8> out;
    out.reserve(44 + dataBytes);
    put_tag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: three samples make 6 data bytes, a size of
    // 42 and a file of 50.
    put_u32(out, 36 + dataBytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, static_cast<u32>(rate));
    put_u32(out, static_cast<u32>(rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, dataBytes);
    for (const i16 v : samples) {
        put_u16(out, static_cast<u16>(v));
    }
    return out;
}

} // namespace brisko::tools
