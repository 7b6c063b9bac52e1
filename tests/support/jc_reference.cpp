#include "support/jc_reference.h"

#include "platform/bytes.h"

#include <algorithm>

namespace brisko::test {
namespace {

constexpr std::size_t HEADER_SIZE = 10; // "JC", length, checksum
constexpr u32 RAW_BLOCK = 256;
constexpr u32 INITIAL_INDEX_WIDTH = 8;
constexpr int MAX_GAMMA_PAIRS = 32;

// The stream is whole 32-bit little-endian words read from their top bit down. Bits past
// the last whole word read as zero, so a stream that runs out ends with an end code; the
// caller then refuses it because bits past the end were read.
class BitReader {
public:
    BitReader(const u8* words, std::size_t wordCount) : words_(words), total_(wordCount * 32) {}

    u32 bit() {
        u32 b = 0;
        if (pos_ < total_) {
            b = get_u32(words_ + 4 * (pos_ / 32)) >> (31 - pos_ % 32) & 1;
        }
        ++pos_;
        return b;
    }
    u64 bits(u32 n) {
        u64 v = 0;
        for (u32 i = 0; i < n; ++i) {
            v = v << 1 | bit();
        }
        return v;
    }
    bool overran() const { return pos_ > total_; }

private:
    const u8* words_;
    std::size_t total_;
    std::size_t pos_ = 0;
};

// Pairs of (data bit, continue bit) after an implicit leading 1.
bool gamma(BitReader& in, u64& v) {
    v = 1;
    for (int pair = 0; pair < MAX_GAMMA_PAIRS; ++pair) {
        v = v << 1 | in.bit();
        if (in.bit() == 0) {
            return true;
        }
    }
    return false;
}

// Long matches with a new offset are this much longer than their gamma says.
u64 length_addition(u64 offset) {
    u64 add = offset < 128 ? 4 : 0;
    for (u64 limit : {639u, 14335u, 65536u}) {
        add += offset >= limit ? 1 : 0;
    }
    return add;
}

} // namespace

bool jc_reference_decompress(const u8* block, std::size_t storedLength, u8* out,
                             std::size_t length) {
    if (block == nullptr || storedLength < HEADER_SIZE || block[0] != 'J' || block[1] != 'C' ||
        (out == nullptr && length > 0)) {
        return false;
    }
    BitReader in(block + HEADER_SIZE, (storedLength - HEADER_SIZE) / 4);
    std::size_t op = 0;
    u32 literalWidth = 0; // none until the stream sets one
    u32 literalBase = 0;
    u32 indexWidth = INITIAL_INDEX_WIDTH;
    u64 lastOffset = 1;
    // Byte by byte, so an overlapping copy repeats what it has just written.
    const auto copy = [&](u64 distance, u64 n) {
        if (distance == 0 || distance > op || n > length - op) {
            return false;
        }
        for (u64 i = 0; i < n; ++i, ++op) {
            out[op] = out[op - distance];
        }
        return true;
    };
    for (;;) {
        if (in.bit() == 1) { // 1: literal
            if (literalWidth == 0 || op == length) {
                return false;
            }
            out[op++] = static_cast<u8>(in.bits(literalWidth) + literalBase);
            continue;
        }
        if (in.bit() == 1) { // 01: long match
            u64 g = 0;
            u64 n = 0;
            if (!gamma(in, g)) {
                return false;
            }
            if (g == 2) { // the last offset again
                if (!gamma(in, n) || !copy(lastOffset, n)) {
                    return false;
                }
                continue;
            }
            const u64 low = in.bits(indexWidth);
            const u64 high = g - 3;
            if (high > (op >> indexWidth)) {
                return false;
            }
            const u64 offset = high << indexWidth | low;
            if (!gamma(in, n) || !copy(offset, n + length_addition(offset))) {
                return false;
            }
            lastOffset = offset;
            continue;
        }
        if (in.bit() == 0) { // 000: short match, end, or index width
            const u64 offset = in.bits(7);
            const u64 v = in.bits(2);
            if (offset != 0) {
                if (!copy(offset, v + 2)) {
                    return false;
                }
                lastOffset = offset;
            } else if (v == 0) {
                break;
            } else {
                indexWidth = static_cast<u32>(in.bits(static_cast<u32>(v) + 3));
                if (indexWidth == 0) {
                    return false;
                }
            }
            continue;
        }
        const u64 k = in.bits(4); // 001
        if (k >= 2) {             // near byte
            if (!copy(k - 1, 1)) {
                return false;
            }
        } else if (k == 1) { // zero byte
            if (op == length) {
                return false;
            }
            out[op++] = 0;
        } else if (in.bit() == 1) { // raw blocks, each followed by "another one" bit
            do {
                if (length - op < RAW_BLOCK) {
                    return false;
                }
                for (u32 i = 0; i < RAW_BLOCK; ++i) {
                    out[op++] = static_cast<u8>(in.bits(8));
                }
            } while (in.bit() == 1);
        } else { // literal width 7 (with a base) or 8
            literalWidth = 7 + in.bit();
            literalBase = literalWidth == 7 ? static_cast<u32>(in.bits(8)) : 0;
        }
    }
    if (in.overran()) {
        return false;
    }
    std::fill(out + op, out + length, u8{0});
    return true;
}

} // namespace brisko::test
