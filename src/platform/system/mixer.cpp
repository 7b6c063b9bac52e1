/*
 * Resamples one voice at a time into a shared stereo float mix, then turns the finished mix into
 * 16-bit output. Each render works out the gains and step the voice should reach and glides there
 * from where the last block ended, so position, gains and step live in the Voice between calls.
 * Rendering adds to the buffer, so it has to be zeroed before the first voice and converted after
 * the last.
 */
#include "platform/system/mixer.h"

#include <algorithm>
#include <cmath>

namespace brisko {
namespace {

struct Gains {
    f32 left;
    f32 right;
};

// Linear volume; pan turns the far side down only, so the centre keeps full level.
Gains voice_target_gains(const Voice& voice) {
    // A stop is just a target of zero, so the ordinary gain ramp does the fade-out.
    if (voice.stopping) {
        return {0.0f, 0.0f};
    }
    const f32 volume = static_cast<f32>(std::clamp(voice.volume, 0, 100)) / 100.0f;
    const int pan = std::clamp(voice.pan, -100, 100);
    // Volume 50 with pan 40 gives left 0.5 * 0.6 = 0.3 and right 0.5.
    const f32 left = pan > 0 ? static_cast<f32>(100 - pan) / 100.0f : 1.0f;
    const f32 right = pan < 0 ? static_cast<f32>(100 + pan) / 100.0f : 1.0f;
    return {volume * left, volume * right};
}

// Cubic that passes through x0 at t = 0 and x1 at t = 1; the outer samples xm1 and x2 only shape
// the slopes.
f32 hermite(f32 xm1, f32 x0, f32 x1, f32 x2, f32 t) {
    const f32 c1 = 0.5f * (x1 - xm1);
    const f32 c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const f32 c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

// Sample k of one channel: wrapped for loops, held at the start and silent past the end
// for one-shot sounds.
template <int CHANNELS>
f32 sample_at(const std::vector<f32>& samples, std::ptrdiff_t n, std::ptrdiff_t k, int channel,
              bool looped) {
    if (k < 0 || k >= n) {
        if (looped) {
            // The remainder of a negative k is negative, hence the added n: with n = 100, k = -1
            // becomes 99.
            k = ((k % n) + n) % n;
        } else if (k < 0) {
            k = 0;
        } else {
            return 0.0f;
        }
    }
    return samples[static_cast<std::size_t>(k * CHANNELS + channel)];
}

template <int CHANNELS>
void render(Voice& voice, f32* mix, int frames, Gains target, double targetStep) {
    const std::vector<f32>& samples = voice.sound.samples;
    const auto n = static_cast<std::ptrdiff_t>(voice.sound.frames());
    const double length = static_cast<double>(n);
    // A block shorter than the ramp shortens it, so the gains still arrive by the block's last
    // frame.
    const int ramp = std::min(frames, MIXER_RAMP_FRAMES);
    const f32 deltaLeft = (target.left - voice.gainLeft) / static_cast<f32>(ramp);
    const f32 deltaRight = (target.right - voice.gainRight) / static_cast<f32>(ramp);
    // The rate glides across the whole block; the position is never reset, so the phase
    // stays continuous.
    const double deltaStep = (targetStep - voice.step) / static_cast<double>(frames);
    f32 left = voice.gainLeft;
    f32 right = voice.gainRight;
    double step = voice.step;
    double position = voice.position;
    for (int i = 0; i < frames; ++i) {
        if (i < ramp) {
            left += deltaLeft;
            right += deltaRight;
        } else {
            left = target.left;
            right = target.right;
        }
        const auto k = static_cast<std::ptrdiff_t>(position);
        const auto t = static_cast<f32>(position - static_cast<double>(k));
        f32 value[CHANNELS];
        // Away from the ends all four neighbours exist and are read directly; sample_at handles
        // the edges.
        if (k >= 1 && k + 2 < n) {
            const f32* p = &samples[static_cast<std::size_t>((k - 1) * CHANNELS)];
            for (int c = 0; c < CHANNELS; ++c) {
                value[c] =
                    hermite(p[c], p[CHANNELS + c], p[2 * CHANNELS + c], p[3 * CHANNELS + c], t);
            }
        } else {
            for (int c = 0; c < CHANNELS; ++c) {
                value[c] = hermite(sample_at<CHANNELS>(samples, n, k - 1, c, voice.looped),
                                   sample_at<CHANNELS>(samples, n, k, c, voice.looped),
                                   sample_at<CHANNELS>(samples, n, k + 1, c, voice.looped),
                                   sample_at<CHANNELS>(samples, n, k + 2, c, voice.looped), t);
            }
        }
        mix[2 * i] += value[0] * left;
        // For mono this is value[0] again, so both sides get the same sample.
        mix[2 * i + 1] += value[CHANNELS - 1] * right;
        step += deltaStep;
        position += step;
        if (position >= length) {
            if (!voice.looped) {
                voice.playing = false;
                break;
            }
            // Keeps the overshoot, so the loop seam adds no timing jump, even if one step spans
            // several lengths.
            position = std::fmod(position, length);
        }
    }
    voice.gainLeft = target.left;
    voice.gainRight = target.right;
    voice.step = targetStep;
    voice.position = position;
}

} // namespace

void mixer_voice_render(Voice& voice, f32* mix, int frames) {
    if (!voice.playing || frames <= 0 || voice.sound.frames() == 0) {
        return;
    }
    const Gains target = voice_target_gains(voice);
    // Zero or less means the sound's own rate. At 22050 Hz the step below is 0.5, two output
    // frames per source frame.
    const int frequency = std::clamp(voice.frequency > 0 ? voice.frequency : voice.sound.sampleRate,
                                     MIXER_MIN_FREQUENCY, MIXER_MAX_FREQUENCY);
    const double targetStep = static_cast<double>(frequency) / MIXER_RATE;
    if (voice.fresh) {
        voice.gainLeft = target.left;
        voice.gainRight = target.right;
        voice.step = targetStep;
        voice.fresh = false;
    }
    if (voice.sound.channels == 2) {
        render<2>(voice, mix, frames, target, targetStep);
    } else {
        render<1>(voice, mix, frames, target, targetStep);
    }
    // The ramp to zero fitted into this block, so the voice can go idle now.
    if (voice.stopping) {
        voice.playing = false;
        voice.stopping = false;
    }
}

void mixer_to_i16(const f32* mix, i16* out, int frames) {
    for (int i = 0; i < 2 * frames; ++i) {
        // Clamped before the cast because full scale 1.0 gives 32768, one more than i16 holds.
        const f32 scaled = std::clamp(mix[i] * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<i16>(std::lrint(scaled));
    }
}

} // namespace brisko
