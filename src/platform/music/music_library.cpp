// Songs, the decoding thread and the mixing of music into the audio device.
//
// Three parties share a song: the main thread (every call of the interface), the decoding
// thread (fills each song's ring ahead of the mixer) and the audio callback (drains the
// rings into the device buffer). The decoders and the producer side of the rings belong to
// whoever holds g_decode; the play state and the consumer side to whoever holds the audio
// lock. The song list changes only on the main thread and only with both held, so neither
// the thread nor the mixer ever sees a song that is being freed.

#include "platform/music_library.h"
#include "platform/backend.h"
#include "platform/music/decoder.h"
#include "platform/music/music_internal.h"
#include "platform/system.h"
#include "platform/system/mixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace brisko {
namespace {

using music::Decoder;

constexpr std::size_t RING_FRAMES = 16384; // about 0.37 s decoded ahead of the mixer
constexpr int DECODE_CHUNK = 1024;         // frames decoded at a time
constexpr const char* SOUND_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr auto IDLE_WAIT = std::chrono::milliseconds(4);

// Stereo frames from one producer to one consumer without a lock.
class FrameRing {
public:
    FrameRing() : data_(2 * RING_FRAMES) {}

    std::size_t readable() const {
        return static_cast<std::size_t>(written_.load(std::memory_order_acquire) -
                                        read_.load(std::memory_order_relaxed));
    }
    std::size_t writable() const {
        return RING_FRAMES - static_cast<std::size_t>(written_.load(std::memory_order_relaxed) -
                                                      read_.load(std::memory_order_acquire));
    }
    void push(const f32* frames, std::size_t count) {
        const u64 at = written_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t slot = static_cast<std::size_t>((at + i) % RING_FRAMES);
            data_[2 * slot] = frames[2 * i];
            data_[2 * slot + 1] = frames[2 * i + 1];
        }
        written_.store(at + count, std::memory_order_release);
    }
    std::size_t pop(f32* frames, std::size_t count) {
        const std::size_t n = std::min(count, readable());
        const u64 at = read_.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t slot = static_cast<std::size_t>((at + i) % RING_FRAMES);
            frames[2 * i] = data_[2 * slot];
            frames[2 * i + 1] = data_[2 * slot + 1];
        }
        read_.store(at + n, std::memory_order_release);
        return n;
    }
    // Only while both sides are held off.
    void reset() {
        written_.store(0);
        read_.store(0);
    }

private:
    std::vector<f32> data_;
    std::atomic<u64> written_{0};
    std::atomic<u64> read_{0};
};

enum class MixState : u8 {
    Idle,     // loaded or stopped
    Waiting,  // starts when the song `after` ends
    Playing,  // mixed (paused songs too, silently)
    Finished, // played to its end
};

struct Song {
    MusicSong id = MUSIC_NONE;
    i64 length = 0; // frames, 0 unknown

    // Under g_decode.
    std::unique_ptr<Decoder> decoder;
    bool atStart = true; // the decoder has delivered nothing since its start
    bool wanted = false; // playing or waiting: the thread decodes ahead
    bool looping = false;
    std::atomic<bool> decodeEnded{false}; // nothing more until the next start or seek
    FrameRing ring;

    // Under the audio lock.
    MixState state = MixState::Idle;
    MusicSong after = MUSIC_NONE;
    bool paused = false;
    int volume = 255;
    f32 gain = 1.0f; // applied at the end of the last buffer, ramped towards volume
    bool freshGain = true;
    i64 heard = 0; // frames from the start
    u64 mixedIn = 0;
};

bool g_started = false;
bool g_pullDriven = false;
MusicSong g_nextId = 1;
std::vector<std::unique_ptr<Song>> g_songs; // changed with g_decode and the audio lock held

std::mutex g_decode;
std::condition_variable g_wake;    // the decoding thread: work may be waiting
std::condition_variable g_decoded; // a pull-driven mix: frames arrived
bool g_quit = false;               // under g_decode
std::thread g_thread;

// Audio side.
u64 g_mixSerial = 0;
std::vector<f32> g_songBuffer;
std::vector<f32> g_tap;

class AudioLock {
public:
    AudioLock() { backend::audio_lock(); }
    ~AudioLock() { backend::audio_unlock(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

Song* song_find(MusicSong id) {
    if (!g_started || id == MUSIC_NONE) {
        return nullptr;
    }
    for (auto& song : g_songs) {
        if (song->id == id) {
            return song.get();
        }
    }
    return nullptr;
}

// One chunk for one song; false when there was nothing to do.
bool decode_chunk(Song& song, f32* buffer) {
    if (!song.wanted || song.decodeEnded.load(std::memory_order_relaxed) ||
        song.ring.writable() < static_cast<std::size_t>(DECODE_CHUNK)) {
        return false;
    }
    int got = song.decoder->read(buffer, DECODE_CHUNK);
    if (got < DECODE_CHUNK && song.looping && song.decoder->seek(0)) {
        got += song.decoder->read(buffer + 2 * got, DECODE_CHUNK - got);
    }
    song.atStart = false;
    if (got > 0) {
        song.ring.push(buffer, static_cast<std::size_t>(got));
    }
    if (got < DECODE_CHUNK && !(song.looping && got > 0)) {
        song.decodeEnded.store(true, std::memory_order_release);
    }
    return true;
}

void decode_thread() {
    std::vector<f32> buffer(2 * DECODE_CHUNK);
    std::unique_lock lock(g_decode);
    while (!g_quit) {
        bool worked = false;
        for (auto& song : g_songs) {
            worked = decode_chunk(*song, buffer.data()) || worked;
        }
        if (worked) {
            g_decoded.notify_all();
            // Lets a waiting main thread in between two passes.
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        } else {
            g_wake.wait_for(lock, IDLE_WAIT);
        }
    }
}

// The mixer of the game's own device waits for nothing; a pull-driven device (tests) waits
// for the thread, so that what it hears does not depend on timing.
void wait_for_frames(Song& song, std::size_t frames) {
    std::unique_lock lock(g_decode);
    g_wake.notify_all();
    g_decoded.wait(lock, [&] {
        return song.ring.readable() >= frames || song.decodeEnded.load() || !song.wanted;
    });
}

void mix_song(Song& song, f32* mix, int from, int to);

void start_followers(const Song& ended, f32* mix, int from, int to) {
    for (auto& other : g_songs) {
        if (other->state == MixState::Waiting && other->after == ended.id) {
            other->state = MixState::Playing;
            other->heard = 0;
            mix_song(*other, mix, from, to);
        }
    }
}

void mix_song(Song& song, f32* mix, int from, int to) {
    song.mixedIn = g_mixSerial;
    if (song.paused) {
        return;
    }
    const f32 target = static_cast<f32>(song.volume) / 255.0f;
    if (song.freshGain) {
        song.gain = target;
        song.freshGain = false;
    }
    int at = from;
    while (at < to) {
        const auto need = static_cast<std::size_t>(to - at);
        const bool ended = song.decodeEnded.load(std::memory_order_acquire);
        const std::size_t enough = std::min(need, RING_FRAMES / 2);
        if (g_pullDriven && !ended && song.ring.readable() < enough) {
            wait_for_frames(song, enough);
            continue;
        }
        const std::size_t got = song.ring.pop(g_songBuffer.data(), need);
        const f32 step = (target - song.gain) / static_cast<f32>(std::max<std::size_t>(got, 1));
        f32 gain = song.gain;
        for (std::size_t i = 0; i < got; ++i) {
            gain += step;
            const f32 left = g_songBuffer[2 * i] * gain;
            const f32 right = g_songBuffer[2 * i + 1] * gain;
            const std::size_t out = static_cast<std::size_t>(at) + i;
            mix[2 * out] += left;
            mix[2 * out + 1] += right;
            g_tap[out] += 0.5f * (left + right);
        }
        song.gain = got > 0 ? target : song.gain;
        song.heard += static_cast<i64>(got);
        at += static_cast<int>(got);
        if (got < need) {
            if (ended) {
                song.state = MixState::Finished;
                start_followers(song, mix, at, to);
                return;
            }
            if (!g_pullDriven) {
                return; // the thread fell behind: the rest of this buffer stays silent
            }
        }
    }
}

void music_mix(f32* mix, int frames) {
    ++g_mixSerial;
    const auto count = static_cast<std::size_t>(frames);
    if (g_songBuffer.size() < 2 * count) {
        g_songBuffer.resize(2 * count);
    }
    g_tap.assign(count, 0.0f);
    for (std::size_t i = 0; i < g_songs.size(); ++i) {
        Song& song = *g_songs[i];
        if (song.state == MixState::Playing && song.mixedIn != g_mixSerial) {
            mix_song(song, mix, 0, frames);
        }
    }
    music::spectrum_tap(g_tap.data(), frames);
}

bool regular_file(const char* path) {
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<Decoder> open_module(std::vector<u8> bytes) {
    if (music::decoder_is_midi(bytes.data(), bytes.size())) {
        return music::decoder_midi_open(std::move(bytes), SOUND_FONT);
    }
    return music::decoder_module_open(std::move(bytes));
}

MusicSong song_add(std::unique_ptr<Decoder> decoder) {
    if (decoder == nullptr) {
        return MUSIC_NONE;
    }
    auto song = std::make_unique<Song>();
    song->id = g_nextId++;
    song->length = decoder->length();
    song->decoder = std::move(decoder);
    const MusicSong id = song->id;
    std::lock_guard decodeLock(g_decode);
    AudioLock audioLock;
    g_songs.push_back(std::move(song));
    return id;
}

// Brings the decoder back to its start and the ring to empty; with both locks held.
void song_rewind(Song& song) {
    if (!song.atStart) {
        song.decoder->seek(0);
        song.atStart = true;
    }
    song.ring.reset();
    song.decodeEnded.store(false);
    song.heard = 0;
    song.freshGain = true;
}

} // namespace

bool music_library_start() {
    if (g_started) {
        return music_library_available();
    }
    if (!sound_available()) {
        return false;
    }
    g_started = true;
    g_pullDriven = backend::audio_pull_driven();
    g_quit = false;
    g_thread = std::thread(decode_thread);
    {
        AudioLock lock;
        sound_set_music_source(music_mix);
    }
    platform_at_exit(music_library_close);
    return true;
}

void music_library_close() {
    if (!g_started) {
        return;
    }
    {
        std::lock_guard lock(g_decode);
        g_quit = true;
    }
    g_wake.notify_all();
    g_thread.join();
    std::vector<std::unique_ptr<Song>> freed;
    {
        AudioLock lock;
        sound_set_music_source(nullptr);
        freed.swap(g_songs);
    }
    freed.clear();
    g_started = false;
    music::spectrum_reset();
}

bool music_library_available() {
    return g_started && sound_available();
}

MusicSong music_song_load(const char* path, MusicKind kind) {
    // A FIFO or a device would block the decoder, a directory is no song.
    if (!music_library_available() || !regular_file(path)) {
        return MUSIC_NONE;
    }
    if (kind == MusicKind::Stream) {
        return song_add(music::decoder_stream_open_file(path));
    }
    std::vector<u8> bytes;
    if (!file_read_all(path, bytes)) {
        return MUSIC_NONE;
    }
    return song_add(open_module(std::move(bytes)));
}

MusicSong music_song_load_memory(const u8* data, std::size_t size, MusicKind kind) {
    if (!music_library_available() || data == nullptr || size == 0) {
        return MUSIC_NONE;
    }
    std::vector<u8> bytes(data, data + size);
    if (kind == MusicKind::Stream) {
        return song_add(music::decoder_stream_open_memory(std::move(bytes)));
    }
    return song_add(open_module(std::move(bytes)));
}

void music_song_play(MusicSong id) {
    Song* song = song_find(id);
    if (song == nullptr) {
        return;
    }
    {
        std::lock_guard decodeLock(g_decode);
        AudioLock audioLock;
        song_rewind(*song);
        song->wanted = true;
        song->state = MixState::Playing;
        song->after = MUSIC_NONE;
        song->paused = false;
    }
    g_wake.notify_all();
}

void music_song_play_after(MusicSong nextId, MusicSong currentId) {
    Song* next = song_find(nextId);
    if (next == nullptr) {
        return;
    }
    Song* current = nextId == currentId ? nullptr : song_find(currentId);
    {
        std::lock_guard decodeLock(g_decode);
        AudioLock audioLock;
        song_rewind(*next);
        next->wanted = true;
        next->paused = false;
        const bool waits = current != nullptr && current->state == MixState::Playing;
        next->state = waits ? MixState::Waiting : MixState::Playing;
        next->after = waits ? currentId : MUSIC_NONE;
    }
    g_wake.notify_all();
}

void music_song_stop(MusicSong id) {
    if (Song* song = song_find(id)) {
        std::lock_guard decodeLock(g_decode);
        AudioLock audioLock;
        song->wanted = false;
        song->state = MixState::Idle;
        song->after = MUSIC_NONE;
    }
}

void music_song_free(MusicSong id) {
    std::unique_ptr<Song> freed;
    {
        std::lock_guard decodeLock(g_decode);
        AudioLock audioLock;
        auto it = std::find_if(g_songs.begin(), g_songs.end(),
                               [&](const auto& song) { return song->id == id; });
        if (!g_started || id == MUSIC_NONE || it == g_songs.end()) {
            return;
        }
        freed = std::move(*it);
        g_songs.erase(it);
    }
}

void music_song_set_looping(MusicSong id, bool looping) {
    if (Song* song = song_find(id)) {
        std::lock_guard lock(g_decode);
        song->looping = looping;
        // Decoded ahead to its end already: the loop continues from the start.
        if (looping && song->decodeEnded.load() && song->decoder->seek(0)) {
            song->decodeEnded.store(false);
        }
    }
}

void music_song_set_volume(MusicSong id, int volume) {
    if (Song* song = song_find(id)) {
        AudioLock lock;
        song->volume = std::clamp(volume, 0, 255);
    }
}

void music_song_set_paused(MusicSong id, bool paused) {
    if (Song* song = song_find(id)) {
        AudioLock lock;
        song->paused = paused;
    }
}

bool music_song_playing(MusicSong id) {
    if (Song* song = song_find(id)) {
        AudioLock lock;
        return song->state == MixState::Playing;
    }
    return false;
}

bool music_song_finished(MusicSong id) {
    if (Song* song = song_find(id)) {
        AudioLock lock;
        return song->state == MixState::Finished;
    }
    return false;
}

i64 music_song_position(MusicSong id) {
    if (Song* song = song_find(id)) {
        AudioLock lock;
        return song->heard;
    }
    return 0;
}

i64 music_song_time_ms(MusicSong id) {
    return music_song_position(id) * 1000 / MUSIC_RATE;
}

i64 music_song_length(MusicSong id) {
    const Song* song = song_find(id);
    return song != nullptr ? song->length : 0;
}

i64 music_song_length_ms(MusicSong id) {
    return music_song_length(id) * 1000 / MUSIC_RATE;
}

bool music_song_set_position(MusicSong id, i64 frame) {
    Song* song = song_find(id);
    if (song == nullptr) {
        return false;
    }
    {
        std::lock_guard decodeLock(g_decode);
        if (!song->decoder->seek(frame)) {
            return false;
        }
        AudioLock audioLock;
        song->atStart = frame == 0;
        song->ring.reset();
        song->decodeEnded.store(false);
        song->heard = frame;
    }
    g_wake.notify_all();
    return true;
}

} // namespace brisko
