/*
 * Walks the chunks of a RIFF WAVE image to find the format and the sample data, checks the format,
 * then converts the samples to floats. The caller's sound is assigned only at the end, so a failed
 * parse leaves it unchanged.
 */
#include "platform/wav.h"

#include "platform/bytes.h"

#include <cstring>

namespace brisko {
namespace {

constexpr u16 FORMAT_PCM = 1;
constexpr u16 FORMAT_EXTENSIBLE = 0xFFFE;
constexpr int MAX_SAMPLE_RATE = 384000;

} // namespace

bool wav_parse(const u8* data, std::size_t size, WavSound& sound) {
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
        return false;
    }
    // The RIFF size is often wrong in the wild; the chunks are walked within the real size.
    const u8* fmt = nullptr;
    std::size_t fmtSize = 0;
    const u8* pcm = nullptr;
    std::size_t pcmSize = 0;
    std::size_t at = 12;
    // A whole chunk header must fit, which also keeps the subtraction for available from wrapping
    // below zero.
    while (at + 8 <= size) {
        const u8* chunk = data + at;
        const std::size_t chunkSize = get_u32(chunk + 4);
        const std::size_t available = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || chunkSize > available) {
                return false;
            }
            fmt = chunk + 8;
            fmtSize = chunkSize;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcmSize = chunkSize < available ? chunkSize : available;
            // Data found before the format does not end the walk, as a fmt chunk may still follow.
            if (fmt != nullptr) {
                break;
            }
        }
        if (chunkSize > available) {
            break;
        }
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + chunkSize + (chunkSize & 1);
    }
    if (fmt == nullptr || pcm == nullptr) {
        return false;
    }
    u16 format = get_u16(fmt);
    const int channels = get_u16(fmt + 2);
    const u32 rate = get_u32(fmt + 4);
    const int blockAlign = get_u16(fmt + 12);
    const int bits = get_u16(fmt + 14);
    if (format == FORMAT_EXTENSIBLE) {
        // The size test comes first because the plain 16-byte format has no extension fields to
        // read.
        if (fmtSize < 26 || get_u16(fmt + 16) < 10) {
            return false;
        }
        format = get_u16(fmt + 24); // first two bytes of the sub-format GUID
    }
    // The block size must match exactly, 2 * 16 / 8 = 4 for 16-bit stereo, so it cannot be zero in
    // the division below.
    if (format != FORMAT_PCM || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        rate == 0 || rate > MAX_SAMPLE_RATE || blockAlign != channels * bits / 8) {
        return false;
    }
    // A trailing partial frame is dropped: 10 bytes at 4 per frame give 2 frames.
    const std::size_t frames = pcmSize / static_cast<std::size_t>(blockAlign);
    if (frames == 0) {
        return false;
    }
    WavSound parsed;
    parsed.channels = channels;
    parsed.sampleRate = static_cast<int>(rate);
    parsed.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < parsed.samples.size(); ++i) {
        if (bits == 8) {
            // 8-bit samples are unsigned around 128, so 0 becomes -1 and 128 becomes silence.
            parsed.samples[i] = static_cast<f32>(static_cast<int>(pcm[i]) - 128) / 128.0f;
        } else {
            const auto value = static_cast<i16>(get_u16(pcm + 2 * i));
            parsed.samples[i] = static_cast<f32>(value) / 32768.0f;
        }
    }
    sound = std::move(parsed);
    return true;
}

} // namespace brisko
