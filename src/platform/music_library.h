#pragma once

// Music: tracker modules, MIDI files and audio streams, decoded ahead on a thread of their
// own and mixed beside the effect sounds into the one audio device. Songs are numbered
// handles; MUSIC_NONE stands for no song, and every call on it (or on a freed song, or while
// the library is not started) does nothing.

#include "platform/types.h"

#include <cstddef>

namespace brisko {

using MusicSong = i32;
constexpr MusicSong MUSIC_NONE = 0;
constexpr int MUSIC_RATE = 44100; // frames per second of every position and length
constexpr int MUSIC_SPECTRUM_BINS = 512;
constexpr int MUSIC_SPECTRUM_WINDOW = 1024; // mono frames the spectrum looks at

// Module: mod, s3m, xm, it and other tracker formats, or a MIDI file (told by its content).
// Stream: anything the stream decoder reads (wav, ogg, flac, mp3, ...).
enum class MusicKind : u8 { Module = 1, Stream = 2 };

// Starts the decoding thread; true when the audio device is open (sound_init), which makes
// music available. Without a device every call below does nothing.
bool music_library_start();
// Frees every song and stops the thread.
void music_library_close();
bool music_library_available();

// Loads a regular file; MUSIC_NONE when it is missing, not a regular file, or cannot be
// decoded as the kind says. A MIDI file needs the soundfont; without it only MIDI fails.
MusicSong music_song_load(const char* path, MusicKind kind);
MusicSong music_song_load_memory(const u8* data, std::size_t size, MusicKind kind);
// Plays from the start (again, when it played before).
void music_song_play(MusicSong song);
// Starts `next` from its start at the very frame `current` ends (decoded ahead, no gap);
// at once when `current` has ended or is not playing.
void music_song_play_after(MusicSong next, MusicSong current);
void music_song_stop(MusicSong song);
void music_song_free(MusicSong song);
void music_song_set_looping(MusicSong song, bool looping); // off after loading
void music_song_set_volume(MusicSong song, int volume);    // 0..255, 255 after loading
void music_song_set_paused(MusicSong song, bool paused);
// Playing: started, not stopped, not yet at its end (paused songs count as playing).
bool music_song_playing(MusicSong song);
// True once the song has played to its end (never while looping); cleared by a new play.
bool music_song_finished(MusicSong song);
i64 music_song_time_ms(MusicSong song);   // heard so far from the start
i64 music_song_length_ms(MusicSong song); // 0 when unknown
i64 music_song_position(MusicSong song);  // frames at MUSIC_RATE
i64 music_song_length(MusicSong song);    // frames at MUSIC_RATE, 0 when unknown
// False when the song cannot seek (MIDI) or the frame lies beyond its known length.
bool music_song_set_position(MusicSong song, i64 frame);

// The spectrum of the music as heard (after its volume, without the effect sounds):
// MUSIC_SPECTRUM_BINS values 0..1 from the last MUSIC_SPECTRUM_WINDOW mono frames, the
// peaks falling back slowly from call to call. All zero while switched off.
void music_spectrum_enable(bool enabled);
bool music_spectrum_enabled();
const f32* music_spectrum();

} // namespace brisko
