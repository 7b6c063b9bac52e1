#pragma once

// Small music files for the tests and benchmarks, made here: a tone as a WAV through our
// own writer and as WAV/OGG/FLAC/MP3 through libsndfile, tracker modules (MOD, S3M, XM, IT)
// holding one sine instrument, and a MIDI file.

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko::test {

// Interleaved float frames of a sine of `hertz` at `amplitude` (full scale 1).
std::vector<f32> tone(f64 hertz, f64 seconds, int rate, int channels, f64 amplitude);
// A mono 16-bit WAV of a sine.
std::vector<u8> wav_tone(f64 hertz, f64 seconds, int rate);

enum class StreamFormat : u8 { Wav, Ogg, Flac, Mp3 };
// Writes a sine in the format to `path`; false when libsndfile cannot.
bool write_stream_tone(const std::string& path, StreamFormat format, f64 hertz, f64 seconds,
                       int rate, int channels);

// Modules that play one sine note for about `rows` rows at speed 6, tempo 125 (20 ms per
// tick, so 0.12 s a row), then end.
std::vector<u8> mod_file(int rows);
std::vector<u8> s3m_file(int rows);
std::vector<u8> xm_file(int rows);
std::vector<u8> it_file(int rows);
// One note held for `seconds` on a piano, at 120 beats a minute.
std::vector<u8> midi_file(f64 seconds);

// A busier tune for benchmarks: four instruments on four channels, a chord and a running
// line every eighth note, at 120 beats a minute.
std::vector<u8> midi_song(f64 seconds);

bool write_bytes(const std::string& path, const std::vector<u8>& bytes);

} // namespace brisko::test
