#pragma once

// The decoders behind the music library. Each renders interleaved stereo float frames at
// MUSIC_RATE; it is used by one thread at a time (the decoding thread, or the main thread
// while holding the decoding lock).

#include "platform/music_library.h"

#include <memory>
#include <string>
#include <vector>

namespace brisko::music {

class Decoder {
public:
    virtual ~Decoder() = default;
    // Up to `frames` frames into `out`; fewer only at the end of the song (0 when ended).
    virtual int read(f32* out, int frames) = 0;
    // Frames at MUSIC_RATE from the start. Seeking to 0 must always work.
    virtual bool seek(i64 frame) = 0;
    virtual i64 length() const = 0; // frames at MUSIC_RATE, 0 when unknown
};

std::unique_ptr<Decoder> decoder_module_open(std::vector<u8> bytes);
std::unique_ptr<Decoder> decoder_midi_open(std::vector<u8> bytes, const std::string& soundFont);
std::unique_ptr<Decoder> decoder_stream_open_file(const std::string& path);
std::unique_ptr<Decoder> decoder_stream_open_memory(std::vector<u8> bytes);

// "MThd" at the start: a standard MIDI file.
bool decoder_is_midi(const u8* data, std::size_t size);

} // namespace brisko::music
