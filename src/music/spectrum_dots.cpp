// The spectrum analyser's data and the places of its dots; the menus draw them.

#include "music/player.h"

#include <cmath>

namespace brisko {
namespace {

f32 drift_speed() {
    return static_cast<f32>(music_random(11)) / 10.0f + musicState.driftSpeed;
}

// Keeps a drifting coordinate inside 0..limit by sending it back in when it leaves.
void drift(f32& position, f32& speed, f32 limit) {
    // The position is not clamped, so a dot may sit just outside for a while; the new speed brings
    // it back from the next frame on.
    position += speed;
    if (position < 0.0f) {
        speed = drift_speed();
    } else if (position > limit) {
        speed = -drift_speed();
    }
}

f32 towards_centre(f32 value, f32 centre, f32 step) {
    if (value < centre) {
        return value + step;
    }
    return value > centre ? value - step : value;
}

} // namespace

// Switches the library's analysis on and off only when the need changes, with fftActive
// remembering the state. A null spectrum tells spectrum_dots_update to let the dots drift.
void music_spectrum_frame(bool onPlayerScreen) {
    const bool read = music_available() && musicState.spectrumAlpha > 0 &&
                      musicState.playState != -1 && musicState.playing_song != -1 && onPlayerScreen;
    if (!read) {
        musicState.spectrum = nullptr;
        if (musicState.fftActive != 0) {
            music_spectrum_enable(false);
            musicState.fftActive = 0;
        }
        return;
    }
    if (musicState.fftActive == 0) {
        music_spectrum_enable(true);
        musicState.fftActive = 1;
    }
    musicState.spectrum = music_spectrum();
    f32 sum = 0.0f;
    for (int bin = SPECTRUM_FIRST_BIN; bin <= SPECTRUM_LAST_BIN; ++bin) {
        sum += musicState.spectrum[bin];
    }
    // Bins 20 to 115 inclusive are 96 values, which matches SPECTRUM_POINTS as the divisor.
    musicState.spectrumAverage = sum / SPECTRUM_POINTS;
}

void spectrum_dots_update(SpectrumMode mode, f32 angle, int width, int height, f32 uiScale) {
    const auto w = static_cast<f32>(width);
    const auto h = static_cast<f32>(height);
    if (musicState.spectrum == nullptr) {
        for (SpectrumDot& dot : musicState.dots) {
            drift(dot.x, dot.dx, w);
            drift(dot.y, dot.dy, h);
        }
        return;
    }
    constexpr f32 QUARTERS[4] = {0.0f, PI / 2.0f, PI, 3.0f * PI / 2.0f};
    constexpr f32 SIGNS[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const f32 cx = w / 2.0f;
    const f32 cy = h / 2.0f;
    // Declared outside the loop because every fifth dot reuses the values of the one before it.
    f32 a = 0.0f;
    f32 sx = 1.0f;
    f32 sy = 1.0f;
    for (int k = 0; k < SPECTRUM_POINTS; ++k) {
        // Four quarters, then the fifth bin shares the last one's angle or signs.
        const int g = k % 5 + 1;
        const f32 v = musicState.spectrum[SPECTRUM_FIRST_BIN + k];
        const auto kf = static_cast<f32>(k);
        SpectrumDot& dot = musicState.dots[static_cast<std::size_t>(k)];
        switch (mode) {
        case SpectrumMode::Circle: {
            if (g <= 4) {
                // Skipped when g is 5: dot 4 keeps the angle worked out for dot 3.
                a = (musicState.angleStep + QUARTERS[g - 1]) * kf;
            }
            // A silent bin still gives a radius of 50 pixels at scale 1; a value of 0.1 gives 200.
            const f32 r = (v * 1500.0f + 50.0f) * uiScale;
            dot.x = cx + std::sin(a - 25.0f * angle) * r;
            // Half the radius vertically flattens the circle into an ellipse.
            dot.y = cy + std::cos(a - 25.0f * angle) * r * 0.5f;
            break;
        }
        case SpectrumMode::Off: // fading out: drawn as the line
        case SpectrumMode::Line:
            if (g <= 4) {
                sx = SIGNS[g - 1][0];
                sy = SIGNS[g - 1][1];
            }
            // Dots spread from the centre to both sides: at width 960 the step is 5 pixels, so dot
            // 95 lies 475 from the centre, just inside the edge.
            dot.x = cx + (w / SPECTRUM_POINTS / 2.0f) * kf * sx;
            dot.y = cy + v * 750.0f * uiScale * sy;
            break;
        case SpectrumMode::SineWave:
            dot.x = w / SPECTRUM_POINTS * kf;
            // The average sets the number of waves, not their height: 0.02 times 50 is 1, one full
            // wave across the dots. The height stays at 150 pixels times the scale.
            dot.y = cy + std::sin(2.0f * PI / SPECTRUM_POINTS * kf * musicState.spectrumAverage *
                                  50.0f) *
                             150.0f * uiScale;
            break;
        }
    }
}

void spectrum_dots_reset(int width, int height, f32 uiScale) {
    const auto w = static_cast<f32>(width);
    const auto h = static_cast<f32>(height);
    for (SpectrumDot& dot : musicState.dots) {
        // The extra 1 lets the draw reach the far edge itself; the step towards the centre then
        // moves edge dots inwards, for example from 0 to 16 at scale 1.
        dot.x = towards_centre(static_cast<f32>(music_random(static_cast<u32>(width) + 1)),
                               w / 2.0f, 16.0f * uiScale);
        dot.y = towards_centre(static_cast<f32>(music_random(static_cast<u32>(height) + 1)),
                               h / 2.0f, 12.0f * uiScale);
        // The second draw picks the direction, so dots start out drifting either way on each axis.
        dot.dx = drift_speed() * (music_random(2) == 0 ? 1.0f : -1.0f);
        dot.dy = drift_speed() * (music_random(2) == 0 ? 1.0f : -1.0f);
    }
}

} // namespace brisko
