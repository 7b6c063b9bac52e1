/*
 * Feeds the race's state into the "wav" effects: revs become the engine loop's frequency, the
 * car's distance to the helicopter becomes a volume, and mute and race events switch sounds on or
 * off. The two update functions change only running values, so race_sounds_start has to have
 * started the loops first. The volume setting is read afresh on each call that uses it.
 */
#include "race/race_sounds.h"

#include "archive/effect_sound.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "music/player.h"
#include "platform/system.h"
#include "state/race_state.h"
#include "state/settings.h"

#include <algorithm>
#include <cmath>

namespace brisko {

RaceSoundState raceSoundState;

namespace {

constexpr const char* WAV = "wav";

int sound_volume_setting() {
    return settings.soundVolume;
}

} // namespace

i32 engine_frequency(f32 rpm) {
    // In double the product of a float and 2.5 is exact, so the floor is the true one.
    const f64 hertz = std::floor(static_cast<f64>(rpm) * 2.5) + 10000.0;
    // NaN passes through std::clamp and its cast to an integer is undefined, so it becomes 10000
    // first. Example: 3001 rpm gives 7502.5, floored to 7502, so 17502 Hz.
    return static_cast<i32>(std::clamp(std::isnan(hertz) ? 10000.0 : hertz,
                                       static_cast<f64>(SOUND_MIN_FREQUENCY),
                                       static_cast<f64>(SOUND_MAX_FREQUENCY)));
}

void race_sounds_start() {
    effect_set(WAV, EFFECT_ALL, sound_volume_setting(), EFFECT_KEEP, EFFECT_KEEP);
    effect_play(WAV, raceAssets.engineSoundA, EffectMode::Looped);
    if (raceState.hasHelicopter != 0) {
        effect_play(WAV, raceAssets.helicopterSound, EffectMode::Looped);
    }
}

void race_sounds_mute(u8 on) {
    if (on == 1) {
        effect_set(WAV, EFFECT_ALL, 0, EFFECT_KEEP, EFFECT_KEEP);
        music_pause(true);
    } else if (on == 0) {
        // This also lifts the helicopter to the full setting; the next helicopter_sound_update
        // brings it back to its distance.
        effect_set(WAV, EFFECT_ALL, sound_volume_setting(), EFFECT_KEEP, EFFECT_KEEP);
        music_pause(false);
    }
}

void engine_sound_update() {
    raceSoundState.engineFrequency = engine_frequency(carState.rpm);
    effect_set(WAV, raceAssets.engineSoundA, EFFECT_KEEP, EFFECT_KEEP,
               raceSoundState.engineFrequency);
}

void crash_sound_play(int pan) {
    effect_set(WAV, raceAssets.crashSound, sound_volume_setting(), pan, EFFECT_KEEP);
    effect_play(WAV, raceAssets.crashSound, EffectMode::Once);
}

void wheel_spin_sound(bool on) {
    if (on) {
        effect_play(WAV, raceAssets.wheelSpinSound, EffectMode::Looped);
    } else {
        effect_stop(WAV, raceAssets.wheelSpinSound);
    }
}

void helicopter_sound_update() {
    HelicopterState& h = helicopterState;
    const TrackVertex& anchor = trackVertices[static_cast<std::size_t>(h.anchor)];
    const f32 dx = std::fabs(anchor.x - carState.x);
    const f32 dy = std::fabs(anchor.y - carState.y);
    h.distance = std::sqrt(dx * dx + dy * dy);
    const int v = sound_volume_setting();
    const f32 fade = h.distance * static_cast<f32>(v) / raceState.objectDistance;
    // With v = 100 and an object distance of 1000, a distance of 500 gives 100 - 50 + 15 = 65,
    // 1000 gives 15, and 1150 reaches 0.
    int volume = v - static_cast<int>(std::floor(fade)) + 15;
    if (volume < 0 || v == 0 || raceState.paused != 0) {
        volume = 0;
    }
    // The unfiltered value is kept, so it can exceed the setting by up to 15.
    h.volume = static_cast<i16>(volume);
    // Closer than 15 / V of the object distance the value passes V and nothing is set: the
    // sound stays at the last volume, V when the car came near gradually.
    if (volume <= v) {
        effect_set(WAV, raceAssets.helicopterSound, volume, EFFECT_KEEP, EFFECT_KEEP);
    }
}

void race_sounds_reset() {
    raceSoundState = RaceSoundState{};
}

} // namespace brisko
