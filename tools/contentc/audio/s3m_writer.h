#pragma once

// Writes Scream Tracker 3 modules: header, order list, instrument and pattern parapointers,
// default pannings, sample instruments with 16-bit unsigned PCM and packed patterns.

#include "platform/types.h"

#include <array>
#include <string>
#include <vector>

namespace brisko::tools {

constexpr int S3M_ROWS = 64;
constexpr int S3M_MAX_CHANNELS = 32;
constexpr u8 S3M_NOTE_NONE = 255;
constexpr u8 S3M_NOTE_CUT = 254;
constexpr u8 S3M_ORDER_END = 255;

// Effect numbers: the letter's place in the alphabet (A = 1).
constexpr u8 s3m_effect(char letter) {
    return static_cast<u8>(letter - 'A' + 1);
}

// octave 0..9, semitone 0..11 (C = 0). Octave 4, C plays a sample at its C2Spd.
constexpr u8 s3m_note(int octave, int semitone) {
    return static_cast<u8>((octave << 4) | semitone);
}

struct S3mSample {
    std::string name;     // up to 27 characters
    std::string fileName; // up to 12 characters
    std::vector<i16> data;
    bool loop = false;
    u32 loopBegin = 0; // samples
    u32 loopEnd = 0;   // samples, one past the last looped sample
    u8 volume = 64;    // 0..64
    u32 c2spd = 8363;  // Hz at octave 4, C
};

struct S3mCell {
    u8 note = S3M_NOTE_NONE;
    u8 instrument = 0; // 1-based, 0 = none
    i8 volume = -1;    // 0..64, -1 = none
    u8 command = 0;    // 0 = none
    u8 info = 0;
};

struct S3mPattern {
    std::array<std::array<S3mCell, S3M_MAX_CHANNELS>, S3M_ROWS> rows{};
};

struct S3mSong {
    std::string title; // up to 27 characters
    u8 speed = 6;      // ticks per row
    u8 tempo = 125;    // BPM
    u8 globalVolume = 64;
    u8 masterVolume = 48; // 16..127, written with the stereo bit
    int channels = 8;
    std::vector<u8> pannings; // per channel 0 (left) .. 15 (right)
    std::vector<u8> orders;   // pattern numbers
    std::vector<S3mSample> samples;
    std::vector<S3mPattern> patterns;
};

std::vector<u8> s3m_write(const S3mSong& song);

} // namespace brisko::tools
