#pragma once

// Small deterministic synthesis toolkit for the game's sounds and the title tune's samples.
// Only +, -, *, / and our own series for sine and exp are used, so the same code gives the
// same bytes on every machine (the compiler runs without floating-point contraction).

#include "common/noise.h"
#include "platform/types.h"

#include <vector>

namespace brisko::tools {

using Signal = std::vector<f64>;

constexpr f64 DSP_PI = 3.14159265358979323846;

// sin(2 pi * phase), phase in cycles.
f64 dsp_sin(f64 phase);
f64 dsp_cos(f64 phase);
f64 dsp_exp(f64 x);
// 2^x.
f64 dsp_pow2(f64 x);
// Smooth saturation, odd, limits to +-1.
f64 dsp_soft_clip(f64 x);
// White noise in -1..1 from the generator.
f64 dsp_noise(Rng& rng);
// Per-sample factor that decays to 1/e in `seconds`.
f64 dsp_decay(f64 seconds, f64 rate);

// Two-pole filter of the common audio cookbook; `frequency` as a share of the sample rate.
struct Biquad {
    f64 b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    f64 x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    f64 process(f64 x);
    void reset() { x1 = x2 = y1 = y2 = 0; }
};
Biquad biquad_lowpass(f64 frequency, f64 q);
Biquad biquad_highpass(f64 frequency, f64 q);
Biquad biquad_bandpass(f64 frequency, f64 q);

// Filters in place. The circular form runs the signal twice and keeps the second pass, so
// a loop comes out with the filter's state continuous across its wrap.
void signal_filter(Signal& s, Biquad f);
void signal_filter_circular(Signal& s, Biquad f);

void signal_remove_dc(Signal& s);
// Linear fades over the first and last samples.
void signal_fade(Signal& s, int fadeIn, int fadeOut);
// Scales so that the largest magnitude becomes `peak` (of full scale 1).
void signal_normalise(Signal& s, f64 peak);
// RMS of the loudest stretch of `window` samples (all of the signal when it is shorter).
f64 loudest_window_rms(const Signal& s, int window);
// Rotates a loop so it starts where it crosses zero upwards with the smallest step.
void signal_rotate_to_zero_crossing(Signal& s);

// Rounds to 16-bit samples (full scale 1 = 32767).
std::vector<i16> signal_quantise(const Signal& s);
// A mono 16-bit PCM RIFF WAVE file.
std::vector<u8> wav_encode(const std::vector<i16>& samples, int rate);

} // namespace brisko::tools
