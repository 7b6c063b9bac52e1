/*
 * Gates sound requests and forwards them to the platform's sound calls by slot id. Requests of
 * another kind, or made while sound is unavailable, are dropped silently, so callers need no check
 * of their own.
 */
#include "archive/effect_sound.h"

#include "archive/media.h"
#include "platform/system.h"
#include "state/system_state.h"

namespace brisko {

namespace {

bool acts_on(std::string_view kind) {
    return systemState.soundAvailable != 0 && kind == "wav";
}

// Each setting is tested separately: volume 80 with the other two at EFFECT_KEEP makes a single
// platform call.
void apply(i16 id, int volume, int pan, int frequency) {
    if (volume != EFFECT_KEEP) {
        sound_volume(id, volume);
    }
    if (pan != EFFECT_KEEP) {
        sound_pan(id, pan);
    }
    if (frequency != EFFECT_KEEP) {
        sound_frequency(id, frequency);
    }
}

} // namespace

void effect_play(std::string_view kind, i16 id, EffectMode mode) {
    if (acts_on(kind)) {
        sound_play(id, mode == EffectMode::Looped);
    }
}

void effect_stop(std::string_view kind, i16 id) {
    if (acts_on(kind)) {
        sound_stop(id);
    }
}

void effect_set(std::string_view kind, i16 id, int volume, int pan, int frequency) {
    if (!acts_on(kind)) {
        return;
    }
    if (id != EFFECT_ALL) {
        apply(id, volume, pan, frequency);
        return;
    }
    // With no registered sounds this does nothing.
    for (const i16 sound : mediaLists.sounds) {
        apply(sound, volume, pan, frequency);
    }
}

} // namespace brisko
