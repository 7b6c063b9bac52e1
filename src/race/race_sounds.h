#pragma once
// The race's sounds: the engine loop whose pitch follows the revs, the crash, the wheel-spin
// loop of a drift, the helicopter's loop by its distance, and muting while the race waits.
#include "platform/types.h"

namespace brisko {

struct RaceSoundState {
    i32 engineFrequency = 0; // Hz, set by the last engine_sound_update
};

extern RaceSoundState raceSoundState;

// floor(rpm x 2.5) + 10000 Hz (an idle engine plays at 10000 Hz), kept to the frequencies
// the sound layer plays: above 9107 rpm the value no longer fits 16 bits.
i32 engine_frequency(f32 rpm);

// At race reset: every sound to the sound volume, the engine loop and, on a track with the
// helicopter, its loop started.
void race_sounds_start();
// 1: every sound silent and the music paused; 0: every sound back to the sound volume and
// the music going on; other values do nothing.
void race_sounds_mute(u8 on);
// Every frame while not paused: the engine's pitch from the revs before the physics.
void engine_sound_update();
// A wall hit, panned fully right (pan 100) or left (-100) to the corner that touched;
// at most once per frame.
void crash_sound_play(int pan);
// The wheel-spin loop while drifting: started when a drift begins, stopped when it ends.
void wheel_spin_sound(bool on);
// The helicopter's distance to the car and its sound's volume; once per drawn frame after
// its flight. Louder as the car comes closer, silent beyond the object distance, while
// paused or with the sound volume at 0.
void helicopter_sound_update();

void race_sounds_reset();

} // namespace brisko
