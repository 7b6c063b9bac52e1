/*
 * Checks how the track and car lists are built and which of their entries start locked, depending
 * on the lap times in a records file. A test writes brisko.rec or leaves it out, runs the
 * builders, and then reads the global lists trackList and carList. Those lists and the records
 * table outlive a test, so the fixture resets them before and after each one.
 */
#include "archive/archive_fixture.h"
#include "archive/archive_writer.h"
#include "content/catalogue.h"

namespace brisko {
namespace {

using testing::ProgramDirTest;

class CatalogueTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        records_reset();
        catalogue_reset();
    }
    void TearDown() override {
        // The teardown runs in the reverse order of SetUp: the globals are cleared first, the base
        // class finishes last.
        records_reset();
        catalogue_reset();
        ProgramDirTest::TearDown();
    }

    // A records file with the given forward (kind 0) and reverse (kind 1) laps.
    void write_records(const std::vector<std::pair<int, RecordEntry>>& forward,
                       const std::vector<std::pair<int, RecordEntry>>& reverse = {}) {
        // Entries lie 16 bytes apart, forward laps in the first 64 bytes and reverse laps in the
        // second. Track 3 in reverse thus starts at 16 * 3 + 64 = 112, the last slot. Nothing
        // checks the track number, so callers must stay within 0 to 3.
        std::vector<u8> table(128);
        // Each slot first gets an encoded default entry instead of raw zeros.
        // ReverseLapsUnlockNothingButAreCopied relies on this when it expects 4 minutes in the
        // forward slots it never wrote.
        for (std::size_t at = 0; at < table.size(); at += RECORD_ENTRY_SIZE) {
            record_encode(RecordEntry{}, table.data() + at);
        }
        for (const auto& [track, entry] : forward) {
            record_encode(entry, table.data() + 16 * track);
        }
        for (const auto& [track, entry] : reverse) {
            record_encode(entry, table.data() + 16 * track + 64);
        }
        write("brisko.rec", pack_build({table}, 0));
    }

    std::vector<u8> track_locks() const {
        std::vector<u8> locks;
        for (const auto& t : trackList) {
            locks.push_back(t.locked);
        }
        return locks;
    }
    std::vector<u8> car_locks() const {
        std::vector<u8> locks;
        for (const auto& c : carList) {
            locks.push_back(c.locked);
        }
        return locks;
    }

    void build() {
        catalogue_build_tracks();
        catalogue_build_cars();
    }
};

// The milliseconds are only the part below one second, kept as a float so that fractions can be
// tested: 1:24.9995 is (1, 24, 999.5f).
RecordEntry time_of(u8 minutes, u8 seconds, f32 ms) {
    RecordEntry entry;
    entry.minutes = minutes;
    entry.seconds = seconds;
    entry.milliseconds = ms;
    return entry;
}

TEST_F(CatalogueTest, HoldsTheFourTracksAndCarsInOrder) {
    build();
    ASSERT_EQ(trackList.size(), 4u);
    ASSERT_EQ(carList.size(), 4u);
    EXPECT_EQ(trackList[0].trackFile, "city_oval.rtc");
    EXPECT_EQ(trackList[1].baseName, "demo_track");
    EXPECT_EQ(trackList[2].title, "Desert Speedway");
    EXPECT_EQ(trackList[3].location, "City/Countryside");
    EXPECT_EQ(trackList[1].difficulty, "Hard");
    EXPECT_EQ(carList[2].objectName, "delta g-1_15");
    EXPECT_EQ(carList[3].carName, "am-1");
    EXPECT_EQ(carList[0].engineSound, "autox_1_plus5db.wav");
    EXPECT_EQ(carList[3].engineSound, "engine_dg-1.wav");
    // Rebuilding empties the lists first.
    build();
    EXPECT_EQ(trackList.size(), 4u);
    EXPECT_EQ(carList.size(), 4u);
}

TEST_F(CatalogueTest, WithoutRecordsTheLaterTracksAndCarsAreLocked) {
    build();
    EXPECT_EQ(track_locks(), (std::vector<u8>{0, 0, 1, 1}));
    EXPECT_EQ(car_locks(), (std::vector<u8>{0, 0, 1, 1}));
    // Without a file the records hold the default time of 4 minutes, and the build itself leaves a
    // brisko.rec behind.
    EXPECT_EQ(trackList[2].records[1].minutes, 4);
    EXPECT_TRUE(exists("brisko.rec"));
}

TEST_F(CatalogueTest, ForwardLapsBelowTheThresholdsUnlock) {
    struct Case {
        const char* name;
        int sourceTrack;
        RecordEntry lap;
        std::vector<u8> tracks;
        std::vector<u8> cars;
    };
    // A lock flag of 0 means open. Demo below 1:25 opens track 2, city below 0:33 opens track 3,
    // desert below 1:45 opens car 2 and bonus below 1:30 opens car 3. A lap equal to the threshold
    // does not count. 1:24.9995 is 84999.5 ms, which rounds to the even 85000 and so is no longer
    // below it.
    const Case cases[] = {
        {"demo 1:24.999", 1, time_of(1, 24, 999.0f), {0, 0, 0, 1}, {0, 0, 1, 1}},
        // Totals are rounded to whole milliseconds, ties to even, as the race compares them.
        {"demo 1:24.9994", 1, time_of(1, 24, 999.4f), {0, 0, 0, 1}, {0, 0, 1, 1}},
        {"demo 1:24.9995 counts as 1:25.000",
         1,
         time_of(1, 24, 999.5f),
         {0, 0, 1, 1},
         {0, 0, 1, 1}},
        {"demo 1:25.000", 1, time_of(1, 25, 0.0f), {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"demo 0:50.000", 1, time_of(0, 50, 0.0f), {0, 0, 0, 1}, {0, 0, 1, 1}},
        {"city 0:32.999", 0, time_of(0, 32, 999.0f), {0, 0, 1, 0}, {0, 0, 1, 1}},
        {"city 0:33.000", 0, time_of(0, 33, 0.0f), {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"desert 1:44.999", 2, time_of(1, 44, 999.0f), {0, 0, 1, 1}, {0, 0, 0, 1}},
        {"desert 1:45.000", 2, time_of(1, 45, 0.0f), {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"bonus 1:29.999", 3, time_of(1, 29, 999.0f), {0, 0, 1, 1}, {0, 0, 1, 0}},
        {"bonus 1:30.000", 3, time_of(1, 30, 0.0f), {0, 0, 1, 1}, {0, 0, 1, 1}},
    };
    // There is no reset between the cases, so each build has to take its times from the file just
    // written and also close again what the previous case had opened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_records({{c.sourceTrack, c.lap}});
        build();
        EXPECT_EQ(track_locks(), c.tracks);
        EXPECT_EQ(car_locks(), c.cars);
        EXPECT_EQ(trackList[static_cast<std::size_t>(c.sourceTrack)].records[0].seconds,
                  c.lap.seconds);
    }
}

TEST_F(CatalogueTest, ReverseLapsUnlockNothingButAreCopied) {
    // Ten seconds is below all four thresholds, so if reverse laps counted, every lock would open.
    const RecordEntry fast = time_of(0, 10, 0.0f);
    write_records({}, {{0, fast}, {1, fast}, {2, fast}, {3, fast}});
    build();
    EXPECT_EQ(track_locks(), (std::vector<u8>{0, 0, 1, 1}));
    EXPECT_EQ(car_locks(), (std::vector<u8>{0, 0, 1, 1}));
    for (const auto& track : trackList) {
        EXPECT_EQ(track.records[1].seconds, 10);
        EXPECT_EQ(track.records[0].minutes, 4);
    }
}

TEST_F(CatalogueTest, SetsTheRecordsTableToItsTrackCount) {
    // Starting from 2 makes sure that the 4 found afterwards was set by the build.
    records_set_track_count(2);
    catalogue_build_tracks();
    EXPECT_EQ(records_track_count(), 4);
}

} // namespace
} // namespace brisko
