// The WAV reader behind the effect sounds on arbitrary bytes: it refuses or hands back whole
// frames of one or two channels, every sample within -1..1.

#include "platform/wav.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    WavSound sound;
    if (!wav_parse(data, size, sound)) {
        return 0;
    }
    if ((sound.channels != 1 && sound.channels != 2) || sound.sampleRate <= 0 ||
        sound.frames() == 0 || sound.samples.size() % static_cast<std::size_t>(sound.channels)) {
        std::abort();
    }
    for (const f32 sample : sound.samples) {
        if (!(sample >= -1.0f && sample <= 1.0f)) {
            std::abort();
        }
    }
    return 0;
}
