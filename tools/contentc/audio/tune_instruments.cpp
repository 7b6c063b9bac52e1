// The title tune's instruments. Pitched samples are built from harmonics whose frequencies run
// a whole number of cycles over the loop, so once the attack has settled the loop joins without
// a seam; drums are one-shots made from sweeps and filtered noise.

#include "contentc/audio/audio_dsp.h"
#include "contentc/audio/tune.h"

#include <functional>

namespace brisko::tools {
namespace {

constexpr int PERIOD = 84;          // samples per cycle of C4
constexpr u32 PITCHED_RATE = 21977; // 261.626 Hz * 84
constexpr int DETUNE_CYCLES = 128;  // cycles of C4 in a pitched loop
constexpr f64 DRUM_RATE = 32000;

struct Voice {
    int extraCycles; // cycles over the loop beyond the base count: the detune
    f64 gain;
};

// gain(harmonic, seconds) and envelope(seconds) must be constant from `settle` seconds on.
struct Additive {
    int period = PERIOD;
    int loopCycles = DETUNE_CYCLES;
    std::vector<Voice> voices;
    int harmonics = 16;
    f64 settle = 0.3;
    f64 seconds = 0; // one-shot length; 0 makes a looped sample
    std::function<f64(int, f64)> gain;
    std::function<f64(f64)> envelope;
    u32 phaseSeed = 0; // 0: all harmonics start in sine phase
};

S3mSample additive_sample(const Additive& a, const char* name, const char* fileName) {
    const int loopLength = a.period * a.loopCycles;
    const int settleSamples = static_cast<int>(a.settle * PITCHED_RATE);
    const int loopBegin = (settleSamples + a.period - 1) / a.period * a.period;
    const int length =
        a.seconds > 0 ? static_cast<int>(a.seconds * PITCHED_RATE) : loopBegin + loopLength;
    Signal s(static_cast<std::size_t>(length));
    Rng rng(a.phaseSeed);
    std::vector<f64> phases(a.voices.size() * static_cast<std::size_t>(a.harmonics));
    for (f64& p : phases) {
        p = a.phaseSeed != 0 ? static_cast<f64>(rng.below(4096)) / 4096.0 : 0.0;
    }
    std::vector<f64> gains(static_cast<std::size_t>(a.harmonics));
    for (int i = 0; i < length; ++i) {
        const f64 t = static_cast<f64>(i) / PITCHED_RATE;
        // The gains only change during the attack; evaluate them sparsely after it.
        if (i <= settleSamples || i == settleSamples + 1) {
            for (int h = 1; h <= a.harmonics; ++h) {
                gains[static_cast<std::size_t>(h - 1)] = a.gain(h, t);
            }
        }
        const f64 position = static_cast<f64>(i % loopLength) / loopLength;
        f64 v = 0;
        for (std::size_t vi = 0; vi < a.voices.size(); ++vi) {
            const f64 cycles = a.loopCycles + a.voices[vi].extraCycles;
            for (int h = 1; h <= a.harmonics; ++h) {
                const std::size_t k =
                    vi * static_cast<std::size_t>(a.harmonics) + static_cast<std::size_t>(h - 1);
                v += a.voices[vi].gain * gains[static_cast<std::size_t>(h - 1)] *
                     dsp_sin(phases[k] + position * cycles * h);
            }
        }
        s[static_cast<std::size_t>(i)] = v * a.envelope(t);
    }
    if (a.seconds > 0) {
        signal_fade(s, 0, static_cast<int>(0.01 * PITCHED_RATE));
    }
    signal_normalise(s, 0.9);
    S3mSample out;
    out.name = name;
    out.fileName = fileName;
    out.data = signal_quantise(s);
    out.c2spd = PITCHED_RATE;
    if (a.seconds <= 0) {
        out.loop = true;
        out.loopBegin = static_cast<u32>(loopBegin);
        out.loopEnd = static_cast<u32>(loopBegin + loopLength);
    }
    return out;
}

f64 attack_decay(f64 t, f64 attack, f64 decay, f64 sustain) {
    if (t < attack) {
        return t / attack;
    }
    const f64 d = (t - attack) / decay;
    return d >= 1.0 ? sustain : 1.0 - (1.0 - sustain) * d * d * (3.0 - 2.0 * d);
}

// Saw harmonics through a soft low-pass whose corner (in harmonics) may move.
f64 saw_harmonic(int h, f64 corner) {
    const f64 r = h / corner;
    return 1.0 / (h * (1.0 + r * r * r * r));
}

S3mSample drum_sample(Signal s, const char* name, const char* fileName, u8 volume) {
    signal_fade(s, 8, static_cast<int>(0.01 * DRUM_RATE));
    signal_normalise(s, 0.95);
    S3mSample out;
    out.name = name;
    out.fileName = fileName;
    out.data = signal_quantise(s);
    out.c2spd = static_cast<u32>(DRUM_RATE);
    out.volume = volume;
    return out;
}

S3mSample kick() {
    Signal s(static_cast<std::size_t>(0.38 * DRUM_RATE));
    f64 phase = 0;
    Rng rng(0x41C);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const f64 t = static_cast<f64>(i) / DRUM_RATE;
        phase += (44.0 + 120.0 * dsp_exp(-t / 0.035)) / DRUM_RATE;
        const f64 click = dsp_noise(rng) * dsp_exp(-t / 0.002) * 0.3;
        s[i] = dsp_soft_clip(1.6 * dsp_sin(phase) * dsp_exp(-t / 0.16)) + click;
    }
    return drum_sample(std::move(s), "Kick", "kick.raw", 64);
}

S3mSample snare() {
    Signal s(static_cast<std::size_t>(0.3 * DRUM_RATE));
    Rng rng(0x5A4E);
    Signal noise(s.size());
    for (f64& v : noise) {
        v = dsp_noise(rng);
    }
    signal_filter(noise, biquad_bandpass(4000.0 / DRUM_RATE, 0.6));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const f64 t = static_cast<f64>(i) / DRUM_RATE;
        const f64 body =
            (0.7 * dsp_sin(185.0 * t) + 0.35 * dsp_sin(331.0 * t)) * dsp_exp(-t / 0.045);
        s[i] = body + 1.5 * noise[i] * dsp_exp(-t / 0.075);
    }
    return drum_sample(std::move(s), "Snare", "snare.raw", 64);
}

Signal metal_noise(std::size_t length, u32 seed, f64 corner) {
    Signal s(length);
    Rng rng(seed);
    for (f64& v : s) {
        v = dsp_noise(rng);
    }
    signal_filter(s, biquad_highpass(corner / DRUM_RATE, 0.7));
    signal_filter(s, biquad_highpass(corner / DRUM_RATE, 0.7));
    return s;
}

S3mSample hat(bool open) {
    const f64 decay = open ? 0.16 : 0.028;
    Signal s = metal_noise(static_cast<std::size_t>((open ? 0.4 : 0.09) * DRUM_RATE),
                           open ? 0x0E4 : 0xC1, 7000.0);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] *= dsp_exp(-static_cast<f64>(i) / DRUM_RATE / decay);
    }
    return open ? drum_sample(std::move(s), "Open hat", "ohat.raw", 64)
                : drum_sample(std::move(s), "Closed hat", "chat.raw", 64);
}

S3mSample crash() {
    Signal s = metal_noise(static_cast<std::size_t>(1.6 * DRUM_RATE), 0xC7A5, 4500.0);
    // Ring modulation of two high tones gives the clangy shimmer of a cymbal.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const f64 t = static_cast<f64>(i) / DRUM_RATE;
        const f64 ring = dsp_sin(3120.0 * t) * dsp_sin(4730.0 * t);
        s[i] = (s[i] * (0.8 + 0.4 * ring)) * dsp_exp(-t / 0.5) * (t < 0.002 ? t / 0.002 : 1.0);
    }
    return drum_sample(std::move(s), "Crash", "crash.raw", 52);
}

S3mSample bass() {
    Additive a;
    a.period = PERIOD * 4; // sounds C2
    a.loopCycles = DETUNE_CYCLES / 4;
    a.voices = {{0, 1.0}};
    a.harmonics = 40;
    a.settle = 0.25;
    // A bright pluck that closes to a round sustain; the fundamental is lifted for weight.
    a.gain = [](int h, f64 t) {
        const f64 corner = 4.0 + 22.0 * (t < 0.25 ? (1.0 - t / 0.25) * (1.0 - t / 0.25) : 0.0);
        return saw_harmonic(h, corner) * (h == 1 ? 1.6 : 1.0);
    };
    a.envelope = [](f64 t) { return attack_decay(t, 0.003, 0.22, 0.75); };
    return additive_sample(a, "Bass", "bass.raw");
}

S3mSample lead() {
    Additive a;
    a.voices = {{0, 1.0}, {1, 0.8}, {-1, 0.5}};
    a.harmonics = 16;
    a.settle = 0.32;
    a.gain = [](int h, f64 t) {
        const f64 corner = 7.0 + 5.0 * (t < 0.3 ? 1.0 - t / 0.3 : 0.0);
        // A touch of square: odd harmonics a little louder.
        return saw_harmonic(h, corner) * (h % 2 == 1 ? 1.0 : 0.75);
    };
    a.envelope = [](f64 t) { return attack_decay(t, 0.006, 0.3, 0.72); };
    return additive_sample(a, "Lead", "lead.raw");
}

S3mSample pad() {
    Additive a;
    a.voices = {{0, 1.0}, {1, 0.9}, {-1, 0.9}, {2, 0.5}};
    a.harmonics = 12;
    a.settle = 0.37;
    a.phaseSeed = 0x9AD;
    a.gain = [](int h, f64) { return saw_harmonic(h, 4.5); };
    a.envelope = [](f64 t) { return attack_decay(t, 0.35, 0.01, 1.0); };
    return additive_sample(a, "Pad", "pad.raw");
}

S3mSample pluck() {
    Additive a;
    a.voices = {{0, 1.0}};
    a.harmonics = 12;
    a.settle = 0.4;
    a.seconds = 0.4;
    a.gain = [](int h, f64 t) {
        const f64 corner = 2.5 + 9.0 * dsp_exp(-t / 0.05);
        return (h % 2 == 1 ? 1.0 : 0.35) * saw_harmonic(h, corner);
    };
    a.envelope = [](f64 t) { return (t < 0.002 ? t / 0.002 : 1.0) * dsp_exp(-t / 0.12); };
    return additive_sample(a, "Pluck", "pluck.raw");
}

} // namespace

std::vector<S3mSample> tune_instruments() {
    return {kick(), snare(), hat(false), hat(true), crash(), bass(), lead(), pad(), pluck()};
}

} // namespace brisko::tools
