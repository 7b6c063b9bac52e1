// Sounds played once: the menu's confirm, error and volume-test sounds, and the crash.

#include "contentc/audio/audio_dsp.h"
#include "contentc/audio/sounds.h"

#include <algorithm>
#include <utility>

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

// The menu sounds share one loudness: the loudest tenth of a second of each has this RMS,
// so confirming and refusing sound equally firm (their peaks differ with their timbres).
constexpr f64 MENU_LOUDNESS_RMS = 0.19;
constexpr int LOUDNESS_WINDOW = SOUND_RATE / 10;

std::vector<u8> finish_menu_sound(Signal s) {
    signal_filter(s, biquad_highpass(25.0 / RATE, 0.7));
    signal_fade(s, 24, samples_of(0.02));
    const f64 rms = loudest_window_rms(s, LOUDNESS_WINDOW);
    if (rms > 0.0) {
        for (f64& v : s) {
            v *= MENU_LOUDNESS_RMS / rms;
        }
    }
    return wav_encode(signal_quantise(s), SOUND_RATE);
}

// One struck voice: a carrier frequency-modulated by a partner at `ratio` times its pitch.
// The modulation index falls off quickly, so the strike is bright and the ring mellow; an
// inharmonic ratio makes a bell or glass, a whole one a reed.
struct Voice {
    f64 ratio = 3.5;
    f64 index = 2.0;      // modulation at the strike, radians
    f64 indexFall = 0.03; // seconds to 1/e of the index
    f64 decay = 0.1;      // seconds to 1/e of the level
    f64 attack = 0.003;
    f64 detune = 0.0; // a second carrier this share sharper, for a beating, uneasy tone
};

void add_voice(Signal& s, f64 start, f64 seconds, f64 hz, const Voice& v, f64 gain) {
    const int begin = samples_of(start);
    const int length = samples_of(seconds);
    const int attack = std::max(1, samples_of(v.attack));
    const int release = samples_of(0.01);
    const f64 kLevel = dsp_decay(v.decay, RATE);
    const f64 kIndex = dsp_decay(v.indexFall, RATE);
    f64 level = gain;
    f64 index = v.index / (2.0 * DSP_PI); // in cycles of the carrier's phase
    for (int i = 0; i < length && begin + i < static_cast<int>(s.size()); ++i) {
        const f64 t = static_cast<f64>(i) / RATE;
        const f64 mod = index * dsp_sin(hz * v.ratio * t);
        f64 x = dsp_sin(hz * t + mod);
        if (v.detune != 0.0) {
            x = 0.5 * (x + dsp_sin(hz * (1.0 + v.detune) * t + mod));
        }
        f64 shape = level;
        if (i < attack) {
            shape *= static_cast<f64>(i) / attack;
        }
        if (length - i < release) {
            shape *= static_cast<f64>(length - i) / release;
        }
        s[static_cast<std::size_t>(begin + i)] += x * shape;
        level *= kLevel;
        index *= kIndex;
    }
}

// A little room: two quiet, darker repeats.
void add_room(Signal& s) {
    Signal wet = s;
    signal_filter(wet, biquad_lowpass(2500.0 / RATE, 0.7));
    for (const auto& [delay, gain] : {std::pair{0.061, 0.22}, std::pair{0.113, 0.1}}) {
        const auto d = static_cast<std::size_t>(samples_of(delay));
        for (std::size_t i = d; i < s.size(); ++i) {
            s[i] += gain * wet[i - d];
        }
    }
}

// Glass chime: two rising notes, struck.
constexpr Voice GLASS{3.5, 1.5, 0.02, 0.09, 0.002, 0.0};

std::vector<u8> menu_ok() {
    Signal s(static_cast<std::size_t>(samples_of(0.42)));
    add_voice(s, 0.0, 0.2, 1174.66, GLASS, 0.7);   // D6
    add_voice(s, 0.065, 0.3, 1567.98, GLASS, 1.0); // G6
    // A soft octave below under the second note gives it body.
    add_voice(s, 0.065, 0.25, 783.99, Voice{1.0, 0.8, 0.02, 0.07, 0.004, 0.0}, 0.3);
    signal_filter(s, biquad_lowpass(5000.0 / RATE, 0.7));
    add_room(s);
    return finish_menu_sound(std::move(s));
}

// A muted reed falling a tritone, slightly out of tune with itself.
constexpr Voice REED{1.0, 3.0, 0.06, 0.09, 0.006, 0.011};

std::vector<u8> menu_error() {
    Signal s(static_cast<std::size_t>(samples_of(0.46)));
    add_voice(s, 0.0, 0.16, 466.16, REED, 1.0);  // A#4
    add_voice(s, 0.13, 0.26, 329.63, REED, 1.0); // E4
    signal_filter(s, biquad_lowpass(1800.0 / RATE, 0.8));
    add_room(s);
    return finish_menu_sound(std::move(s));
}

// A rising arpeggio on the glass chime, long enough to judge the volume by.
std::vector<u8> menu_soundtest() {
    Signal s(static_cast<std::size_t>(samples_of(1.1)));
    const f64 notes[] = {783.99, 987.77, 1174.66, 1567.98}; // G5 B5 D6 G6
    for (int i = 0; i < 4; ++i) {
        Voice v = GLASS;
        v.decay = i == 3 ? 0.28 : 0.14;
        add_voice(s, 0.11 * i, i == 3 ? 0.75 : 0.45, notes[i], v, 0.8);
    }
    signal_filter(s, biquad_lowpass(5000.0 / RATE, 0.7));
    add_room(s);
    return finish_menu_sound(std::move(s));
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
