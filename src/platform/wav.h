#pragma once

// RIFF WAVE reading: 8- or 16-bit PCM, mono or stereo, any sample rate.

#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace brisko {

struct WavSound {
    int channels = 0;         // 1 or 2
    int sampleRate = 0;       // Hz
    std::vector<f32> samples; // interleaved, -1..1
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// False for anything but plain PCM with consistent header fields. A data chunk longer than
// the bytes present is cut to what is there.
bool wav_parse(const u8* data, std::size_t size, WavSound& sound);

} // namespace brisko
