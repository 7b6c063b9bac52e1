/*
 * Checks the lap record table: its 16-byte entries, the packed file that holds them, and the
 * fallback to defaults when that file is absent or unusable. The tests put a lap into the global
 * bestLap, save it for a track and direction, and then either reload it or unpack the file with
 * table() and compare bytes. Entries for direction 0 of the tracks come first, followed by those
 * for direction 1, so the track count fixes both the table size and the offsets. Loading also
 * resets the race clocks and the lap list, which are globals too.
 */
#include "archive/archive_fixture.h"
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "archive/pack.h"
#include "records/records.h"
#include "state/race_time.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace brisko {
namespace {

using testing::ProgramDirTest;
using testing::sample_bytes;

// Tests here switch the records file and the track count, which are program-wide settings, so the
// records state is reset both before and after a test.
class RecordsTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        records_reset();
    }
    void TearDown() override {
        records_reset();
        ProgramDirTest::TearDown();
    }

    // The unpacked table of "brisko.rec".
    std::vector<u8> table() {
        EXPECT_TRUE(pack_open("brisko.rec"));
        const u8* entry = pack_read_next();
        std::vector<u8> bytes;
        if (entry != nullptr) {
            // Copied out before the next read and the close, so the result does not depend on the
            // pack's own buffer. A missing entry leaves the vector empty, which then fails the
            // caller's comparison.
            bytes.assign(entry, entry + pack_last_length());
        }
        EXPECT_EQ(pack_read_next(), nullptr); // exactly one entry
        pack_close();
        return bytes;
    }

    void write_table(const std::vector<u8>& bytes) { write("brisko.rec", pack_build({bytes}, 0)); }

    // Only the records file stays behind.
    void expect_only_records_file() {
        EXPECT_TRUE(exists("brisko.rec"));
        EXPECT_FALSE(exists("records.tmp"));
        EXPECT_FALSE(exists("brisko.rec.new"));
    }
};

// Two directions per track, so four tracks make 16 * 2 * 4 = 128 bytes.
std::vector<u8> default_table(int tracks) {
    std::vector<u8> bytes(RECORD_ENTRY_SIZE * 2 * static_cast<std::size_t>(tracks));
    for (std::size_t at = 0; at < bytes.size(); at += RECORD_ENTRY_SIZE) {
        record_encode(RecordEntry{}, bytes.data() + at);
    }
    return bytes;
}

void expect_default(const RecordEntry& entry) {
    EXPECT_EQ(entry.minutes, 4);
    EXPECT_EQ(entry.seconds, 0);
    EXPECT_EQ(entry.milliseconds, 0.0f);
    // Compared by its bits because the default is not a round 100 but about 100.001, and the
    // stored bytes must match exactly.
    EXPECT_EQ(std::bit_cast<u32>(entry.averageSpeed), 0x42C80083u);
    EXPECT_EQ(entry.carIndex, 0);
    EXPECT_EQ(entry.automatic, 1);
    EXPECT_EQ(entry.recordId, 0);
}

// Speed, car and gearbox differ from the defaults, so an entry built here cannot be mistaken for
// an untouched one.
RecordEntry lap(u8 minutes, u8 seconds, f32 ms, i32 id) {
    RecordEntry entry;
    entry.minutes = minutes;
    entry.seconds = seconds;
    entry.milliseconds = ms;
    entry.averageSpeed = 123.25f;
    entry.carIndex = 2;
    entry.automatic = 0;
    entry.recordId = id;
    return entry;
}

TEST(RecordEntryLayout, IsSixteenLittleEndianBytesInTableOrder) {
    u8 bytes[RECORD_ENTRY_SIZE];
    record_encode(RecordEntry{}, bytes);
    // Minutes and seconds take bytes 0 and 1, the milliseconds 2 to 5, the average speed 6 to 9,
    // the car 10, the automatic flag 11 and the id 12 to 15. The floats therefore sit at unaligned
    // offsets and have to be copied bytewise.
    const u8 expected[RECORD_ENTRY_SIZE] = {4,    0,    0, 0, 0, 0, 0x83, 0x00,
                                            0xC8, 0x42, 0, 1, 0, 0, 0,    0};
    EXPECT_TRUE(std::equal(bytes, bytes + RECORD_ENTRY_SIZE, expected));
    const RecordEntry some = lap(1, 24, 999.5f, -2);
    record_encode(some, bytes);
    // The id -2 is FE FF FF FF in little-endian order, so these two bytes show both the byte order
    // and the sign.
    EXPECT_EQ(bytes[12], 0xFE);
    EXPECT_EQ(bytes[15], 0xFF);
    const RecordEntry back = record_decode(bytes);
    EXPECT_EQ(back.recordId, -2);
    EXPECT_EQ(back.milliseconds, 999.5f);
    // 1 * 60000 + 24 * 1000 + 999.5.
    EXPECT_EQ(record_total_ms(back), 84999.5);
}

TEST_F(RecordsTest, LoadWithoutAFileCreatesTheDefaultTable) {
    // The clocks, the best lap and the lap list get values first, so the checks below prove that
    // the load reset them.
    bestLap = lap(0, 1, 2.0f, 3);
    lapTime = {1, 2, 3.0f};
    totalTime = {4, 5, 6.0f};
    bestTotal = {0, 30, 0.0f};
    lapList.push_back({1, 2, 3.0f, 100.0f});
    records_load(1, 0);
    expect_default(bestLap);
    // Loading the lap to beat starts the race clocks afresh.
    EXPECT_EQ(lapTime.minutes + lapTime.seconds + lapTime.milliseconds, 0.0f);
    EXPECT_EQ(totalTime.minutes + totalTime.seconds + totalTime.milliseconds, 0.0f);
    EXPECT_EQ(bestTotal.minutes, 9);
    EXPECT_EQ(bestTotal.seconds + bestTotal.milliseconds, 0.0f);
    EXPECT_TRUE(lapList.empty());
    EXPECT_EQ(table(), default_table(4));
    expect_only_records_file();
    // Written at level 0 and still one pack entry; the header length is the table size.
    EXPECT_EQ(get_u32(read("brisko.rec").data()), 128u);
}

TEST_F(RecordsTest, SaveChangesOnlyItsEntry) {
    records_load(0, 0);
    struct Case {
        i8 track;
        i8 direction;
        std::size_t offset;
    };
    // Entry of track t, direction d at 16 t + 16 d N.
    for (const Case c : {Case{0, 0, 0}, Case{2, 1, 96}, Case{3, 1, 112}, Case{1, 0, 16}}) {
        SCOPED_TRACE(c.offset);
        const auto before = table();
        // One more than the offset, so the id is never 0, the default, and differs from case to
        // case.
        bestLap = lap(1, 2, 345.0f, static_cast<i32>(c.offset) + 1);
        records_save(c.track, c.direction);
        const auto after = table();
        ASSERT_EQ(after.size(), 128u);
        u8 expected[RECORD_ENTRY_SIZE];
        record_encode(bestLap, expected);
        // Outside the saved entry the bytes must equal those from before the save, which also
        // protects the entries written by earlier rounds.
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool inside = i >= c.offset && i < c.offset + RECORD_ENTRY_SIZE;
            ASSERT_EQ(after[i], inside ? expected[i - c.offset] : before[i]) << i;
        }
        // Cleared so that the id checked next can only come from the file.
        bestLap = RecordEntry{};
        records_load(c.track, c.direction);
        EXPECT_EQ(bestLap.recordId, static_cast<i32>(c.offset) + 1);
        expect_only_records_file();
    }
}

TEST_F(RecordsTest, AnotherFileKeepsItsWorkFileBesideItAndLeavesTheDefaultAlone) {
    records_set_file("laps.rec");
    records_load(2, 1);
    bestLap = lap(0, 41, 5.0f, 77);
    records_save(2, 1);
    EXPECT_FALSE(exists("brisko.rec"));
    EXPECT_TRUE(exists("laps.rec"));
    EXPECT_FALSE(exists("laps.rec.tmp"));
    EXPECT_FALSE(exists("laps.rec.new"));
    bestLap = RecordEntry{};
    records_load(2, 1);
    EXPECT_EQ(bestLap.recordId, 77);
}

TEST_F(RecordsTest, NoFileLoadsTheDefaultAndSavesNothing) {
    records_set_file("");
    bestLap = lap(0, 1, 2.0f, 3);
    lapList.push_back({1, 2, 3.0f, 100.0f});
    records_load(0, 0);
    expect_default(bestLap);
    EXPECT_TRUE(lapList.empty()); // the clocks start afresh as with a file
    // A lap unlike the default is at hand, so a save that did write would have something to leave
    // behind.
    bestLap = lap(0, 20, 0.0f, 9);
    records_save(0, 0);
    EXPECT_FALSE(exists("brisko.rec"));
    EXPECT_FALSE(exists("records.tmp"));
}

TEST_F(RecordsTest, TrackCountFixesTheTableSize) {
    records_set_track_count(3);
    records_load(2, 1);
    // 3 tracks * 2 directions * 16 bytes.
    EXPECT_EQ(table().size(), 96u);
    bestLap = lap(0, 50, 0.0f, 77);
    records_save(2, 1); // byte 16 * 2 + 16 * 3
    // 32 + 48 = 80 is the last entry of this table; with four tracks the same track and direction
    // would be at 96.
    EXPECT_EQ(record_decode(table().data() + 80).recordId, 77);
    // Back to four tracks, the three-track table is of the wrong size and is replaced.
    records_set_track_count(4);
    records_load(2, 1);
    expect_default(bestLap);
    EXPECT_EQ(table(), default_table(4));
}

// Validation covers the whole table: the load asks for track 3, direction 1, which is entry 7,
// while the bad fields sit in entries 0 and 5. One invalid entry is enough to replace everything.
TEST_F(RecordsTest, AnyDamagedRecordsFileEndsAsTheDefaultTable) {
    auto badEntry = default_table(4);
    badEntry[16 * 5 + 1] = 60; // seconds out of range
    auto nanTime = default_table(4);
    const u32 nan = 0x7FC00000u;
    // Byte 2 is where the milliseconds of the first entry begin. A NaN fails every ordered
    // comparison, so a range check has to be written to reject it.
    std::memcpy(nanTime.data() + 2, &nan, 4);
    auto badCar = default_table(4);
    badCar[10] = 200;
    const std::vector<std::pair<std::string, std::vector<u8>>> files = {
        {"empty file", {}},
        {"random bytes", sample_bytes(999)},
        {"seven entries",
         [] {
             auto seven = default_table(4);
             // 112 bytes are seven whole entries, one short of the table.
             seven.resize(112);
             return pack_build({seven}, 0);
         }()},
        {"header only", {128, 0, 0, 0, 128, 0, 0, 0}},
        {"damaged block",
         [] {
             auto p = pack_build({std::vector<u8>(128, 4)}, 8);
             // The first byte after the eight header bytes, so the header stays intact and only
             // the data behind it is spoilt.
             p[8] = 'X';
             return p;
         }()},
        {"invalid entry", pack_build({badEntry}, 0)},
        {"NaN milliseconds", pack_build({nanTime}, 0)},
        {"unknown car", pack_build({badCar}, 0)},
        {"huge", sample_bytes(3 << 20, 5)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        write("brisko.rec", bytes);
        bestLap = lap(0, 1, 1.0f, 1);
        records_load(3, 1);
        expect_default(bestLap);
        EXPECT_EQ(table(), default_table(4));
        expect_only_records_file();
    }
}

TEST_F(RecordsTest, AStaleTemporaryCopyIsNeverTrusted) {
    // A left-over copy of the right size with no records file: the table still starts fresh.
    auto stale = default_table(4);
    // The copy holds id 99 in exactly the entry loaded below, so using it would show at once.
    record_encode(lap(0, 10, 0.0f, 99), stale.data());
    write("records.tmp", stale);
    records_load(0, 0);
    expect_default(bestLap);
    EXPECT_EQ(table(), default_table(4));
    expect_only_records_file();

    // With a records file, the file wins over a stale copy of any content.
    bestLap = lap(1, 5, 5.0f, 42);
    records_save(1, 1);
    write("records.tmp", sample_bytes(50));
    records_load(1, 1);
    EXPECT_EQ(bestLap.recordId, 42);
    expect_only_records_file();
}

TEST_F(RecordsTest, SaveWithoutAValidTableStartsFromDefaults) {
    write("brisko.rec", sample_bytes(10));
    bestLap = lap(1, 20, 0.0f, 8);
    records_save(2, 0);
    auto expected = default_table(4);
    // Track 2, direction 0 lies at 16 * 2.
    record_encode(bestLap, expected.data() + 32);
    EXPECT_EQ(table(), expected);
    expect_only_records_file();
}

TEST_F(RecordsTest, EntriesOutsideTheTableReadAsDefault) {
    records_load(0, 0);
    bestLap = lap(1, 1, 1.0f, 5);
    records_save(0, 0);
    // The track and the direction need their own range checks, because the offset alone does not
    // reveal each case: track 4, direction 0 gives 64, which is the valid entry of track 0,
    // direction 1. Direction 2 gives 128, just past the end, and the negative values point before
    // the table.
    for (auto [track, direction] : {std::pair<i8, i8>{4, 0}, {-1, 0}, {0, 2}, {0, -1}}) {
        records_load(track, direction);
        expect_default(bestLap);
        bestLap = lap(2, 2, 2.0f, 6);
        records_save(track, direction);
    }
    records_load(0, 0);
    EXPECT_EQ(bestLap.recordId, 5);
    auto expected = default_table(4);
    record_encode(lap(1, 1, 1.0f, 5), expected.data());
    EXPECT_EQ(table(), expected);
}

} // namespace
} // namespace brisko
