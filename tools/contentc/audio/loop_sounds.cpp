// The looped race sounds: the two engines, the tyre squeal and the helicopter. Each is made on
// a circular buffer (every oscillator runs a whole number of cycles, pulses wrap around, and
// filters run twice round), then turned to start at an upward zero crossing.

#include "contentc/audio/audio_dsp.h"
#include "contentc/audio/sounds.h"

namespace brisko::tools {
namespace {

constexpr f64 RATE = SOUND_RATE;

std::vector<u8> finish_loop(Signal s, f64 peak) {
    signal_remove_dc(s);
    signal_rotate_to_zero_crossing(s);
    signal_normalise(s, peak);
    return wav_encode(signal_quantise(s), SOUND_RATE);
}

// Adds v at index i of a loop, wrapping past the end.
void add_wrapped(Signal& s, long i, f64 v) {
    const long n = static_cast<long>(s.size());
    s[static_cast<std::size_t>(((i % n) + n) % n)] += v;
}

// A decaying resonance (cycles per sample, decay in samples).
struct Resonance {
    f64 frequency;
    f64 decay;
    f64 gain;
};

struct EngineDesign {
    int period;                   // samples per firing
    int firings;                  // firings in the loop
    std::vector<f64> pattern;     // loudness of successive firings (uneven firing = burble)
    f64 randomness;               // spread of each firing's loudness
    std::vector<Resonance> pulse; // the exhaust pulse of one firing
    f64 body;                     // sine at the firing rate
    f64 rasp;                     // noise riding on each pulse
    f64 whine;                    // a high harmonic, as of gears or intake
    int whineHarmonic;
    f64 drive;      // saturation before the final filter
    f64 brightness; // low-pass corner, cycles per sample
    u32 seed;
};

// At a playback rate R an engine with period P fires R / P times a second: 10000 Hz gives the
// idle, 35000 Hz three and a half times that. The resonances are in cycles per sample, so they
// rise with the rate as a real engine's exhaust tone rises with its speed.
std::vector<u8> engine(const EngineDesign& d) {
    const int length = d.period * d.firings;
    Signal s(static_cast<std::size_t>(length));
    Rng rng(d.seed);
    Signal rasp(s.size());
    for (int k = 0; k < d.firings; ++k) {
        const f64 loud = d.pattern[static_cast<std::size_t>(k) % d.pattern.size()] *
                         (1.0 + d.randomness * dsp_noise(rng));
        const long start = static_cast<long>(k) * d.period + rng.range(-2, 2);
        for (int i = 0; i < 2 * d.period; ++i) {
            f64 v = 0;
            for (const Resonance& r : d.pulse) {
                v += r.gain * dsp_exp(-i / r.decay) * dsp_sin(r.frequency * i);
            }
            add_wrapped(s, start + i, loud * v);
            add_wrapped(rasp, start + i,
                        loud * d.rasp * dsp_exp(-i / (0.18 * d.period)) * dsp_noise(rng));
        }
    }
    signal_filter_circular(rasp, biquad_bandpass(0.09, 0.8));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const f64 cycle = static_cast<f64>(i) / d.period;
        s[i] += rasp[i] + d.body * dsp_sin(cycle) +
                d.whine * dsp_sin(cycle * d.whineHarmonic) * (0.8 + 0.2 * dsp_sin(cycle / 2));
    }
    signal_remove_dc(s);
    for (f64& v : s) {
        v = dsp_soft_clip(v * d.drive);
    }
    signal_filter_circular(s, biquad_lowpass(d.brightness, 0.7));
    signal_filter_circular(s, biquad_highpass(0.0025, 0.7));
    return finish_loop(std::move(s), 0.7);
}

// The road cars: a deep, uneven burble.
std::vector<u8> engine_autox() {
    EngineDesign d;
    d.period = ENGINE_AUTOX_PERIOD;
    d.firings = 96;
    d.pattern = {1.0, 0.78, 0.94, 0.72, 1.0, 0.84, 0.9, 0.7};
    d.randomness = 0.08;
    d.pulse = {{0.011, 60.0, 1.0}, {0.032, 28.0, 0.6}, {0.075, 12.0, 0.25}};
    d.body = 0.35;
    d.rasp = 0.25;
    d.whine = 0.0;
    d.whineHarmonic = 1;
    d.drive = 1.6;
    d.brightness = 0.16;
    d.seed = 0xA070;
    return engine(d);
}

// The racing cars: faster, even firing with a hard edge and a gear whine.
std::vector<u8> engine_dg1() {
    EngineDesign d;
    d.period = ENGINE_DG1_PERIOD;
    d.firings = 120;
    d.pattern = {1.0, 0.92, 0.97, 0.9};
    d.randomness = 0.05;
    d.pulse = {{0.0135, 40.0, 1.0}, {0.041, 22.0, 0.7}, {0.11, 9.0, 0.4}};
    d.body = 0.25;
    d.rasp = 0.35;
    d.whine = 0.05;
    d.whineHarmonic = 11;
    d.drive = 2.2;
    d.brightness = 0.21;
    d.seed = 0xD610;
    return engine(d);
}

// A periodic wobble over the loop: a few sines with whole cycles and seeded phases, -1..1.
f64 wobble(const f64* phases, const int* cycles, int count, f64 position) {
    f64 v = 0;
    for (int i = 0; i < count; ++i) {
        v += dsp_sin(phases[i] + cycles[i] * position);
    }
    return v / count;
}

// Tyre squeal: a wavering tone over scrubbing noise.
std::vector<u8> wheel_spin() {
    const int length = SOUND_RATE; // one second; the tones below run whole cycles in it
    Signal s(static_cast<std::size_t>(length));
    Rng rng(0x5917);
    Signal hiss(s.size());
    Signal scrub(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        hiss[i] = dsp_noise(rng);
        scrub[i] = dsp_noise(rng);
    }
    signal_filter_circular(hiss, biquad_bandpass(2800.0 / RATE, 0.9));
    signal_filter_circular(scrub, biquad_lowpass(260.0 / RATE, 0.7));
    const int cycles[] = {3, 7, 13};
    f64 phases[3];
    for (f64& p : phases) {
        p = static_cast<f64>(rng.below(1000)) / 1000.0;
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        const f64 pos = static_cast<f64>(i) / length; // 0..1 over the loop
        // Phase in cycles: 1100 whole cycles plus a periodic waver of about +-60 Hz.
        const f64 fm = 2.5 * dsp_sin(pos * 3 + phases[0]) + 1.0 * dsp_sin(pos * 7 + phases[1]) +
                       0.4 * dsp_sin(pos * 13 + phases[2]);
        const f64 squeal = 1100.0 * pos + fm;
        const f64 amp = 0.7 + 0.3 * wobble(phases, cycles, 3, pos);
        s[i] = amp * (0.7 * dsp_sin(squeal) + 0.18 * dsp_sin(2 * squeal) +
                      0.12 * dsp_sin(1617.0 * pos + 1.47 * fm)) +
               (0.5 + 0.5 * amp) * 0.9 * hiss[i] + 0.6 * scrub[i];
    }
    return finish_loop(std::move(s), 0.6);
}

// Helicopter: blade slaps at 12 a second over rotor wash, a tail-rotor buzz and turbine whine.
std::vector<u8> helicopter() {
    constexpr int SLAPS = 24;
    constexpr int SLAP_PERIOD = 1838; // samples, 12 slaps a second
    constexpr int length = SLAPS * SLAP_PERIOD;
    Signal s(static_cast<std::size_t>(length));
    Rng rng(0x4E11);
    Signal slaps(s.size());
    Signal thumps(s.size());
    for (int k = 0; k < SLAPS; ++k) {
        const f64 loud = (k % 2 == 0 ? 1.0 : 0.86) * (1.0 + 0.05 * dsp_noise(rng));
        const long start = static_cast<long>(k) * SLAP_PERIOD;
        for (int i = 0; i < 1400; ++i) {
            const f64 t = i / RATE;
            const f64 env = (t < 0.003 ? t / 0.003 : 1.0) * dsp_exp(-t / 0.022);
            add_wrapped(slaps, start + i, loud * env * dsp_noise(rng));
            add_wrapped(thumps, start + i, loud * dsp_exp(-t / 0.035) * dsp_sin(72.0 * t));
        }
    }
    signal_filter_circular(slaps, biquad_lowpass(700.0 / RATE, 0.9));
    Signal wash(s.size());
    Signal tail(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        wash[i] = dsp_noise(rng);
        // Tail rotor: 59 blade passes a second (118 in the loop), a short bright buzz each.
        const f64 tailPhase = 118.0 * static_cast<f64>(i) / length;
        const f64 within = tailPhase - static_cast<f64>(static_cast<long>(tailPhase));
        tail[i] = dsp_noise(rng) * dsp_exp(-within * 9.0);
    }
    signal_filter_circular(wash, biquad_lowpass(420.0 / RATE, 0.7));
    signal_filter_circular(tail, biquad_bandpass(1800.0 / RATE, 1.5));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const f64 pos = static_cast<f64>(i) / length;
        const f64 within = static_cast<f64>(i % SLAP_PERIOD) / SLAP_PERIOD;
        s[i] = 1.4 * slaps[i] + 0.8 * thumps[i] + wash[i] * (0.5 + 0.5 * dsp_exp(-within * 4)) +
               0.25 * tail[i] + 0.03 * dsp_sin(2800.0 * pos);
    }
    return finish_loop(std::move(s), 0.7);
}

} // namespace

std::vector<SoundMember> sounds_build_loops() {
    std::vector<SoundMember> out;
    out.emplace_back("autox_1_plus5db.wav", engine_autox());
    out.emplace_back("engine_dg-1.wav", engine_dg1());
    out.emplace_back("wheel_spin2.wav", wheel_spin());
    out.emplace_back("heli_002.wav", helicopter());
    return out;
}

std::vector<SoundMember> sounds_build() {
    std::vector<SoundMember> out = sounds_build_one_shots();
    for (SoundMember& m : sounds_build_loops()) {
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace brisko::tools
