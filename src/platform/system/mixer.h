#pragma once

// One playing sound of the mixer and how it is rendered: 4-point Hermite resampling from
// the sound's rate at the requested playback frequency, with volume, pan and frequency
// changes ramped so that a sweep stays smooth.

#include "platform/system.h"
#include "platform/wav.h"

namespace brisko {

constexpr int MIXER_RATE = 44100;                        // Hz, stereo output
constexpr int MIXER_RAMP_FRAMES = 256;                   // about 6 ms for volume and pan changes
constexpr int MIXER_MIN_FREQUENCY = SOUND_MIN_FREQUENCY; // Hz
constexpr int MIXER_MAX_FREQUENCY = SOUND_MAX_FREQUENCY;

struct Voice {
    WavSound sound;
    bool playing = false;
    bool looped = false;
    bool stopping = false; // fading out over one ramp, then stops
    bool fresh = true;     // the next render starts at the targets instead of ramping
    double position = 0.0; // source frames
    int volume = 100;      // 0..100
    int pan = 0;           // -100 left .. 100 right
    int frequency = 0;     // Hz, playback rate of the source
    f32 gainLeft = 0.0f;   // current, ramped towards the targets
    f32 gainRight = 0.0f;
    double step = 0.0; // source frames per output frame, current
};

// Adds `frames` stereo frames of the voice to `mix` (interleaved, full scale 1.0).
void mixer_voice_render(Voice& voice, f32* mix, int frames);
// A source mixed into every buffer before the effect sounds (the music library); nullptr for
// none. Set it with the audio lock held; it runs on the audio side.
using MixSource = void (*)(f32* mix, int frames);
void sound_set_music_source(MixSource source);

// Converts a float mix to 16-bit with clipping.
void mixer_to_i16(const f32* mix, i16* out, int frames);

} // namespace brisko
