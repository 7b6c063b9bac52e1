#pragma once

// The compressor's half of the JC codec: the parse of an input into codes, and the exact bit
// costs the parse weighs them by. Internal to the codec; the stream writer lives in
// jc_encode.cpp.

#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace brisko {

enum class JcTokenKind : u8 {
    Literal,  // one byte with the current literal width
    Zero,     // the byte 0
    Near,     // one byte copied from `distance` 1..14
    Short,    // `length` 2..5 from `distance` 1..127
    Repeat,   // `length` >= 2 from the last offset
    Long,     // `length` from a new `distance`, coded with the current index width
    Raw,      // `length` bytes (a multiple of 256) stored as 8-bit raw blocks
    SetWidth, // literal width `length` (7 or 8) and base `distance`
    SetIndex, // index width `length`
};

struct JcToken {
    JcTokenKind kind;
    u32 length;
    u32 distance;
};

constexpr u32 JC_SHORT_MAX_DISTANCE = 127;
constexpr u32 JC_SHORT_MIN_LENGTH = 2;
constexpr u32 JC_SHORT_MAX_LENGTH = 5;
constexpr u32 JC_NEAR_MAX_DISTANCE = 14;
constexpr u32 JC_RAW_BLOCK = 256;
constexpr u32 JC_INITIAL_INDEX_WIDTH = 8;

// Bits of a gamma number v >= 2.
inline u32 jc_gamma_bits(u64 v) {
    return 2u * static_cast<u32>(63 - __builtin_clzll(v));
}

// Length added to a long match with a new offset. Compares summed rather than a chain of
// branches: the decoder meets far offsets of every size in turn.
inline u32 jc_length_addition(u64 offset) {
    return (offset < 128 ? 4u : 0u) + static_cast<u32>(offset >= 639) +
           static_cast<u32>(offset >= 14335) + static_cast<u32>(offset >= 65536);
}

// Bits of an index-width change to `width` (1..63).
inline u32 jc_index_change_bits(u32 width) {
    if (width < 16) {
        return 12 + 4;
    }
    if (width < 32) {
        return 12 + 5;
    }
    return 12 + 6;
}

// Bits of a literal-width change.
inline u32 jc_width_change_bits(u32 width) {
    return width == 7 ? 17u : 9u;
}

// The literal width and base that the stream starts with: the range of the first 1 KiB.
void jc_initial_width(const u8* data, std::size_t length, u32& width, u32& base);

// Codes for the whole input, starting with a SetWidth token; no end code.
std::vector<JcToken> jc_parse(const u8* data, std::size_t length, int level);

} // namespace brisko
