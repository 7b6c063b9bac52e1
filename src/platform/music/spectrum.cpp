// The spectrum of the music heard: the audio callback keeps the last mixed frames in a small
// ring; the main thread takes the newest window, weighs it with a Hann window scaled to a
// mean of 1 (so a full-scale sine on a bin centre reads 1), transforms it and lets each bin
// fall back slowly from its last peak, as an analyser's bars do.

#include "platform/backend.h"
#include "platform/music/music_internal.h"
#include "platform/music_library.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace brisko {
namespace {

constexpr std::size_t TAP_FRAMES = 4096;
constexpr f32 FALL_BACK = 0.8f; // of the last value kept per call (one call a frame)

// Audio side, read by the main thread under the audio lock.
std::array<f32, TAP_FRAMES> g_tapRing{};
u64 g_tapWritten = 0;

bool g_enabled = false;
std::array<f32, MUSIC_SPECTRUM_BINS> g_bins{};

struct Transform {
    kiss_fftr_cfg config = nullptr;
    std::array<f32, MUSIC_SPECTRUM_WINDOW> window{};
    std::array<f32, MUSIC_SPECTRUM_WINDOW> input{};
    std::array<kiss_fft_cpx, MUSIC_SPECTRUM_WINDOW / 2 + 1> output{};

    Transform() {
        config = kiss_fftr_alloc(MUSIC_SPECTRUM_WINDOW, 0, nullptr, nullptr);
        const double n = MUSIC_SPECTRUM_WINDOW;
        for (std::size_t i = 0; i < window.size(); ++i) {
            // Periodic Hann, doubled: its mean is exactly 1.
            window[i] = static_cast<f32>(
                1.0 - std::cos(2.0 * 3.14159265358979323846 * static_cast<double>(i) / n));
        }
    }
    ~Transform() { kiss_fftr_free(config); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

Transform& transform() {
    static Transform t;
    return t;
}

class AudioLock {
public:
    AudioLock() { backend::audio_lock(); }
    ~AudioLock() { backend::audio_unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

} // namespace

namespace music {

void spectrum_tap(const f32* mono, int frames) {
    for (int i = 0; i < frames; ++i) {
        g_tapRing[static_cast<std::size_t>(g_tapWritten % TAP_FRAMES)] = mono[i];
        ++g_tapWritten;
    }
}

void spectrum_reset() {
    AudioLock lock;
    g_tapRing.fill(0.0f);
    g_tapWritten = 0;
    g_bins.fill(0.0f);
}

} // namespace music

void music_spectrum_enable(bool enabled) {
    g_enabled = enabled;
    if (!enabled) {
        g_bins.fill(0.0f);
    }
}

bool music_spectrum_enabled() {
    return g_enabled;
}

const f32* music_spectrum() {
    if (!g_enabled || !music_library_available()) {
        return g_bins.data();
    }
    Transform& t = transform();
    {
        AudioLock lock;
        const u64 start = g_tapWritten + TAP_FRAMES - MUSIC_SPECTRUM_WINDOW;
        for (std::size_t i = 0; i < MUSIC_SPECTRUM_WINDOW; ++i) {
            t.input[i] = g_tapRing[static_cast<std::size_t>((start + i) % TAP_FRAMES)];
        }
    }
    for (std::size_t i = 0; i < MUSIC_SPECTRUM_WINDOW; ++i) {
        t.input[i] *= t.window[i];
    }
    kiss_fftr(t.config, t.input.data(), t.output.data());
    constexpr f32 SCALE = 2.0f / MUSIC_SPECTRUM_WINDOW;
    for (std::size_t k = 0; k < g_bins.size(); ++k) {
        const f32 magnitude = std::hypot(t.output[k].r, t.output[k].i) * SCALE;
        g_bins[k] = std::max(std::min(1.0f, magnitude), g_bins[k] * FALL_BACK);
    }
    return g_bins.data();
}

} // namespace brisko
