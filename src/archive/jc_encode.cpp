/*
 * Turns input bytes into a headed, bit-packed block. jc_compress gets tokens from jc_parse, writes
 * the header, then has write_token encode each token through one BitWriter that appends to the
 * same vector. Tokens carry no literal bytes, so the running input position, advanced by
 * token_bytes, must stay in step with them. The literal width, literal base and index width are
 * also carried from token to token, so order matters. An empty result means that no block was
 * made.
 */
#include "archive/jc_codec.h"

#include "archive/jc_parse.h"
#include "platform/bytes.h"

namespace brisko {

namespace {

constexpr std::size_t WINDOW_SIZES[9] = {1024, 2048, 4096, 8192, 16384, 32768, 40960, 57344, 65536};

u32 rotate_left1(u32 v) {
    return v << 1 | v >> 31;
}

// Writes bits MSB first into 32-bit little-endian words.
class BitWriter {
public:
    explicit BitWriter(std::vector<u8>& out) : out_(out) {}

    void put(u64 value, u32 bits) {
        // At most 31 bits are pending between calls, so adding up to 32 at a time cannot overflow
        // the 64-bit accumulator.
        while (bits > 32) {
            bits -= 32;
            put32(value >> bits, 32);
        }
        put32(value, bits);
    }

    void put_gamma(u64 v) {
        // Each data bit is followed by a flag that is 1 while more follow. With two data bits, 5
        // goes out as 01 10.
        const u32 dataBits = jc_gamma_bits(v) / 2;
        for (u32 i = dataBits; i-- > 0;) {
            put32(((v >> i) & 1) << 1 | (i > 0 ? 1 : 0), 2);
        }
    }

    void flush() {
        if (count_ > 0) {
            put32(0, 32 - count_);
        }
    }

private:
    void put32(u64 value, u32 bits) {
        if (bits == 0) {
            return;
        }
        const u64 mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
        // The mask lets callers pass values with higher bits set, as Long does with its whole
        // distance.
        acc_ = acc_ << bits | (value & mask);
        count_ += bits;
        if (count_ >= 32) {
            count_ -= 32;
            const std::size_t at = out_.size();
            out_.resize(at + 4);
            set_u32(out_.data() + at, static_cast<u32>(acc_ >> count_));
        }
    }

    std::vector<u8>& out_;
    u64 acc_ = 0;
    u32 count_ = 0;
};

void write_token(BitWriter& bits, const JcToken& token, const u8* data, std::size_t at,
                 u32& literalWidth, u32& literalBase, u32& indexWidth) {
    switch (token.kind) {
    case JcTokenKind::Literal:
        bits.put(1, 1);
        bits.put(static_cast<u8>(data[at] - literalBase), literalWidth);
        break;
    case JcTokenKind::Zero:
        // Near writes distance + 1, at least 2, in these last four bits, which leaves 1 for Zero
        // and 0 for the Raw and SetWidth prefixes.
        bits.put(0b0010001, 7);
        break;
    case JcTokenKind::Near:
        bits.put(0b001, 3);
        bits.put(token.distance + 1, 4);
        break;
    case JcTokenKind::Short:
        bits.put(0b000, 3);
        bits.put(token.distance, 7);
        bits.put(token.length - 2, 2);
        break;
    case JcTokenKind::Repeat:
        bits.put(0b01, 2);
        bits.put_gamma(2);
        bits.put_gamma(token.length);
        break;
    case JcTokenKind::Long:
        bits.put(0b01, 2);
        // The first gamma value 2 marks Repeat, so new offsets start at 3. With index width 8,
        // distance 1000 gives 3 + 3 = 6 here and 232 in the low bits.
        bits.put_gamma((static_cast<u64>(token.distance) >> indexWidth) + 3);
        bits.put(token.distance, indexWidth);
        bits.put_gamma(token.length - jc_length_addition(token.distance));
        break;
    case JcTokenKind::Raw:
        // The length must be a multiple of JC_RAW_BLOCK. A 1 bit announces each further block and
        // a 0 bit ends the run.
        for (u32 done = 0; done < token.length; done += JC_RAW_BLOCK) {
            if (done == 0) {
                bits.put(0b00100001, 8);
            } else {
                bits.put(1, 1);
            }
            for (u32 i = 0; i < JC_RAW_BLOCK; ++i) {
                bits.put(data[at + done + i], 8);
            }
        }
        bits.put(0, 1);
        break;
    case JcTokenKind::SetWidth:
        bits.put(0b00100000, 8);
        bits.put(token.length - 7, 1);
        if (token.length == 7) {
            bits.put(token.distance, 8);
        }
        literalWidth = token.length;
        literalBase = token.length == 7 ? token.distance : 0;
        break;
    case JcTokenKind::SetIndex: {
        // Widths below 16 take 4 bits, below 32 take 5, others 6. Since v is never 0, twelve zero
        // bits remain free as the end mark.
        const u32 v = token.length < 16 ? 1 : token.length < 32 ? 2 : 3;
        bits.put(0b000, 3);
        bits.put(0, 7);
        bits.put(v, 2);
        bits.put(token.length, v + 3);
        indexWidth = token.length;
        break;
    }
    }
}

u32 token_bytes(const JcToken& token) {
    switch (token.kind) {
    case JcTokenKind::Literal:
    case JcTokenKind::Zero:
    case JcTokenKind::Near:
        return 1;
    case JcTokenKind::Short:
    case JcTokenKind::Repeat:
    case JcTokenKind::Long:
    case JcTokenKind::Raw:
        return token.length;
    case JcTokenKind::SetWidth:
    case JcTokenKind::SetIndex:
        return 0;
    }
    return 0;
}

} // namespace

u32 jc_checksum(const u8* data, std::size_t length) {
    if (data == nullptr || length < 4) {
        return 0;
    }
    u32 sum = 0;
    const auto mix = [&sum](u32 w) { sum = (sum + w) ^ (rotate_left1(w) + 1); };
    std::size_t at = 0;
    for (; at + 4 <= length; at += 4) {
        mix(get_u32(data + at));
    }
    // Leftover bytes are mixed through the last four bytes, overlapping the previous word: length
    // 6 reads words at 0 and 2.
    if (at < length) {
        mix(get_u32(data + length - 4));
    }
    return sum;
}

std::size_t jc_window_size(int level) {
    if (level < 0 || level > 8) {
        return WINDOW_SIZES[8];
    }
    return WINDOW_SIZES[level];
}

std::vector<u8> jc_compress(const u8* data, std::size_t length, int level) {
    std::vector<u8> block;
    if (data == nullptr || length == 0 || length > 0xFFFFFFFFu) {
        return block;
    }
    const std::vector<JcToken> tokens = jc_parse(data, length, level);
    block.reserve(length + 16);
    block.resize(JC_HEADER_SIZE);
    block[0] = 'J';
    block[1] = 'C';
    set_u32(block.data() + 2, static_cast<u32>(length));
    set_u32(block.data() + 6, jc_checksum(data, length));

    BitWriter bits(block);
    u32 literalWidth = 8;
    u32 literalBase = 0;
    // The parser starts from the same constant and emits SetIndex only on a change, so both must
    // agree.
    u32 indexWidth = JC_INITIAL_INDEX_WIDTH;
    std::size_t at = 0;
    for (const JcToken& token : tokens) {
        write_token(bits, token, data, at, literalWidth, literalBase, indexWidth);
        at += token_bytes(token);
        // A block as long as the input would read back as plain bytes, so it must be shorter.
        if (block.size() >= length) {
            return {};
        }
    }
    bits.put(0, 12);
    bits.flush();
    // The end mark and padding may have added words since the check in the loop.
    if (block.size() >= length) {
        return {};
    }
    return block;
}

} // namespace brisko
