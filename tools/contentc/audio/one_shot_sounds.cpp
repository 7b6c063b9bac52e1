// Sounds played once: the menu's confirm, error and volume-test sounds, and the crash.

#include "contentc/audio/audio_dsp.h"
#include "contentc/audio/sounds.h"

namespace brisko::tools {
namespace {

constexpr f64 RATE = SOUND_RATE;

int samples_of(f64 seconds) {
    return static_cast<int>(seconds * RATE);
}

std::vector<u8> finish_one_shot(Signal s, f64 peak) {
    signal_filter(s, biquad_highpass(25.0 / RATE, 0.7));
    signal_fade(s, 24, samples_of(0.02));
    signal_normalise(s, peak);
    return wav_encode(signal_quantise(s), SOUND_RATE);
}

// A tone with a few harmonics, a quick attack and an exponential decay, added at `start`.
void add_tone(Signal& s, f64 start, f64 seconds, f64 hz, f64 decay,
              std::initializer_list<f64> harmonics, f64 gain) {
    const int begin = samples_of(start);
    const int length = samples_of(seconds);
    const int attack = samples_of(0.004);
    const f64 k = dsp_decay(decay, RATE);
    f64 env = gain;
    for (int i = 0; i < length && begin + i < static_cast<int>(s.size()); ++i) {
        f64 v = 0;
        int n = 1;
        for (const f64 h : harmonics) {
            v += h * dsp_sin(hz * n * i / RATE);
            ++n;
        }
        f64 shape = env;
        if (i < attack) {
            shape *= static_cast<f64>(i) / attack;
        }
        const int tail = length - i;
        if (tail < attack) {
            shape *= static_cast<f64>(tail) / attack;
        }
        s[static_cast<std::size_t>(begin + i)] += v * shape;
        env *= k;
    }
}

std::vector<u8> menu_ok() {
    Signal s(static_cast<std::size_t>(samples_of(0.26)));
    add_tone(s, 0.0, 0.07, 987.77, 0.08, {1.0, 0.28, 0.12}, 0.8);
    add_tone(s, 0.055, 0.2, 1318.51, 0.07, {1.0, 0.25, 0.1}, 1.0);
    return finish_one_shot(std::move(s), 0.55);
}

std::vector<u8> menu_error() {
    Signal s(static_cast<std::size_t>(samples_of(0.32)));
    // Square-like odd harmonics: a low, buzzy falling pair.
    add_tone(s, 0.0, 0.12, 329.63, 0.3, {1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14}, 1.0);
    add_tone(s, 0.14, 0.17, 233.08, 0.25, {1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14}, 1.0);
    signal_filter(s, biquad_lowpass(2200.0 / RATE, 0.7));
    return finish_one_shot(std::move(s), 0.55);
}

// A rising bell arpeggio, long enough to judge the volume by.
std::vector<u8> menu_soundtest() {
    Signal s(static_cast<std::size_t>(samples_of(1.1)));
    const f64 notes[] = {523.25, 659.26, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const f64 start = 0.11 * i;
        const f64 length = i == 3 ? 0.75 : 0.5;
        add_tone(s, start, length, notes[i], i == 3 ? 0.3 : 0.16, {1.0, 0.3, 0.0, 0.08}, 0.8);
        // A faster-dying inharmonic partial gives the strike of a bell.
        add_tone(s, start, 0.12, notes[i] * 2.76, 0.04, {1.0}, 0.25);
    }
    return finish_one_shot(std::move(s), 0.6);
}

std::vector<u8> crash() {
    const f64 seconds = 1.3;
    Signal s(static_cast<std::size_t>(samples_of(seconds)));
    Rng rng(0xC4A5);
    // Body of the hit: filtered noise, bright at first, and a falling thud.
    struct Hit {
        f64 start, gain;
    };
    for (const Hit hit : {Hit{0.0, 1.0}, Hit{0.095, 0.55}, Hit{0.23, 0.3}}) {
        Signal burst(static_cast<std::size_t>(samples_of(0.4)));
        const f64 k = dsp_decay(0.06, RATE);
        f64 env = hit.gain;
        for (f64& v : burst) {
            v = dsp_noise(rng) * env;
            env *= k;
        }
        signal_filter(burst, biquad_lowpass(3200.0 / RATE, 0.6));
        f64 phase = 0;
        f64 thud = hit.gain * 0.9;
        const f64 kThud = dsp_decay(0.12, RATE);
        const int begin = samples_of(hit.start);
        for (std::size_t i = 0; i < burst.size(); ++i) {
            const f64 t = static_cast<f64>(i) / RATE;
            const f64 hz = 45.0 + 85.0 * dsp_exp(-t / 0.05);
            phase += hz / RATE;
            const std::size_t at = static_cast<std::size_t>(begin) + i;
            if (at < s.size()) {
                s[at] += burst[i] + thud * dsp_sin(phase);
            }
            thud *= kThud;
        }
    }
    // Bent metal: inharmonic partials ringing out at different rates.
    const f64 partials[][3] = {{523, 0.35, 0.18}, {1187, 0.26, 0.14}, {1903, 0.2, 0.12},
                               {2741, 0.14, 0.1}, {3529, 0.1, 0.08},  {4403, 0.07, 0.07},
                               {811, 0.45, 0.1}};
    for (const auto& p : partials) {
        const f64 offset = static_cast<f64>(rng.below(1000)) / 1000.0;
        const f64 k = dsp_decay(p[1], RATE);
        f64 env = p[2];
        for (std::size_t i = 0; i < s.size(); ++i) {
            s[i] += env * dsp_sin(offset + p[0] * static_cast<f64>(i) / RATE);
            env *= k;
        }
    }
    // Debris: short bright grains, thinning out.
    Signal grains(s.size());
    for (int g = 0; g < 70; ++g) {
        const f64 t = 0.05 + 0.8 * static_cast<f64>(rng.below(1000)) / 1000.0 *
                                 static_cast<f64>(rng.below(1000)) / 1000.0;
        const int begin = samples_of(t);
        const f64 gain = 0.35 * (1.0 - t / 0.9);
        const int length = samples_of(0.004);
        for (int i = 0; i < length; ++i) {
            const std::size_t at = static_cast<std::size_t>(begin + i);
            if (at < grains.size()) {
                grains[at] += gain * dsp_noise(rng) * (1.0 - static_cast<f64>(i) / length);
            }
        }
    }
    signal_filter(grains, biquad_bandpass(4200.0 / RATE, 1.2));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] += grains[i];
    }
    for (f64& v : s) {
        v = dsp_soft_clip(v * 1.4);
    }
    // Takes the sizzle off the clipped hit, which would otherwise read as a click.
    signal_filter(s, biquad_lowpass(6500.0 / RATE, 0.7));
    signal_fade(s, 0, samples_of(0.3));
    return finish_one_shot(std::move(s), 0.8);
}

} // namespace

std::vector<SoundMember> sounds_build_one_shots() {
    std::vector<SoundMember> out;
    out.emplace_back("menu_ok_2b.wav", menu_ok());
    out.emplace_back("menu_error_2b.wav", menu_error());
    out.emplace_back("menu_soundtest.wav", menu_soundtest());
    out.emplace_back("crash.wav", crash());
    return out;
}

} // namespace brisko::tools
