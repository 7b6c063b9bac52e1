/*
 * Checks the writing and reading of packs, in which each entry is a 32-bit length, a 32-bit stored
 * length and the stored bytes. Tests build a pack through the add calls, with pack_build or by
 * hand, then step through it with pack_read_next. A clean end and a damaged entry both give null
 * and length -1; only pack_last_damaged tells them apart. The calls take no handle and work on one
 * current pack, so a written pack is closed before it is read back.
 */
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "archive_fixture.h"

namespace brisko {
namespace {

using testing::bytes_of;
using testing::ProgramDirTest;
using testing::sample_bytes;

class PackTest : public ProgramDirTest {
protected:
    // Reads every entry of a pack; checks the end behaves as none with length -1.
    std::vector<std::vector<u8>> read_all(const std::string& name) {
        std::vector<std::vector<u8>> entries;
        EXPECT_TRUE(pack_open(name));
        while (const u8* entry = pack_read_next()) {
            // pack_last_length describes the latest read, so each entry is copied out before the
            // loop asks for the next.
            entries.emplace_back(entry, entry + pack_last_length());
        }
        EXPECT_EQ(pack_last_length(), -1);
        // Running out of entries is not damage, and reading again past the end must still give
        // null.
        EXPECT_FALSE(pack_last_damaged());
        EXPECT_EQ(pack_read_next(), nullptr);
        pack_close();
        return entries;
    }
};

TEST_F(PackTest, RoundTripsEntriesOfEveryKindAtEveryLevel) {
    std::vector<u8> text;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = "Track " + std::to_string(i % 37) + " lap\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    // Covers a lone byte that cannot shrink, data that merely begins with the block signature,
    // long runs, a length above 16 bits (70000), sample bytes and repetitive text.
    const std::vector<std::vector<u8>> entries = {
        {0x42},
        bytes_of("JC not a block"),
        std::vector<u8>(1024, 0x41),
        std::vector<u8>(70000, 0),
        sample_bytes(5000),
        text,
    };
    for (int level : {0, 4, 8, 11}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(pack_create("test.pack"));
        for (const auto& entry : entries) {
            ASSERT_TRUE(pack_add_buffer(entry.data(), entry.size(), level));
        }
        pack_close();
        // Both writers must agree byte for byte, not just produce packs that read back the same.
        EXPECT_EQ(read_all("test.pack"), entries);
        // The same bytes as the writer the tools use.
        EXPECT_EQ(read("test.pack"), pack_build(entries, level));
    }
}

TEST_F(PackTest, CompressesWhatRepeatsAndStoresWhatDoesNot) {
    const std::vector<u8> zeros(10000, 0);
    ASSERT_TRUE(pack_create("test.pack"));
    ASSERT_TRUE(pack_add_buffer(zeros.data(), zeros.size(), 8));
    const std::vector<u8> one = {7};
    ASSERT_TRUE(pack_add_buffer(one.data(), one.size(), 8));
    pack_close();
    const auto bytes = read("test.pack");
    ASSERT_GE(bytes.size(), 8u);
    // The first entry has its length at offset 0, its stored length at 4 and its data at 8. The
    // second entry therefore starts at 8 + stored.
    EXPECT_EQ(get_u32(bytes.data()), 10000u);
    const u32 stored = get_u32(bytes.data() + 4);
    EXPECT_LT(stored, 100u);
    EXPECT_EQ(bytes[8], 'J');
    EXPECT_EQ(bytes[9], 'C');
    // A single byte cannot shrink: length, length, the byte.
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 8 + stored, bytes.end()),
              (std::vector<u8>{1, 0, 0, 0, 1, 0, 0, 0, 7}));
}

// Equal length and stored length, here 12 and 12, mark an entry as plain. The reader must go by
// that and not by the leading JC, or it would try to unpack this data.
TEST_F(PackTest, PlainEntryStartingWithJcIsCopiedUnchanged) {
    std::vector<u8> pack;
    const std::vector<u8> data = {'J', 'C', 5, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    put_u32(pack, static_cast<u32>(data.size()));
    put_u32(pack, static_cast<u32>(data.size()));
    pack.insert(pack.end(), data.begin(), data.end());
    write("jc.pack", pack);
    EXPECT_EQ(read_all("jc.pack"), std::vector<std::vector<u8>>{data});
}

TEST_F(PackTest, AddBufferRefusesNothingToStore) {
    ASSERT_TRUE(pack_create("test.pack"));
    const u8 byte = 1;
    // A refused add must write nothing at all, not even a header, so the file is still empty after
    // closing.
    EXPECT_FALSE(pack_add_buffer(nullptr, 5, 8));
    EXPECT_FALSE(pack_add_buffer(&byte, 0, 8));
    EXPECT_FALSE(pack_add_file("missing.bin", 8));
    pack_close();
    EXPECT_TRUE(read("test.pack").empty());
    // Not open for writing.
    EXPECT_FALSE(pack_add_buffer(&byte, 1, 8));
}

TEST_F(PackTest, CreateEmptiesAnExistingFile) {
    write("test.pack", sample_bytes(100));
    ASSERT_TRUE(pack_create("test.pack"));
    pack_close();
    EXPECT_TRUE(read("test.pack").empty());
}

// Goes through three states without a readable pack: nothing opened yet, a failed open, and a pack
// open for writing only.
TEST_F(PackTest, ReadWithoutAnOpenPackGivesNone) {
    EXPECT_EQ(pack_read_next(), nullptr);
    EXPECT_EQ(pack_last_length(), -1);
    EXPECT_FALSE(pack_open("missing.pack"));
    EXPECT_EQ(pack_read_next(), nullptr);
    ASSERT_TRUE(pack_create("test.pack"));
    EXPECT_EQ(pack_read_next(), nullptr);
    EXPECT_EQ(pack_last_length(), -1);
}

TEST_F(PackTest, AddFileStoresTheWholeFile) {
    const auto data = sample_bytes(3000, 9);
    write("input.bin", data);
    ASSERT_TRUE(pack_create("test.pack"));
    ASSERT_TRUE(pack_add_file("input.bin", 0));
    pack_close();
    EXPECT_EQ(read_all("test.pack"), std::vector<std::vector<u8>>{data});
}

struct DamagedPack {
    const char* name;
    std::vector<u8> bytes;
};

// Builds the eight bytes in front of an entry's data. Callers pass lengths that disagree with the
// data to fake damage.
std::vector<u8> header(u32 length, u32 stored) {
    std::vector<u8> bytes;
    put_u32(bytes, length);
    put_u32(bytes, stored);
    return bytes;
}

// The head is taken by value, so appending changes only this copy.
std::vector<u8> with(std::vector<u8> head, const std::vector<u8>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A valid compressed entry of 4000 bytes, for damage to be done to.
std::vector<u8> compressed_entry() {
    std::vector<u8> data;
    // Eight letters repeat and shift up by one every 500 bytes, so byte 500 is E + 1 = F. The
    // repetition makes the entry compress, which the damage helpers below rely on.
    for (int i = 0; i < 4000; ++i) {
        data.push_back(static_cast<u8>("ABCDEFGH"[i % 8] + (i / 500)));
    }
    return pack_build({data}, 8);
}

std::vector<u8> truncated_block() {
    auto pack = compressed_entry();
    const u32 stored = get_u32(pack.data() + 4);
    pack.resize(pack.size() - stored / 2);
    // The stored length is lowered to match the bytes that remain: 101 stored bytes would lose 50
    // and claim 51. Otherwise the entry would fail for reaching beyond the file, and the cut block
    // itself would go untested.
    const auto fixed = header(4000, stored - stored / 2);
    std::copy(fixed.begin(), fixed.end(), pack.begin());
    return pack;
}

std::vector<u8> block_too_short_for_length() {
    auto pack = compressed_entry();
    // The block says 4000 bytes; claim fewer so the stream runs past the output.
    const auto fixed = header(100, get_u32(pack.data() + 4));
    std::copy(fixed.begin(), fixed.end(), pack.begin());
    return pack;
}

std::vector<u8> bad_signature() {
    auto pack = compressed_entry();
    // Offset 8 is the first byte after the two lengths, where the block signature starts.
    pack[8] = 'X';
    return pack;
}

TEST_F(PackTest, DamagedEntriesGiveNoneAndLengthMinusOne) {
    // Each case breaks one thing: the header, a zero length, a length over the limit, stored bytes
    // that are not there, or the compressed block itself.
    const DamagedPack cases[] = {
        {"header cut short", {1, 0, 0, 0, 1}},
        {"length 0", with(header(0, 4), {1, 2, 3, 4})},
        {"stored length 0", header(4, 0)},
        {"stored bytes beyond the file", with(header(10, 10), {1, 2, 3})},
        {"huge length from a tiny block", with(header(0xFFFFFFFFu, 12), std::vector<u8>(12, 0))},
        {"length just above the limit",
         with(header(PACK_MAX_LENGTH + 1, 12), std::vector<u8>(12, 0))},
        {"block cut short", truncated_block()},
        {"block longer than its length", block_too_short_for_length()},
        {"block without signature", bad_signature()},
        {"stored length beyond 4 GiB of file", header(100, 0xFFFFFFFFu)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("bad.pack", c.bytes);
        // Opening succeeds even for these files; damage shows only when the entry is read.
        ASSERT_TRUE(pack_open("bad.pack"));
        EXPECT_EQ(pack_read_next(), nullptr);
        EXPECT_EQ(pack_last_length(), -1);
        EXPECT_TRUE(pack_last_damaged());
        pack_close();
    }
}

TEST_F(PackTest, DamageAfterAGoodEntryKeepsTheGoodEntry) {
    auto pack = pack_build({sample_bytes(600)}, 8);
    // Claims 50 stored bytes but brings 2, so the second read fails after the first has succeeded.
    const auto bad = with(header(50, 50), {1, 2});
    pack.insert(pack.end(), bad.begin(), bad.end());
    write("mixed.pack", pack);
    ASSERT_TRUE(pack_open("mixed.pack"));
    const u8* first = pack_read_next();
    ASSERT_NE(first, nullptr);
    // Compared before the next read, while pack_last_length still refers to this entry.
    EXPECT_EQ(std::vector<u8>(first, first + pack_last_length()), sample_bytes(600));
    EXPECT_EQ(pack_read_next(), nullptr);
    EXPECT_EQ(pack_last_length(), -1);
    EXPECT_TRUE(pack_last_damaged());
}

} // namespace
} // namespace brisko
