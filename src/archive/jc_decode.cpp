#include "archive/jc_codec.h"

#include "archive/jc_parse.h"
#include "platform/bytes.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brisko {

namespace {

// Gamma numbers that end within the next 8 bits: value << 3 | pairs, or 0 for longer ones.
constexpr std::array<u8, 256> make_gamma_table() {
    std::array<u8, 256> table{};
    for (u32 bits = 0; bits < 256; ++bits) {
        u32 v = 1;
        for (u32 pair = 0; pair < 4; ++pair) {
            const u32 two = (bits >> (6 - 2 * pair)) & 3;
            v = v << 1 | two >> 1;
            if ((two & 1) == 0) {
                table[bits] = static_cast<u8>(v << 3 | (pair + 1));
                break;
            }
        }
    }
    return table;
}

constexpr std::array<u8, 256> GAMMA_TABLE = make_gamma_table();

// Codes that end within the next PEEK_BITS bits are decoded with one lookup. An entry holds
// the bits used (low 4 bits), the kind, and what the code does: a byte to store (plus the
// literal base when flagged), a distance to copy from and a length. One table per literal
// width (none yet, 7, 8); the base is added at run time so that it needs no table of its own.
constexpr u32 PEEK_BITS = 12;
constexpr u32 ENTRY_SLOW = 0;            // decoded bit by bit
constexpr u32 ENTRY_SIMPLE = 1;          // literal, zero byte, near byte or short match
constexpr u32 ENTRY_MATCH = 2;           // long match: a repeat, or its first gamma
constexpr u32 ENTRY_LITERAL = 1u << 6;   // the byte gets the literal base
constexpr u32 ENTRY_SETS_LAST = 1u << 7; // a short match sets the last offset; a long match
                                         // has a new offset, its first gamma in the value

constexpr u32 table_entry(u32 bits, u32 kind, u32 flags, u32 value, u32 distance, u32 length) {
    return bits | kind << 4 | flags | value << 8 | distance << 16 | length << 24;
}

// Reads a gamma number at bit `at` (from the top) of a PEEK_BITS pattern; 0 when it does not
// end inside the pattern.
constexpr u32 peek_gamma(u32 pattern, u32& at) {
    u32 v = 1;
    while (at + 2 <= PEEK_BITS) {
        const u32 two = pattern >> (PEEK_BITS - at - 2) & 3;
        at += 2;
        v = v << 1 | two >> 1;
        if ((two & 1) == 0) {
            return v;
        }
    }
    return 0;
}

constexpr u32 decode_entry(u32 pattern, u32 width) {
    const auto field = [pattern](u32 at, u32 bits) {
        return pattern >> (PEEK_BITS - at - bits) & ((1u << bits) - 1);
    };
    if (field(0, 1) == 1) {
        if (width == 0) {
            return ENTRY_SLOW;
        }
        return table_entry(1 + width, ENTRY_SIMPLE, ENTRY_LITERAL, field(1, width), 0, 1);
    }
    if (field(0, 2) == 1) {
        u32 at = 2;
        const u32 g = peek_gamma(pattern, at);
        if (g == 0) {
            return ENTRY_SLOW;
        }
        // The rest of a long match is read bit by bit, but its first gamma comes from here.
        u32 after = at;
        const u32 n = g == 2 ? peek_gamma(pattern, after) : 0;
        return n == 0 ? table_entry(at, ENTRY_MATCH, ENTRY_SETS_LAST, g, 0, 0)
                      : table_entry(after, ENTRY_MATCH, 0, 0, 0, n);
    }
    if (field(0, 3) == 0) {
        const u32 o = field(3, 7);
        return o == 0 ? ENTRY_SLOW
                      : table_entry(12, ENTRY_SIMPLE, ENTRY_SETS_LAST, 0, o, field(10, 2) + 2);
    }
    const u32 k = field(3, 4);
    if (k >= 2) {
        return table_entry(7, ENTRY_SIMPLE, 0, 0, k - 1, 1);
    }
    return k == 1 ? table_entry(7, ENTRY_SIMPLE, 0, 0, 0, 1) : ENTRY_SLOW;
}

using DecodeTable = std::array<u32, 1u << PEEK_BITS>;

constexpr DecodeTable make_decode_table(u32 width) {
    DecodeTable table{};
    for (u32 pattern = 0; pattern < table.size(); ++pattern) {
        table[pattern] = decode_entry(pattern, width);
    }
    return table;
}

constexpr DecodeTable DECODE_TABLE_NONE = make_decode_table(0);
constexpr DecodeTable DECODE_TABLE_7 = make_decode_table(7);
constexpr DecodeTable DECODE_TABLE_8 = make_decode_table(8);

const u32* decode_table(u32 literalWidth) {
    return literalWidth == 0   ? DECODE_TABLE_NONE.data()
           : literalWidth == 7 ? DECODE_TABLE_7.data()
                               : DECODE_TABLE_8.data();
}

// Room a table-decoded code may write past its own bytes.
constexpr std::size_t SIMPLE_SLACK = 8;

// Bytes a copy may write past its end when the buffer has room for them.
constexpr std::size_t COPY_SLACK = 32;

// A copy from distance d < 8 repeats its first d bytes: the low d bytes of a little-endian
// word times `times` spread them over all eight.
struct Spread {
    u64 mask;
    u64 times;
};

constexpr std::array<Spread, 8> make_spreads() {
    std::array<Spread, 8> spreads{};
    for (u32 d = 1; d < 8; ++d) {
        u64 times = 0;
        for (u32 at = 0; at < 64; at += 8 * d) {
            times |= 1ull << at;
        }
        spreads[d] = {(1ull << (8 * d)) - 1, times};
    }
    return spreads;
}

constexpr std::array<Spread, 8> SPREADS = make_spreads();

// Copies `count` bytes from `distance` back with stores that may run up to COPY_SLACK bytes
// past the copy, which the caller has room for.
inline void copy_chunks(u8* op, std::size_t distance, std::size_t count) {
    const u8* src = op - distance;
    // Each chunk reads only bytes already written because the distance is at least the chunk
    // size.
    if (distance >= 16) {
        // Two chunks a step: half the loop branches for the long copies of far matches.
        for (std::size_t i = 0; i < count; i += 32) {
            std::memcpy(op + i, src + i, 16);
            std::memcpy(op + i + 16, src + i + 16, 16);
        }
        return;
    }
    if (distance >= 8) {
        for (std::size_t i = 0; i < count; i += 8) {
            std::memcpy(op + i, src + i, 8);
        }
        return;
    }
    const Spread& spread = SPREADS[distance];
    const u64 pattern = get_u64(src) & spread.mask;
    if (count <= 8) {
        set_u64(op, pattern * spread.times);
        return;
    }
    // A pattern shorter than a word: its bytes spread over a word, and the next words start
    // where the one before leaves off in the pattern; four of them repeat every `step` bytes.
    const u32 bits = 8 * static_cast<u32>(distance);
    const auto from_phase = [&](u32 phase) {
        const u32 shift = 8 * phase;
        const u64 rotated =
            shift == 0 ? pattern : (pattern >> shift | pattern << (bits - shift)) & spread.mask;
        return rotated * spread.times;
    };
    const u32 d = static_cast<u32>(distance);
    const u64 word0 = from_phase(0);
    const u64 word1 = from_phase(8 % d);
    const u64 word2 = from_phase(16 % d);
    const u64 word3 = from_phase(24 % d);
    const std::size_t step = 32 - 32 % distance;
#if defined(__SSE2__)
    // Two 16-byte stores a step; the pattern stays in registers.
    const __m128i first =
        _mm_set_epi64x(static_cast<long long>(word1), static_cast<long long>(word0));
    const __m128i second =
        _mm_set_epi64x(static_cast<long long>(word3), static_cast<long long>(word2));
    for (std::size_t i = 0; i < count; i += step) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(op + i), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(op + i + 16), second);
    }
#else
    for (std::size_t i = 0; i < count; i += step) {
        set_u64(op + i, word0);
        set_u64(op + i + 8, word1);
        set_u64(op + i + 16, word2);
        set_u64(op + i + 24, word3);
    }
#endif
}

// The end of the output is near: all but the last COPY_SLACK bytes in chunks, the rest byte
// by byte (a long run often ends the data).
__attribute__((noinline)) void copy_near_end(u8* op, std::size_t distance, std::size_t count) {
    std::size_t done = 0;
    if (count > COPY_SLACK) {
        done = count - COPY_SLACK;
        copy_chunks(op, distance, done);
    }
    const u8* src = op - distance;
    for (std::size_t i = done; i < count; ++i) {
        op[i] = src[i];
    }
}

// What the decoder carries from one run of its main loop to the next.
struct DecodeState {
    const u8* words;
    std::size_t wordCount;
    std::size_t nextWord;
    u64 buf;
    u32 count;
    u8* out;
    u8* end;
    u8* op;
    u32 literalWidth;
    u32 literalBase;
    u32 indexWidth;
    std::size_t lastOffset;
};

enum class Exit { Fail, End, Width };

// The main loop, one copy per literal width so that the literal fields are constants and the
// table address needs no register; each copy is a function of its own so that its registers
// are allocated for it alone. It returns at the end code, on damaged input, or when the width
// changes.
template <u32 W> __attribute__((noinline)) Exit decode_run(DecodeState& state) {
    const u8* const words = state.words;
    const std::size_t wordCount = state.wordCount;
    std::size_t nextWord = state.nextWord;
    u64 buf = state.buf;
    u32 count = state.count;
    u8* const out = state.out;
    u8* const end = state.end;
    u8* op = state.op;
    u32 indexWidth = state.indexWidth;
    std::size_t lastOffset = state.lastOffset;
    const auto leave = [&](Exit exit) {
        state.nextWord = nextWord;
        state.buf = buf;
        state.count = count;
        state.op = op;
        state.indexWidth = indexWidth;
        state.lastOffset = lastOffset;
        return exit;
    };

    // Past the input the reader sees zero bits, which read as the end code at once; the
    // overrun is caught after the loop. That keeps bounds checks out of the bit reads.
    // Branch-free: the word is always loaded (a zero word past the end) and only kept when
    // the buffer has room, since whether it has room changes at almost every code.
    static constexpr u8 ZERO_WORD[4] = {};
    const auto refill = [&]() __attribute__((always_inline)) {
        const u8* from = nextWord < wordCount ? words + 4 * nextWord : ZERO_WORD;
        const u64 w = static_cast<u64>(get_u32(from)) << 32 >> (count & 63);
        const bool room = count <= 32;
        buf |= room ? w : 0;
        count += room ? 32 : 0;
        nextWord += room ? 1 : 0;
    };
    const auto take = [&](u32 bits) __attribute__((always_inline)) {
        const u32 v = static_cast<u32>(buf >> (64 - bits));
        buf <<= bits;
        count -= bits;
        return v;
    };
    // Values above 2^32 cannot be a valid length or offset part. Gammas of up to four pairs
    // come from a table; longer ones pair by pair.
    const auto gamma = [&](u64 & v) __attribute__((always_inline)) {
        refill();
        const u8 entry = GAMMA_TABLE[buf >> 56];
        if (entry != 0) {
            v = entry >> 3;
            const u32 bits = 2 * (entry & 7);
            buf <<= bits;
            count -= bits;
            return true;
        }
        // Four pairs at a time while every continue bit is set: their data bits are bits
        // 7, 5, 3 and 1 of the byte.
        v = 1;
        for (u32 groups = 0; groups < 8; ++groups) {
            const u32 top = static_cast<u32>(buf >> 56);
            const u8 last = GAMMA_TABLE[top];
            if (last != 0) {
                const u32 pairs = last & 7;
                v = v << pairs | ((last >> 3) ^ (1u << pairs));
                buf <<= 2 * pairs;
                count -= 2 * pairs;
                return true;
            }
            v = v << 4 | (top >> 4 & 8) | (top >> 3 & 4) | (top >> 2 & 2) | (top >> 1 & 1);
            buf <<= 8;
            count -= 8;
            refill();
        }
        return false;
    };

    const auto copy = [&](u64 distance, u64 n) __attribute__((always_inline)) {
        // A zero distance wraps around and fails with the ones past the start.
        const auto produced = static_cast<std::size_t>(op - out);
        if (distance - 1 >= produced) {
            return false;
        }
        const auto room = static_cast<std::size_t>(end - op);
        if (n + COPY_SLACK <= room) {
            copy_chunks(op, static_cast<std::size_t>(distance), static_cast<std::size_t>(n));
        } else {
            if (n > room) {
                return false;
            }
            copy_near_end(op, static_cast<std::size_t>(distance), static_cast<std::size_t>(n));
        }
        op += n;
        return true;
    };

    // The rest of a long match after its first gamma g: a repeat of the last offset for 2,
    // otherwise the offset's low bits and the length.
    const auto long_match = [&](u64 g) __attribute__((always_inline)) {
        u64 n = 0;
        if (g == 2) {
            return gamma(n) && copy(lastOffset, n);
        }
        refill();
        u64 low = 0;
        if (indexWidth > 32) {
            low = static_cast<u64>(take(indexWidth - 32)) << 32;
            refill();
            low |= take(32);
        } else {
            low = take(indexWidth);
        }
        const u64 high = g - 3;
        const auto produced = static_cast<u64>(op - out);
        if (high > (produced >> indexWidth)) {
            return false;
        }
        const u64 offset = high << indexWidth | low;
        if (!gamma(n) || !copy(offset, n + jc_length_addition(offset))) {
            return false;
        }
        lastOffset = static_cast<std::size_t>(offset);
        return true;
    };

    // Raw blocks of 256 bytes, each followed by the bit that says whether another follows.
    const auto raw_blocks = [&]() {
        do {
            if (static_cast<std::size_t>(end - op) < JC_RAW_BLOCK) {
                return false;
            }
            for (u32 i = 0; i < JC_RAW_BLOCK; i += 4) {
                refill();
                const u32 four = take(32);
                // The first byte is the top one: stored as one big-endian word.
                const u32 bytes =
                    std::endian::native == std::endian::little ? __builtin_bswap32(four) : four;
                std::memcpy(op + i, &bytes, 4);
            }
            op += JC_RAW_BLOCK;
            refill();
            if (nextWord > wordCount + 1) {
                return false;
            }
        } while (take(1) == 1);
        return true;
    };
    const u32* const table = decode_table(W);
    // Width 8 has no base, so the byte is the field itself.
    const u32 base = W == 7 ? state.literalBase : 0;
    // A literal, zero byte, near byte or short match from its table entry, when the
    // output has room for the five stores and the distance lies inside it.
    const auto simple = [&](u32 entry) __attribute__((always_inline)) {
        const u32 distance = entry >> 16 & 0xFF;
        if (static_cast<std::size_t>(end - op) < SIMPLE_SLACK ||
            distance > static_cast<std::size_t>(op - out)) {
            return false;
        }
        const u32 literal = (entry & ENTRY_LITERAL) != 0 ? base : 0;
        // A literal or zero byte has distance 0, so the five copies leave it in place;
        // bytes past the code's length are overwritten by the next codes.
        const u8* src = op - distance;
        op[0] = static_cast<u8>((entry >> 8) + literal);
        op[0] = src[0];
        op[1] = src[1];
        op[2] = src[2];
        op[3] = src[3];
        op[4] = src[4];
        op += entry >> 24;
        lastOffset = (entry & ENTRY_SETS_LAST) != 0 ? distance : lastOffset;
        const u32 used = entry & 15;
        buf <<= used;
        count -= used;
        return true;
    };
    for (;;) {
        refill();
        if (buf >> 63) [[likely]] {
            if constexpr (W == 0) {
                return Exit::Fail;
            } else {
                // One refill holds three literals of up to 9 bits; in a run of literals
                // all three flags are set, and the three bytes go out with one test.
                constexpr u32 STEP = W + 1;
                constexpr u64 THREE = 1ull << 63 | 1ull << (63 - STEP) | 1ull << (63 - 2 * STEP);
                constexpr u32 DROP = 64 - W;
                if ((buf & THREE) == THREE && end - op >= 3) {
                    op[0] = static_cast<u8>(static_cast<u32>((buf << 1) >> DROP) + base);
                    op[1] = static_cast<u8>(static_cast<u32>((buf << (1 + STEP)) >> DROP) + base);
                    op[2] =
                        static_cast<u8>(static_cast<u32>((buf << (1 + 2 * STEP)) >> DROP) + base);
                    op += 3;
                    buf <<= 3 * STEP;
                    count -= 3 * STEP;
                    continue;
                }
                // Otherwise one or two literals come before another kind of code, which
                // is decoded right away: after at most 18 bits the refill leaves 15, enough
                // for its table entry.
                if (end - op >= 3) {
                    // Both bytes go out, without a branch on the run length; a second one
                    // that is no literal is overwritten by the code after.
                    const u32 n = 1 + static_cast<u32>(buf >> (63 - STEP) & 1);
                    op[0] = static_cast<u8>(static_cast<u32>((buf << 1) >> DROP) + base);
                    op[1] = static_cast<u8>(static_cast<u32>((buf << (1 + STEP)) >> DROP) + base);
                    op += n;
                    buf <<= n * STEP;
                    count -= n * STEP;
                } else {
                    u32 n = 0;
                    for (; n < 3 && (buf >> 63) != 0; ++n) {
                        if (op == end) {
                            return Exit::Fail;
                        }
                        *op++ = static_cast<u8>(static_cast<u32>((buf << 1) >> DROP) + base);
                        buf <<= STEP;
                        count -= STEP;
                    }
                    if (n == 3) {
                        continue;
                    }
                }
            }
        }
        u32 entry = table[buf >> (64 - PEEK_BITS)];
        // The kinds are 0, 1 and 2, so one bit tells each.
        if ((entry & ENTRY_SIMPLE << 4) != 0) {
            if (simple(entry)) {
                // The bits left hold at least one code of up to 12 bits after a refill, but
                // not after literals: a second code goes only when it ends inside them. A
                // match needs no more bits than its entry's before it reads on with refills.
                const u32 second = table[buf >> (64 - PEEK_BITS)];
                if ((second & 15) <= count) {
                    if ((second & ENTRY_SIMPLE << 4) != 0) {
                        simple(second);
                    } else if ((second & ENTRY_MATCH << 4) != 0) {
                        // Into the match code below; a flag and a second test for it there
                        // measured slower.
                        entry = second;
                        goto match;
                    }
                }
                continue;
            }
        } else if ((entry & ENTRY_MATCH << 4) != 0) {
        match:
            const u32 used = entry & 15;
            buf <<= used;
            count -= used;
            if ((entry & ENTRY_SETS_LAST) == 0) {
                // Repeats in tables are short and far: one chunk, no loop, when it reads
                // only bytes already written and the output has room for it.
                const std::size_t n = entry >> 24;
                if (n <= 8 && lastOffset >= 8 && lastOffset <= static_cast<std::size_t>(op - out) &&
                    static_cast<std::size_t>(end - op) >= 16) {
                    std::memcpy(op, op - lastOffset, 8);
                    op += n;
                    continue;
                }
                if (n <= 16 && lastOffset >= 16 &&
                    lastOffset <= static_cast<std::size_t>(op - out) &&
                    static_cast<std::size_t>(end - op) >= 16) {
                    std::memcpy(op, op - lastOffset, 16);
                    op += n;
                    continue;
                }
                if (!copy(lastOffset, n)) {
                    return Exit::Fail;
                }
            } else if (!long_match(entry >> 8 & 0xFF)) {
                return Exit::Fail;
            }
            continue;
        }
        if (buf >> 62) {
            buf <<= 2;
            count -= 2;
            u64 g = 0;
            if (!gamma(g) || !long_match(g)) {
                return Exit::Fail;
            }
            continue;
        }
        const u32 prefix = take(3);
        if (prefix == 0) {
            const u32 o = take(7);
            const u32 v = take(2);
            if (o != 0) {
                if (!copy(o, v + 2)) {
                    return Exit::Fail;
                }
                lastOffset = o;
            } else if (v == 0) {
                return leave(Exit::End);
            } else {
                refill();
                indexWidth = take(v + 3);
                if (indexWidth == 0) {
                    return Exit::Fail;
                }
            }
            continue;
        }
        const u32 k = take(4);
        if (k >= 2) {
            if (!copy(k - 1, 1)) {
                return Exit::Fail;
            }
        } else if (k == 1) {
            if (op == end) {
                return Exit::Fail;
            }
            *op++ = 0;
        } else if (take(1) == 1) {
            if (!raw_blocks()) {
                return Exit::Fail;
            }
        } else {
            // The code may follow literals that left too few bits for it.
            refill();
            state.literalWidth = 7 + take(1);
            state.literalBase = state.literalWidth == 7 ? take(8) : 0;
            return leave(Exit::Width);
        }
    }
}

} // namespace

bool jc_decompress(const u8* block, std::size_t storedLength, u8* out, std::size_t length) {
    if (block == nullptr || storedLength < JC_HEADER_SIZE || block[0] != 'J' || block[1] != 'C' ||
        (out == nullptr && length > 0)) {
        return false;
    }
    // A partial last word cannot be read MSB first, so only whole words count as input.
    DecodeState state{block + JC_HEADER_SIZE,
                      (storedLength - JC_HEADER_SIZE) / 4,
                      0,
                      0,
                      0,
                      out,
                      out + length,
                      out,
                      0,
                      0,
                      JC_INITIAL_INDEX_WIDTH,
                      1};
    for (;;) {
        const Exit exit = state.literalWidth == 7   ? decode_run<7>(state)
                          : state.literalWidth == 8 ? decode_run<8>(state)
                                                    : decode_run<0>(state);
        if (exit == Exit::End) {
            break;
        }
        if (exit == Exit::Fail) {
            return false;
        }
    }
    if (state.nextWord * 32 - state.count > state.wordCount * 32) {
        return false;
    }
    // Callers get a defined buffer even from a stream that ends early.
    if (state.op != state.end) {
        std::memset(state.op, 0, static_cast<std::size_t>(state.end - state.op));
    }
    return true;
}

} // namespace brisko
