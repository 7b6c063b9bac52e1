// Sound slots and the audio callback that mixes them.

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/system/mixer.h"

#include <algorithm>
#include <map>
#include <memory>

namespace brisko {
namespace {

bool g_available = false;
std::map<i16, std::unique_ptr<Voice>> g_voices; // guarded by backend::audio_lock
std::vector<f32> g_mix;                         // used by the audio callback only
MixSource g_musicSource = nullptr;              // guarded by backend::audio_lock

// Holds the audio lock for a scope, so early returns release it too. Not copyable, since a copy
// would unlock a second time.
class AudioLock {
public:
    AudioLock() { backend::audio_lock(); }
    ~AudioLock() { backend::audio_unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

void audio_callback(i16* out, int frames, void*) {
    // Voices and music add to the mix, so it starts each callback at zero, sized for two channels.
    g_mix.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    if (g_musicSource != nullptr) {
        g_musicSource(g_mix.data(), frames);
    }
    for (auto& [slot, voice] : g_voices) {
        mixer_voice_render(*voice, g_mix.data(), frames);
    }
    mixer_to_i16(g_mix.data(), out, frames);
}

// Call with the audio lock held, and drop the pointer before releasing it: a load or free of the
// slot destroys the voice.
Voice* voice_in(i16 slot) {
    auto it = g_voices.find(slot);
    return it == g_voices.end() ? nullptr : it->second.get();
}

// Puts a new, idle voice with default volume and pan in the slot, replacing any earlier one. It is
// built before the lock is taken, which keeps the locked part short. Returns true so that loaders
// can chain it with &&.
bool sound_store(i16 slot, WavSound&& sound) {
    auto voice = std::make_unique<Voice>();
    voice->frequency = sound.sampleRate;
    voice->sound = std::move(sound);
    AudioLock lock;
    g_voices[slot] = std::move(voice);
    return true;
}

} // namespace

void sound_set_music_source(MixSource source) {
    g_musicSource = source;
}

bool sound_init() {
    // Repeated calls keep the open device; after a failure the next call tries again.
    if (!g_available) {
        g_available = backend::audio_open(MIXER_RATE, audio_callback, nullptr);
    }
    return g_available;
}

bool sound_available() {
    return g_available;
}

void sound_shutdown() {
    // The device is closed before the voices and mix buffer its callback uses are cleared.
    if (g_available) {
        backend::audio_close();
    }
    g_available = false;
    g_musicSource = nullptr;
    g_voices.clear();
    g_mix.clear();
}

bool sound_load(i16 slot, const char* fileName) {
    std::vector<u8> bytes;
    return g_available && file_read_all(fileName, bytes) &&
           sound_load_memory(slot, bytes.data(), bytes.size());
}

// The samples are converted into the voice's own storage, so the caller may release data
// afterwards. If parsing fails, the slot keeps what it held.
bool sound_load_memory(i16 slot, const u8* data, std::size_t size) {
    WavSound sound;
    return g_available && wav_parse(data, size, sound) && sound_store(slot, std::move(sound));
}

void sound_play(i16 slot, bool looped) {
    AudioLock lock;
    if (Voice* voice = voice_in(slot)) {
        voice->playing = true;
        voice->looped = looped;
        voice->stopping = false;
        // Starts at full target gain; without this, a replay would ramp from the gains left by the
        // previous run.
        voice->fresh = true;
        voice->position = 0.0;
    }
}

void sound_stop(i16 slot) {
    AudioLock lock;
    // Only marks the voice; the next render fades it out and clears playing.
    if (Voice* voice = voice_in(slot); voice != nullptr && voice->playing) {
        voice->stopping = true;
    }
}

void sound_volume(i16 slot, int volume) {
    AudioLock lock;
    if (Voice* voice = voice_in(slot)) {
        voice->volume = std::clamp(volume, 0, 100);
    }
}

void sound_frequency(i16 slot, int hertz) {
    AudioLock lock;
    if (Voice* voice = voice_in(slot)) {
        // Zero becomes the minimum here, not the sound's own rate.
        voice->frequency = std::clamp(hertz, MIXER_MIN_FREQUENCY, MIXER_MAX_FREQUENCY);
    }
}

void sound_pan(i16 slot, int pan) {
    AudioLock lock;
    if (Voice* voice = voice_in(slot)) {
        voice->pan = std::clamp(pan, -100, 100);
    }
}

void sound_free(i16 slot) {
    // Declared outside the locked scope so that the samples are released after the lock is.
    std::unique_ptr<Voice> freed;
    {
        AudioLock lock;
        auto it = g_voices.find(slot);
        if (it == g_voices.end()) {
            return;
        }
        freed = std::move(it->second);
        g_voices.erase(it);
    }
}

bool sound_exists(i16 slot) {
    AudioLock lock;
    return voice_in(slot) != nullptr;
}

bool sound_slot_state(i16 slot, SoundSlotState& state) {
    AudioLock lock;
    const Voice* voice = voice_in(slot);
    if (voice == nullptr) {
        return false;
    }
    // A voice that is fading out already counts as stopped.
    state.playing = voice->playing && !voice->stopping;
    state.looped = voice->looped;
    state.volume = voice->volume;
    state.pan = voice->pan;
    state.frequency = voice->frequency;
    return true;
}

} // namespace brisko
