/*
 * Tests the JC codec from three sides: blocks made by jc_compress are decoded and compared with
 * their input, streams written code by code are decoded to known bytes, and damaged streams must
 * be refused. StreamBuilder turns codes into a block, and ExpectedStream adds a small model of the
 * decoder's state, so that a long stream and its expected output grow together. The hand-written
 * streams pin the format separately from the compressor, which could otherwise agree with a
 * decoder making the same mistake. The last tests compare the fast decoder with a reference
 * decoder on whole, cut and flipped blocks.
 */
#include "archive/jc_codec.h"
#include "support/jc_reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace brisko {
namespace {

// Builds a bit stream by hand: bits MSB first into 32-bit little-endian words, after a
// "JC" header.
class StreamBuilder {
public:
    // Spaces in the pattern are skipped, so callers can group bits by field, as in "001 0000 0 1".
    StreamBuilder& bits(const std::string& pattern) {
        for (char c : pattern) {
            if (c == '0' || c == '1') {
                bits_.push_back(c == '1');
            }
        }
        return *this;
    }
    // Writes the low width bits of value, highest first, and drops the bits above them.
    StreamBuilder& number(u64 value, u32 width) {
        for (u32 i = width; i-- > 0;) {
            bits_.push_back(((value >> i) & 1) != 0);
        }
        return *this;
    }
    // Writes the bits below the leading one, highest first, each followed by a flag that is 1
    // while more follow. For 9, binary 1001, the pairs are 01 01 10; for 2 the single pair is 00.
    // The value must not be 0, since the search for the top bit would run below bit 0. A value of
    // 1 writes no bits at all, so 2 is the smallest value a stream can carry.
    StreamBuilder& gamma(u64 value) {
        u32 top = 63;
        while ((value >> top) == 0) {
            --top;
        }
        for (u32 i = top; i-- > 0;) {
            bits_.push_back(((value >> i) & 1) != 0);
            bits_.push_back(i > 0);
        }
        return *this;
    }
    // The prefix 001 0000 is an escape; the following 0 chooses a width change over a raw block,
    // and the last 1 chooses 8-bit literals with base 0.
    StreamBuilder& width8() { return bits("001 0000 0 1"); }
    // Matches what the decoder reads only while the literal width is 8 and the base is 0, so
    // width8 has to come first in the stream.
    StreamBuilder& literal8(u8 byte) { return bits("1").number(byte, 8); }
    // The end code has the form of a short match with distance 0 and length field 0. With length
    // field 1 the same form changes the index width instead.
    StreamBuilder& end() { return bits("000 0000000 00"); }

    // Being const, this can be called again with another length for the same stream. The second
    // header word is where jc_compress puts the checksum; it stays 0 here, so the decoding tests
    // depend on the decoder accepting that value.
    std::vector<u8> block(u32 length) const {
        std::vector<u8> out = {'J', 'C'};
        for (u32 v : {length, 0u}) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<u8>(v >> (8 * i)));
            }
        }
        // Bits missing from the last word become zeros. A stream holding just width8 gives the
        // word 0x20800000, stored as the bytes 00 00 80 20. A bit count that is a multiple of 32
        // adds no extra word.
        for (std::size_t at = 0; at < bits_.size(); at += 32) {
            u32 word = 0;
            for (std::size_t i = 0; i < 32; ++i) {
                const bool bit = at + i < bits_.size() && bits_[at + i];
                word = word << 1 | (bit ? 1u : 0u);
            }
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<u8>(word >> (8 * i)));
            }
        }
        return out;
    }

private:
    std::vector<bool> bits_;
};

// Takes the output length from out, so callers must size the vector beforehand.
bool decode(const std::vector<u8>& block, std::vector<u8>& out) {
    return jc_decompress(block.data(), block.size(), out.data(), out.size());
}

// Skips the 10 header bytes: two for the signature, four for the length and four for the checksum.
// The stream's first bit ends up in bit 31 on a little-endian host. The block must have at least
// 14 bytes.
u32 first_word(const std::vector<u8>& block) {
    u32 v = 0;
    std::memcpy(&v, block.data() + 10, 4);
    return v;
}

// A linear congruential generator makes the data the same on each run, so a failure can be
// repeated from its seed. The top byte is used because the low bits of such a generator have short
// periods.
std::vector<u8> random_bytes(std::size_t n, u32 seed) {
    std::vector<u8> out(n);
    for (auto& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<u8>(seed >> 24);
    }
    return out;
}

TEST(JcChecksum, MatchesKnownValues) {
    const u8 abcd[] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(jc_checksum(abcd, 4), 0xACA5A6A2u);
    // Three bytes do not fill one 32-bit word, and the expected checksum is then 0, the same as
    // for empty input.
    EXPECT_EQ(jc_checksum(abcd, 3), 0u);
    EXPECT_EQ(jc_checksum(abcd, 0), 0u);
}

// The fifth byte lies outside the first whole word, so both adding it and changing it have to
// alter the result.
TEST(JcChecksum, CoversTheTailOfUnalignedLengths) {
    std::vector<u8> data = {'a', 'b', 'c', 'd', 'e'};
    const u32 before = jc_checksum(data.data(), data.size());
    EXPECT_NE(before, jc_checksum(data.data(), 4));
    data[4] = 'f';
    EXPECT_NE(before, jc_checksum(data.data(), data.size()));
}

TEST(JcWindowSize, FollowsTheLevel) {
    const std::size_t expected[] = {1024, 2048, 4096, 8192, 16384, 32768, 40960, 57344, 65536};
    for (int level = 0; level <= 8; ++level) {
        EXPECT_EQ(jc_window_size(level), expected[level]) << level;
    }
    // Levels outside 0 to 8, on either side, are expected to give the largest window rather than
    // an error.
    EXPECT_EQ(jc_window_size(-1), 65536u);
    EXPECT_EQ(jc_window_size(9), 65536u);
}

struct RoundTripCase {
    const char* name;
    std::vector<u8> data;
};

// Both the order and the names matter to other tests: SurvivesTruncatedAndFlippedBlocks takes the
// text case by its index 5, and CompressesWhatRepeats skips three cases by name.
std::vector<RoundTripCase> round_trip_cases() {
    std::vector<RoundTripCase> cases;
    cases.push_back({"one byte", {0x42}});
    cases.push_back({"three bytes", {1, 2, 1}});
    cases.push_back({"equal bytes", std::vector<u8>(1024, 0x33)});
    cases.push_back({"zeros", std::vector<u8>(5000, 0)});
    std::vector<u8> letters;
    for (int i = 0; i < 3000; ++i) {
        // Since 7 and 26 share no factor, each group of 26 bytes holds every letter once, and i /
        // 26 shifts the next group by one letter. The values stay within 0x41 to 0x5A, which suits
        // 7-bit literals with a base.
        letters.push_back(static_cast<u8>(0x41 + (i * 7 + i / 26) % 26));
    }
    cases.push_back({"letters", letters});
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "object " + std::to_string(i * 37 % 101) + " pos=" + std::to_string(i * 13) +
                " texture=wall" + std::to_string(i % 7) + "\r\n";
    }
    cases.push_back({"text", std::vector<u8>(text.begin(), text.end())});
    // Text with a few high bytes forces literal width changes mid-stream.
    std::vector<u8> mixed(text.begin(), text.end());
    for (std::size_t i = 0; i < mixed.size(); i += 997) {
        mixed[i] = static_cast<u8>(0xE0 + i % 31);
    }
    cases.push_back({"text with high bytes", mixed});
    cases.push_back({"random", random_bytes(3000, 7)});
    std::vector<u8> repeats = random_bytes(700, 3);
    for (int i = 0; i < 6; ++i) {
        repeats.insert(repeats.end(), repeats.begin(), repeats.begin() + 500);
        repeats.insert(repeats.end(), static_cast<std::size_t>(300 + i * 50), static_cast<u8>(i));
    }
    cases.push_back({"long repeats", repeats});
    // 30000 records of 8 bytes make 240000 bytes, well past the largest window of 65536. The three
    // fields change at different rates: x at each record, y every 50 records, and z with a period
    // of 97.
    std::vector<u8> records;
    for (int i = 0; i < 30000; ++i) {
        const auto x = static_cast<i16>(i * 3 % 2000 - 1000);
        const auto y = static_cast<i16>((i / 50) * 17);
        const float z = static_cast<float>(i % 97) * 0.25f;
        u8 bytes[8];
        std::memcpy(bytes, &x, 2);
        std::memcpy(bytes + 2, &y, 2);
        std::memcpy(bytes + 4, &z, 4);
        records.insert(records.end(), bytes, bytes + 8);
    }
    cases.push_back({"records over 64 KiB", records});
    std::vector<u8> far = random_bytes(150000, 11);
    // This copy lies 119990 bytes after its source, beyond the largest window. The next one lies
    // 20000 bytes after its source, which the windows hold from level 5 (32768) up.
    std::memcpy(far.data() + 120000, far.data() + 10, 20000);
    std::memcpy(far.data() + 80000, far.data() + 60000, 5000);
    cases.push_back({"distant copies", far});
    // Two periods interleaved: a repeat of one offset follows a match with the other and a
    // few literals, which the parse reaches through its second state per position.
    std::vector<u8> interleaved = random_bytes(6000, 5);
    // In each 12-byte record, bytes 0 to 3 repeat the record before, bytes 4 and 5 stay random,
    // and bytes 6 to 11 repeat the data 240 bytes back. Starting at 240 keeps both source indexes
    // inside the vector.
    for (std::size_t i = 240; i < interleaved.size(); ++i) {
        const std::size_t field = i % 12;
        if (field < 4) {
            interleaved[i] = interleaved[i - 12];
        } else if (field >= 6) {
            interleaved[i] = interleaved[i - 240];
        }
    }
    cases.push_back({"interleaved periods", interleaved});
    // 24-bit pixels: runs of one colour (distance 3) and rows that repeat with changes.
    std::vector<u8> pixels;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 80; ++x) {
            // A row is 80 pixels of 3 bytes, so equal rows lie 240 bytes apart. Run lengths go
            // from 5 to 8 pixels with y % 4, and y / 6 changes the colours every six rows.
            const int colour = (x / (5 + y % 4) + y / 6) % 5;
            pixels.push_back(static_cast<u8>(colour * 40));
            pixels.push_back(static_cast<u8>(200 - colour * 30));
            pixels.push_back(static_cast<u8>((x * y) % 7 == 0 ? x : 90));
        }
    }
    cases.push_back({"pixels", pixels});
    return cases;
}

TEST(JcCompress, RoundTripsAtEveryLevel) {
    for (const RoundTripCase& c : round_trip_cases()) {
        // Level 9 is past the last entry of the window size table and checks that such a level
        // still gives a block that decodes.
        for (int level = 0; level <= 9; ++level) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            const std::vector<u8> block = jc_compress(c.data.data(), c.data.size(), level);
            // An empty result means the compressor gave up, which is allowed here.
            // CompressesWhatRepeats keeps this skip from hiding a compressor that gives up on
            // repetitive input at level 8.
            if (block.empty()) {
                continue;
            }
            ASSERT_LT(block.size(), c.data.size());
            ASSERT_EQ(block[0], 'J');
            ASSERT_EQ(block[1], 'C');
            u32 length = 0;
            u32 checksum = 0;
            std::memcpy(&length, block.data() + 2, 4);
            std::memcpy(&checksum, block.data() + 6, 4);
            EXPECT_EQ(length, c.data.size());
            EXPECT_EQ(checksum, jc_checksum(c.data.data(), c.data.size()));
            // The fill value 0xEE makes bytes the decoder leaves unwritten show up in the
            // comparison.
            std::vector<u8> out(c.data.size(), 0xEE);
            ASSERT_TRUE(decode(block, out));
            EXPECT_EQ(out, c.data);
        }
    }
}

TEST(JcCompress, CompressesWhatRepeats) {
    for (const RoundTripCase& c : round_trip_cases()) {
        const std::string name = c.name;
        if (name == "random" || name == "one byte" || name == "three bytes") {
            continue;
        }
        SCOPED_TRACE(name);
        EXPECT_FALSE(jc_compress(c.data.data(), c.data.size(), 8).empty());
    }
}

TEST(JcCompress, GivesUpOnIncompressibleInput) {
    // Noise has no repeats worth coding and a single byte cannot pay for the 10-byte header, so
    // both must give an empty block, as must empty input with a null pointer.
    const std::vector<u8> noise = random_bytes(4096, 99);
    EXPECT_TRUE(jc_compress(noise.data(), noise.size(), 8).empty());
    const u8 one = 7;
    EXPECT_TRUE(jc_compress(&one, 1, 8).empty());
    EXPECT_TRUE(jc_compress(nullptr, 0, 8).empty());
}

TEST(JcCompress, StartsWithTheWidthOfTheFirstKilobyte) {
    const std::vector<u8> equal(1024, 0x41);
    const std::vector<u8> block = jc_compress(equal.data(), equal.size(), 8);
    ASSERT_FALSE(block.empty());
    // Shifting by 23 leaves the first 9 bits: the escape 001 0000, a 0 for a width change and a 1
    // for width 8.
    EXPECT_EQ(first_word(block) >> 23, 0b001000001u); // W = 8, B = 0

    std::vector<u8> letters(1024);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        letters[i] = static_cast<u8>(0x41 + (i * 11 + i / 26) % 26);
    }
    const std::vector<u8> lettersBlock = jc_compress(letters.data(), letters.size(), 8);
    ASSERT_FALSE(lettersBlock.empty());
    // Shifting by 15 leaves 17 bits, because width 7 is followed by an 8-bit base. The letters run
    // from 0x41 to 0x5A, so the base expected is their smallest value, 0x41.
    EXPECT_EQ(first_word(lettersBlock) >> 15, 0b00100000001000001u); // W = 7, B = 0x41
}

struct StreamCase {
    // The stream is kept unbuilt so that the test can take the header length from the size of the
    // expected bytes.
    const char* name;
    StreamBuilder stream;
    std::vector<u8> expected;
};

TEST(JcDecompress, DecodesSingleCodes) {
    std::vector<u8> raw(512);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<u8>(i * 7 + 3);
    }
    StreamBuilder rawStream;
    // A 1 after the escape starts a raw block of 256 plain bytes of 8 bits. The bit after each
    // block tells whether another follows, so 1 leads into the second half and 0 returns to
    // ordinary codes.
    rawStream.bits("001 0000 1");
    for (std::size_t i = 0; i < 256; ++i) {
        rawStream.number(raw[i], 8);
    }
    rawStream.bits("1");
    for (std::size_t i = 256; i < 512; ++i) {
        rawStream.number(raw[i], 8);
    }
    rawStream.bits("0").end();

    std::vector<u8> hundredBack(100);
    for (std::size_t i = 0; i < hundredBack.size(); ++i) {
        hundredBack[i] = static_cast<u8>(i + 1);
    }
    StreamBuilder offset100;
    offset100.width8();
    for (u8 b : hundredBack) {
        offset100.literal8(b);
    }
    // g = 3 and r = 100 give offset 100; gamma 2 then copies 2 + 4 bytes.
    offset100.bits("01").gamma(3).number(100, 8).gamma(2).end();
    std::vector<u8> offset100Out = hundredBack;
    offset100Out.insert(offset100Out.end(), hundredBack.begin(), hundredBack.begin() + 6);

    std::vector<StreamCase> cases;
    // The base is added modulo 256: 0xF0 + 0x7F = 0x16F, which leaves 0x6F.
    cases.push_back(
        {"literal with base",
         StreamBuilder().bits("001 0000 0 0").number(0xF0, 8).bits("1").number(0x7F, 7).end(),
         {0x6F}});
    // The 2-bit length field holds the length minus 2, so 3 means 5 bytes. The distance of 1 is
    // shorter than the match, so the copy has to read bytes it has just written.
    cases.push_back(
        {"short match distance 1 length 5",
         StreamBuilder().width8().literal8(9).bits("000").number(1, 7).number(3, 2).end(),
         {9, 9, 9, 9, 9, 9}});
    cases.push_back(
        {"zero byte", StreamBuilder().width8().literal8(5).bits("001 0001").end(), {5, 0}});
    // The 4-bit field holds the distance plus 1, so 0011 reaches two bytes back. The values 0000
    // and 0001 are taken by the escape and the zero byte.
    cases.push_back({"near byte two back",
                     StreamBuilder().width8().literal8(1).literal8(2).bits("001 0011").end(),
                     {1, 2, 1}});
    // A first gamma of 2 repeats the last offset, here the 2 left by the short match. The second
    // gamma is the exact length of 3, without the extra bytes a new small offset would add.
    cases.push_back({"offset reuse without addition",
                     StreamBuilder()
                         .width8()
                         .literal8(1)
                         .literal8(2)
                         .literal8(3)
                         .bits("000")
                         .number(2, 7)
                         .number(0, 2) // L = 2
                         .bits("01")
                         .gamma(2)
                         .gamma(3)
                         .end(),
                     {1, 2, 3, 2, 3, 2, 3, 2}});
    cases.push_back({"new offset 100 adds 4", offset100, offset100Out});
    cases.push_back({"raw blocks", rawStream, raw});
    // With X = 4, g = 3 + 6 and r = 4 give offset 100.
    StreamBuilder widened;
    widened.width8();
    for (u8 b : hundredBack) {
        widened.literal8(b);
    }
    // The offset is (g - 3) shifted left by X, plus r. With X = 4, 9 - 3 = 6 gives 96, and r = 4
    // makes 100. Both the r here and the one after it in the stream's long match depend on the
    // 4-bit width just set.
    widened.bits("000 0000000 01").number(4, 4).bits("01").gamma(9).number(4, 4).gamma(2).end();
    cases.push_back({"index width change", widened, offset100Out});
    // The last offset starts at 1.
    cases.push_back(
        {"long gamma length from the initial offset",
         StreamBuilder().width8().literal8(4).literal8(5).bits("01").gamma(2).gamma(300).end(), [] {
             std::vector<u8> v(302, 5);
             v[0] = 4;
             return v;
         }()});

    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> block = c.stream.block(static_cast<u32>(c.expected.size()));
        std::vector<u8> out(c.expected.size(), 0xEE);
        ASSERT_TRUE(decode(block, out));
        EXPECT_EQ(out, c.expected);
    }
}

// A stream and the bytes it must decode to, built code by code.
struct ExpectedStream {
    StreamBuilder stream;
    std::vector<u8> out;
    // Mirrors the decoder's last offset, including its initial value of 1. Short and long matches
    // set it; near bytes and zero bytes leave it alone.
    std::size_t last = 1;
    // Value subtracted from a literal before it is written; it is 0 while the width is 8.
    u32 base = 0;

    // Takes only 7 or 8, as the width is written in one bit. The base follows in the stream for
    // width 7 alone.
    void width(u32 w, u32 b) {
        stream.bits("001 0000 0").number(w - 7, 1);
        if (w == 7) {
            stream.number(b, 8);
        }
        base = w == 7 ? b : 0;
    }
    // The width w must be the one set last, since it is not stored. At width 7 the byte must lie
    // within base to base + 127, or its top bit is lost: with base 0x80, 0xFF is written as 0x7F.
    void literal(u32 w, u8 byte) {
        stream.bits("1").number(static_cast<u8>(byte - base), w);
        out.push_back(byte);
    }
    // Goes byte by byte so that a distance shorter than n repeats the bytes just added. The
    // distance must be between 1 and the current output size.
    void copy(std::size_t distance, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(out[out.size() - distance]);
        }
    }
    // Distances run from 1 to 14, because distance + 1 has to fit 4 bits and stay clear of the
    // codes 0 and 1.
    void near(u32 distance) {
        stream.bits("001").number(distance + 1, 4);
        copy(distance, 1);
    }
    void zero() {
        stream.bits("001 0001");
        out.push_back(0);
    }
    // Takes distances 1 to 127 and lengths 2 to 5. Distance 0 would turn the code into an end or
    // an index width change.
    void short_match(u32 distance, u32 n) {
        stream.bits("000").number(distance, 7).number(n - 2, 2);
        copy(distance, n);
        last = distance;
    }
    void repeat(u32 n) {
        stream.bits("01").gamma(2).gamma(n);
        copy(last, n);
    }
    // Subtracts the 4 bytes that offsets below 128 add, so it is correct only for such distances,
    // and n must be at least 6 to leave a gamma of 2. It also assumes the index width is still 8.
    void long_match(u32 distance, u32 n) {
        stream.bits("01").gamma((distance >> 8) + 3).number(distance & 0xFF, 8).gamma(n - 4);
        copy(distance, n);
        last = distance;
    }
};

// Every kind of code, at every bit position in a word, through both literal widths with
// changes of width and base in between; codes of up to 12 bits and longer ones (repeats of
// 32 bytes and more, with gammas of up to 16 pairs, new offsets) alternate, and the same
// stream decodes into an exact-size buffer, where the last codes have no room to spare.
ExpectedStream every_code_stream(u32 shift) {
    ExpectedStream e;
    e.width(8, 0);
    // These 130 different bytes give the later copies enough history, up to the short match at
    // distance 127, and make a wrong distance visible.
    for (u32 i = 0; i < 130; ++i) {
        e.literal(8, static_cast<u8>(i * 37 + 200));
    }
    // Because 7 and 32 share no factor, shifts 0 to 31 start the following codes at 32 different
    // bit positions of a word.
    for (u32 i = 0; i < shift; ++i) {
        e.stream.bits("001 0001"); // 7 bits each move the following codes along the word
        e.out.push_back(0);
    }
    for (u32 round = 0; round < 3; ++round) {
        // One and two literals straight before each other kind of code.
        for (u32 run = 1; run <= 2; ++run) {
            const auto literals = [&e, run, round] {
                for (u32 i = 0; i < run; ++i) {
                    e.literal(8, static_cast<u8>(0x11 * (i + 1) + round));
                }
            };
            literals();
            e.near(3);
            literals();
            e.zero();
            literals();
            e.short_match(9, 4);
            literals();
            e.repeat(6);
            e.short_match(5, 3);
            literals();
            e.repeat(7);
            literals();
            e.repeat(40);
            literals();
            e.long_match(90 + round, 7);
            literals();
            e.repeat(12);
            literals();
            e.width(7, 0x40 + round);
            e.literal(7, static_cast<u8>(0x41 + round));
            // Returns to width 8 because the literals lambda writes 8-bit codes with base 0 on the
            // next pass.
            e.width(8, 0);
        }
        e.literal(8, 0xFF);
        e.near(1);
        e.near(14);
        e.zero();
        for (u32 n = 2; n <= 5; ++n) {
            // The first round uses distance 1, where source and target overlap; the later rounds
            // use 23, which is longer than any of these matches.
            e.short_match(round == 0 ? 1 : 23, n);
            e.literal(8, static_cast<u8>(n));
        }
        e.short_match(127 - round, 5);
        // The lengths sit around powers of two, where a gamma grows by a pair, and 70000 needs the
        // full 16 pairs. They repeat the offset left by the short match just before.
        for (u32 n : {2u, 3u, 7u, 15u, 16u, 31u, 32u, 33u, 100u, 255u, 256u, 4099u, 70000u}) {
            e.repeat(n);
        }
        e.width(7, 0x30 + round);
        for (u32 i = 0; i < 5; ++i) {
            e.literal(7, static_cast<u8>(0x30 + round + i * 25));
        }
        e.zero();
        e.long_match(100 + round, 9);
        e.width(7, 0x80);
        // Values 0xFF and 0x80 are the two ends of the range that 7 bits reach from base 0x80.
        e.literal(7, 0xFF);
        e.literal(7, 0x80);
        e.width(8, 0);
        e.literal(8, 0x7F);
    }
    e.stream.end();
    return e;
}

TEST(JcDecompress, DecodesEveryCodeAtEveryBitPosition) {
    for (u32 shift = 0; shift < 32; ++shift) {
        SCOPED_TRACE(shift);
        const ExpectedStream e = every_code_stream(shift);
        // With room 0 the last codes end exactly at the end of the output. With 64 spare bytes the
        // same codes decode away from it, and the comparison covers just the bytes the stream
        // describes.
        for (std::size_t room : {std::size_t{0}, std::size_t{64}}) {
            SCOPED_TRACE(room);
            const std::vector<u8> block = e.stream.block(static_cast<u32>(e.out.size() + room));
            std::vector<u8> out(e.out.size() + room, 0xEE);
            ASSERT_TRUE(decode(block, out));
            EXPECT_EQ(std::vector<u8>(out.begin(),
                                      out.begin() + static_cast<std::ptrdiff_t>(e.out.size())),
                      e.out);
        }
    }
}

// A block cut short ends inside a code at some bit position; the zero bits the reader sees
// past the end must not let it pass, whichever code they complete.
TEST(JcDecompress, RefusesBlocksEndingInsideACode) {
    // Eight shifts are enough here because the cuts fall on bytes, and multiples of 7 reach each
    // of the 8 bit positions in a byte.
    for (u32 shift = 0; shift < 8; ++shift) {
        const ExpectedStream e = every_code_stream(shift);
        const std::vector<u8> block = e.stream.block(static_cast<u32>(e.out.size()));
        // Starts with the bare header and leaves out cuts that remove the last word or less. That
        // word may hold nothing but zero bits of the end code and padding, which look the same as
        // the zeros read past the end.
        for (std::size_t cut = 10; cut + 4 < block.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << shift << " " << cut);
            std::vector<u8> part(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
            std::vector<u8> out(e.out.size());
            EXPECT_FALSE(jc_decompress(part.data(), part.size(), out.data(), out.size()));
        }
    }
}

// Copies go out in wide chunks when the output has room after them and byte by byte near
// its end; both must repeat a pattern shorter than the copy exactly.
TEST(JcDecompress, CopiesPatternsOfEveryDistanceAndEnd) {
    for (u32 distance = 1; distance <= 40; ++distance) {
        // Length 6 is the shortest possible here: the coded gamma is at least 2, and an offset
        // below 128 adds 4.
        for (u32 length : {6u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 31u, 33u, 100u}) {
            // The tail literals set how much output remains after the match, from none to 64
            // bytes, with values on both sides of 32.
            for (u32 tail : {0u, 1u, 20u, 31u, 32u, 33u, 64u}) {
                SCOPED_TRACE(std::to_string(distance) + " " + std::to_string(length) + " " +
                             std::to_string(tail));
                std::vector<u8> expected;
                StreamBuilder stream;
                stream.width8();
                for (u32 i = 0; i < distance; ++i) {
                    expected.push_back(static_cast<u8>(i * 37 + 11));
                    stream.literal8(expected.back());
                }
                // Offsets below 128 add 4 to the coded length.
                stream.bits("01").gamma(3).number(distance, 8).gamma(length - 4);
                for (u32 i = 0; i < length; ++i) {
                    expected.push_back(expected[expected.size() - distance]);
                }
                for (u32 i = 0; i < tail; ++i) {
                    expected.push_back(static_cast<u8>(i));
                    stream.literal8(static_cast<u8>(i));
                }
                stream.end();
                std::vector<u8> out(expected.size(), 0xEE);
                ASSERT_TRUE(decode(stream.block(static_cast<u32>(out.size())), out));
                EXPECT_EQ(out, expected);
            }
        }
    }
}

// A long match with a new offset copies more than its coded length by an amount that depends
// on the offset; every edge of that table.
TEST(JcDecompress, AddsTheLengthThatTheOffsetGives) {
    struct Case {
        u32 offset;
        u32 addition;
    };
    // The offsets are the two sides of each limit: below 128 adds 4, 128 to 638 adds nothing, 639
    // to 14334 adds 1, 14335 to 65535 adds 2, and larger offsets add 3.
    const Case cases[] = {{1, 4},     {127, 4},   {128, 0},   {638, 0},   {639, 1},
                          {14334, 1}, {14335, 2}, {65535, 2}, {65536, 3}, {70000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The history is exactly as long as the offset, so the match starts at the first output
        // byte, the furthest a valid copy can reach.
        std::vector<u8> expected = random_bytes(c.offset, c.offset);
        StreamBuilder stream;
        stream.width8();
        for (u8 byte : expected) {
            stream.literal8(byte);
        }
        const u32 coded = 5;
        // Offset 639 is 2 * 256 + 127, so it is written as g = 5 and r = 127. The coded length of
        // 5 then copies 6 bytes.
        stream.bits("01").gamma((c.offset >> 8) + 3).number(c.offset & 0xFF, 8).gamma(coded);
        for (u32 i = 0; i < coded + c.addition; ++i) {
            expected.push_back(expected[expected.size() - c.offset]);
        }
        stream.end();
        std::vector<u8> out(expected.size(), 0xEE);
        ASSERT_TRUE(decode(stream.block(static_cast<u32>(out.size())), out));
        EXPECT_EQ(out, expected);
    }
}

TEST(JcDecompress, RefusesDamagedStreams) {
    struct DamagedCase {
        const char* name;
        std::vector<u8> block;
        std::size_t length;
    };
    std::vector<DamagedCase> cases;
    cases.push_back(
        {"copy before the start",
         StreamBuilder().width8().literal8(1).bits("000").number(2, 7).number(0, 2).end().block(3),
         3});
    // Code 0010 asks for the byte one back while the output is still empty.
    cases.push_back({"near byte before the start",
                     StreamBuilder().width8().bits("001 0010").end().block(1), 1});
    // The last offset starts at 1, but there is no byte yet to repeat.
    cases.push_back({"repeat at the start",
                     StreamBuilder().width8().bits("01").gamma(2).gamma(2).end().block(2), 2});
    // With g = 3 and r = 0 the offset is 0, which would make a copy read the byte it is about to
    // write.
    cases.push_back({"offset zero",
                     StreamBuilder()
                         .width8()
                         .literal8(1)
                         .literal8(1)
                         .bits("01")
                         .gamma(3)
                         .number(0, 8)
                         .gamma(2)
                         .end()
                         .block(4),
                     4});
    // The first gamma needs 41 bits, so the decoder has to reject it without relying on 32-bit
    // arithmetic.
    cases.push_back({"huge offset",
                     StreamBuilder()
                         .width8()
                         .literal8(1)
                         .bits("01")
                         .gamma(u64{1} << 40)
                         .number(0, 8)
                         .gamma(2)
                         .end()
                         .block(4),
                     4});
    cases.push_back({"output past the length",
                     StreamBuilder().width8().literal8(1).literal8(2).literal8(3).end().block(2),
                     2});
    // One literal and a match of 5 make 6 bytes, while the output has 4.
    cases.push_back(
        {"match past the length",
         StreamBuilder().width8().literal8(1).bits("000").number(1, 7).number(3, 2).end().block(4),
         4});
    cases.push_back(
        {"raw block past the length", StreamBuilder().bits("001 0000 1").block(100), 100});
    // The stream has no end code: after 27 bits of codes there are just 5 zero bits of padding,
    // too few for one.
    cases.push_back(
        {"input past the end", StreamBuilder().width8().literal8(1).literal8(1).block(8), 8});
    cases.push_back(
        {"index width 0",
         StreamBuilder().width8().literal8(1).bits("000 0000000 01").number(0, 4).end().block(1),
         1});
    cases.push_back({"literal before width", StreamBuilder().literal8(1).end().block(1), 1});
    // Forty pairs whose flag asks for more describe a number far beyond any usable offset, so the
    // decoder has to stop by itself or refuse the value.
    cases.push_back({"endless gamma",
                     [] {
                         StreamBuilder s;
                         s.width8().literal8(1).literal8(1).bits("01");
                         for (int i = 0; i < 40; ++i) {
                             s.bits("11");
                         }
                         return s.bits("00").end().block(4);
                     }(),
                     4});
    cases.push_back({"bad signature", {'J', 'D', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1});
    cases.push_back({"shorter than a header", {'J', 'C', 1, 0}, 1});

    for (DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact-size copies let AddressSanitizer catch any read or write outside them.
        std::vector<u8> in(c.block);
        std::vector<u8> out(c.length);
        EXPECT_FALSE(jc_decompress(in.data(), in.size(), out.data(), out.size()));
    }
}

TEST(JcDecompress, SurvivesTruncatedAndFlippedBlocks) {
    // Index 5 is the text case, so a new case must not be inserted before it in round_trip_cases.
    const RoundTripCase source = round_trip_cases()[5];
    const std::vector<u8> block = jc_compress(source.data.data(), source.data.size(), 8);
    ASSERT_FALSE(block.empty());
    std::vector<u8> out(source.data.size());
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        std::vector<u8> part(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(jc_decompress(part.data(), part.size(), out.data(), out.size())) << cut;
    }
    // Starts after the 80 header bits. A step of 13 shares no factor with 8, so the flips visit
    // each bit position within a byte.
    for (std::size_t bit = 10 * 8; bit < block.size() * 8; bit += 13) {
        std::vector<u8> flipped = block;
        flipped[bit / 8] ^= static_cast<u8>(1u << (bit % 8));
        // The verdict is ignored because a flipped literal can still leave a stream that decodes.
        // What is tested is that the call returns without touching memory outside the buffers.
        jc_decompress(flipped.data(), flipped.size(), out.data(), out.size());
    }
}

// The decoder runs unchecked only with room on both sides; these blocks put literals, near
// bytes, short matches and repeats of both literal widths at every position around where
// that room runs out, and
// the damage must still be caught there: output past the length, input cut short.
TEST(JcDecompress, KeepsItsBoundsWhereTheFastLoopEnds) {
    for (std::size_t length = 100; length <= 360; ++length) {
        SCOPED_TRACE(length);
        std::vector<u8> data(length);
        u32 seed = static_cast<u32>(length);
        // With the zero bytes, literals from 0xE0 up need 8 bits and those from 0x40 up 7.
        const u32 literals = length % 2 != 0 ? 0xE0 : 0x40;
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const u32 pick = seed >> 28;
            // The first 16 bytes are literals so that data[i - 14] exists. After them, out of 16
            // picks, 4 give a literal, 5 the byte two back, 3 the byte 14 back, 2 the byte before
            // and 2 a zero.
            data[i] = i < 16 || pick < 4 ? static_cast<u8>((seed >> 16 & 0x1F) + literals)
                      : pick < 9         ? data[i - 2]
                      : pick < 12        ? data[i - 14]
                      : pick < 14        ? data[i - 1]
                                         : 0;
        }
        const std::vector<u8> block = jc_compress(data.data(), length, 8);
        ASSERT_FALSE(block.empty());
        std::vector<u8> out(length);
        ASSERT_TRUE(jc_decompress(block.data(), block.size(), out.data(), out.size()));
        EXPECT_EQ(out, data);
        // Outputs too short by up to the unchecked room, so the overrun happens in the loop.
        for (std::size_t missing = 1; missing <= 80; ++missing) {
            std::vector<u8> shortOut(length - missing);
            EXPECT_FALSE(
                jc_decompress(block.data(), block.size(), shortOut.data(), shortOut.size()))
                << missing;
        }
        // Takes whole 32-bit words off the end, from one to four.
        for (std::size_t cut = 4; cut <= 16; cut += 4) {
            std::vector<u8> part(block.begin(), block.end() - static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(jc_decompress(part.data(), part.size(), out.data(), out.size())) << cut;
        }
    }
}

TEST(JcDecompress, FillsTheRestWhenTheStreamEndsEarly) {
    // The header promises 4 bytes but the stream ends after one. The decoder must accept this and
    // write zeros over the 0xEE fill.
    const std::vector<u8> block = StreamBuilder().width8().literal8(7).end().block(4);
    std::vector<u8> out(4, 0xEE);
    ASSERT_TRUE(decode(block, out));
    EXPECT_EQ(out, (std::vector<u8>{7, 0, 0, 0}));
}

// The fast decoder against the bit-by-bit reading of the format: the same verdict on every
// block, and the same bytes when both accept it.
void expect_same_as_reference(const std::vector<u8>& block, std::size_t length) {
    // The two buffers start with different fills, so a byte that neither decoder writes still
    // makes the comparison fail.
    std::vector<u8> fast(length, 0xEE);
    std::vector<u8> slow(length, 0x11);
    const bool fastOk = jc_decompress(block.data(), block.size(), fast.data(), fast.size());
    const bool slowOk =
        test::jc_reference_decompress(block.data(), block.size(), slow.data(), slow.size());
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next block.
    ASSERT_EQ(fastOk, slowOk);
    if (fastOk) {
        EXPECT_EQ(fast, slow);
    }
}

TEST(JcReference, AgreesWithTheFastDecoderOnWholeCutAndFlippedBlocks) {
    constexpr std::size_t PLACES = 12; // cuts and flipped bits spread over each block
    for (const RoundTripCase& c : round_trip_cases()) {
        for (int level : {0, 9}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            const std::vector<u8> block = jc_compress(c.data.data(), c.data.size(), level);
            if (block.empty()) {
                continue;
            }
            expect_same_as_reference(block, c.data.size());
            // An output one byte too short makes both decoders judge an overrun at the very end of
            // a valid stream.
            expect_same_as_reference(block, c.data.size() - 1);
            for (std::size_t k = 0; k < PLACES; ++k) {
                // Spreads the cuts from the bare header towards the end, without reaching the full
                // size. For a block of 130 bytes, k = 1 cuts at 10 + 120 / 12 = 20.
                const std::size_t cut = 10 + (block.size() - 10) * k / PLACES;
                expect_same_as_reference(
                    std::vector<u8>(block.begin(),
                                    block.begin() + static_cast<std::ptrdiff_t>(cut)),
                    c.data.size());
                // Adding k % 8 varies the bit within the byte. For 130 bytes, k = 1 gives 80 + 960
                // / 12 + 1 = 161, which is bit 1 of byte 20.
                const std::size_t bit = 80 + (block.size() * 8 - 80) * k / PLACES + k % 8;
                std::vector<u8> flipped = block;
                flipped[bit / 8] ^= static_cast<u8>(1u << (bit % 8));
                expect_same_as_reference(flipped, c.data.size());
            }
        }
    }
    // Adds codes the compressor may not choose, at each bit position of a word, so the comparison
    // does not depend on what jc_compress happens to write.
    for (u32 shift = 0; shift < 32; ++shift) {
        SCOPED_TRACE(shift);
        const ExpectedStream e = every_code_stream(shift);
        expect_same_as_reference(e.stream.block(static_cast<u32>(e.out.size())), e.out.size());
    }
}

} // namespace
} // namespace brisko
